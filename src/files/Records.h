#ifndef RECORDS_H
#define RECORDS_H

#include <QHash>
#include <QString>
#include <optional>

class Song;

// The player's best score and longest streak for every song played to its
// end, kept in one small JSON file:
//
//     {
//         "records": {
//             "ode-to-joy.song 5d0f3c8e2a1b4f67": {
//                 "score": 3120,
//                 "streak": 24
//             }
//         },
//         "version": 1
//     }
//
// A song's record goes by the song's file name (a shipped song and the
// player's copy of it share one) and a hash of its tempo, difficulty and
// notes, so a song changed in the editor starts a record of its own.
// The best score and the longest streak are kept apart: each is the best
// of any play.
//
// Several games may share the file. A game reads it at start-up for the
// song list, and enters a result by reading it again under a lock, merging
// the result in and writing it only where the result improved a record:
// what another game entered in the meantime stays.
class Records
{
public:
    struct Best
    {
        int score = 0;
        int streak = 0;
    };

    enum State {
        NotKept,   // this run keeps no records
        Kept,      // read, or not there yet: records are kept
        Unreadable // the file cannot be trusted: not kept, never written
    };

    // Keeps no records.
    Records() = default;
    // The records in the file at `path`, none yet where there is no file.
    // A file that cannot be read, or holds anything but records, gives one
    // console warning: the run then keeps no records and leaves the file
    // exactly as it is.
    static Records fromFile(const QString& path);

    State state() const { return fileState; }
    // The song's record, if it was ever played to its end.
    std::optional<Best> best(const Song& song) const;
    // A play of the song went to its end: under the file's lock, reads the
    // file again, keeps the higher score and the longer streak, writes the
    // file when either grew, and gives the best so far. Nothing when records
    // are not kept, or the result could not be entered: a file that became
    // damaged gives one console warning, is left as it is, and no records
    // are kept from then on.
    std::optional<Best> enter(const Song& song, int score, int streak);

    // What identifies the song in the file: its file name, a space and 16
    // hexadecimal digits of the hash of its tempo, difficulty and notes.
    static QString keyOf(const Song& song);

    // The records of this run, read at start-up; none until then.
    static Records& ofThisRun();
    static void setForThisRun(const Records& records);

private:
    bool read(QString* why);
    void giveUp(const QString& why);
    bool write() const;

    QString path;
    State fileState = NotKept;
    QHash<QString, Best> entries;
};

#endif
