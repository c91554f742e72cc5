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

    // Read the song file at `path` into this record.
    bool loadFile(const QString& path);
    // Write this record back to `fileName`; the old file stays whole until
    // the new one is complete (in a folder the player may not write to, a
    // song file the player may write is rewritten in place).
    bool saveFile();
    // Save the song the player edited where it belongs among `folders`:
    // back to its file, or, for a song that came with an installed game, to
    // the player's own copy, which is the song's file from then on. The
    // installed file is never written: where the player's songs folder is
    // the installed one, such a song is not saved. A new song, which has no
    // file yet, gets one in the player's songs folder, named after the song.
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

    QString fileName;
    QString name;
    int bpm = 120;
    int difficulty = Easy;
    QVector<int> notes;

private:
    enum LineResult { LineOk, SyntaxError };
    // What reading a song file came to, kept to be told on the console
    // when its turn comes.
    struct Reading
    {
        enum Outcome { Read, NotOpened, BadLine } outcome = Read;
        // The system's error number where the file did not open.
        int error = 0;
        // The line that is not a song's where one is not.
        int line = 0;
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
    static int insertByDifficulty(const Song& song);
};

// Each song in the library keeps its address while others come and go.
static_assert(QTypeInfo<Song>::isLarge != 0 || QTypeInfo<Song>::isStatic != 0, "QList<Song> must hold its songs on the heap");

#endif
