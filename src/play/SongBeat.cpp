/*
 * Finds a countable beat for a song's tempo and converts slots by it.
 */
#include "SongBeat.h"

#include <algorithm>
#include <cmath>

SongBeat::SongBeat(int slotBpm)
    : slotBpm(slotBpm)
{
    if (slotBpm <= 0)
        return;
    double bpm = slotBpm;
    // At 480 slots a minute two halvings give 120 beats, each of 4 slots.
    while (bpm > FastestBpm) {
        bpm /= 2;
        slotsOfBeat *= 2;
    }
    while (bpm < SlowestBpm) {
        bpm *= 2;
        slotsOfBeat /= 2;
    }
}

double SongBeat::beatsPerMinute() const
{
    return slotBpm / slotsOfBeat;
}

int SongBeat::leadInSlots() const
{
    return std::max(DefaultLeadInSlots, int(std::ceil(CountInBeats * slotsOfBeat)));
}

int SongBeat::countInAt(double position) const
{
    const double beat = beatAtSlot(position);
    if (beat < -CountInBeats || beat >= 0)
        return 0;
    // Beat -3.5 floors to -4 and shows 4.
    return int(-std::floor(beat));
}
