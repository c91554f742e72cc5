#pragma once

#include "WavFile.h"

// The four notes of the instrument, lowest first.
constexpr int kNoteCount = 4;

// note is 1 to 4.
Sound makeVuvuzelaNote(int note);

// The stadium behind the menus: crowd murmur and distant horns.
Sound makeStadiumNoise();

// A beat to keep time by: a short, dry wooden click.
Sound makeClick();
