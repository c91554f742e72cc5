/*
 * Changes a song's details and keeps what is needed to change them back. The command holds bare
 * pointers to the song and the cursor, so both have to outlive it. redo and undo share apply and
 * differ in how the library then moves the song.
 */
#include "DetailsChange.h"

#include "Song.h"
#include "SongLibrary.h"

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
    // Asked before place moves the song, and anew on each redo, so that undo returns it to its
    // latest position.
    libraryIndexBefore = SongLibrary::ofThisRun().indexOf(song);
    apply(newName, newBpm, newDifficulty, true);
    SongLibrary::ofThisRun().place(song);
}

void DetailsChange::undo()
{
    apply(oldName, oldBpm, oldDifficulty, oldDifficultyKnown);
    SongLibrary::ofThisRun().move(song, libraryIndexBefore);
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
