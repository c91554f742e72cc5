#ifndef SLOTGRID_H
#define SLOTGRID_H

#include "MidiNote.h"

#include <QVector>

// The song's slots laid over the MIDI file's ticks, and the song's tempo
// that follows from them (one slot per eighth note gives twice the quarter
// notes' tempo). Of the splits of the quarter note whose tempo lies within
// the song's range, it takes the coarsest on which every onset of the
// melody falls and a pitch struck again has a slot of rest before it; else
// the coarsest on which every onset falls; else the one on which most
// onsets fall, the others rounded to their nearest slot. A slot longer than
// a quarter note is taken only when the tune is too fast for a quarter
// note a slot.
class SlotGrid
{
public:
    // The slowest song: slower ones would barely move.
    static const int LeastBpm = 30;

    SlotGrid(int ticksPerQuarter, int microsecondsPerQuarter, const QVector<MidiNote>& notes, int mostBpm);

    // False when no split of the quarter note gives a tempo from
    // `LeastBpm` to the most asked for.
    bool fits() const { return split > 0.0; }
    double slotsPerQuarter() const { return split; }
    int bpm() const;
    double slotMs() const { return 60000.0 / bpm(); }
    // The tune's own tempo, in quarter notes a minute.
    double quarterBpm() const;
    // Far beyond any song; ticks later than that count as this slot.
    static const int LastSlot = 1 << 28;

    // The slot nearest to the tick.
    int slotAt(long tick) const;

private:
    int bpmOf(double candidate) const;
    int onsetsOnSlots(const QVector<MidiNote>& notes) const;
    bool keepsRepeatsApart(const QVector<MidiNote>& notes) const;

    int ticksPerQuarter;
    int microsecondsPerQuarter;
    double split = 0.0;
};

#endif
