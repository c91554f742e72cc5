/*
 * Counts a song's strikable notes at construction, then adds each hit to running totals, knowing a
 * note by the first slot of its run.
 */
#include "PlayTally.h"

#include "Song.h"

#include <cmath>

namespace {

const double MsPerMinute = 60000.0;
// Distances are sums of beats and milliseconds in floating point: a hit
// that came exactly 20 ms late may read a hair more.
const double ClosenessSlackMs = 1e-6;

} // namespace

PlayTally::PlayTally(const Song& song, int speedPercent)
    : songNotes(song.notes)
    , beatMs(MsPerMinute * 100 / (double(song.bpm) * speedPercent))
{
    for (int slot = 0; slot < songNotes.size(); ++slot) {
        const int note = songNotes.at(slot);
        const bool inALane = note >= 1 && note <= song.difficulty;
        const bool begins = slot == 0 || songNotes.at(slot - 1) != note;
        if (inALane && begins)
            ++noteCount;
    }
}

int PlayTally::firstSlotOfNote(int slot) const
{
    int first = slot;
    while (first > 0 && songNotes.at(first - 1) == songNotes.at(slot))
        --first;
    return first;
}

void PlayTally::countHit(int slot, double at)
{
    const int first = firstSlotOfNote(slot);
    // A second hit on the same note finds its slot already in the set: it adds to the hits, not to
    // the notes struck.
    struck.insert(first);

    const double distance = (at - first) * beatMs;
    ++hitCount;
    const double fromOldMean = distance - mean;
    mean += fromOldMean / hitCount;
    // One factor uses the old mean, the other the new: hits at 10 and 20 ms move the mean to 15
    // and add 0, then 10 * 5 = 50, for a spread of 5 ms.
    squaredDeviations += fromOldMean * (distance - mean);
    distances.append(distance);
    ++byCloseness[closenessOf(distance)];
}

PlayTally::Closeness PlayTally::closenessOf(double distanceMs)
{
    const double away = std::abs(distanceMs) - ClosenessSlackMs;
    if (away <= CloseMs)
        return Close;
    return away <= NearMs ? Near : Far;
}

int PlayTally::hitsThatCame(Closeness closeness) const
{
    return byCloseness[closeness];
}

void PlayTally::countFailedBeat()
{
    ++failed;
}

double PlayTally::spreadMs() const
{
    return hitCount > 0 ? std::sqrt(squaredDeviations / hitCount) : 0.0;
}
