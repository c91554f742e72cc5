#ifndef SONGPLAY_H
#define SONGPLAY_H

#include "KeyClock.h"
#include "PlayJudge.h"
#include "ResumeCountIn.h"
#include "SongBeat.h"
#include "SongClock.h"

#include <optional>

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
    // A pause stands the song still from `at` on; a pause in the count-in
    // after one ends the count-in, the song still where it stood.
    void pause(double at);
    // The song runs on from `at` at once.
    void resume(double at);
    // The song runs on after the count-in that starts at `at`
    // (ResumeCountIn); until it is over the song stands still.
    void resumeAfterCountIn(double at);
    bool isPaused() const { return clock.isPaused(); }
    // The count-in after a pause, while it lasts.
    const std::optional<ResumeCountIn>& resumeCountIn() const { return countIn; }
    // Whether the song still stands still for the count-in at `at`: the
    // song runs on the moment it ends, whenever the game next hears of the
    // key clock (a tick, a key).
    bool isCountingInAt(double at);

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
    // The song's own clock, for the band that plays along with it.
    const SongClock& songClock() const { return clock; }
    // The song's beat, and the slots of its lead-in: ten, or four beats
    // where ten slots hold fewer.
    const SongBeat& beat() const { return songBeat; }
    int leadInBeats() const { return songBeat.leadInSlots(); }

    PlayJudge judge;

private:
    // Where the song stood for the judging at the moment of `key`.
    double judgedPosition(const KeyTime& key) const;
    double judgedPositionAt(double at) const;

    // The clock runs on from the end of the count-in, once `at` is past it.
    void endCountInBy(double at);

    const Song* song;
    SongBeat songBeat;
    std::optional<ResumeCountIn> countIn;
    SongClock clock;
    int inputOffsetMs;
};

#endif
