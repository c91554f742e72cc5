#include "PlayJudge.h"

#include "PlayEvents.h"
#include "Song.h"

#include <algorithm>
#include <cmath>

namespace {

// Half-beats and beats, where the judging decides things, lie this far
// apart.
const double CheckpointStep = 0.5;
// Nothing is ever decided before this: the last beat of the lead-in.
const double EarliestCheckpoint = -1.0;

// Holding points are sums of beats in floating point: a whole point may
// read a hair less.
const double PointSlack = 1e-6;

// Events nobody hears.
PlayEvents& unheard()
{
    static PlayEvents nobody;
    return nobody;
}

double fraction(double value)
{
    return value - std::floor(value);
}

// The whole beat nearest to `value`, halves going away from zero.
double nearestBeat(double value)
{
    return std::round(value);
}

// Scores never wrap around, however long a hostile song is held.
int addPoints(int score, double points)
{
    const double total = std::trunc(score + points);
    if (total >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (total <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(total);
}

} // namespace

PlayJudge::PlayJudge(const Song& song, PlayEvents* events, int speedPercent)
    : tally(song, speedPercent)
    , song(&song)
    , events(events ? events : &unheard())
{
}

int PlayJudge::factor() const
{
    return (combo + HitsPerFactor) / HitsPerFactor;
}

int PlayJudge::noteCount() const
{
    return song->notes.size();
}

// A rest for any slot outside the song: the slot before slot 0 and the
// one after the last are rests to the judging.
int PlayJudge::noteAt(qint64 slot) const
{
    if (slot < 0 || slot >= song->notes.size())
        return 0;
    return song->notes.at(int(slot));
}

// Note 1 always has a lane; the others where the song has as many.
bool PlayJudge::isLane(int note) const
{
    return note == 1 || (note > 1 && note <= song->difficulty);
}

void PlayJudge::press(int note, double at)
{
    if (!isLane(note))
        return;
    at = std::max(at, settledAt);
    settleTo(at);
    const int previousNote = activeNote;
    activeNote = note;
    if (activeNote == previousNote)
        return;
    heardEnded = false;
    // After the last slot the key's note stands, without a sound, until the
    // run-out clears it.
    if (at < noteCount())
        noteSwitch(previousNote, at);
}

void PlayJudge::release(int note, double at)
{
    at = std::max(at, settledAt);
    settleTo(at);
    if (std::floor(at) >= noteCount() || activeNote == 0 || note != activeNote)
        return;
    const int previousNote = activeNote;
    activeNote = 0;
    heardEnded = false;
    noteSwitch(previousNote, at);
}

// Judges a change of the held note, `activeNote` already the new one (0
// after a release).
void PlayJudge::noteSwitch(int previousNote, double at)
{
    if (at < JudgingStartsAt) {
        // The lead-in: no note to meet.
        activeNote = 0;
        events->silenceNote();
        return;
    }
    if (activeNote == previousNote)
        return;

    const qint64 currentSlot = qint64(std::floor(at));
    const int current = noteAt(currentSlot);
    const int previous = noteAt(currentSlot - 1);
    const int next = noteAt(currentSlot + 1);
    // On the beat or after it a press aims at the current slot; before it,
    // at the next one, which a press starts where it holds a new note.
    const bool beforeTheBeat = at - nearestBeat(at) < 0;
    const qint64 targetSlot = beforeTheBeat ? currentSlot + 1 : currentSlot;
    const int target = noteAt(targetSlot);
    const bool startsANewNote = beforeTheBeat && next != current;
    const bool insideAHeldNote = current == previous && !startsANewNote;
    if (!isLane(activeNote) || target == 0 || insideAHeldNote || activeNote != target)
        activeNote = 0;

    if (activeNote == 0) {
        events->fadeNote();
        // Letting go of a held note that goes on fails the next half-beat.
        if (current > 0 && next == current)
            beatOk = false;
        return;
    }
    hit(targetSlot, at);
}

void PlayJudge::hit(qint64 slot, double at)
{
    events->soundNote(activeNote);
    tally.countHit(int(slot), at);
    const int oldFactor = factor();
    ++combo;
    longestStreak = std::max(longestStreak, combo);
    if (factor() > oldFactor)
        events->multiplierRaised();
    score = addPoints(score, double(HitPoints) * factor());
    beatOk = true;
}

void PlayJudge::settleTo(double at)
{
    if (!(at > settledAt))
        return;
    const double end = noteCount();
    double from = std::max(settledAt, EarliestCheckpoint);
    double points = 0.0;
    // Only the song's own slots hold anything to decide: the run-out after
    // them passes in one step, however late a hostile tempo makes it.
    for (double checkpoint = (std::floor(from / CheckpointStep) + 1) * CheckpointStep;
         checkpoint <= at && checkpoint <= end; checkpoint += CheckpointStep) {
        points += holdingPoints(from, checkpoint);
        reachCheckpoint(checkpoint);
        from = checkpoint;
    }
    if (from < at)
        points += holdingPoints(from, at);
    // The parts of a point left over are kept for the next step: however
    // often the song is settled, on a fast machine or in a song slowed
    // down, a held note earns the same.
    heldPoints += points;
    const double whole = std::trunc(heldPoints + PointSlack);
    heldPoints -= whole;
    score = addPoints(score, whole);
    settledAt = at;
    // Past the song, no note sounds, and a key's note stands no longer.
    if (at > end && activeNote != 0) {
        events->fadeNote();
        activeNote = 0;
        heardEnded = false;
    }
}

void PlayJudge::reachCheckpoint(double checkpoint)
{
    const double end = noteCount();
    if (fraction(checkpoint) != 0.0) {
        if (checkpoint > 0 && checkpoint < end)
            judgeHalfBeat(checkpoint);
        return;
    }
    // A new slot: a held note whose slots are over ends.
    if (checkpoint < end && activeNote > 0 && noteAt(qint64(checkpoint)) != activeNote)
        endHeldNote();
}

void PlayJudge::endHeldNote()
{
    if (!heardEnded)
        events->fadeNote();
    activeNote = 0;
    heardEnded = false;
}

void PlayJudge::judgeHalfBeat(double at)
{
    if (!beatOk) {
        const bool streakBroken = combo > 0;
        combo = 0;
        tally.countFailedBeat();
        events->beatFailed(streakBroken);
    }
    const int next = noteAt(slotJudgedAtHalfBeat(at));
    beatOk = next == 0 || activeNote == next;
}

// The slot a half-beat expects next: the next one, but in the last two
// slots the current one itself, so a note in the last slot never fails.
qint64 PlayJudge::slotJudgedAtHalfBeat(double at) const
{
    const qint64 current = qint64(std::floor(at));
    return at < noteCount() - 2 ? current + 1 : current;
}

// The points for holding the note from `from` to `to`, inside one slot of
// the song: 100 a beat, times the multiplier, while the note held is the
// slot's.
double PlayJudge::holdingPoints(double from, double to) const
{
    if (from < 0 || from >= noteCount())
        return 0.0;
    const int current = noteAt(qint64(std::floor(from)));
    if (current == 0 || activeNote != current)
        return 0.0;
    return double(factor()) * (to - from) * HoldPointsPerBeat;
}

void PlayJudge::hearTo(double at)
{
    if (activeNote == 0 || heardEnded || !(at > settledAt))
        return;
    const qint64 last = qint64(std::min(std::floor(at), double(noteCount())));
    const qint64 first = qint64(std::floor(std::max(settledAt, EarliestCheckpoint))) + 1;
    for (qint64 slot = first; slot <= last; ++slot) {
        if (noteAt(slot) != activeNote) {
            events->fadeNote();
            heardEnded = true;
            return;
        }
    }
}
