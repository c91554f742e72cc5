#ifndef DETAILSCHANGE_H
#define DETAILSCHANGE_H

#include <QString>
#include <QUndoCommand>

class Song;

// A change to a song's name, tempo and difficulty as undo and redo see it.
// A song of the library moves to its new difficulty's place, and back to
// where it stood when the change is undone. The cursor goes back to where
// it stood when the change was made.
class DetailsChange : public QUndoCommand
{
public:
    DetailsChange(Song* song, double* cursor, const QString& name, int bpm, int difficulty);

    void redo() override;
    void undo() override;

private:
    void apply(const QString& name, int bpm, int difficulty, bool difficultyKnown);

    Song* song;
    double* cursor;
    double cursorAt;
    QString oldName;
    int oldBpm;
    int oldDifficulty;
    bool oldDifficultyKnown;
    QString newName;
    int newBpm;
    int newDifficulty;
    int libraryIndexBefore = -1;
};

#endif
