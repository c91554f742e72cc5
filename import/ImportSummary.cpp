/*
 * Collects the outcome of a collection import file by file and words it as lines of text.
 * startFile() opens an entry and the other recording methods write to the last one, so it must be
 * called before them for each file. isComplete() and lines() only read what was gathered.
 */
#include "ImportSummary.h"

#include "Wording.h"

#include <algorithm>

namespace {

const QString Indent = QStringLiteral("  ");

} // namespace

void ImportSummary::startFile(const QString& path)
{
    files.append(FileOutcome{ printablePath(path), 0, QStringList(), QString() });
}

void ImportSummary::songWritten()
{
    ++files.last().songsWritten;
}

void ImportSummary::backing(const QString& note)
{
    files.last().backing = note;
}

void ImportSummary::leftOut(const QString& why, const QString& difficulty)
{
    FileOutcome& file = files.last();
    const QString what = difficulty.isEmpty() ? file.path : QStringLiteral("%1 (%2)").arg(file.path, difficulty);
    file.problems << what + QStringLiteral(": ") + why;
}

// Also true when no file was started, as there is then no problem to find.
bool ImportSummary::isComplete() const
{
    return std::all_of(files.begin(), files.end(), [](const FileOutcome& file) { return file.problems.isEmpty(); });
}

QStringList ImportSummary::lines(const QString& folder) const
{
    int songs = 0;
    int importedFiles = 0;
    QStringList skipped;
    QStringList leftOutSongs;
    QStringList backings;
    for (const FileOutcome& file : files) {
        songs += file.songsWritten;
        if (file.songsWritten > 0)
            ++importedFiles;
        if (file.songsWritten > 0 && !file.backing.isEmpty())
            backings << Indent + file.path + QStringLiteral(": ") + file.backing;
        // The same problem is filed by how its file fared: with three songs written and one not,
        // it goes under "Left out"; with none written, under "Skipped".
        for (const QString& problem : file.problems)
            (file.songsWritten > 0 ? leftOutSongs : skipped) << Indent + problem;
    }
    QStringList lines{ QStringLiteral("Wrote %1 from %2 of %3 into %4.")
                           .arg(plural(songs, "song", "songs"))
                           .arg(importedFiles)
                           .arg(plural(files.size(), "file", "files"))
                           .arg(printablePath(folder)) };
    if (!backings.isEmpty())
        lines << QStringLiteral("Backings:") << backings;
    // Counts files, not lines: one file that failed at four difficulties is one skipped file with
    // four lines below it.
    const int skippedFiles = files.size() - importedFiles;
    if (skippedFiles > 0)
        lines << QStringLiteral("Skipped %1:").arg(plural(skippedFiles, "file", "files")) << skipped;
    if (!leftOutSongs.isEmpty())
        lines << QStringLiteral("Left out %1 of the files imported:").arg(plural(leftOutSongs.size(), "song", "songs"))
              << leftOutSongs;
    return lines;
}
