#ifndef SONGCHECKS_H
#define SONGCHECKS_H

// What makes a song fair to play from its first beat to its last: shared
// by the songs that ship and the songs the importer makes.

#include "Song.h"

#include <QList>

namespace SongChecks {

// A song starts on a rest and ends on rests: its first note does not come
// straight out of the lead-in, and its last one is over before the run-out.
const int TrailingRests = 3;
// A note after two slots alike (two rests, or the end of a held note) is
// met first by the late half of its window; that half must leave the player
// a human reaction time on its own.
const double ShortestLateWindowMs = 150.0;

// Slots where a note begins: a note value that the slot before does not hold.
inline QVector<int> noteStarts(const QVector<int>& notes)
{
    QVector<int> starts;
    for (int slot = 1; slot < notes.size(); ++slot) {
        if (notes.at(slot) != 0 && notes.at(slot) != notes.at(slot - 1))
            starts << slot;
    }
    return starts;
}

// A note as the player strikes it: its key, and the slots it lasts.
struct PlayedNote
{
    int note;
    int firstSlot;
    int lastSlot;
};

// The song's notes in order; a note held over several slots is one.
inline QList<PlayedNote> playedNotes(const QVector<int>& notes)
{
    QList<PlayedNote> played;
    for (int slot = 0; slot < notes.size(); ++slot) {
        const int note = notes.at(slot);
        if (note == 0 || (slot > 0 && notes.at(slot - 1) == note))
            continue;
        int last = slot;
        while (last + 1 < notes.size() && notes.at(last + 1) == note)
            ++last;
        played << PlayedNote{ note, slot, last };
    }
    return played;
}

inline bool hasHeldNote(const QVector<int>& notes)
{
    for (int slot = 1; slot < notes.size(); ++slot) {
        if (notes.at(slot) != 0 && notes.at(slot) == notes.at(slot - 1))
            return true;
    }
    return false;
}

// The first note after two slots alike whose late half beat is too short
// on its own. The first note comes after nothing but rests, where a miss
// breaks no streak, and does not count. -1 when every note is fair.
inline int firstUnfairNote(const Song& song)
{
    const QVector<int>& notes = song.notes;
    const QVector<int> starts = noteStarts(notes);
    const bool lateHalfIsEnough = 60000.0 / song.bpm / 2 >= ShortestLateWindowMs;
    for (int index = 1; index < starts.size(); ++index) {
        const int slot = starts.at(index);
        const bool earlyHalfOpen = notes.at(slot - 1) != notes.at(slot - 2);
        if (!earlyHalfOpen && !lateHalfIsEnough)
            return slot;
    }
    return -1;
}

// A song starts with a rest and ends with rests.
inline bool isFramedByRests(const QVector<int>& notes)
{
    if (notes.size() <= TrailingRests || notes.first() != 0)
        return false;
    for (int slot = notes.size() - TrailingRests; slot < notes.size(); ++slot) {
        if (notes.at(slot) != 0)
            return false;
    }
    return true;
}

} // namespace SongChecks

#endif
