#ifndef GAMEFOLDERS_H
#define GAMEFOLDERS_H

#include <QString>
#include <QStringList>

// Where the game finds its pictures, sounds and songs, and where the
// player's own files live.
//
// Started from a folder that holds data/ (the source tree, or any folder
// laid out like it), the game reads data/ and songs/ there by the same
// relative paths as always, and nothing else. Otherwise, when it was
// installed, it reads what was installed with it, share/honkarama/ found
// from the executable's own folder (so a moved install still works), and
// the songs in the player's data folder, where it also saves the songs the
// player edits and keeps the player's records, and the player's settings in
// the player's config folder. An executable that was never installed keeps
// to the working folder, and reads and writes no file of the player's.
class GameFolders
{
public:
    // The folders of this run, found from the working folder and the
    // executable's location.
    static GameFolders ofThisRun();
    // This executable as an installed game, run by this user, whether it
    // was installed or not.
    static GameFolders installedForThisUser();
    // A game run from a folder that holds data/ and songs/.
    static GameFolders workingFolder();
    // An installed game: its share/honkarama folder, the player's data
    // folder and the player's config folder (none: no settings are read).
    static GameFolders installed(const QString& installedFolder, const QString& playerDataFolder,
                                 const QString& playerConfigFolder = QString());

    // The player's own data folder, whether this run reads it or not:
    // "honkarama" in the desktop's folder for applications' data (for
    // example ~/.local/share/honkarama).
    static QString playerDataFolderOfThisUser();
    // The player's own songs folder, whether this run reads it or not:
    // "songs/" in the player's data folder.
    static QString playerSongsFolderOfThisUser();
    // The player's own config folder: "honkarama" in the desktop's folder
    // for applications' settings (for example ~/.config/honkarama).
    static QString playerConfigFolderOfThisUser();

    bool runsFromWorkingFolder() const { return installedFolder.isEmpty(); }

    // The path of a file of data/, for example "data/grass.png".
    QString dataFile(const QString& name) const;

    // The song folder that came with the game.
    QString shippedSongsFolder() const;
    // The player's songs; empty when this run reads none.
    QString playerSongsFolder() const;

    // The song files of the library, in the order they are read: the
    // shipped folder's listing, where a player's file of the same name
    // takes the shipped one's place, then the player's other files.
    QStringList songFiles() const;

    // Where the song read from `fileName` is saved: a shipped song of an
    // installed game goes to the player's songs folder under its own file
    // name; every other song goes back to its file.
    QString savePath(const QString& fileName) const;

    // The player's best scores and streaks; empty when this run keeps none.
    QString recordsFile() const;
    // The player's keys and timing; empty when this run reads none.
    QString settingsFile() const;

private:
    GameFolders(const QString& installedFolder, const QString& playerDataFolder, const QString& playerConfigFolder);

    bool isShipped(const QString& fileName) const;

    QString installedFolder;
    QString playerDataFolder;
    QString playerConfigFolder;
};

#endif
