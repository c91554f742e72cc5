#ifndef SONGARRANGER_H
#define SONGARRANGER_H

#include "ImportRequest.h"
#include "MidiFile.h"
#include "Song.h"

#include <QList>
#include <QString>

class SlotGrid;

// Turns the melody of one MIDI track into a song that can be played
// fairly: its onsets on whole slots, thinned to the difficulty, spread
// over the difficulty's lanes by pitch, with a rest in front and three at
// the end.
class SongArranger
{
public:
    // False, with `error()` saying why, when the track asked for is missing
    // or cannot make a song at that difficulty.
    bool arrange(const MidiFile& midi, const ImportRequest& request);

    const Song& song() const { return result; }
    const QString& error() const { return failure; }

    // The track with the most notes outside the percussion channel, the
    // first of them on a tie; 0 when no track has any.
    static int busiestTrack(const MidiFile& midi);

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
    const MidiTrack* chosenTrack(const MidiFile& midi, int number);
    static QList<Onset> topVoice(const MidiTrack& track, const SlotGrid& grid);
    static QList<Onset> thinned(const QList<Onset>& onsets, int fewestSlotsBetween);
    bool assignLanes(QList<Onset>& onsets, int difficulty);
    static int laneAfter(const Onset& previous, const Onset& onset, int pitchLane, int lanes, bool followStep);
    static QList<int> laidOut(const QList<Onset>& onsets, bool lateHalfTooShort);
    static QString songName(const MidiTrack& track, const ImportRequest& request);

    Song result;
    QString failure;
};

#endif
