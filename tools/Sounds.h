#pragma once

#include "WavFile.h"

// The four notes of the instrument, lowest first.
constexpr int kNoteCount = 4;

// note is 1 to 4.
Sound makeVuvuzelaNote(int note);

// The stadium behind the menus: crowd murmur and distant horns.
Sound makeStadiumNoise();

// The drum groove a song without a backing of its own is played along to,
// and the click of the count-in before every song. Each starts on its first
// frame, so that a hit sounds the moment it is due, and dies away to
// silence within its file.
Sound makeKick();
Sound makeSnare();
Sound makeHiHat();
Sound makeClick();
