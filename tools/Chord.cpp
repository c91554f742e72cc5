/*
 * Reads a chord symbol into a root, a bass note and semitone intervals, then answers which notes
 * it holds. Parsing eats the text from the front: the note name goes first, and what is left must
 * be a known quality. A bass after the slash is read with the same helper. The interval queries
 * work on the fields a successful parse leaves behind, and a chord without intervals means no
 * chord.
 */
#include "Chord.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

const int Octave = 12;
const QString NoChord = QStringLiteral("N");

// The chord qualities the charts use, by the letters after the root.
const QHash<QString, QVector<int>> Qualities = {
    { QString(), { 0, 4, 7 } },           { QStringLiteral("m"), { 0, 3, 7 } },
    { QStringLiteral("7"), { 0, 4, 7, 10 } }, { QStringLiteral("m7"), { 0, 3, 7, 10 } },
    { QStringLiteral("maj7"), { 0, 4, 7, 11 } }, { QStringLiteral("6"), { 0, 4, 7, 9 } },
    { QStringLiteral("m6"), { 0, 3, 7, 9 } },  { QStringLiteral("dim"), { 0, 3, 6 } },
    { QStringLiteral("5"), { 0, 7 } },         { QStringLiteral("sus4"), { 0, 5, 7 } },
    { QStringLiteral("sus2"), { 0, 2, 7 } },   { QStringLiteral("7sus4"), { 0, 5, 7, 10 } },
};

// "Bb" is 10, "F#" 6; -1 for no note name. The letters used are taken off
// the front of `text`.
int takeNoteName(QString& text)
{
    // A letter's position is its semitone above C, with spaces for the black keys: G is at 7, B at
    // 11.
    static const QString Letters = QStringLiteral("C D EF G A B");
    if (text.isEmpty())
        return -1;
    const int letter = Letters.indexOf(text.at(0));
    // A space in the symbol would be found at 1, so it needs its own test.
    if (letter < 0 || text.at(0) == QLatin1Char(' '))
        return -1;
    int pitchClass = letter;
    int used = 1;
    if (text.size() > 1 && text.at(1) == QLatin1Char('b')) {
        pitchClass -= 1;
        used = 2;
    } else if (text.size() > 1 && text.at(1) == QLatin1Char('#')) {
        pitchClass += 1;
        used = 2;
    }
    text.remove(0, used);
    // Adding an octave first keeps Cb from staying negative: -1 becomes 11, while B# wraps from 12
    // to 0.
    return (pitchClass + Octave) % Octave;
}

// The interval of the chord among `candidates`, the first found; -1 for
// none.
int firstOf(const QVector<int>& intervals, std::initializer_list<int> candidates)
{
    // The candidates' order decides, not the order of the chord's intervals.
    for (int candidate : candidates) {
        if (intervals.contains(candidate))
            return candidate;
    }
    return -1;
}

} // namespace

bool Chord::parse(const QString& symbol, Chord& chord)
{
    // The caller's chord is overwritten even when parsing fails, so use it only after true.
    chord = Chord();
    if (symbol == NoChord)
        return true;
    const QStringList halves = symbol.split(QLatin1Char('/'));
    if (halves.size() > 2)
        return false;
    QString text = halves.first();
    chord.root = takeNoteName(text);
    if (chord.root < 0 || !Qualities.contains(text))
        return false;
    chord.intervals = Qualities.value(text);
    chord.bass = chord.root;
    if (halves.size() == 2) {
        QString bass = halves.last();
        chord.bass = takeNoteName(bass);
        // Nothing may follow the bass note: "Eb/G" gives root 3 and bass 7, but "Eb/Gm" fails on
        // the "m".
        if (chord.bass < 0 || !bass.isEmpty())
            return false;
    }
    return true;
}

QVector<int> Chord::pitchClasses() const
{
    QVector<int> classes;
    for (int interval : intervals)
        classes << (root + interval) % Octave;
    return classes;
}

bool Chord::isDegree(int degree)
{
    return degree == 1 || degree == 3 || degree == 5 || degree == 7 || degree == 8;
}

int Chord::intervalOf(int degree) const
{
    int interval = -1;
    switch (degree) {
    case 3:
        // In "Dsus4" (0, 5, 7) neither third is found, so the 5 stands in; "D5" has to fall back
        // to its 7.
        interval = firstOf(intervals, { 3, 4, 5, 2, 7 });
        break;
    case 5:
        interval = firstOf(intervals, { 7, 6, 8 });
        break;
    case 7:
        interval = firstOf(intervals, { 10, 11, 9 });
        break;
    case 8:
        interval = Octave;
        break;
    default:
        // Degree 1 lands here, and so does a number that isDegree would refuse.
        interval = 0;
        break;
    }
    // What the chord lacks, its root an octave up stands in for.
    return interval < 0 ? Octave : interval;
}
