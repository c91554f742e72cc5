/*
 * Converts between bars, counted from 1, and the song's slots, and keeps a practice's settings
 * within the song. The length of a bar comes from the song's beat, so it differs with the tempo.
 */
#include "PracticeSetup.h"

#include "Song.h"
#include "SongBeat.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

int PracticeSetup::barsOf(const Song& song)
{
    // At 300 slots a minute a bar has 8 slots, so 20 slots make 2.5 bars, rounded up to 3.
    const double bars = std::ceil(song.notes.size() / slotsPerBar(SongBeat(song.bpm)));
    return std::max(FirstBar, int(bars));
}

double PracticeSetup::slotsPerBar(const SongBeat& beat)
{
    return beat.slotOfBeat(SongBeat::BeatsPerBar);
}

int PracticeSetup::barAt(const SongBeat& beat, double slot)
{
    return std::max(FirstBar, int(std::floor(slot / slotsPerBar(beat))) + FirstBar);
}

PracticeSetup PracticeSetup::fromPause(const Song& song, double position)
{
    PracticeSetup setup;
    // This can fall below the first bar; clampedTo lifts it and the loop's end together.
    setup.startBar = barAt(SongBeat(song.bpm), position) - BarsBeforePause;
    setup.loopLastBar = setup.startBar;
    return setup.clampedTo(barsOf(song));
}

PracticeSetup PracticeSetup::clampedTo(int bars) const
{
    PracticeSetup clamped = *this;
    // Rounds to the nearest step: 73 / 5 is 14.6, so 15 steps, 75 %.
    const int steps = int(std::lround(double(speedPercent) / PercentStep));
    clamped.speedPercent = qBound(SlowestPercent, steps * PercentStep, FullPercent);
    const int lastBar = std::max(FirstBar, bars);
    clamped.startBar = qBound(FirstBar, startBar, lastBar);
    // The start bar must be bounded first, being the lower limit here.
    clamped.loopLastBar = qBound(clamped.startBar, loopLastBar, lastBar);
    return clamped;
}

double PracticeSetup::startSlot(const SongBeat& beat) const
{
    return (startBar - FirstBar) * slotsPerBar(beat);
}

double PracticeSetup::loopEndSlot(const SongBeat& beat) const
{
    // The last bar is played whole: with 8 slots a bar, a loop through bar 3 ends at slot 24.
    return (loopLastBar - FirstBar + 1) * slotsPerBar(beat);
}

QString PracticeSetup::description() const
{
    QString text = QStringLiteral("Practice at %1 %").arg(speedPercent);
    if (loops && loopLastBar == startBar)
        return text + QStringLiteral(", bar %1 looped").arg(startBar);
    if (loops)
        return text + QStringLiteral(", bars %1 to %2 looped").arg(startBar).arg(loopLastBar);
    if (startBar > FirstBar)
        text += QStringLiteral(", from bar %1").arg(startBar);
    return text;
}

bool PracticeSetup::operator==(const PracticeSetup& other) const
{
    return speedPercent == other.speedPercent && startBar == other.startBar && loops == other.loops
           && loopLastBar == other.loopLastBar;
}
