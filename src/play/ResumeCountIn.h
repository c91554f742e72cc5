#ifndef RESUMECOUNTIN_H
#define RESUMECOUNTIN_H

#include <QVector>

class SongBeat;

// The count-in that brings a paused song back: 3, 2, 1 on the song's own
// beat while the song stands where it paused, and then the song runs on
// from exactly there.
//
// The clicks fall where the song's beats would fall had it been running
// for three beats before the pause, so the song's next beat comes one
// beat after the 1: a player who keeps the count's tempo is in time. The
// 1 comes at least half a beat before the song moves on, so that the
// player sees it; the first click sounds the moment the player resumes.
// A count-in therefore lasts from two and a half to three and a half
// beats, three where the song paused on a beat.
class ResumeCountIn
{
public:
    static constexpr int Counts = 3;
    // The least time, in beats, from the last click to the song running on.
    static constexpr double ShortestLastCount = 0.5;

    // The player resumed at `at` of the key clock a song of `beat`, played
    // at `speed` of its tempo (1 at full speed), that paused at `pausedAt`,
    // in slots.
    ResumeCountIn(const SongBeat& beat, double speed, double pausedAt, double at);

    // The moments of the clicks on the key clock, the first at once.
    const QVector<double>& clicks() const { return clickMoments; }
    // The moment the song's clock runs on again.
    double resumesAt() const { return runsOnAt; }
    bool isOverAt(double at) const { return at >= runsOnAt; }
    // The number shown at `at`: 3 from the first click, 2 from the second,
    // 1 from the third, 0 once the song runs on.
    int countAt(double at) const;

private:
    QVector<double> clickMoments;
    double runsOnAt = 0.0;
};

#endif
