#ifndef SONGPLAY_H
#define SONGPLAY_H

#include "KeyClock.h"
#include "PlayJudge.h"
#include "PracticeSetup.h"
#include "ResumeCountIn.h"
#include "SongBeat.h"
#include "SongClock.h"
#include "Song.h"

#include <QList>
#include <optional>

class PlayEvents;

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
//
// A practice is the same play with its set-up as inputs: the clock runs at
// the practice's speed, and a practice that starts at a bar of its own
// starts with the count-in's four beats before that bar in place of the
// lead-in. Only what comes from the start bar on is judged: a note already
// held there is not, the first note judged is the first to start at or
// after it. A loop ends each pass at the end of its last bar, and the next
// pass starts with the count-in again before the first, with figures of its
// own; a looped play never ends by itself.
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

    SongPlay(const Song& song, int inputOffsetMs, PlayEvents* events = nullptr,
             const PracticeSetup& practice = PracticeSetup());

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
    // The count-in's number at `position`: 4, 3, 2 and 1 through the four
    // beats before the slot the play starts at, 0 everywhere else.
    int countInAt(double position) const { return songBeat.countInAt(position - firstSlot); }
    const PracticeSetup& practice() const { return setup; }
    // The slot the play starts at: 0, or a practice's start bar.
    double startSlot() const { return double(firstSlot); }
    // The passes of a loop played to their end, in the order they came.
    const QList<PlayJudge>& passes() const { return passesPlayed; }

private:
    // The song as the judging takes it: only the notes that start from
    // the start bar on, up to the end of a loop.
    static Song judgedPart(const Song& song, qint64 first, std::optional<qint64> end);
    void startPass(double at);
    double passStartsAt() const;

    const Song* song;
    SongBeat songBeat;
    PracticeSetup setup;
    qint64 firstSlot = 0;
    std::optional<qint64> loopEnd;
    Song judged;

public:
    PlayJudge judge;

private:
    // Where the song stood for the judging at the moment of `key`.
    double judgedPosition(const KeyTime& key) const;
    double judgedPositionAt(double at) const;

    // The clock runs on from the end of the count-in, once `at` is past it.
    void endCountInBy(double at);

    std::optional<ResumeCountIn> countIn;
    SongClock clock;
    int inputOffsetMs;
    PlayEvents* events;
    QList<PlayJudge> passesPlayed;
};

#endif
