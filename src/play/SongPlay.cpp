#include "SongPlay.h"

#include <cmath>

SongPlay::SongPlay(const Song& song, int inputOffsetMs, PlayEvents* events, const PracticeSetup& practice)
    : song(&song)
    , songBeat(song.bpm)
    , setup(practice.clampedTo(PracticeSetup::barsOf(song)))
    , firstSlot(qint64(std::ceil(setup.startSlot(songBeat))))
    , loopEnd(setup.loops ? std::optional<qint64>(qint64(std::ceil(setup.loopEndSlot(songBeat)))) : std::nullopt)
    , judged(judgedPart(song, firstSlot, loopEnd))
    , judge(judged, events, setup.speedPercent)
    , clock(song.bpm, passStartsAt(), setup.speedPercent)
    , inputOffsetMs(inputOffsetMs)
    , events(events)
{
}

Song SongPlay::judgedPart(const Song& song, qint64 first, std::optional<qint64> end)
{
    Song part = song;
    const qint64 count = part.notes.size();
    // A note held over the start bar is the bar before's: its slots are
    // rests to the judging, as is everything before.
    qint64 from = std::min(first, count);
    while (from > 0 && from < count && part.notes.at(int(from)) == song.notes.at(int(first - 1)))
        ++from;
    for (qint64 slot = 0; slot < from; ++slot)
        part.notes[int(slot)] = 0;
    for (qint64 slot = end.value_or(count); slot < count; ++slot)
        part.notes[int(slot)] = 0;
    return part;
}

// The lead-in before a play from the song's start; the count-in's four
// beats before a start bar of its own.
double SongPlay::passStartsAt() const
{
    if (firstSlot == 0)
        return -double(songBeat.leadInSlots());
    return double(firstSlot) - songBeat.slotOfBeat(SongBeat::CountInBeats);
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
    // A pass of a loop is over once its judging has come to the end of the
    // loop's last bar; the next one counts in from the moment it did.
    while (loopEnd && !clock.isPaused() && judgedPositionAt(now - DecisionLagMs) >= double(*loopEnd))
        startPass(clock.momentOf(double(*loopEnd)) + inputOffsetMs);
    judge.settleTo(judgedPositionAt(now - DecisionLagMs));
    judge.hearTo(judgedPositionAt(now));
}

void SongPlay::startPass(double at)
{
    judge.settleTo(double(*loopEnd));
    passesPlayed.append(judge);
    judge = PlayJudge(judged, events, setup.speedPercent);
    clock = SongClock(song->bpm, passStartsAt(), setup.speedPercent);
    clock.start(at);
}

bool SongPlay::isOver(double now) const
{
    if (loopEnd)
        return false;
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
