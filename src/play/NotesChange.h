#ifndef NOTESCHANGE_H
#define NOTESCHANGE_H

#include <QList>
#include <QUndoCommand>

class Song;

// One change to a song's beats as undo and redo see it: at one slot, some
// beats taken out and others put in their place. Every change the editor
// makes to the beats is one of these: a note set or cleared, a rest
// inserted, beats deleted, cut or pasted, a beat added or dropped at the
// end. Redo makes the change and puts the cursor where the change left it;
// undo puts the beats back and the cursor where it stood before.
class NotesChange : public QUndoCommand
{
public:
    NotesChange(const QString& text, Song* song, double* cursor, int slot, const QVector<int>& removed,
                const QVector<int>& inserted, double cursorAfter);

    void redo() override;
    void undo() override;

private:
    void replace(int count, const QVector<int>& with);

    Song* song;
    double* cursor;
    int slot;
    QVector<int> removed;
    QVector<int> inserted;
    double cursorBefore;
    double cursorAfter;
};

#endif
