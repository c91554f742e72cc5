/*
 * Converts between key-clock moments and song beats. Starting, pausing and resuming only record
 * moments and total the finished pauses; both conversions work from those.
 */
#include "SongClock.h"

#include <algorithm>
#include <limits>

namespace {

const double MsPerMinute = 60000.0;

} // namespace

SongClock::SongClock(int bpm, double startsAt, int speedPercent)
    : bpm(bpm)
    , percent(speedPercent)
    , startsAt(startsAt)
{
}

void SongClock::start(double at)
{
    startedAt = at;
    lastRun = at;
    pausedMs = 0.0;
    paused = false;
}

void SongClock::pause(double at)
{
    if (paused)
        return;
    paused = true;
    pausedAt = at;
}

void SongClock::resume(double at)
{
    if (!paused)
        return;
    paused = false;
    // A resume dated before its pause adds nothing, so the total never shrinks.
    pausedMs += std::max(0.0, at - pausedAt);
    lastRun = std::max(at, pausedAt);
}

double SongClock::positionAt(double at) const
{
    // Moments before the pause still get their own position.
    const double until = paused ? std::min(at, pausedAt) : at;
    const double ms = until - startedAt - pausedMs;
    // Whole numbers until the one division, so that whole beats fall
    // exactly at every speed.
    return startsAt + ms * bpm * percent / (MsPerMinute * FullSpeed);
}

double SongClock::momentOf(double position) const
{
    if (bpm <= 0 || percent <= 0)
        return std::numeric_limits<double>::infinity();
    // At 120 bpm and 50 percent, one beat adds 6000000 / 6000 = 1000 ms.
    return startedAt + pausedMs + (position - startsAt) * MsPerMinute * FullSpeed / (double(bpm) * percent);
}
