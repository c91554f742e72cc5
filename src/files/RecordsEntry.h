#ifndef RECORDSENTRY_H
#define RECORDSENTRY_H

#include "Records.h"

#include <memory>
#include <optional>

class Song;

// One play of a song, played to its end, entered in this run's records.
// Reading, merging and writing a records file of a hundred thousand
// records takes longer than a frame, so the entry runs on a thread of its
// own, one entry after another, and the window goes on drawing meanwhile.
// An entry done within part of a frame is whole at once. As an entry ends,
// one console line says how the play went and what the best is so far.
class RecordsEntry
{
public:
    // What became of the play in the records.
    struct Outcome
    {
        // The best so far, after this play; none where it was not entered.
        std::optional<Records::Best> best;
        // How this run keeps its records, after the entry.
        Records::State state = Records::NotKept;
        // What this play set: only a play that did better than the record
        // as this game knew it (than nothing, where the song had none) and
        // that the record now holds, whatever another game entered in the
        // meantime.
        bool newBestScore = false;
        bool newBestStreak = false;
    };

    // Starts entering the play; none where this run keeps no records.
    static std::shared_ptr<RecordsEntry> start(const Song& song, int score, int streak);
    // Waits for every entry still going, and tells how each ended: before
    // the game ends.
    static void finishAll();

    // Whether the entry has ended, and its outcome with it.
    bool isDone() const;
    Outcome outcome() const;

    struct Work;

private:
    std::shared_ptr<Work> work;
};

#endif
