#ifndef PRACTICESETUP_H
#define PRACTICESETUP_H

#include <QString>

class Song;
class SongBeat;

// How a song is practised: at a lower speed, from a bar of its own, and
// where the player wants, its bars from there to a last bar again and
// again. A bar is four of the song's beats; bars are counted from 1, as
// players count them, bar 1 starting at slot 0. A looped part starts at
// the start bar.
//
// A practice play is the song itself, judged by the same rules, the song's
// clock running at the speed: every window stays the same in beats.
class PracticeSetup
{
public:
    static constexpr int SlowestPercent = 50;
    static constexpr int FullPercent = 100;
    static constexpr int PercentStep = 5;
    static constexpr int FirstBar = 1;
    // From a pause, the practice starts this many bars before the bar the
    // song stood in: the passage just missed, with room to get into it.
    static constexpr int BarsBeforePause = 2;

    int speedPercent = FullPercent;
    int startBar = FirstBar;
    bool loops = false;
    int loopLastBar = FirstBar;

    // The bars of `song`: its slots, four beats to the bar, the last bar
    // perhaps short; at least one.
    static int barsOf(const Song& song);
    static double slotsPerBar(const SongBeat& beat);
    // The bar that slot `slot` lies in, 1 for the lead-in.
    static int barAt(const SongBeat& beat, double slot);

    // The set-up of a practice from a pause at `position`, in the song's
    // slots: two bars before the bar of the pause, at full speed.
    static PracticeSetup fromPause(const Song& song, double position);

    // Every value within its bounds for a song of `bars` bars: the speed
    // on its steps from 50 % to 100 %, the bars in the song, a loop's last
    // bar not before its first.
    PracticeSetup clampedTo(int bars) const;

    // The slot the practice starts at, and the slot after a loop's last.
    double startSlot(const SongBeat& beat) const;
    double loopEndSlot(const SongBeat& beat) const;

    // "Practice at 75 %, from bar 16"; ", bars 8 to 11 looped" (", bar 8
    // looped") for a loop; nothing of the bar where it starts at the
    // song's start.
    QString description() const;

    bool operator==(const PracticeSetup& other) const;
};

#endif
