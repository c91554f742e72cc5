#ifndef IMPORTEDSONG_H
#define IMPORTEDSONG_H

#include "TuneImporter.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The files of one imported song: the song file, and beside it its
// backing, a MIDI file of the same base name ("harbour-lights-easy.song"
// and "harbour-lights-easy.mid"), where the game looks for it. Each is
// written whole or not at all, the backing first: when it cannot be
// written, the song is not written either, so that no song file is left
// beside an earlier tune's band or none. No tune being imported is ever
// replaced by a backing.
class ImportedSong
{
public:
    // `tunes`: the canonical paths of the tunes being imported.
    ImportedSong(const QString& songPath, const QSet<QString>& tunes);

    // Where the backing of the song at `songPath` goes.
    static QString backingPathOf(const QString& songPath);
    // The files' canonical paths, for the tunes being imported.
    static QSet<QString> canonicalPaths(const QStringList& paths);

    // The name of the first of the files the result would write that is
    // there already; empty when none is.
    QString existing(const TuneImporter::Result& result) const;
    // False, with `error` saying why, when a file could not be written.
    bool write(const TuneImporter::Result& result, QString& error) const;

private:
    bool isATune(const QString& path) const;

    QString songPath;
    QString backingPath;
    const QSet<QString>& tunes;
};

#endif
