#include "GameFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString DataFolder = QStringLiteral("data/");
const QString SongsFolder = QStringLiteral("songs/");
const QString SongSuffix = QStringLiteral(".song");
const QString PlayerFolderName = QStringLiteral("honkarama");
const QString RecordsFileName = QStringLiteral("records.json");
const QString SettingsFileName = QStringLiteral("settings.ini");

// The song files directly inside `folder`, in the order the listing gives
// them. The paths are the folder's path followed by the entry's name.
QStringList songsIn(const QString& folder)
{
    QStringList songs;
    QDirIterator entries(folder);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (path.endsWith(SongSuffix, Qt::CaseSensitive))
            songs << path;
    }
    return songs;
}

int indexOfFileName(const QStringList& paths, int count, const QString& fileName)
{
    for (int i = 0; i < count; ++i) {
        if (QFileInfo(paths.at(i)).fileName() == fileName)
            return i;
    }
    return -1;
}

QString absoluteFolder(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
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
    if (QFileInfo(DataFolder).isDir() || !QCoreApplication::instance())
        return workingFolder();
    const GameFolders installed = installedForThisUser();
    if (!QFileInfo(installed.installedFolder).isDir())
        return workingFolder();
    return installed;
}

GameFolders GameFolders::installedForThisUser()
{
    // HONKARAMA_SHARE_FROM_BIN, set by the build: share/honkarama seen from
    // the installed executable's folder, "../share/honkarama" by default.
    const QString installed = QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                              + QStringLiteral(HONKARAMA_SHARE_FROM_BIN));
    return GameFolders(installed, playerDataFolderOfThisUser(), playerConfigFolderOfThisUser());
}

GameFolders GameFolders::workingFolder()
{
    return GameFolders(QString(), QString(), QString());
}

GameFolders GameFolders::installed(const QString& installedFolder, const QString& playerDataFolder,
                                   const QString& playerConfigFolder)
{
    return GameFolders(installedFolder, playerDataFolder, playerConfigFolder);
}

QString GameFolders::playerDataFolderOfThisUser()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + PlayerFolderName;
}

QString GameFolders::playerSongsFolderOfThisUser()
{
    return playerDataFolderOfThisUser() + QLatin1Char('/') + SongsFolder;
}

QString GameFolders::playerConfigFolderOfThisUser()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
        + PlayerFolderName;
}

QString GameFolders::dataFile(const QString& name) const
{
    if (runsFromWorkingFolder())
        return DataFolder + name;
    return installedFolder + QLatin1Char('/') + DataFolder + name;
}

QString GameFolders::shippedSongsFolder() const
{
    if (runsFromWorkingFolder())
        return SongsFolder;
    return installedFolder + QLatin1Char('/') + SongsFolder;
}

QString GameFolders::playerSongsFolder() const
{
    if (runsFromWorkingFolder())
        return QString();
    return playerDataFolder + QLatin1Char('/') + SongsFolder;
}

QStringList GameFolders::songFiles() const
{
    QStringList files = songsIn(shippedSongsFolder());
    if (runsFromWorkingFolder())
        return files;
    const int shippedCount = files.size();
    for (const QString& own : songsIn(playerSongsFolder())) {
        const int shipped = indexOfFileName(files, shippedCount, QFileInfo(own).fileName());
        if (shipped >= 0)
            files[shipped] = own;
        else
            files << own;
    }
    return files;
}

bool GameFolders::isShipped(const QString& fileName) const
{
    return !runsFromWorkingFolder()
        && QDir::cleanPath(QFileInfo(fileName).absolutePath()) == absoluteFolder(shippedSongsFolder());
}

QString GameFolders::savePath(const QString& fileName) const
{
    if (!isShipped(fileName))
        return fileName;
    return playerSongsFolder() + QFileInfo(fileName).fileName();
}

QString GameFolders::recordsFile() const
{
    if (runsFromWorkingFolder())
        return QString();
    return playerDataFolder + QLatin1Char('/') + RecordsFileName;
}

QString GameFolders::settingsFile() const
{
    if (runsFromWorkingFolder() || playerConfigFolder.isEmpty())
        return QString();
    return playerConfigFolder + QLatin1Char('/') + SettingsFileName;
}
