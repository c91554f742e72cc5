#ifndef SONGPLAY_H
#define SONGPLAY_H

#include "KeyClock.h"
#include "PlayJudge.h"
#include "SongClock.h"

class PlayEvents;
class Song;

// One play of a song on the key clock: the song's clock, from its lead-in
// to the end of its run-out, and its judging, fed the keys as notes going
// down and up at the moments they went down and up.
//
// A press is judged at its own moment, moved by the input offset, wherever
// it falls between two ticks. Since a key reaches the game some time after
// it went down, the half-beats that fail a note not played are decided a
// fixed time behind the song, so that every press that came before a
// half-beat has been judged before it. A key the game could not read for
// longer than that, behind a frame that froze, still meets the song where
// it went down: nothing was decided while the game stood still. Only a key
// that comes after the half-beats past its moment were decided is judged
// where they stand.
class SongPlay
{
public:
    static constexpr int LeadInBeats = 10;
    static constexpr int RunOutBeats = 9;
    // How far behind the song its half-beats are decided. A loaded machine
    // was seen to hand a key to the game up to 64 ms after it went down,
    // behind the frame it was drawing; 100 ms covers that with room to
    // spare, and a "MISSED" that comes a tenth of a second late goes
    // unnoticed.
    static constexpr double DecisionLagMs = 100.0;

    SongPlay(const Song& song, int inputOffsetMs, PlayEvents* events = nullptr);

    // The lead-in starts at `at` of the key clock.
    void start(double at);
    void pause(double at);
    void resume(double at);
    bool isPaused() const { return clock.isPaused(); }

    void press(int note, const KeyTime& key);
    void release(int note, const KeyTime& key);
    // The key clock has come to `now`: the judging settles what lies far
    // enough behind, and a held note that is over falls silent.
    void tick(double now);
    // The song is over at `now`, its run-out ended; everything up to then
    // is settled.
    bool isOver(double now) const;
    void finish(double now);

    // Where the song stands for the player's eyes at `now`.
    double positionAt(double now) const { return clock.positionAt(now); }

    PlayJudge judge;

private:
    // Where the song stood for the judging at the moment of `key`.
    double judgedPosition(const KeyTime& key) const;
    double judgedPositionAt(double at) const;

    const Song* song;
    SongClock clock;
    int inputOffsetMs;
};

#endif
