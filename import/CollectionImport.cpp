/*
 * Imports a batch of MIDI files into one folder and reports what became of each. run() finds the
 * files and passes them one at a time to importFile(), which reads and converts a file, then has
 * writeSongs() store the resulting songs. A file or song that fails is noted in the shared summary
 * and the batch goes on; only a missing target folder stops it early. Notes and the closing
 * summary go to out, progress and the folder error to err.
 */
#include "CollectionImport.h"

#include "ProgressBar.h"
#include "ImportedSong.h"
#include "TuneFinder.h"
#include "TuneImporter.h"
#include "Wording.h"

#include <QDir>
#include <QFileInfo>

// The streams are kept by reference, so both must outlive this object.
CollectionImport::CollectionImport(QTextStream& out, QTextStream& err, const QString& folder, bool replace,
                                   int progressColumns)
    : out(out)
    , err(err)
    , folder(folder)
    , replace(replace)
    , progressColumns(progressColumns)
{
}

int CollectionImport::run(const QStringList& paths, const ImportRequest& request)
{
    if (!QDir().mkpath(folder)) {
        err << "honkarama-import: cannot make the folder " << folder << '\n';
        err.flush();
        return 1;
    }
    const TuneFinder finder(paths);
    for (const QString& empty : finder.foldersWithoutTunes()) {
        summary.startFile(empty);
        summary.leftOut(QStringLiteral("holds no MIDI file (*.mid or *.midi)"));
    }
    // Filled before the loop because writeSongs() hands these paths to every ImportedSong.
    tunes = ImportedSong::canonicalPaths(finder.files());
    ProgressBar bar(err, progressColumns, finder.files().size());
    for (int index = 0; index < finder.files().size(); ++index) {
        const QString& path = finder.files().at(index);
        bar.show(index + 1, printablePath(QFileInfo(path).fileName()));
        importFile(path, request, bar);
    }
    bar.clear();

    for (const QString& line : summary.lines(folder))
        out << line << '\n';
    out.flush();
    return summary.isComplete() ? 0 : 1;
}

void CollectionImport::importFile(const QString& path, const ImportRequest& request, ProgressBar& bar)
{
    summary.startFile(path);
    QByteArray bytes;
    QString error;
    if (!TuneImporter::readFile(path, bytes, error)) {
        summary.leftOut(error);
        return;
    }
    // A copy, since the base name differs for each file while the caller's request serves them
    // all. completeBaseName() drops only the last suffix: "a.b.mid" gives "a.b".
    ImportRequest fileRequest = request;
    fileRequest.fileBaseName = QFileInfo(path).completeBaseName();
    TuneImporter importer;
    if (!importer.import(bytes, fileRequest)) {
        summary.leftOut(importer.error());
        return;
    }
    if (!importer.cutNote().isEmpty()) {
        // The bar and this note may share a terminal, so the bar goes first, and the flush below
        // puts the note out before the bar is drawn again.
        bar.clear();
        out << printablePath(path) << ": " << importer.cutNote() << '\n';
        out.flush();
    }
    if (writeSongs(importer, request.difficulties.size() > 1))
        summary.backing(importer.backingNote());
}

// Returns true if at least one song that was written has a backing; a song skipped or failed does
// not count.
bool CollectionImport::writeSongs(const TuneImporter& importer, bool severalLevels)
{
    bool backingWritten = false;
    for (const TuneImporter::Result& result : importer.results()) {
        // With a single difficulty asked for, the level stays empty in the summary's entries.
        const QString level = severalLevels ? Song::difficultyToText(result.difficulty) : QString();
        if (!result.made()) {
            summary.leftOut(result.error, level);
            continue;
        }
        // The name is taken before the check for existing files, so a song then left out has still
        // used it.
        const QString fileName = names.take(result.song.name, result.difficulty);
        const ImportedSong files(QDir(folder).filePath(fileName), tunes);
        const QString existing = files.existing(result);
        // Decided for each song, so one level that exists already does not keep the others from
        // being written.
        if (!replace && !existing.isEmpty()) {
            summary.leftOut(QStringLiteral("%1 exists already; --force replaces it").arg(existing), level);
            continue;
        }
        QString error;
        if (!files.write(result, error)) {
            summary.leftOut(error, level);
            continue;
        }
        summary.songWritten();
        backingWritten = backingWritten || !result.backing.isEmpty();
    }
    return backingWritten;
}
