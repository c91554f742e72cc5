/*
 * Works out the paths the game reads from and writes to, without creating a folder or writing a
 * file. ofThisRun() gathers the user's folders and leaves the choice to ofRunStartedIn(), which
 * ends in workingFolder() or installed(). That choice is kept as the installed folder's path,
 * empty for a run from the working folder, and the methods for shipped files branch on it. Listing
 * merges the shipped songs with the player's, and savePath() turns an edited shipped song towards
 * the player's folder by comparing folders with links resolved.
 */
#include "GameFolders.h"

#include "ControllerMappings.h"
#include "DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

const QString DataFolder = QStringLiteral("data/");
const QString SongsFolder = QStringLiteral("songs/");
// Never "songs/": the player's own songs folder keeps that name, and an
// install into the player's data folder must not land in it.
const QString InstalledSongsFolder = QStringLiteral("shipped-songs/");
const QString SongSuffix = QStringLiteral(".song");
const QString PlayerFolderName = QStringLiteral("honkarama");
const QString RecordsFileName = QStringLiteral("records.json");
const QString SettingsFileName = QStringLiteral("settings.ini");
const QString TimingFileName = QStringLiteral("timing.json");
const QString SongListFileName = QStringLiteral("song-list.json");

// The cast comes before the multiplications, so they run in 64 bits whatever the width of time_t:
// 2 s and 5 ns give 2000000005.
qint64 nsOf(const timespec& time)
{
    return qint64(time.tv_sec) * 1000 * 1000 * 1000 + time.tv_nsec;
}

// The song files directly inside `folder`, in the order the listing gives
// them, each with its name, and its path: the folder's path followed by
// the entry's name. FIFOs, sockets, devices and folders too, so that the
// song reader refuses them with a line rather than the listing dropping
// them unseen. Listed straight from the system, each file looked at
// through the open folder: a library of thousands of songs is listed
// many times a run.
struct SongFiles
{
    // The two lists run in step: names[i] is the bare file name of files[i], which listSongFiles()
    // matches on.
    QVector<GameFolders::ListedFile> files;
    QStringList names;
};

// A folder that cannot be opened gives empty lists, so a player who has no songs folder yet simply
// adds no songs.
SongFiles songsIn(const QString& folder)
{
    SongFiles songs;
    DIR* const listing = opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return songs;
    // A relative folder stays relative: "songs/" gives "songs/a.song". The slash is added only
    // where the folder's path lacks one.
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    const QByteArray suffix = QFile::encodeName(SongSuffix);
    while (const dirent* entry = readdir(listing)) {
        // The length test must come before memcmp, which would otherwise start ahead of a name
        // shorter than the suffix. For "a.song" the length is 6 and the suffix 5, so the
        // comparison starts at index 1. Bytes are compared as they are, so "a.SONG" is not listed.
        const size_t length = strlen(entry->d_name);
        // Hidden files are not listed, as a file manager leaves them out.
        if (entry->d_name[0] == '.' || length < size_t(suffix.size()) || memcmp(entry->d_name + length - suffix.size(), suffix.constData(), suffix.size()) != 0)
            continue;
        GameFolders::ListedFile file;
        const QString name = QFile::decodeName(entry->d_name);
        file.path = prefix + name;
        struct stat status {};
        // The name is looked up relative to the open folder, and the flags of 0 follow links. A
        // link that leads nowhere fails here, yet is still listed, with `looked` false and the
        // numbers left at 0.
        file.looked = fstatat(dirfd(listing), entry->d_name, &status, 0) == 0;
        if (file.looked) {
            file.modifiedNs = nsOf(status.st_mtim);
            file.changedNs = nsOf(status.st_ctim);
            file.size = status.st_size;
            file.inode = status.st_ino;
            file.device = status.st_dev;
        }
        songs.files << file;
        songs.names << name;
    }
    // The descriptor from dirfd() belongs to the listing and closes with it. The loop has no
    // return, so this one call covers every way out of it.
    closedir(listing);
    return songs;
}

// The folder as the file system knows it, links followed; a folder that is
// not there yet by its absolute path.
QString resolved(const QString& folder)
{
    // canonicalFilePath() is empty for a path that does not exist, which is what picks the
    // fallback.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : canonical;
}

