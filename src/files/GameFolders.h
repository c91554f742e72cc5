#ifndef GAMEFOLDERS_H
#define GAMEFOLDERS_H

#include <QString>
#include <QStringList>
#include <QVector>

// Where the game finds its pictures, sounds and songs, and where the
// player's own files live.
//
// The game's own files come from one of two places. Started from a folder
// that holds the game's files (data/ with every picture and sample the game
// loads, as in the source tree), the game reads data/ and songs/ there by
// the same relative paths as always, and saves an edited song back to its
// file. Otherwise, when it was installed, it reads what was installed with
// it, share/honkarama/ found from the executable's own folder (so a moved
// install still works); a folder merely named data/ where it starts changes
// nothing. An executable that was never installed keeps to the working
// folder.
//
// The player's files are the same for every run: the songs in the player's
// data folder, where an installed game also saves the player's copy of a
// song it came with, the records beside them, and the settings in the
// player's config folder.
//
// The installed songs live in a folder named shipped-songs/, a name the
// player's songs/ folder never has, so that an install into the player's
// own data folder (a prefix of ~/.local) keeps the two apart. Should they
// still be one folder (a link), a song that came with the game is not
// saved at all rather than written over.
class GameFolders
{
public:
    // The folders of this run, found from the working folder, the
    // executable's location and the desktop's folders for the player's
    // files.
    static GameFolders ofThisRun();
    // The folders of a run started in `workingFolder` by an executable
    // whose install would be `installedFolder`, there or not. A run from the
    // working folder reads it by relative paths: in a real run it is the
    // current folder.
    static GameFolders ofRunStartedIn(const QString& workingFolder, const QString& installedFolder,
                                      const QString& playerDataFolder, const QString& playerConfigFolder);
    // A game run from a folder that holds data/ and songs/, which it reads
    // by their relative paths, with the player's data and config folders.
    static GameFolders workingFolder(const QString& playerDataFolder, const QString& playerConfigFolder);
    // An installed game: its share/honkarama folder, the player's data
    // folder and the player's config folder.
    static GameFolders installed(const QString& installedFolder, const QString& playerDataFolder,
                                 const QString& playerConfigFolder);

    // The player's own data folder: "honkarama" in the desktop's folder for
    // applications' data (for example ~/.local/share/honkarama).
    static QString playerDataFolderOfThisUser();
    // The player's own config folder: "honkarama" in the desktop's folder
    // for applications' settings (for example ~/.config/honkarama).
    static QString playerConfigFolderOfThisUser();
    // The songs folder of the player's own, as playerSongsFolder() gives it
    // in every run of this user: for tools that add songs for the player.
    static QString playerSongsFolderOfThisUser();
    static QString recordsFileOfThisUser();
    static QString settingsFileOfThisUser();
    // share/honkarama seen from this executable's folder, whether it is
    // there or not.
    static QString installedFolderOfThisExecutable();
    // Whether `folder` holds the game's files: every picture and sample the
    // game loads, in its data/ folder.
    static bool holdsTheGamesFiles(const QString& folder);

    bool runsFromWorkingFolder() const { return installedFolder.isEmpty(); }

    // The path of a file of data/, for example "data/grass.png".
    QString dataFile(const QString& name) const;

    // The song folder that came with the game.
    QString shippedSongsFolder() const;
    // The player's songs.
    QString playerSongsFolder() const;

    // A song file as a listing finds it: its path, and what the system says
    // of the file the path leads to, links followed, where it could look.
    struct ListedFile
    {
        QString path;
        bool looked = false;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        qint64 size = 0;
        quint64 inode = 0;
        quint64 device = 0;
    };
    // The song files of the library, in the order they are read: the
    // shipped folder's listing, where a player's file of the same name
    // takes the shipped one's place, then the player's other files.
    QStringList songFiles() const;
    // The same, with what the system says of each file: a look at every
    // file of a library of thousands of songs, one call to the system
    // each.
    QVector<ListedFile> listSongFiles() const;

    // Where the song read from `fileName` is saved: a song that came with an
    // installed game goes to the player's songs folder under its own file
    // name; every other song goes back to its file. Empty where it cannot
    // be saved without writing into the installed songs folder.
    QString savePath(const QString& fileName) const;
    // Where the player's own copy of the song read from `fileName` goes:
    // the player's songs folder, under the file's own name. Empty where
    // the file is in that folder already.
    QString ownCopyPath(const QString& fileName) const;

    // The player's best scores and streaks.
    QString recordsFile() const;
    // The player's keys and timing.
    QString settingsFile() const;
    // The song list's order and when each song was last played.
    QString songListFile() const;
    // The timing of the player's last plays.
    QString timingFile() const;
    // The lanes of the player's game controllers.
    QString controllersFile() const;

    // What the console says at start-up: the folders this run uses for the
    // songs, the records and the settings.
    QStringList description() const;

private:
    GameFolders(const QString& installedFolder, const QString& playerDataFolder, const QString& playerConfigFolder);

    bool isShipped(const QString& fileName) const;
    // Whether the player's songs folder is the installed songs folder
    // itself, reached through a link.
    bool playerSongsAreInstalled() const;

    QString installedFolder;
    QString playerDataFolder;
    QString playerConfigFolder;
};

#endif
