#ifndef BUSYFRAME_H
#define BUSYFRAME_H

#include "Song.h"

class Game;

// The busiest frame a game can show: four lanes, a held note in every
// visible slot, a sounding instrument, every status text and a flash.
namespace BusyFrame {

const double Position = 20.37;
const int SoundingNote = 1;
const int Score = 1234567;
const int Combo = 57;

// Four lanes of notes held for two beats each, so that every slot shows a
// note body and, but for the current slot, a note head.
Song song();
void setUp(Game& game, Song* song);

} // namespace BusyFrame

#endif
