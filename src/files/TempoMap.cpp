/*
 * Converts between ticks and seconds through a list of stretches, each of one tempo and each
 * storing the tick and the second it starts at. The constructor builds the list once; a lookup
 * then finds its stretch by binary search and counts on from that start.
 */
#include "TempoMap.h"

#include <QHash>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

// The first stretch is there before any change is read, so the list is never empty. At least one
// tick per quarter keeps secondsPerTick() from dividing by zero.
TempoMap::TempoMap(int ticksPerQuarter, const QList<TempoChange>& changes)
    : ticksPerQuarter(qMax(1, ticksPerQuarter))
{
    stretches.append(Stretch{ 0, 0.0, DefaultMicrosecondsPerQuarter });
    for (const TempoChange& change : changes) {
        // A tempo of no time at all would stop the clock.
        if (change.microsecondsPerQuarter <= 0)
            continue;
        const Stretch& last = stretches.last();
        if (change.tick == last.tick) {
            stretches.last().microsecondsPerQuarter = change.microsecondsPerQuarter;
            continue;
        }
        // At 480 ticks per quarter and the default tempo, a change at tick 960 starts at 1.0
        // seconds.
        const double seconds = last.seconds + double(change.tick - last.tick) * secondsPerTick(last);
        stretches.append(Stretch{ change.tick, seconds, change.microsecondsPerQuarter });
    }
}

double TempoMap::secondsPerTick(const Stretch& stretch) const
{
    return stretch.microsecondsPerQuarter / 1e6 / ticksPerQuarter;
}

// A tick on a boundary belongs to the stretch that begins there; one below 0 gets the first
// stretch.
int TempoMap::stretchAtTick(qint64 tick) const
{
    const auto after = std::upper_bound(stretches.begin(), stretches.end(), tick,
                                        [](qint64 value, const Stretch& stretch) { return value < stretch.tick; });
    return qMax(0, int(after - stretches.begin()) - 1);
}

double TempoMap::secondsAt(qint64 tick) const
{
    const Stretch& stretch = stretches.at(stretchAtTick(tick));
    return stretch.seconds + double(tick - stretch.tick) * secondsPerTick(stretch);
}

qint64 TempoMap::tickAt(double seconds) const
{
    const auto after = std::upper_bound(stretches.begin(), stretches.end(), seconds,
                                        [](double value, const Stretch& stretch) { return value < stretch.seconds; });
    const Stretch& stretch = stretches.at(qMax(0, int(after - stretches.begin()) - 1));
    // Far past the end of any file, for a time far past any tune.
    const double latestTick = 1e15;
    // The small subtraction keeps a rounding error from adding a tick: 480.0000001 gives 480,
    // while 480.5 still gives 481.
    const double ticks = std::ceil((seconds - stretch.seconds) / secondsPerTick(stretch) - 1e-6);
    return stretch.tick + qint64(qBound(0.0, ticks, latestTick));
}

int TempoMap::longestTempo(qint64 fromTick, qint64 toTick) const
{
    QHash<int, qint64> ticksOfTempo;
    int longest = stretches.at(stretchAtTick(fromTick)).microsecondsPerQuarter;
    for (int index = stretchAtTick(fromTick); index < stretches.size() && stretches.at(index).tick < toTick; ++index) {
        const Stretch& stretch = stretches.at(index);
        const qint64 end = index + 1 < stretches.size() ? qMin(toTick, stretches.at(index + 1).tick) : toTick;
        qint64& ticks = ticksOfTempo[stretch.microsecondsPerQuarter];
        ticks += end - qMax(fromTick, stretch.tick);
        // Only the tempo just added to can overtake the leader. Stretches of one tempo add up: 100
        // ticks of one, 150 of another and 100 more of the first make the first win, 200 to 150.
        if (ticks > ticksOfTempo.value(longest))
            longest = stretch.microsecondsPerQuarter;
    }
    return longest;
}
