#include "SlotGrid.h"

#include <QMap>
#include <QtGlobal>

#include <cmath>
#include <iterator>

namespace {

// Slots per quarter note, coarsest first: a whole note down to the
// sixty-fourth, and triplets down to the thirty-second.
const double Splits[] = { 0.25, 0.5, 1, 2, 3, 4, 6, 8, 12, 16 };
// An onset this close to a slot, in slots, is played on it; for slots
// longer than a quarter note, this close in quarter notes.
const double OnSlotTolerance = 0.1;

} // namespace

SlotGrid::SlotGrid(int ticksPerQuarter, int microsecondsPerQuarter, const QVector<MidiNote>& notes, int mostBpm)
    : ticksPerQuarter(ticksPerQuarter)
    , microsecondsPerQuarter(microsecondsPerQuarter)
{
    QVector<double> candidates;
    for (double candidate : Splits) {
        const int candidateBpm = bpmOf(candidate);
        if (candidateBpm < LeastBpm || candidateBpm > mostBpm)
            continue;
        // No slot longer than a quarter note where a quarter note fits.
        if (candidate >= 1 && !candidates.isEmpty() && candidates.last() < 1)
            candidates.clear();
        candidates.append(candidate);
    }

    double holding = 0.0;
    double mostOnSlots = 0.0;
    int mostOnsets = -1;
    for (double candidate : qAsConst(candidates)) {
        split = candidate;
        const int onSlots = onsetsOnSlots(notes);
        if (onSlots == notes.size()) {
            if (keepsRepeatsApart(notes))
                return;
            if (holding == 0.0)
                holding = candidate;
        }
        if (onSlots > mostOnsets) {
            mostOnsets = onSlots;
            mostOnSlots = candidate;
        }
    }
    split = holding != 0.0 ? holding : mostOnSlots;
}

double SlotGrid::quarterBpm() const
{
    return 60000000.0 / microsecondsPerQuarter;
}

int SlotGrid::bpmOf(double candidate) const
{
    return int(qMin(double(LastSlot), std::round(quarterBpm() * candidate)));
}

int SlotGrid::bpm() const
{
    return bpmOf(split);
}

int SlotGrid::slotAt(long tick) const
{
    return int(qMin(double(LastSlot), std::round(double(tick) * split / ticksPerQuarter)));
}

int SlotGrid::onsetsOnSlots(const QVector<MidiNote>& notes) const
{
    const double tolerance = OnSlotTolerance * qMin(1.0, split);
    int onSlots = 0;
    for (const MidiNote& note : notes) {
        const double slot = double(note.startTick) * split / ticksPerQuarter;
        if (std::fabs(slot - std::round(slot)) <= tolerance)
            ++onSlots;
    }
    return onSlots;
}

// A pitch struck again in the very next slot would have to change lanes,
// since equal neighbours are one held note; a finer split leaves room for a
// rest between the two strikes.
bool SlotGrid::keepsRepeatsApart(const QVector<MidiNote>& notes) const
{
    QMap<int, int> highestPitchAt;
    for (const MidiNote& note : notes) {
        const int slot = slotAt(note.startTick);
        highestPitchAt[slot] = qMax(highestPitchAt.value(slot, note.pitch), note.pitch);
    }
    for (auto slot = highestPitchAt.constBegin(); slot != highestPitchAt.constEnd(); ++slot) {
        const auto next = std::next(slot);
        if (next != highestPitchAt.constEnd() && next.key() == slot.key() + 1 && next.value() == slot.value())
            return false;
    }
    return true;
}
