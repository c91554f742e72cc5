#ifndef SONGTIMING_H
#define SONGTIMING_H

// Where a song lies in the ticks of the MIDI file it was made from: its
// slot 0 at a tick (the leading rest before the first note, which may lie
// before the file's start), each slot as long as a split of the quarter
// note, for all of the song's slots, at the song's tempo.
struct SongTiming
{
    double startTick = 0.0;
    double ticksPerSlot = 1.0;
    int slotCount = 0;
    int bpm = 0;

    double endTick() const { return startTick + slotCount * ticksPerSlot; }
};

#endif
