#ifndef SONG_H
#define SONG_H

#include <QList>
#include <QString>
#include <QTypeInfo>
#include <QVector>

class GameFolders;
class QStringRef;
class QTextStream;

// One playable piece: a name, a tempo, a difficulty and one note per beat.
// A plain value record; the library of all songs is the static `cache`.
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

    // Read every "*.song" file of the game's song folders into `cache`,
    // ordered by ascending difficulty.
    static void loadCache();
    static QList<Song> cache;

    // The library changes while the game runs: a new song joins it, a new
    // song never saved leaves it, a song whose difficulty changes moves to
    // that difficulty's place. A Song* into the library stays valid through
    // all of this until its own song leaves: the list holds each record on
    // the heap and only moves pointers to it.
    static Song* addToLibrary(const Song& song);
    static void removeFromLibrary(const Song* song);
    // Moves the song among those of its difficulty when it stands anywhere
    // else: after every song of a lower or the same difficulty.
    static void placeInLibrary(const Song* song);
    // Where the song stands in the library; -1 when it is not there.
    static int indexInLibrary(const Song* song);
    static void moveInLibrary(const Song* song, int index);

    // The song the editor starts a new song from: a name to change, a
    // moderate tempo, one lane, and one note to hear at once.
    static Song newSong();
    // The name of a new song's file: its name in lower case, words joined
    // by hyphens, without the ".song" that follows.
    static QString fileStemFor(const QString& name);

    static QString difficultyToText(int difficulty);

    // Whether a game of the song can be played to its end: its tempo is
    // one of 1 to 1000 beats a minute, and its file names its difficulty.
    // The game's song list offers only such songs; the editor opens every
    // song, so that one that is not can be mended.
    bool isPlayable() const;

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

private:
    enum LineResult { LineOk, TempoSet, DifficultySet, SyntaxError, BadTempo, BadDifficulty };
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
    };
    // Reads the file as loadFile() does, and tells nothing.
    Reading readFile(const QString& path);
    // Tells on the console what went wrong, as loadFile() tells it.
    static void tell(const Reading& reading, const QString& path);
    // Reads every file of `paths` into a record of `songs`, of the same
    // index, on every core the machine has.
    static QVector<Reading> readFiles(const QStringList& paths, QVector<Song>& songs);
    LineResult readLine(const QStringRef& line);
    bool saveAsNew(const GameFolders& folders);
    bool saveAs(const QString& path);
    static int insertByDifficulty(const Song& song);
    // The lanes the song's notes need, one at least.
    int lanesOfNotes() const;

    // The record key as last worked out, and what it was worked out from.
    // Holding the notes it was worked out from, the song's own notes are
    // copied away at their first change, so a change always shows.
    mutable QString key;
    mutable QString keyFileName;
    mutable int keyBpm = 0;
    mutable int keyDifficulty = 0;
    mutable QVector<int> keyNotes;
};

// Each song in the library keeps its address while others come and go.
static_assert(QTypeInfo<Song>::isLarge != 0 || QTypeInfo<Song>::isStatic != 0, "QList<Song> must hold its songs on the heap");

#endif
