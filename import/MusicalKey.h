#ifndef MUSICALKEY_H
#define MUSICALKEY_H

#include "MidiNote.h"

#include <QString>
#include <QVector>

// The key a tune is heard in, and how far it lies from the horn's. The
// horn's four notes, B-flat, C, D and F, belong to B-flat major, and to G
// minor, which shares its seven notes.
//
// The key is found by matching the tune's pitch classes, each weighed by
// how long it sounds, against the Krumhansl-Kessler profiles of the 24
// major and minor keys: how well listeners heard each of the twelve notes
// fit a key, measured in probe-tone experiments. The best correlation
// names the key. Counting which scale holds the most notes would do for
// the notes alone, but a tune of five or six notes fits two or three
// scales equally; the profiles weigh the tonic, the fifth and the third
// as an ear does, and pick the key the tune comes home to. Where they
// mistake a minor key for its relative major, the move to the horn's key
// is the same.
struct MusicalKey
{
    int tonic = 10; // pitch class: 0 for C, 10 for B-flat
    bool minor = false;

    // The key of the notes; B-flat major for no notes.
    static MusicalKey of(const QVector<MidiNote>& notes);

    // "D major", "F-sharp minor".
    QString name() const;
    // The semitones, from -6 to 5, that move this key onto the horn's:
    // B-flat major for a major key, G minor for a minor one.
    int shiftToHorn() const;
    // The horn's key of the same mode.
    MusicalKey hornKey() const;
};

#endif
