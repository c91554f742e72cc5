#ifndef MIDISCANNER_H
#define MIDISCANNER_H

#include "TempoChange.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace drumstick {
namespace File {
class QSmf;
}
}

// Walks a Standard MIDI File's chunks and events by their lengths alone,
// before drumstick reads it: a file bigger than any tune, with more tracks
// or tempo changes than a tune has, or that ends inside a track, is refused
// here, so that no file can make the reading slow or large. On the way it
// collects the tempo changes, which drumstick would keep in a list it
// searches at every change.
class MidiScanner
{
public:
    // Far above the tunes players download (their largest files, of long
    // pieces with every controller recorded, stay under a few hundred
    // kilobytes), and small enough for any file within it to be read in a
    // fraction of a second.
    static constexpr int MostBytes = 1 << 20;
    static constexpr int MostTracks = 256;
    // A tempo change on every beat of a ten-minute piece at 240 beats a
    // minute, and then some.
    static constexpr int MostTempoChanges = 5000;

    // Why a file larger than `MostBytes` is refused.
    static QString tooLarge();

    // False when the file cannot be read as a MIDI file or goes beyond the
    // bounds; `error()` then tells why.
    bool scan(const QByteArray& bytes);
    const QString& error() const { return failure; }

    // Every tempo change of the file, in the order of their ticks; changes
    // at one tick in the order the tracks hold them.
    const QList<TempoChange>& tempoChanges() const { return tempos; }
    // The bytes with every tempo event turned into a sequencer-specific
    // event of the same length, which a reader passes over.
    QByteArray withoutTempoEvents(const QByteArray& bytes) const;
    // Has drumstick read the scanned `bytes` through `smf`, whose signals
    // are connected, without their tempo events.
    void readThrough(drumstick::File::QSmf& smf, const QByteArray& bytes) const;
    // Why what drumstick read is no single piece timed in beats, given its
    // first error (empty for none), the file's format and division, the
    // tracks its header announces and those read; empty where it is one.
    static QString whyNotAPiece(const QString& readerError, int format, int division, int declaredTracks,
                                int tracksRead);

private:
    bool fail(const QString& why);
    bool damaged(const QString& why);
    bool scanTrack(int number, int start, int end);
    bool readNumber(int& at, int end, qint64& number);

    const QByteArray* data = nullptr;
    QString failure;
    QList<TempoChange> tempos;
    QList<int> tempoTypeOffsets;
    int trackNumber = 0;
};

#endif
