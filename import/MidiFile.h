#ifndef MIDIFILE_H
#define MIDIFILE_H

#include "MidiTrack.h"

#include <QList>

// A Standard MIDI File as the importer sees it.
struct MidiFile
{
    // A quarter note at 120 beats per minute: the tempo of a file that
    // never sets one.
    static const int DefaultMicrosecondsPerQuarter = 500000;

    int format = 0;
    int ticksPerQuarter = 0;
    // The file's first tempo; a song has one tempo only.
    int microsecondsPerQuarter = DefaultMicrosecondsPerQuarter;
    QList<MidiTrack> tracks;
};

#endif
