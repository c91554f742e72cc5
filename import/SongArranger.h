#ifndef SONGARRANGER_H
#define SONGARRANGER_H

#include "MidiNote.h"
#include "Song.h"
#include "SongTiming.h"

#include <QList>
#include <QString>
#include <QVector>

class SlotGrid;

// Turns a melody into a song of one difficulty that can be played fairly:
// its onsets on whole slots at a tempo the difficulty allows, thinned to
// the difficulty, spread over its lanes by pitch, with a rest in front and
// three at the end. The song is left without a name.
class SongArranger
{
public:
    // The fastest song of each difficulty, EASY first: as fast as the
    // songs that come with the game go, so that every level scrolls at the
    // speed its players know.
    static int mostBpm(int difficulty);

    // `notes` in the order of their starts, at least one. False, with
    // `error()` saying why, when they cannot make a song at that
    // difficulty.
    bool arrange(const QVector<MidiNote>& notes, int ticksPerQuarter, int microsecondsPerQuarter, int difficulty);

    const Song& song() const { return result; }
    const QString& error() const { return failure; }
    // Where the song's slots lie in the file's ticks.
    const SongTiming& timing() const { return slotTiming; }

private:
    // One note of the song before it is written out: slots counted from
    // the melody's first onset.
    struct Onset
    {
        int slot;
        int endSlot; // the first slot after the note as the file holds it
        int pitch;
        int lane;
    };

    bool fail(const QString& why);
    static int firstSlot(const QVector<MidiNote>& melody, const SlotGrid& grid);
    static QList<Onset> topVoice(const QVector<MidiNote>& notes, const SlotGrid& grid);
    static QList<Onset> thinned(const QList<Onset>& onsets, int fewestSlotsBetween);
    bool assignLanes(QList<Onset>& onsets, int difficulty);
    static int laneAfter(const Onset& previous, const Onset& onset, int pitchLane, int lanes, bool followStep);
    static QVector<int> laidOut(const QList<Onset>& onsets, bool lateHalfTooShort);

    Song result;
    SongTiming slotTiming;
    QString failure;
};

#endif
