/*
 * Turns a song's beat into lists of drum hits in time order. Both methods count in beats and leave
 * it to SongBeat to turn them into slots, so neither depends on the tempo itself.
 */
#include "DrumGroove.h"

#include "SongBeat.h"

namespace {

const int HalfBeatsPerBar = 2 * SongBeat::BeatsPerBar;
const float KickGain = 1.0f;
const float SnareGain = 0.8f;
const float HiHatOnTheBeat = 0.55f;
const float HiHatBetween = 0.35f;
const float FirstClickGain = 1.0f;
const float ClickGain = 0.7f;

} // namespace

QVector<DrumGroove::Hit> DrumGroove::forSong(const SongBeat& beat, int slotCount)
{
    QVector<Hit> hits;
    for (int halfBeat = 0;; ++halfBeat) {
        const double slot = beat.slotOfBeat(halfBeat / 2.0);
        if (slot >= slotCount)
            break;
        const int inBar = halfBeat % HalfBeatsPerBar;
        // inBar counts half beats: 0 and 4 are the first and third beat, 2 and 6 the second and
        // fourth, odd numbers fall between.
        if (inBar == 0 || inBar == 4)
            hits.append(Hit{ slot, Kick, KickGain });
        else if (inBar == 2 || inBar == 6)
            hits.append(Hit{ slot, Snare, SnareGain });
        hits.append(Hit{ slot, HiHat, inBar % 2 == 0 ? HiHatOnTheBeat : HiHatBetween });
    }
    return hits;
}

QVector<DrumGroove::Hit> DrumGroove::countIn(const SongBeat& beat, double startSlot)
{
    QVector<Hit> hits;
    // Counts down so that the earliest click, furthest before the start, comes first.
    for (int before = SongBeat::CountInBeats; before >= 1; --before)
        hits.append(Hit{ startSlot + beat.slotOfBeat(-before), Click, before == SongBeat::CountInBeats ? FirstClickGain : ClickGain });
    return hits;
}
