#ifndef CALIBRATION_H
#define CALIBRATION_H

#include "SongClock.h"

#include <QVector>

// Finds the player's input offset from their own presses: a steady beat of
// 100 BPM, a press on each beat, each measured against the beat nearest to
// it on the key clock, unjudged, so that offsets across the settings'
// whole range (a press up to 300 ms from its beat) can be measured.
//
// Once enough presses are in, the offset is their mean distance from their
// beats, late above 0, leaving out any press more than 100 ms from their
// median: a slip of the finger would otherwise ruin it. The presses are
// measured as they went down, without the offset set now, so that the
// offset found is the one that makes a play with the same timing read 0 ms
// on the results screen (SongPlay judges a press as if it came that much
// earlier). A spread too wide, or too many presses left out, is too wide
// to trust.
class Calibration
{
public:
    static constexpr int Bpm = 100;
    static constexpr double BeatMs = 600.0;
    // Beats of the lead-in before the first that counts.
    static constexpr int LeadInBeats = 4;
    static constexpr int PressesNeeded = 16;
    static constexpr double FarFromTheMedianMs = 100.0;
    static constexpr double WidestSpreadMs = 25.0;
    static constexpr int MostLeftOut = 3;

    struct Outcome
    {
        // Over the presses kept, in milliseconds, late above 0.
        double meanMs = 0.0;
        double spreadMs = 0.0;
        int leftOut = 0;
        // The mean to the whole millisecond, within the settings' range.
        int offsetMs = 0;
        bool trusted = false;
    };

    Calibration() = default;
    // The lead-in starts at `at` of the key clock.
    void start(double at);
    // A press at `at`; it counts from half a beat before the first beat on,
    // until enough are in.
    void press(double at);
    int presses() const { return distances.size(); }
    bool isDone() const { return presses() >= PressesNeeded; }
    // The beat at `at`, from -LeadInBeats at the start.
    double beatAt(double at) const { return clock.positionAt(at); }
    Outcome outcome() const { return outcomeOf(distances); }
    static Outcome outcomeOf(const QVector<double>& distancesMs);
    const QVector<double>& distancesMs() const { return distances; }

private:
    SongClock clock{ Bpm, -double(LeadInBeats) };
    QVector<double> distances;
};

#endif