// Both sides are resolved first, so a link and its target count as one folder. Two folders that do
// not exist are the same only if their cleaned absolute paths are equal.
bool sameFolder(const QString& one, const QString& other)
{
    return resolved(one) == resolved(other);
}

// cleanPath() drops a trailing slash, so one is put back to show the path as a folder. Links are
// left unresolved, unlike in resolved().
QString absoluteFolder(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/');
}

} // namespace

GameFolders::GameFolders(const QString& installedFolder, const QString& playerDataFolder,
                         const QString& playerConfigFolder)
    : installedFolder(installedFolder)
    , playerDataFolder(playerDataFolder)
    , playerConfigFolder(playerConfigFolder)
{
}

GameFolders GameFolders::ofThisRun()
{
    const QString playerData = playerDataFolderOfThisUser();
    const QString playerConfig = playerConfigFolderOfThisUser();
    // The executable's folder is known to Qt only through the application object; without one, no
    // install can be looked for.
    if (!QCoreApplication::instance())
        return workingFolder(playerData, playerConfig);
    return ofRunStartedIn(QDir::currentPath(), installedFolderOfThisExecutable(), playerData, playerConfig);
}

// The parameter `workingFolder` hides the static method of that name, hence the qualified calls.
// With an install present, a start in a source tree uses that tree, while a start in a folder
// lacking even one of the game's files uses the install.
GameFolders GameFolders::ofRunStartedIn(const QString& workingFolder, const QString& installedFolder,
                                        const QString& playerDataFolder, const QString& playerConfigFolder)
{
    if (!QFileInfo(installedFolder).isDir())
        return GameFolders::workingFolder(playerDataFolder, playerConfigFolder);
    // Started in its own install, the game is the installed game, whose
    // songs the player's edits never go into.
    if (holdsTheGamesFiles(workingFolder) && !sameFolder(workingFolder, installedFolder))
        return GameFolders::workingFolder(playerDataFolder, playerConfigFolder);
    return installed(installedFolder, playerDataFolder, playerConfigFolder);
}

GameFolders GameFolders::workingFolder(const QString& playerDataFolder, const QString& playerConfigFolder)
{
    // The empty installed folder is the mark that runsFromWorkingFolder() tests, so installed()
    // must be given a path that is not empty.
    return GameFolders(QString(), playerDataFolder, playerConfigFolder);
}

GameFolders GameFolders::installed(const QString& installedFolder, const QString& playerDataFolder,
                                   const QString& playerConfigFolder)
{
    return GameFolders(installedFolder, playerDataFolder, playerConfigFolder);
}

QString GameFolders::playerDataFolderOfThisUser()
{
    // The generic location does not depend on the application's name, so a tool that runs under
    // another name reaches the same folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + PlayerFolderName;
}

QString GameFolders::playerConfigFolderOfThisUser()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + PlayerFolderName;
}

QString GameFolders::playerSongsFolderOfThisUser()
{
    // The player's songs path is built from the data folder alone, so either kind of GameFolders
    // would give the same answer here.
    return workingFolder(playerDataFolderOfThisUser(), playerConfigFolderOfThisUser()).playerSongsFolder();
}

QString GameFolders::recordsFileOfThisUser()
{
    return workingFolder(playerDataFolderOfThisUser(), playerConfigFolderOfThisUser()).recordsFile();
}

QString GameFolders::settingsFileOfThisUser()
{
    return workingFolder(playerDataFolderOfThisUser(), playerConfigFolderOfThisUser()).settingsFile();
}

QString GameFolders::installedFolderOfThisExecutable()
{
    // HONKARAMA_SHARE_FROM_BIN, set by the build: share/honkarama seen from
    // the installed executable's folder, "../share/honkarama" by default.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                           + QStringLiteral(HONKARAMA_SHARE_FROM_BIN));
}

// The first missing name settles it, so a data/ folder that holds only some of the files does not
// count.
bool GameFolders::holdsTheGamesFiles(const QString& folder)
{
    const QDir data(QDir(folder).filePath(DataFolder));
    for (const QString& name : DataFiles::all()) {
        if (!QFileInfo(data.filePath(name)).isFile())
            return false;
    }
    return true;
}

QString GameFolders::dataFile(const QString& name) const
{
    // The relative path is resolved when the file is opened, so it holds only while the process
    // stays in the folder it started in.
    if (runsFromWorkingFolder())
        return DataFolder + name;
    return installedFolder + QLatin1Char('/') + DataFolder + name;
}

