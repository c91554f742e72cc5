#ifndef MIDIFILE_H
#define MIDIFILE_H

#include "MidiTrack.h"
#include "TempoChange.h"

#include <QList>
#include <QString>

// A Standard MIDI File as the importer sees it.
struct MidiFile
{
    int format = 0;
    int ticksPerQuarter = 0;
    // In the order of their ticks; a file without any plays at 120
    // quarter notes a minute.
    QList<TempoChange> tempoChanges;
    QList<MidiTrack> tracks;

    // The file's own title: the name of its first track, which the
    // format keeps for the name of the whole piece.
    QString sequenceName() const { return tracks.isEmpty() ? QString() : tracks.first().name; }
};

#endif
