#ifndef SONG_H
#define SONG_H

#include <QList>
#include <QString>

class GameFolders;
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
    // the installed one, such a song is not saved.
    bool saveEdited(const GameFolders& folders);
    // Writes this record in the song file format to any stream: a file,
    // standard output, a string.
    void writeTo(QTextStream& out) const;

    // Read every "*.song" file of the game's song folders into `cache`,
    // ordered by ascending difficulty.
    static void loadCache();
    static QList<Song> cache;

    static QString difficultyToText(int difficulty);

    QString fileName;
    QString name;
    int bpm = 120;
    int difficulty = Easy;
    QList<int> notes;

private:
    enum LineResult { LineOk, SyntaxError };
    LineResult readLine(const QString& line);
    static void insertByDifficulty(const Song& song);
};

#endif
