#ifndef MELODYCHOICE_H
#define MELODYCHOICE_H

#include "MidiFile.h"

#include <QList>
#include <QString>

// The track a listener would hum, taken when the player names none: a
// track named as the melody, else the highest track that plays mostly one
// note at a time, else the highest track. Only tracks with enough notes to
// carry a tune count, and a track named as drums, bass or percussion never
// does. Where the tune passes from one track named as a melody to others
// ("Melody 1", "Melody 2"), and they take turns rather than sound
// together, all of them are the melody, as a listener hears it.
class MelodyChoice
{
public:
    enum Reason { NoMelody, NamedAsMelody, HighestSingleLine, HighestLine };

    static MelodyChoice of(const MidiFile& midi);

    // The tracks' numbers as the track list shows them, from 1, in the
    // file's order; empty for none.
    QList<int> tracks;
    Reason reason = NoMelody;

    // The first of the tracks; 0 for none.
    int track() const { return tracks.isEmpty() ? 0 : tracks.first(); }

    // Why this track: "named as a melody".
    QString why() const;
    // Why no track was taken.
    static QString whyNone(const MidiFile& midi);
};

#endif
