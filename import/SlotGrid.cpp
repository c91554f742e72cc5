#include "SlotGrid.h"

#include <QMap>
#include <QtGlobal>

#include <cmath>
#include <iterator>

namespace {

// Splits of the quarter note, coarsest first: straight notes down to the
// sixty-fourth and triplets down to the thirty-second.
const int Splits[] = { 1, 2, 3, 4, 6, 8, 12, 16 };
// No finer split than this tempo allows: a slot of 100 ms is as fast as
// the fastest songs of the library go.
const double FastestBpm = 600.0;
// An onset this close to a slot, in slots, is played on it.
const double OnSlotTolerance = 0.1;

} // namespace

// The first split that holds every onset and keeps repeated pitches apart;
// else the first that holds every onset; else the finest within the
// fastest tempo, to which the onsets are rounded.
SlotGrid::SlotGrid(int ticksPerQuarter, int microsecondsPerQuarter, const QList<MidiNote>& notes)
    : ticksPerQuarter(ticksPerQuarter)
    , microsecondsPerQuarter(microsecondsPerQuarter)
{
    int holding = 0;
    for (int candidate : Splits) {
        if (candidate > 1 && quarterBpm() * candidate > FastestBpm)
            break;
        split = candidate;
        if (!holdsOnsets(notes))
            continue;
        if (keepsRepeatsApart(notes))
            return;
        if (holding == 0)
            holding = candidate;
    }
    if (holding != 0)
        split = holding;
}

double SlotGrid::quarterBpm() const
{
    return 60000000.0 / microsecondsPerQuarter;
}

int SlotGrid::bpm() const
{
    return qMax(1, int(std::lround(quarterBpm() * split)));
}

int SlotGrid::slotAt(long tick) const
{
    return int(qMin(double(LastSlot), std::round(double(tick) * split / ticksPerQuarter)));
}

bool SlotGrid::holdsOnsets(const QList<MidiNote>& notes) const
{
    for (const MidiNote& note : notes) {
        const double slot = double(note.startTick) * split / ticksPerQuarter;
        if (std::fabs(slot - std::round(slot)) > OnSlotTolerance)
            return false;
    }
    return true;
}

// A pitch struck again in the very next slot would have to change lanes,
// since equal neighbours are one held note; a finer split leaves room for a
// rest between the two strikes.
bool SlotGrid::keepsRepeatsApart(const QList<MidiNote>& notes) const
{
    QMap<int, int> highestPitchAt;
    for (const MidiNote& note : notes) {
        const int slot = slotAt(note.startTick);
        highestPitchAt[slot] = qMax(highestPitchAt.value(slot, note.pitch), note.pitch);
    }
    for (auto slot = highestPitchAt.constBegin(); std::next(slot) != highestPitchAt.constEnd(); ++slot) {
        const auto next = std::next(slot);
        if (next.key() == slot.key() + 1 && next.value() == slot.value())
            return false;
    }
    return true;
}
