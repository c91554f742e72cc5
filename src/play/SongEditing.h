#ifndef SONGEDITING_H
#define SONGEDITING_H

#include <QList>
#include <QString>
#include <QUndoStack>

class GameFolders;
class Song;

// The song the editor changes, and what the editor remembers about the
// changes: the history that undo and redo walk, the state last saved, the
// marked beats and the copied ones. The editor turns keys into calls on
// it. The cursor is the editor's song position: every call moves it as the
// player's key does, and undo and redo put it where their change was.
//
// A cursor beyond the end of the song is legal: the keys that need the
// beat under it first extend the song with rests up to it, and Insert and
// Delete find only rests there.
//
// While it edits a song, the library holds the song as the editor has it:
// its file is not read again until the editing ends.
class SongEditing
{
public:
    SongEditing(Song* song, double* cursor);
    ~SongEditing();
    SongEditing(const SongEditing&) = delete;
    SongEditing& operator=(const SongEditing&) = delete;

    // Moves, none of them a change but where the song grows or shrinks at
    // its end. A move without Shift drops the mark.
    void stepUp();
    void stepDown();
    void toFirstBeat();
    void toLastBeat();
    // Shift with Up or Down: marks the beats from where marking started to
    // the beat under the cursor. Marking never adds or drops a beat.
    void markUp();
    void markDown();
    void dropMark();
    bool hasMark() const { return markAnchor >= 0; }
    // The marked beats, or the beat under the cursor when none are.
    int markedFirst() const;
    int markedLast() const;

    // Changes, each one step of undo.
    void switchNote(int note);
    void insertRest();
    // The marked beats, or else the beat under the cursor.
    void deleteBeats();
    // Copy, cut and paste return the number of beats they copied, cut or
    // pasted.
    int copyBeats();
    int cutBeats();
    int pasteBeats();
    // Empty when done; otherwise why the change is refused.
    QString changeDetails(const QString& name, int bpm, int difficulty);
    // The highest note value in the song, 0 for a song of rests.
    int highestNote() const;

    // What was undone or redone, in words; empty where there was nothing.
    QString undo();
    QString redo();

    bool hasUnsavedChanges() const;
    // Saves the song where it belongs among `folders`; the history stays.
    bool save(const GameFolders& folders);
    // Leaves the changes unsaved: the song goes back to what its file
    // holds, and a song without a file, or whose file cannot be read,
    // leaves the library.
    void dropChanges();

    // The beats last copied or cut, in any editor of this run.
    static QVector<int> copiedBeats;

    // "1 beat", "4 beats".
    static QString beatsText(int count);

private:
    int slotCount() const;
    qint64 currentSlot() const;
    int noteAt(qint64 slot) const;
    void change(const QString& text, int slot, const QVector<int>& removed, const QVector<int>& inserted,
                double cursorAfter);
    void deleteRange(const QString& text, int first, int last, double cursorAfter);
    static QVector<int> rests(qint64 count);

    Song* song;
    double* cursor;
    // The beat where marking started; -1 while nothing is marked.
    qint64 markAnchor = -1;
    QUndoStack history;
};

#endif
