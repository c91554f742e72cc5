#ifndef SONGLIBRARY_H
#define SONGLIBRARY_H

#include "GameFolders.h"
#include "Song.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>
#include <deque>
#include <optional>

// Every song the game knows in a run, in the order the song list shows
// them by default: by difficulty, those of one difficulty in the order
// their folders list them.
//
// The library follows the game's song folders. It reads every song file at
// start-up, and each time the song list opens it looks again: it reads the
// files added or changed since the last look, and lets go of the songs whose
// files are gone. Only those are read: a look at a library of 20,000 songs
// that did not change reads none, it only compares what the folders list
// with what it knows of each file.
//
// The library owns its songs, and a song keeps its address for the whole
// run, whatever comes and goes around it: a game, an editor or a results
// screen holds a Song* that stays valid. A song whose file changed is read
// again into the same record; a song that leaves the library is kept aside
// rather than freed. A song the editor holds, with changes the player has
// not saved, is never read again behind the editor's back: its file is
// looked at again once the editor lets it go.
//
// A song file that cannot be read is left out, and kept in mind with why,
// for the song list to tell the player; a song that reads but that a game
// cannot play stays in the library, for the editor to mend.
class SongLibrary
{
public:
    // A song file that a game's song list leaves out, and why.
    struct LeftOut
    {
        QString fileName;
        QString why;
        // The library's song where the editor can open the file; nullptr
        // where the file cannot be read at all.
        const Song* song = nullptr;
    };

    // The library of this run.
    static SongLibrary& ofThisRun();

    // Reads every song file of `folders` into an empty library, and follows
    // them from then on. The console says "Loading song cache", then a line
    // for every song read and for every file left out, in the folders'
    // order.
    void follow(const GameFolders& folders);
    // Takes in what changed in the folders followed since the last look:
    // the songs of files added or changed are read, each told on the
    // console as at start-up, and the songs of files removed leave.
    void refresh();
    // A library of exactly these songs, in this order, following no folder.
    void setSongs(const QList<Song>& songs);
    // An empty library, following no folder. Every song it held is freed:
    // only for a run that holds none of them any more.
    void clear();

    int size() const { return order.size(); }
    bool isEmpty() const { return order.isEmpty(); }
    Song& at(int index) { return *order.at(index); }
    const Song& at(int index) const { return *order.at(index); }
    // The songs in the library's order.
    const QVector<Song*>& songs() const { return order; }
    // Where the song stands in the library; -1 when it is not there.
    int indexOf(const Song* song) const;
    // The library's song read from the file named `fileName` (a name, no
    // folder); nullptr where there is none.
    Song* songOfFile(const QString& fileName) const;

    // The library changes as the editor works: a new song joins it, a new
    // song never saved leaves it, a song whose difficulty changes moves to
    // that difficulty's place.
    Song* add(const Song& song);
    void remove(const Song* song);
    // Moves the song among those of its difficulty when it stands anywhere
    // else: after every song of a lower or the same difficulty.
    void place(const Song* song);
    void move(const Song* song, int index);

    // The editor holds its song while the player changes it: until it lets
    // go, the song's file is not read again, whatever happens to it.
    void hold(const Song* song);
    void letGo(const Song* song);
    // The song's file holds the song as the record now has it: saved, or
    // read back. A song saved under a new file name, a new song or the
    // player's own copy of a shipped one, is known by that file from now on.
    void fileMatches(const Song* song);

    // The song files the game's list leaves out, with why, in the order of
    // their names: those that cannot be read, and the songs that a game
    // cannot play, which the editor opens.
    QVector<LeftOut> leftOut() const;
    int unreadableCount() const { return unreadable.size(); }

private:
    // What the library knew of a file when it last read it.
    struct Stamp
    {
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        qint64 size = -1;
        quint64 inode = 0;
        quint64 device = 0;
        bool operator==(const Stamp& other) const
        {
            return modifiedNs == other.modifiedNs && changedNs == other.changedNs && size == other.size
                && inode == other.inode && device == other.device;
        }
        bool operator!=(const Stamp& other) const { return !(*this == other); }
    };
    struct KnownFile
    {
        Stamp stamp;
        // Written so shortly before it was read that a change right after
        // could leave its stamp as it was: read again at the next look.
        bool recent = false;
        // The song read from it; nullptr where it could not be read.
        Song* song = nullptr;
        // The last look that found it.
        int lookedAt = 0;
    };

    static std::optional<Stamp> stampOf(const QString& path);
    static bool isRecent(const Stamp& stamp, qint64 nowNs);
    // Reads `paths`, tells what each came to in their order and takes in
    // the songs: new ones join the library, changed ones are read into
    // their records.
    void read(const QStringList& paths, const QVector<std::optional<Stamp>>& stamps);
    void takeIn(const QString& path, const Song& song, const std::optional<Stamp>& stamp, qint64 nowNs,
                QVector<Song*>* joining);
    void forget(const QString& path);
    // Puts the songs into the library, each after every song of a lower or
    // the same difficulty.
    void join(const QVector<Song*>& joining);
    Song* keep(const Song& song);

    std::optional<GameFolders> folders;
    // Every song the library ever held, at its address until clear().
    std::deque<Song> everySong;
    QVector<Song*> order;
    QHash<QString, KnownFile> files;
    // The files that cannot be read, and why.
    QHash<QString, QString> unreadable;
    QSet<const Song*> held;
    int looks = 0;
};

#endif
