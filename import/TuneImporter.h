#ifndef TUNEIMPORTER_H
#define TUNEIMPORTER_H

#include "ImportRequest.h"
#include "MidiFile.h"
#include "MusicalKey.h"
#include "Song.h"
#include "TuneBacking.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// Makes the songs of one MIDI file: reads it, takes its melody and the
// part of it asked for, and arranges a song at every difficulty asked for,
// named after the tune, each with its backing: the rest of the file, cut
// as the song is and moved into the horn's key.
class TuneImporter
{
public:
    // One song asked for: made, or why not.
    struct Result
    {
        int difficulty;
        Song song; // named, when made
        // The song's backing, a MIDI file; empty when none was asked for or
        // nothing plays beside the melody.
        QByteArray backing;
        QString error;
        bool made() const { return error.isEmpty(); }
    };

    // The file's bytes, read no further than a MIDI file the importer
    // takes may reach; false, with `error` saying why, when it cannot be
    // read or is larger.
    static bool readFile(const QString& path, QByteArray& bytes, QString& error);

    // False, with `error()` saying why, when no song can be made of the
    // file at any difficulty: it is no MIDI file the importer reads, or it
    // holds no melody. Otherwise `results()` holds one entry for each
    // difficulty asked for, in the order asked; with none asked for, the
    // file is only looked at.
    bool import(const QByteArray& bytes, const ImportRequest& request);

    const QString& error() const { return failure; }
    const QList<Result>& results() const { return made; }
    // One line when the melody was cut to the part asked for; else empty.
    const QString& cutNote() const { return note; }

    // What was found, once the file is read: its tracks, the melody's
    // tracks, what the backing takes and the tune's key.
    const MidiFile& file() const { return midi; }
    const QList<int>& melodyTracks() const { return melody; }
    const TuneBacking* backing() const { return band.get(); }
    const MusicalKey& key() const { return tuneKey; }
    // One line on the backing: the key the tune is in and how far the
    // backing moves to the horn's.
    QString backingNote() const;

    // The song's name: the one asked for, else the file's own title unless
    // it would fit any tune, else the file's name; one line.
    static QString songName(const MidiFile& midi, const ImportRequest& request);

private:
    bool fail(const QString& why);
    bool takeMelody(const QList<int>& asked);
    QVector<MidiNote> melodyNotes() const;
    MusicalKey keyOfPart(qint64 fromTick, qint64 toTick) const;

    QString failure;
    QString note;
    QList<Result> made;
    MidiFile midi;
    QList<int> melody;
    std::unique_ptr<TuneBacking> band;
    MusicalKey tuneKey;
};

#endif
