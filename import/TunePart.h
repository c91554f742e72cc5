#ifndef TUNEPART_H
#define TUNEPART_H

#include "MidiNote.h"
#include "TempoMap.h"

#include <QString>
#include <QVector>

// The stretch of a melody that becomes the song: from its first note at or
// after a given time, for at most a given length. A melody that goes on
// longer is cut where it rests, at the latest rest in the second half of
// that length, so that the song does not stop in the middle of a phrase;
// with no such rest, at the length itself.
class TunePart
{
public:
    static constexpr double DefaultLengthSeconds = 300.0;

    // `notes` in the order of their starts. False, with `error()` saying
    // why, when no note starts at or after `fromSeconds`.
    bool choose(const QVector<MidiNote>& notes, const TempoMap& tempo, int ticksPerQuarter, double fromSeconds,
                double lengthSeconds);

    const QString& error() const { return failure; }
    // The notes of the part; a cut shortens the notes that would sound
    // past it.
    const QVector<MidiNote>& notes() const { return partNotes; }
    // Whether the melody goes on past the part.
    bool isCut() const { return cut; }
    // One line for the player when the melody was cut: where, and that
    // --from and --length choose another part; empty when it was not.
    QString cutNote() const;
    // Where the part lies in the tune, and where the melody ends, in
    // seconds from the start of the file.
    double startSeconds() const { return start; }
    double endSeconds() const { return end; }
    double melodyEndSeconds() const { return melodyEnd; }
    // The ticks from the part's first note up to the end of its last.
    qint64 startTick() const { return firstTick; }
    qint64 endTick() const { return lastTick; }

private:
    qint64 cutTick(const QVector<MidiNote>& notes, int first, const TempoMap& tempo, qint64 restTicks,
                   qint64 limitTick) const;

    QString failure;
    QVector<MidiNote> partNotes;
    bool cut = false;
    bool endsOnRest = false;
    double start = 0.0;
    double end = 0.0;
    double melodyEnd = 0.0;
    qint64 firstTick = 0;
    qint64 lastTick = 0;
};

#endif
