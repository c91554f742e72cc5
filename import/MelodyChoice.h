#ifndef MELODYCHOICE_H
#define MELODYCHOICE_H

#include "MidiFile.h"

#include <QString>

// The track a listener would hum, taken when the player names none: a
// track named as the melody, else the highest track that plays mostly one
// note at a time, else the highest track. Only tracks with enough notes to
// carry a tune count, and a track named as drums, bass or percussion never
// does.
class MelodyChoice
{
public:
    enum Reason { NoMelody, NamedAsMelody, HighestSingleLine, HighestLine };

    static MelodyChoice of(const MidiFile& midi);

    // The track's number as the track list shows it, from 1; 0 for none.
    int track = 0;
    Reason reason = NoMelody;

    // Why this track: "named as a melody".
    QString why() const;
    // Why no track was taken.
    static QString whyNone(const MidiFile& midi);
};

#endif
