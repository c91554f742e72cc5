#ifndef TEMPOCHANGE_H
#define TEMPOCHANGE_H

#include <QtGlobal>

// A set-tempo event of a MIDI file: from this tick on, a quarter note lasts
// this many microseconds.
struct TempoChange
{
    qint64 tick = 0;
    int microsecondsPerQuarter = 0;
};

#endif
