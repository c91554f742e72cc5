/*
 * Finds the MIDI or OGG file that goes with a song and reads it within a size bound. of() tries
 * the candidate paths in order and settles on the first name that exists without reading it, so a
 * bad file is refused only in read(). That gives a reason worded to fit the console line of
 * tellRefused().
 */
#include "BackingFile.h"

#include "ConsoleText.h"
#include "GameFolders.h"
#include "MidiScanner.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString SongSuffix = QStringLiteral(".song");

struct Suffix
{
    BackingFile::Kind kind;
    const char* text;
};
// A MIDI backing first, where a song has both.
const Suffix Suffixes[] = { { BackingFile::Midi, ".mid" }, { BackingFile::Ogg, ".ogg" } };

// The song file's path without ".song".
QString baseOf(const QString& songFile)
{
    return songFile.endsWith(SongSuffix) ? songFile.left(songFile.size() - SongSuffix.size()) : songFile;
}

bool sameFolder(const QString& one, const QString& other)
{
    // Canonical paths resolve links and "..", but are empty for a path that does not exist, so two
    // missing folders count as the same.
    return QFileInfo(one).canonicalFilePath() == QFileInfo(other).canonicalFilePath();
}

} // namespace

BackingFile BackingFile::of(const QString& songFile, const GameFolders& folders)
{
    QStringList bases{ baseOf(songFile) };
    // The player's copy of a shipped song: the shipped song's band.
    const QFileInfo song(songFile);
    const QString shippedSong = QDir(folders.shippedSongsFolder()).filePath(song.fileName());
    if (!sameFolder(song.absolutePath(), folders.shippedSongsFolder()) && QFileInfo(shippedSong).isFile())
        bases << baseOf(shippedSong);
    // The base is the outer loop, so an OGG beside the player's copy wins over a MIDI beside the
    // shipped song.
    for (const QString& base : bases) {
        for (const Suffix& suffix : Suffixes) {
            const QString path = base + QLatin1String(suffix.text);
            if (RegularFile::exists(path)) {
                BackingFile found;
                found.fileKind = suffix.kind;
                found.filePath = path;
                return found;
            }
        }
    }
    return BackingFile();
}

qint64 BackingFile::largest() const
{
    return fileKind == Midi ? qint64(MidiScanner::MostBytes) : LargestOgg;
}

bool BackingFile::read(QByteArray* content, QString* why) const
{
    switch (RegularFile::read(filePath, largest(), content, why)) {
    case RegularFile::Read:
        return true;
    // Only this reason needs words put around it; the other two refusals pass theirs on unchanged.
    case RegularFile::CannotOpen:
        *why = QStringLiteral("cannot be read (%1)").arg(*why);
        return false;
    case RegularFile::NotRegular:
    case RegularFile::TooLarge:
        return false;
    }
    return false;
}

void BackingFile::tellRefused(const QString& path, const QString& why)
{
    qWarning("Backing '%s' %s; the song plays with the drum groove", qPrintable(printable(path)), qPrintable(why));
}
