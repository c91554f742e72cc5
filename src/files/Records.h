#ifndef RECORDS_H
#define RECORDS_H

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

class Song;

// The player's best score and longest streak for every song played to its
// end, kept in one JSON file:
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
// what another game entered in the meantime stays. Entering costs time in
// proportion to the file's size, nothing more.
//
// Beside the file stays the one written before it, "records.json.bak",
// replaced at each write once the new file is whole. A records file that
// cannot be read at start-up is then not the end of the player's history:
// the records come back from the backup, with every record that can still
// be read from the damaged file, and the damaged file is kept aside.
//
// A records file larger than LargestFile is not read: the game keeps the
// records of its run in memory and writes nothing.
class Records
{
public:
    static constexpr qint64 LargestFile = 64 * 1024 * 1024;

    struct Best
    {
        int score = 0;
        int streak = 0;
    };

    enum State {
        NotKept,    // this run keeps no records
        Kept,       // read, or not there yet: records are kept
        Unreadable, // the file cannot be trusted: not kept, never written
        InMemory    // the file is too large: kept for this run, never written
    };

    // Keeps no records.
    Records() = default;
    // The records in the file at `path`, none yet where there is no file.
    // A file that cannot be read, or holds anything but records, gives one
    // console line: its records come back from the backup where there is
    // one; otherwise the run keeps no records and leaves the file exactly
    // as it is.
    static Records fromFile(const QString& path);

    State state() const { return fileState; }
    // The song's record, if it was ever played to its end.
    std::optional<Best> best(const Song& song) const;
    // A play of the song went to its end: under the file's lock, reads the
    // file again, keeps the higher score and the longer streak, writes the
    // file when either grew, and gives the best so far. Nothing when records
    // are not kept, or the result could not be entered, after a console
    // line: a file that became damaged is left as it is, and no records
    // are kept from then on; a file that cannot be written stays byte for
    // byte as it was.
    std::optional<Best> enter(const Song& song, int score, int streak);
    // The same for the song whose record key is `key`.
    std::optional<Best> enter(const QString& key, int score, int streak);

    // What identifies the song in the file: its file name, a space and 16
    // hexadecimal digits of the hash of its tempo, difficulty and notes.
    static QString keyOf(const Song& song);
    // The backup beside the records file at `path`.
    static QString backupOf(const QString& path);

    // The records of this run, read at start-up; none until then.
    static Records& ofThisRun();
    static void setForThisRun(const Records& records);

private:
    // What reading a records file came to.
    struct Reading
    {
        enum Outcome { Read, Missing, CannotRead, TooLarge, Damaged } outcome = Read;
        QHash<QString, Best> entries;
        QByteArray content;
        QString why;
    };
    static Reading readFile(const QString& path);
    static bool parse(const QByteArray& content, QHash<QString, Best>* entries, QString* why);
    static QHash<QString, Best> salvage(const QByteArray& damaged);
    static QByteArray textOf(const QHash<QString, Best>& entries);

    bool recover(const Reading& damaged);
    void giveUp(const QString& why);
    void keepInMemory(const QString& why);
    bool write(const QHash<QString, Best>& written, const QByteArray& old);

    QString path;
    State fileState = NotKept;
    QHash<QString, Best> entries;
};

#endif
