/*
 * Derives the backing's path from the song's, tells whether either file exists, and writes the
 * pair. write() does not consult existing(), so a caller that must keep old files has to ask
 * first.
 */
#include "ImportedSong.h"

#include "RegularFile.h"
#include "SongFileWriter.h"
#include "WholeFile.h"
#include "Wording.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString BackingSuffix = QStringLiteral(".mid");

QString cannotWrite(const QString& path, const QString& why)
{
    return QStringLiteral("cannot write %1 (%2)").arg(printablePath(path), why);
}

} // namespace

// `tunes` is kept as a reference, so the caller's set must outlive this object.
ImportedSong::ImportedSong(const QString& songPath, const QSet<QString>& tunes)
    : songPath(songPath)
    , backingPath(backingPathOf(songPath))
    , tunes(tunes)
{
}

QSet<QString> ImportedSong::canonicalPaths(const QStringList& paths)
{
    QSet<QString> canonical;
    for (const QString& path : paths) {
        // Resolves links and ".." so that two spellings of one file compare equal; a missing file
        // gives an empty path and is left out.
        const QString file = QFileInfo(path).canonicalFilePath();
        if (!file.isEmpty())
            canonical.insert(file);
    }
    return canonical;
}

QString ImportedSong::backingPathOf(const QString& songPath)
{
    const QFileInfo song(songPath);
    // Only the last suffix is replaced: "songs/reel.v2.song" gives "songs/reel.v2.mid".
    return QDir(song.path()).filePath(song.completeBaseName() + BackingSuffix);
}

bool ImportedSong::isATune(const QString& path) const
{
    // A path where nothing exists yet has no canonical form and so cannot be a tune.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && tunes.contains(canonical);
}

QString ImportedSong::existing(const TuneImporter::Result& result) const
{
    if (RegularFile::exists(songPath))
        return QFileInfo(songPath).fileName();
    // A backing already there matters only if this result would write one.
    if (!result.backing.isEmpty() && RegularFile::exists(backingPath))
        return QFileInfo(backingPath).fileName();
    return QString();
}

bool ImportedSong::write(const TuneImporter::Result& result, QString& error) const
{
    if (!result.backing.isEmpty()) {
        // Checked before anything is written, since the write would destroy a source that may
        // still be waiting to be imported.
        if (isATune(backingPath)) {
            error = cannotWrite(backingPath, QStringLiteral("it is a tune being imported"));
            return false;
        }
        // What stands in the song's way would leave the backing alone.
        const QString inTheSongsWay = RegularFile::whatElseIsAt(songPath);
        if (!inTheSongsWay.isEmpty()) {
            error = cannotWrite(songPath, inTheSongsWay);
            return false;
        }
        WholeFile::Failure failure;
        if (!WholeFile::write(backingPath, result.backing, &failure)) {
            error = cannotWrite(backingPath, failure.why);
            return false;
        }
    }
    // Reached only when the backing is in place or the result has none.
    return SongFileWriter::write(result.song, songPath, error);
}
