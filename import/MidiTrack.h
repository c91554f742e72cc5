#ifndef MIDITRACK_H
#define MIDITRACK_H

#include "MidiControl.h"
#include "MidiNote.h"

#include <QString>
#include <QVector>

// What the importer keeps of one track: its name, the notes that can carry
// a melody, its drums, and the messages that set up and shape its
// channels.
struct MidiTrack
{
    int number = 0; // 1 for the first track of the file
    QString name;
    QVector<MidiNote> notes; // every channel but percussion, in order of their starts
    QVector<MidiNote> drumNotes; // the percussion channel's, in order of their starts
    QVector<MidiControl> controls; // in the order of their ticks
};

#endif
