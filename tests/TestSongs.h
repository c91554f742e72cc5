#ifndef TESTSONGS_H
#define TESTSONGS_H

// Songs made up by the tests, read from no file.

#include "Song.h"
#include "SongLibrary.h"

#include <QList>
#include <QMap>
#include <QVector>

// A song of the given notes.
inline Song songOf(const QVector<int>& notes, int difficulty = 1, int bpm = 120)
{
    Song song;
    song.name = "Test Song";
    song.bpm = bpm;
    song.difficulty = difficulty;
    song.notes = notes;
    return song;
}

// `count` slots of rests with the given notes placed in them.
inline QVector<int> restsWith(int count, const QMap<int, int>& placed)
{
    QVector<int> notes;
    for (int slot = 0; slot < count; ++slot)
        notes << placed.value(slot, 0);
    return notes;
}

// The songs of this run's library, as values: for a test to put back the
// library it found.
inline QList<Song> librarySongs()
{
    QList<Song> songs;
    for (const Song* song : SongLibrary::ofThisRun().songs())
        songs << *song;
    return songs;
}

#endif
