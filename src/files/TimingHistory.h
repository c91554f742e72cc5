#ifndef TIMINGHISTORY_H
#define TIMINGHISTORY_H

#include <QList>
#include <QString>
#include <optional>

// How the player's last plays were timed, kept across starts in a small
// file of the player's data folder (timing.json), so that the results can
// tell a player whose presses keep running late or early, as a player's
// devices drift, to calibrate again.
//
// Each play keeps the mean distance of its hits from their beats, the
// number of hits and the input offset it was judged with: a play judged
// with another offset than today's counts as today's offset would have
// judged it. A file the game cannot read gives one console line and no
// history; it is written whole (WholeFile) after each play.
class TimingHistory
{
public:
    static constexpr int PlaysKept = 5;
    // A mean further from the beat than this, over the last five plays,
    // asks for a calibration.
    static constexpr double CalibrateBeyondMs = 15.0;

    struct Play
    {
        double meanMs = 0.0;
        int hits = 0;
        int offsetMs = 0;
    };

    static TimingHistory fromFile(const QString& path);
    bool write(const QString& path) const;

    // A play played to its end; the oldest of more than five goes.
    void add(const Play& play);
    const QList<Play>& plays() const { return kept; }
    // The mean of the last five plays' hits as `offsetMs` would judge them;
    // none before five plays with hits are in.
    std::optional<double> meanJudgedWith(int offsetMs) const;
    // The results' line about it: "Your presses run 22 ms late: calibrate
    // in Options"; empty where the mean keeps near the beat.
    static QString calibrateHint(std::optional<double> meanMs);

private:
    QList<Play> kept;
};

#endif
