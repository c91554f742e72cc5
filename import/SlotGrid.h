#ifndef SLOTGRID_H
#define SLOTGRID_H

#include "MidiNote.h"

#include <QList>

// The song's slots laid over the MIDI file's ticks: the coarsest split of
// the quarter note on which every onset of the melody falls and a pitch
// struck again has a slot of rest before it, and the song's tempo that
// follows from it (one slot per eighth note gives twice the quarter
// notes' tempo).
class SlotGrid
{
public:
    SlotGrid(int ticksPerQuarter, int microsecondsPerQuarter, const QList<MidiNote>& notes);

    int slotsPerQuarter() const { return split; }
    int bpm() const;
    double slotMs() const { return 60000.0 / bpm(); }
    // Far beyond any song; ticks later than that count as this slot.
    static const int LastSlot = 1 << 28;

    // The slot nearest to the tick.
    int slotAt(long tick) const;

private:
    bool holdsOnsets(const QList<MidiNote>& notes) const;
    bool keepsRepeatsApart(const QList<MidiNote>& notes) const;
    double quarterBpm() const;

    int ticksPerQuarter;
    int microsecondsPerQuarter;
    int split = 1;
};

#endif
