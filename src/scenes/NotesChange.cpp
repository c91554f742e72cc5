#include "NotesChange.h"

#include "Song.h"

NotesChange::NotesChange(const QString& text, Song* song, double* cursor, int slot, const QList<int>& removed,
                         const QList<int>& inserted, double cursorAfter)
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

void NotesChange::replace(int count, const QList<int>& with)
{
    QList<int>& notes = song->notes;
    notes = notes.mid(0, slot) + with + notes.mid(slot + count);
}
