#include "DetailsChange.h"

#include "Song.h"

namespace {

const char* const ChangeText = "change name, tempo or difficulty";

} // namespace

DetailsChange::DetailsChange(Song* song, double* cursor, const QString& name, int bpm, int difficulty)
    : QUndoCommand(QString::fromLatin1(ChangeText))
    , song(song)
    , cursor(cursor)
    , cursorAt(*cursor)
    , oldName(song->name)
    , oldBpm(song->bpm)
    , oldDifficulty(song->difficulty)
    , oldDifficultyKnown(song->difficultyKnown)
    , newName(name)
    , newBpm(bpm)
    , newDifficulty(difficulty)
{
}

void DetailsChange::redo()
{
    libraryIndexBefore = Song::indexInLibrary(song);
    apply(newName, newBpm, newDifficulty, true);
    Song::placeInLibrary(song);
}

void DetailsChange::undo()
{
    apply(oldName, oldBpm, oldDifficulty, oldDifficultyKnown);
    Song::moveInLibrary(song, libraryIndexBefore);
}

void DetailsChange::apply(const QString& name, int bpm, int difficulty, bool difficultyKnown)
{
    // A difficulty the player chose is one the song can be played at.
    song->difficultyKnown = difficultyKnown;
    song->name = name;
    song->bpm = bpm;
    song->difficulty = difficulty;
    *cursor = cursorAt;
}
