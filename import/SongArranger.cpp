#include "SongArranger.h"

#include "Wording.h"

#include "SlotGrid.h"

#include <QSet>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// How close note starts may come at each difficulty, EASY first: in slots,
// and in time, so that a fine split of the beat does not make an easy
// song fast. INSANE keeps every onset.
struct Density
{
    int fewestSlots;
    double fewestMs;
};
const Density DensityByDifficulty[] = { { 2, 400.0 }, { 1, 300.0 }, { 1, 200.0 }, { 1, 0.0 } };

// A key counts from half a slot before its note, unless the two slots
// before the note hold the same value, and until half a slot after it.
// When that late half alone is shorter than this, every note needs its
// early half.
const double ShortestLateWindowMs = 150.0;

// Slot 0 can never be struck, and the game judges the last two slots
// against themselves.
const int LeadingRests = 1;
const int TrailingRests = 3;
// Ten minutes at the fastest tempo, and far longer than a song should be:
// only a part asked for with a long --length comes near it.
const int MostSlots = 6000;

const int MostBpmByDifficulty[] = { 160, 220, 300, 600 };

} // namespace

bool SongArranger::fail(const QString& why)
{
    failure = why;
    return false;
}

int SongArranger::mostBpm(int difficulty)
{
    return MostBpmByDifficulty[qBound(int(Song::Easy), difficulty, int(Song::Insane)) - 1];
}

bool SongArranger::arrange(const QVector<MidiNote>& notes, int ticksPerQuarter, int microsecondsPerQuarter,
                           int difficulty)
{
    result = Song();
    slotTiming = SongTiming();
    failure.clear();
    if (difficulty < Song::Easy || difficulty > Song::Insane)
        return fail(QStringLiteral("no difficulty %1").arg(difficulty));
    if (notes.isEmpty())
        return fail(QStringLiteral("the melody has no notes"));

    const SlotGrid grid(ticksPerQuarter, microsecondsPerQuarter, notes, mostBpm(difficulty));
    if (!grid.fits()) {
        return fail(QStringLiteral("the tune's tempo of %1 quarter notes a minute makes no song from %2 to %3 "
                                   "beats a minute, as %4 songs go")
                        .arg(QString::number(grid.quarterBpm(), 'f', 0))
                        .arg(SlotGrid::LeastBpm)
                        .arg(mostBpm(difficulty))
                        .arg(Song::difficultyToText(difficulty)));
    }

    const Density& density = DensityByDifficulty[difficulty - 1];
    const int fewestSlotsBetween = qMax(density.fewestSlots, int(std::ceil(density.fewestMs / grid.slotMs() - 1e-9)));
    QList<Onset> onsets = thinned(topVoice(notes, grid), fewestSlotsBetween);
    const int slots = qMax(onsets.last().endSlot, onsets.last().slot + 1) + TrailingRests;
    if (slots > MostSlots)
        return fail(QStringLiteral("the melody lasts %1 slots, longer than the %2 a song can hold; "
                                   "--length takes a shorter part")
                        .arg(slots)
                        .arg(MostSlots));
    if (!assignLanes(onsets, difficulty))
        return false;

    result.bpm = grid.bpm();
    result.difficulty = difficulty;
    result.notes = laidOut(onsets, grid.slotMs() / 2 < ShortestLateWindowMs);

    slotTiming.ticksPerSlot = ticksPerQuarter / grid.slotsPerQuarter();
    slotTiming.startTick = (firstSlot(notes, grid) - LeadingRests) * slotTiming.ticksPerSlot;
    slotTiming.slotCount = result.notes.size();
    slotTiming.bpm = result.bpm;
    return true;
}

// The slot of the melody's first onset on the grid, which the song's first
// note takes after the leading rest.
int SongArranger::firstSlot(const QVector<MidiNote>& melody, const SlotGrid& grid)
{
    long first = melody.first().startTick;
    for (const MidiNote& note : melody)
        first = qMin(first, note.startTick);
    return grid.slotAt(first);
}

// One onset per slot: of notes that start together, the highest.
QList<SongArranger::Onset> SongArranger::topVoice(const QVector<MidiNote>& melody, const SlotGrid& grid)
{
    QList<Onset> notes;
    for (const MidiNote& note : melody) {
        const int slot = grid.slotAt(note.startTick);
        notes << Onset{ slot, qMax(slot + 1, grid.slotAt(note.endTick)), note.pitch, 0 };
    }
    std::stable_sort(notes.begin(), notes.end(), [](const Onset& a, const Onset& b) {
        return a.slot != b.slot ? a.slot < b.slot : a.pitch > b.pitch;
    });

    QList<Onset> top;
    for (const Onset& note : qAsConst(notes)) {
        if (top.isEmpty() || top.last().slot != note.slot)
            top << note;
    }
    // The song starts on its first note, after the leading rest.
    const int shift = LeadingRests - top.first().slot;
    for (Onset& onset : top) {
        onset.slot += shift;
        onset.endSlot += shift;
    }
    return top;
}

