#ifndef TEMPOMAP_H
#define TEMPOMAP_H

#include "TempoChange.h"

#include <QList>
#include <QVector>

// A MIDI file's ticks against the time they sound at, through its tempo
// changes.
class TempoMap
{
public:
    // A quarter note at 120 beats a minute: the tempo of a file until it
    // sets one.
    static constexpr int DefaultMicrosecondsPerQuarter = 500000;

    // `changes` in the order of their ticks; of two at one tick, the later
    // holds.
    TempoMap(int ticksPerQuarter, const QList<TempoChange>& changes);

    double secondsAt(qint64 tick) const;
    // The first tick at or after `seconds`.
    qint64 tickAt(double seconds) const;
    // The tempo that holds for the most ticks from `fromTick` up to
    // `toTick`, the earliest of equals.
    int longestTempo(qint64 fromTick, qint64 toTick) const;

private:
    // A stretch of one tempo, from its first tick up to the next stretch.
    struct Stretch
    {
        qint64 tick;
        double seconds;
        int microsecondsPerQuarter;
    };

    int stretchAtTick(qint64 tick) const;
    double secondsPerTick(const Stretch& stretch) const;

    int ticksPerQuarter;
    QVector<Stretch> stretches;
};

#endif
