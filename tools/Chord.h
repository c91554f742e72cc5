#ifndef CHORD_H
#define CHORD_H

#include <QString>
#include <QVector>

// A chord of a backing's chart, written as musicians write them: "Bb",
// "Gm", "F7", "Cm7", "Eb/G", "D5", "Dsus4"; "N" for no chord, where the
// band's pitched parts rest and the drums play on.
class Chord
{
public:
    // False for a symbol that names no chord this chart knows.
    static bool parse(const QString& symbol, Chord& chord);

    bool isNone() const { return intervals.isEmpty(); }
    bool operator==(const Chord& other) const
    {
        return root == other.root && bass == other.bass && intervals == other.intervals;
    }
    bool operator!=(const Chord& other) const { return !(*this == other); }

    // The pitch classes, 0 for C, from the root up.
    QVector<int> pitchClasses() const;
    // The lowest note's pitch class: the root, unless another is written
    // after a slash.
    int bassPitchClass() const { return bass; }
    // A chord tone as the charts' patterns name it, in semitones above
    // the root: 1 the root, 3 the third (or the note that stands in for
    // it), 5 the fifth, 7 the seventh or sixth (or else the octave), 8 the
    // octave.
    int intervalOf(int degree) const;
    static bool isDegree(int degree);

private:
    int root = 0;
    int bass = 0;
    QVector<int> intervals; // semitones above the root, 0 first
};

#endif