QList<SongArranger::Onset> SongArranger::thinned(const QList<Onset>& onsets, int fewestSlotsBetween)
{
    QList<Onset> kept;
    for (const Onset& onset : onsets) {
        if (kept.isEmpty() || onset.slot - kept.last().slot >= fewestSlotsBetween)
            kept << onset;
    }
    return kept;
}

// Higher pitches go to higher lanes. Each note starts from the lane of its
// pitch among the melody's different pitches, dealt out evenly from the
// lowest, then follows the step from the note before: a higher note goes
// at least one lane up, a lower one at least one lane down, a repeated
// pitch stays, as far as the lanes reach. Should that leave a lane unused,
// the pitches' own lanes stand as they are. Either way a note right after a
// note of the same lane would merge into it, so it moves one lane in the
// direction its pitch went (the other way at the edge).
bool SongArranger::assignLanes(QList<Onset>& onsets, int difficulty)
{
    QList<int> pitches;
    for (const Onset& onset : qAsConst(onsets))
        pitches << onset.pitch;
    std::sort(pitches.begin(), pitches.end());
    pitches.erase(std::unique(pitches.begin(), pitches.end()), pitches.end());
    const int lanes = difficulty;
    if (pitches.size() < lanes) {
        return fail(QStringLiteral("the melody has %1, too few for the %2 lanes of %3; try an easier difficulty")
                        .arg(plural(pitches.size(), "pitch", "different pitches"))
                        .arg(lanes)
                        .arg(Song::difficultyToText(difficulty)));
    }
    for (bool followStep : { true, false }) {
        QSet<int> used;
        for (int index = 0; index < onsets.size(); ++index) {
            Onset& onset = onsets[index];
            const int pitchLane = 1 + pitches.indexOf(onset.pitch) * lanes / pitches.size();
            onset.lane = index == 0 ? pitchLane : laneAfter(onsets.at(index - 1), onset, pitchLane, lanes, followStep);
            used.insert(onset.lane);
        }
        if (used.size() == lanes)
            break;
    }
    return true;
}

int SongArranger::laneAfter(const Onset& previous, const Onset& onset, int pitchLane, int lanes, bool followStep)
{
    int lane = pitchLane;
    if (followStep) {
        if (onset.pitch > previous.pitch)
            lane = qMin(lanes, qMax(pitchLane, previous.lane + 1));
        else if (onset.pitch < previous.pitch)
            lane = qMax(1, qMin(pitchLane, previous.lane - 1));
        else
            lane = previous.lane;
    }
    if (onset.slot - previous.slot == 1 && lane == previous.lane) {
        int step = onset.pitch >= previous.pitch ? 1 : -1;
        if (lane + step < 1 || lane + step > lanes)
            step = -step;
        lane += step;
    }
    return lane;
}

// Each note holds its lane from its onset for as long as the file holds it,
// up to the next onset, and one slot less where the next note takes the
// same lane, since equal neighbours are one held note. Where a slot is too
// short to strike a note in its late half alone, the slot before every
// note must differ from the one before that: a note then either lasts a
// single slot right before the next, or holds until the slot before the
// next, and never leaves two rests in a row.
QVector<int> SongArranger::laidOut(const QList<Onset>& onsets, bool lateHalfTooShort)
{
    QList<int> ends;
    for (int index = 0; index < onsets.size(); ++index) {
        const Onset& onset = onsets.at(index);
        int end = onset.endSlot;
        if (index + 1 < onsets.size()) {
            const Onset& next = onsets.at(index + 1);
            if (lateHalfTooShort)
                end = next.slot - onset.slot == 1 ? next.slot : next.slot - 1;
            else
                end = qMin(end, next.lane == onset.lane ? next.slot - 1 : next.slot);
        }
        ends << qMax(end, onset.slot + 1);
    }

    QVector<int> notes;
    for (int slot = 0; slot < ends.last() + TrailingRests; ++slot)
        notes << 0;
    for (int index = 0; index < onsets.size(); ++index) {
        for (int slot = onsets.at(index).slot; slot < ends.at(index); ++slot)
            notes[slot] = onsets.at(index).lane;
    }
    return notes;
}
