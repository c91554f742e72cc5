#ifndef SONGCLOCK_H
#define SONGCLOCK_H

// Where a song stands, in beats, at any moment of the key clock: from
// `startsAt` (the lead-in) at the moment the song was started, one beat
// every 60000 / bpm milliseconds, standing still from the moment of a pause
// to the moment of the resume.
//
// A song practised slower runs at `speedPercent` of its tempo: every beat
// lasts 100 / speedPercent times as long, and the song is the same song,
// slower.
//
// A moment that is a whole number of milliseconds after the start gives a
// whole beat exactly where it falls on one: the milliseconds are counted
// out before they are turned into beats.
class SongClock
{
public:
    SongClock() = default;
    static constexpr int FullSpeed = 100;

    SongClock(int bpm, double startsAt, int speedPercent = FullSpeed);

    void start(double at);
    // Pausing twice keeps the first pause; resuming a clock that runs
    // changes nothing.
    void pause(double at);
    void resume(double at);
    bool isPaused() const { return paused; }

    double positionAt(double at) const;
    // The moment the clock, running on from where it stands, reaches
    // `position`; never for a clock of no tempo.
    double momentOf(double position) const;
    // The song's speed, in percent of its tempo.
    int speedPercent() const { return percent; }
    double speed() const { return percent / double(FullSpeed); }
    // The moment the clock last started or resumed.
    double runningSince() const { return lastRun; }

private:
    int bpm = 0;
    int percent = FullSpeed;
    double startsAt = 0.0;
    double startedAt = 0.0;
    double pausedMs = 0.0;
    double pausedAt = 0.0;
    double lastRun = 0.0;
    bool paused = false;
};

#endif
