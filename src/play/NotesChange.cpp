/*
 * Replaces one run of a song's notes with another and sets the cursor, redo and undo sharing the
 * same splice with the two runs swapped.
 */
#include "NotesChange.h"

#include "Song.h"

NotesChange::NotesChange(const QString& text, Song* song, double* cursor, int slot, const QVector<int>& removed,
                         const QVector<int>& inserted, double cursorAfter)
    : QUndoCommand(text)
    , song(song)
    , cursor(cursor)
    , slot(slot)
    , removed(removed)
    , inserted(inserted)
    , cursorBefore(*cursor)
    , cursorAfter(cursorAfter)
{
}

void NotesChange::redo()
{
    replace(removed.size(), inserted);
    *cursor = cursorAfter;
}

void NotesChange::undo()
{
    replace(inserted.size(), removed);
    *cursor = cursorBefore;
}

void NotesChange::replace(int count, const QVector<int>& with)
{
    QVector<int>& notes = song->notes;
    // A slot at the song's end leaves the tail empty, so beats added there need no special case.
    notes = notes.mid(0, slot) + with + notes.mid(slot + count);
}