QString GameFolders::shippedSongsFolder() const
{
    if (runsFromWorkingFolder())
        return SongsFolder;
    return installedFolder + QLatin1Char('/') + InstalledSongsFolder;
}

QString GameFolders::playerSongsFolder() const
{
    return playerDataFolder + QLatin1Char('/') + SongsFolder;
}

QStringList GameFolders::songFiles() const
{
    QStringList paths;
    for (const ListedFile& file : listSongFiles())
        paths << file.path;
    return paths;
}

// Names are matched through an index of the shipped files. Shipped a and b with the player's b and
// c give shipped a, the player's b in the second place, then c. If both folders are one through a
// link, each song is still listed once, under the player's path.
QVector<GameFolders::ListedFile> GameFolders::listSongFiles() const
{
    const SongFiles shipped = songsIn(shippedSongsFolder());
    QHash<QString, int> shippedByName;
    shippedByName.reserve(shipped.names.size());
    for (int i = 0; i < shipped.names.size(); ++i)
        shippedByName.insert(shipped.names.at(i), i);
    // Player's files are either put over an entry or appended, so the indices held in
    // shippedByName stay right throughout the loop.
    QVector<ListedFile> files = shipped.files;
    const SongFiles own = songsIn(playerSongsFolder());
    for (int i = 0; i < own.files.size(); ++i) {
        const auto sameName = shippedByName.constFind(own.names.at(i));
        if (sameName != shippedByName.constEnd())
            files[*sameName] = own.files.at(i);
        else
            files << own.files.at(i);
    }
    return files;
}

// Only the folder directly holding the file is compared; whether the file exists is not asked. In
// a run from the working folder nothing counts as shipped, which is why edits there go back to
// their own file.
bool GameFolders::isShipped(const QString& fileName) const
{
    return !runsFromWorkingFolder() && sameFolder(QFileInfo(fileName).absolutePath(), shippedSongsFolder());
}

bool GameFolders::playerSongsAreInstalled() const
{
    return !runsFromWorkingFolder() && sameFolder(playerSongsFolder(), shippedSongsFolder());
}

// An empty result means "do not save", and callers must test for it. With an install in
// /usr/share/honkarama, a.song from its shipped-songs/ goes to songs/a.song in the player's data
// folder, while a song opened from elsewhere keeps its path.
QString GameFolders::savePath(const QString& fileName) const
{
    if (!isShipped(fileName))
        return fileName;
    if (playerSongsAreInstalled())
        return QString();
    return ownCopyPath(fileName);
}

QString GameFolders::ownCopyPath(const QString& fileName) const
{
    if (sameFolder(QFileInfo(fileName).absolutePath(), playerSongsFolder()))
        return QString();
    // Just the last part of the name is kept. Neither the folder's existence nor a file already at
    // that path is checked here.
    return playerSongsFolder() + QFileInfo(fileName).fileName();
}

QString GameFolders::recordsFile() const
{
    return playerDataFolder + QLatin1Char('/') + RecordsFileName;
}

QString GameFolders::songListFile() const
{
    return playerDataFolder + QLatin1Char('/') + SongListFileName;
}

QString GameFolders::settingsFile() const
{
    return playerConfigFolder + QLatin1Char('/') + SettingsFileName;
}

QString GameFolders::timingFile() const
{
    return playerDataFolder + QLatin1Char('/') + TimingFileName;
}

QString GameFolders::controllersFile() const
{
    return playerConfigFolder + QLatin1Char('/') + QLatin1String(ControllerMappings::FileName);
}

QStringList GameFolders::description() const
{
    // In a run from the working folder the shipped path is just "songs/", so it is made absolute
    // to tell the reader which folder is meant.
    const QString shipped = absoluteFolder(shippedSongsFolder());
    const QString own = absoluteFolder(playerSongsFolder());
    const QString songs = playerSongsAreInstalled()
        ? QStringLiteral("Songs: %1, which is also your own songs folder %2: the songs that came with the game "
                         "are not saved")
        : QStringLiteral("Songs: %1, and your own in %2");
    // Both paths go into one arg() call, so a "%2" inside the first path is not taken for a place
    // marker.
    return { songs.arg(shipped, own), QStringLiteral("Records: %1").arg(recordsFile()),
             QStringLiteral("Settings: %1").arg(settingsFile()) };
}
