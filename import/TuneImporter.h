#ifndef TUNEIMPORTER_H
#define TUNEIMPORTER_H

#include "ImportRequest.h"
#include "MidiFile.h"
#include "Song.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Makes the songs of one MIDI file: reads it, takes its melody and the
// part of it asked for, and arranges a song at every difficulty asked for,
// named after the tune.
class TuneImporter
{
public:
    // One song asked for: made, or why not.
    struct Result
    {
        int difficulty;
        Song song; // named, when made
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
    // difficulty asked for, in the order asked.
    bool import(const QByteArray& bytes, const ImportRequest& request);

    const QString& error() const { return failure; }
    const QList<Result>& results() const { return made; }
    // One line when the melody was cut to the part asked for; else empty.
    const QString& cutNote() const { return note; }

    // The song's name: the one asked for, else the file's own title unless
    // it would fit any tune, else the file's name; one line.
    static QString songName(const MidiFile& midi, const ImportRequest& request);

private:
    bool fail(const QString& why);
    const MidiTrack* melodyTrack(const MidiFile& midi, int number);

    QString failure;
    QString note;
    QList<Result> made;
};

#endif
