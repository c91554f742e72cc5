#ifndef SONG_H
#define SONG_H

#include <QList>
#include <QString>
#include <QVector>
#include <array>

class GameFolders;
class QStringRef;
class QTextStream;

// One playable piece: a name, a tempo, a difficulty and one note per beat.
// A plain value record; the library of all songs is a SongLibrary.
class Song
{
public:
    enum Difficulty { Easy = 1, Medium = 2, Hard = 3, Insane = 4 };
    // The tempos a game can be played at, in beats a minute: a song at any
    // other never ends, or runs backwards.
    static constexpr int SlowestBpm = 1;
    static constexpr int FastestBpm = 1000;
    // The largest song file read. The longest song of a library of 20,000
    // imported ones takes 64 KB; a file larger than this is no song, and
    // is left out without being read.
    static constexpr qint64 LargestFile = 4 * 1024 * 1024;

    // Read the song file at `path` into this record.
    bool loadFile(const QString& path);
    // Write this record back to `fileName`; the old file stays whole until
    // the new one is complete, and stays as it was where the new one
    // cannot be written whole.
    bool saveFile();
    // Save the song the player edited where it belongs among `folders`:
    // back to its file, or, for a song that came with an installed game or
    // whose folder the player cannot write, to the player's own copy, which
    // is the song's file from then on. The installed file is never written:
    // where the player's songs folder is the installed one, such a song is
    // not saved. A new song, which has no file yet, gets one in the
    // player's songs folder, named after the song.
    bool saveEdited(const GameFolders& folders);
    // Reads the song's file again into this record: what the game would
    // play of it next time. False, with the record unchanged, when the
    // file cannot be read.
    bool readBack();
    // Writes this record in the song file format to any stream: a file,
    // standard output, a string.
    void writeTo(QTextStream& out) const;

    // The song the editor starts a new song from: a name to change, a
    // moderate tempo, one lane, and one note to hear at once.
    static Song newSong();
    // The name of a new song's file: its name in lower case, words joined
    // by hyphens, without the ".song" that follows.
    static QString fileStemFor(const QString& name);

    static QString difficultyToText(int difficulty);

    // What keeps a game from playing the song to its end as the player
    // would expect: a tempo that never ends it or runs it backwards, a
    // DIFFICULTY line that names none of the four, no note to play at all,
    // or a note in a lane the song does not have, which the field never
    // shows but every beat of which fails. The game's song list offers
    // only songs without one; the editor opens every song, so that one
    // with a problem can be mended.
    enum PlayProblem { NoProblem, TempoOutOfBounds, DifficultyUnknown, NoNotes, NotesBeyondLanes };
    PlayProblem playProblem() const;
    bool isPlayable() const { return playProblem() == NoProblem; }
    // The problem in a few words, for a screen: "no notes", "note 3 on
    // beat 12 lies beyond its 2 lanes"; empty for a song without one.
    QString playProblemText() const;
    // The first beat whose note lies beyond the song's lanes; -1 where none
    // does.
    int firstBeatBeyondLanes() const;
    // The time from the first beat to the end of the last at the song's
    // tempo, in whole seconds, rounded; 0 for a tempo that never ends it.
    qint64 lengthSeconds() const;

    // What identifies the song's record: its file name, a space and 16
    // hexadecimal digits of a hash of its tempo, difficulty and notes.
    // Worked out once, and again only after any of them changed.
    QString recordKey() const;

    QString fileName;
    QString name;
    int bpm = 120;
    int difficulty = Easy;
    QVector<int> notes;
    // False where the file's DIFFICULTY line names none of the four: the
    // song then has the lanes its notes need, until the editor sets one.
    bool difficultyKnown = true;

    // What reading a song file came to, kept to be told on the console
    // when its turn comes.
    struct Reading
    {
        enum Outcome { Read, NotOpened, TooLarge, BadLine } outcome = Read;
        // What stood in the way where the file did not open.
        QString why;
        // The line that is not a song's where one is not.
        int line = 0;
        // The tempo and difficulty lines that count, where they hold no
        // tempo or difficulty a game can be played at.
        int tempoLine = 0;
        int difficultyLine = 0;
        // Where the read song has a note beyond its lanes: the first such
        // note, its beat and its line, and the song's lanes.
        int noteBeyondLanes = 0;
        int beatBeyondLanes = -1;
        int lineBeyondLanes = 0;
        int lanes = 0;
        // Whether the read song has no note to play.
        bool noNotes = false;

        bool isRead() const { return outcome == Read; }
        // Why a file that could not be read is left out, in a few words for
        // a screen: "syntax error on line 5", "is larger than 4 MB".
        QString whyNotRead() const;
    };
    // Reads the file as loadFile() does, and tells nothing.
    Reading readFile(const QString& path);
    // Tells on the console what reading the file came to, as loadFile()
    // tells it: why it was not read, or what keeps the song from a game.
    static void tell(const Reading& reading, const QString& path);
    // Reads every file of `paths` into a record of `songs`, of the same
    // index, on every core the machine has, and tells nothing.
    static QVector<Reading> readFiles(const QStringList& paths, QVector<Song>& songs);

private:
    enum LineResult { LineOk, TempoSet, DifficultySet, SyntaxError, BadTempo, BadDifficulty };
    // What the song's notes, tempo and difficulty make of it, worked out
    // once and again only after any of them changed.
    struct Derived
    {
        QString key;
        // The first beat of each note value, -1 where it never sounds.
        std::array<int, 5> firstBeatOf{ { -1, -1, -1, -1, -1 } };
    };
    const Derived& derived() const;
    LineResult readLine(const QStringRef& line);
    bool saveAsNew(const GameFolders& folders);
    bool saveAs(const QString& path);
    // The lanes the song's notes need, one at least.
    int lanesOfNotes() const;

    // The record key and the notes' facts as last worked out, and what they
    // were worked out from. Holding the notes they were worked out from,
    // the song's own notes are copied away at their first change, so a
    // change always shows.
    mutable Derived worked;
    mutable QString keyFileName;
    mutable int keyBpm = 0;
    mutable int keyDifficulty = 0;
    mutable QVector<int> keyNotes;
};

#endif
