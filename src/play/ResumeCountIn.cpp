/*
 * Works out all click moments and the resume moment once, at construction; the count shown is then
 * read from them.
 */
#include "ResumeCountIn.h"

#include "SongBeat.h"

#include <algorithm>
#include <cmath>

namespace {

const double MsPerMinute = 60000.0;

} // namespace

ResumeCountIn::ResumeCountIn(const SongBeat& beat, double speed, double pausedAt, double at)
    : runsOnAt(at)
{
    const double beatsPerMinute = beat.beatsPerMinute() * speed;
    // A song without a beat has nothing to count: it runs on at once.
    if (!(beatsPerMinute > 0.0))
        return;
    const double beatMs = MsPerMinute / beatsPerMinute;
    const double pausedBeat = beat.beatAtSlot(pausedAt);
    // Paused at beat 8.25, the last click stands for beat 7 and the first for beat 5, so the song
    // runs on 3.25 beats after resuming.
    const double lastClickBeat = std::floor(pausedBeat - ShortestLastCount);
    const double firstClickBeat = lastClickBeat - (Counts - 1);
    for (int count = 0; count < Counts; ++count)
        clickMoments << at + count * beatMs;
    runsOnAt = at + (pausedBeat - firstClickBeat) * beatMs;
}

int ResumeCountIn::countAt(double at) const
{
    if (isOverAt(at))
        return 0;
    int passed = 0;
    for (double click : clickMoments)
        passed += at >= click ? 1 : 0;
    return Counts - std::max(passed, 1) + 1;
}
