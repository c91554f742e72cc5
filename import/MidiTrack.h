#ifndef MIDITRACK_H
#define MIDITRACK_H

#include "MidiNote.h"

#include <QString>
#include <QVector>

// What the importer keeps of one track: its name, the notes that can carry
// a melody and how many drum notes it also held.
struct MidiTrack
{
    int number = 0; // 1 for the first track of the file
    QString name;
    QVector<MidiNote> notes; // every channel but percussion, in order of their starts
    int percussionNotes = 0;
};

#endif
