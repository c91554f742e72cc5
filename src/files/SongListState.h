#ifndef SONGLISTSTATE_H
#define SONGLISTSTATE_H

#include <QHash>
#include <QString>
#include <optional>

// What the song list keeps across starts: the order it shows the songs in,
// and when each song was last played, by the name of its file (a shipped
// song and the player's copy of it share one). It lives in a small file of
// its own in the player's data folder, beside the records
// (GameFolders::songListFile()):
//
//     {
//         "lastPlayedMs": {
//             "ode-to-joy.song": 1767225600000
//         },
//         "order": "name",
//         "version": 1
//     }
//
// The times are milliseconds since 1970 began, UTC. The file is written
// whole at every change, beside the old one and renamed over it once
// complete, on a thread of its own: a library of thousands of songs played
// writes a file of a megabyte or more, and a song starts without waiting
// for it. A file that cannot be read, or that holds anything else, gives
// one line on the console; the list then starts by difficulty, with no
// song played yet, and the file is written anew at the next change. Where
// a FIFO, a device or a folder stands in its place, nothing is written.
class SongListState
{
public:
    // The orders Tab goes through, in this order.
    enum Order { ByDifficulty, ByName, ByBestScore, RecentlyPlayedFirst };
    static constexpr int OrderCount = 4;
    // The largest file read: a quarter of a million songs played.
    static constexpr qint64 LargestFile = 16 * 1024 * 1024;

    // Kept for the run only: nothing is read or written.
    SongListState() = default;
    // The state in the file at `path`: the defaults where there is none.
    static SongListState fromFile(const QString& path);

    Order order() const { return shownOrder; }
    // Sets the order and writes the file.
    void setOrder(Order order);
    // When the song of the file named `fileName` (a name, no folder) was
    // last played; nothing where it never was.
    std::optional<qint64> lastPlayedMs(const QString& fileName) const;
    // The song of that file started now, `msSinceEpoch`; writes the file.
    void played(const QString& fileName, qint64 msSinceEpoch);
    // The file of the song played last; empty where none was.
    QString lastPlayedFile() const { return newest; }

    // The state of this run, read at start-up; kept for the run only until
    // then.
    static SongListState& ofThisRun();
    static void setForThisRun(const SongListState& state);
    // Waits for the writes still going: before the game ends.
    static void finishWriting();

private:
    void write() const;
    QByteArray text() const;

    QString path;
    bool writable = false;
    Order shownOrder = ByDifficulty;
    QHash<QString, qint64> lastPlayed;
    QString newest;
    qint64 newestMs = 0;
};

#endif
