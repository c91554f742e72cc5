#include "SongPlay.h"

#include "Song.h"

#include <cmath>

SongPlay::SongPlay(const Song& song, int inputOffsetMs, PlayEvents* events)
    : judge(song, events)
    , song(&song)
    , songBeat(song.bpm)
    , clock(song.bpm, -double(songBeat.leadInSlots()))
    , inputOffsetMs(inputOffsetMs)
{
}

void SongPlay::start(double at)
{
    clock.start(at);
}

void SongPlay::pause(double at)
{
    countIn.reset();
    clock.pause(at);
}

void SongPlay::resumeAfterCountIn(double at)
{
    if (!clock.isPaused())
        return;
    countIn.emplace(songBeat, clock.speed(), clock.positionAt(at), at);
    endCountInBy(at);
}

bool SongPlay::isCountingInAt(double at)
{
    endCountInBy(at);
    return bool(countIn);
}

void SongPlay::endCountInBy(double at)
{
    if (!countIn || !countIn->isOverAt(at))
        return;
    clock.resume(countIn->resumesAt());
    countIn.reset();
}

void SongPlay::resume(double at)
{
    countIn.reset();
    clock.resume(at);
}

void SongPlay::press(int note, const KeyTime& key)
{
    endCountInBy(key.at);
    judge.press(note, judgedPosition(key));
}

void SongPlay::release(int note, const KeyTime& key)
{
    endCountInBy(key.at);
    judge.release(note, judgedPosition(key));
}

void SongPlay::tick(double now)
{
    endCountInBy(now);
    judge.settleTo(judgedPositionAt(now - DecisionLagMs));
    judge.hearTo(judgedPositionAt(now));
}

bool SongPlay::isOver(double now) const
{
    // A late tick can step over the last run-out beat, so any later beat
    // ends the song too.
    return std::floor(positionAt(now)) >= double(song->notes.size()) + RunOutBeats;
}

void SongPlay::finish(double now)
{
    judge.settleTo(judgedPositionAt(now));
}

double SongPlay::judgedPosition(const KeyTime& key) const
{
    // The judge takes a press that lies behind what it has decided as
    // coming where the decisions stand.
    return judgedPositionAt(key.at);
}

// The player's keys are judged against the song as it stood the input
// offset earlier: everything they meet (when a press counts, the
// half-beats that fail a note not played, the end of a held note, its
// holding points) runs that much behind the song the player sees. With a
// positive offset the judging starts behind the song, so a key struck in
// the first moments of the song can still meet the lead-in. The song
// itself and its run-out keep their time.
double SongPlay::judgedPositionAt(double at) const
{
    return clock.positionAt(at - inputOffsetMs);
}
