#ifndef DRUMGROOVE_H
#define DRUMGROOVE_H

#include <QVector>

class SongBeat;

// The drums a song is played along to where it has no backing of its own,
// and the count-in's clicks before every song: hits on the song's beat,
// in slots of the song.
//
// The groove plays four beats to the bar from slot 0 to the song's end:
// the kick on the first and third beat, the snare on the second and
// fourth, the hi-hat on every half beat, louder on the beat.
class DrumGroove
{
public:
    enum Drum { Kick, Snare, HiHat, Click, DrumCount };

    struct Hit
    {
        double slot = 0.0;
        Drum drum = Kick;
        // Of the drum's full loudness.
        float gain = 1.0f;
    };

    // The groove of a song of `slotCount` slots at its beat, in the order
    // of the hits.
    static QVector<Hit> forSong(const SongBeat& beat, int slotCount);
    // A click on each of the four beats before slot `startSlot` (slot 0,
    // or the bar a practice starts at), the first the loudest.
    static QVector<Hit> countIn(const SongBeat& beat, double startSlot = 0.0);
};

#endif
