#ifndef PLAYJUDGE_H
#define PLAYJUDGE_H

#include "PlayTally.h"

#include <QtGlobal>
#include <limits>

class PlayEvents;
class Song;

// The rules of a play: which presses strike a note, what they score, how a
// streak raises the multiplier, which beats fail, and the tally the results
// show. It knows the song and positions in it, in beats, and nothing of
// keys, windows or clocks: a press of note n at a position, a release, and
// how far the song has gone. What it makes heard and seen it tells its
// PlayEvents.
//
// Time only moves forward here. A press or release is judged where it
// came, after everything up to there has been settled: the half-beats that
// fail a note not played, the end of a held note, its holding points. A
// press that would come before what is settled already is taken as coming
// at the settled position.
//
// When a press counts, for a note that starts in slot k:
// - from half a beat before beat k to half a beat after it; where the note
//   also lasts through slot k + 1, on to beat k + 1;
// - the side of the beat a press falls on is its exact distance from the
//   beat: on the beat or after it aims at slot k, before it at the slot
//   after the current one;
// - inside a held note (its middle or its last slot) no press counts, and
//   a held note let go cannot be taken up again;
// - a press that aims at a rest never counts, and every press that counts
//   scores, also a second one inside the same note's window.
// Presses are judged from half a beat before slot 0, the slot before it
// being a rest, to the end of the last slot, the slot after it being a
// rest; before that, in the lead-in, a press silences the horn at once, and
// after it a key's note stands without a sound.
class PlayJudge
{
public:
    static constexpr int HitPoints = 100;
    static constexpr int HoldPointsPerBeat = 100;
    static constexpr int HitsPerFactor = 10;
    // Judging starts half a beat before slot 0, as for any note.
    static constexpr double JudgingStartsAt = -0.5;

    // The judge of `song`, its clock at `speedPercent` of its tempo: the
    // rules are the same in beats at every speed, and the tally's
    // milliseconds are the player's.
    explicit PlayJudge(const Song& song, PlayEvents* events = nullptr, int speedPercent = 100);

    // Note `note` (1 to 4; one above the song's lanes changes nothing) went
    // down, or came up, with the song at `at` beats.
    void press(int note, double at);
    void release(int note, double at);
    // The song has come to `at`: every half-beat, every end of a held note
    // and the holding points up to there are decided.
    void settleTo(double at);
    // The horn as the song stands at `at`, ahead of what is settled: a held
    // note whose slots are over by then is silenced now, so that it sounds
    // as long as the note lasts, however far behind the judging runs.
    void hearTo(double at);

    // The score multiplier: one more for every ten hits in a row.
    int factor() const;
    double settled() const { return settledAt; }
    // The note the field shows sounding: the note held, unless its sound
    // has already ended ahead of the judging.
    int shownNote() const { return heardEnded ? 0 : activeNote; }

    int score = 0;
    // Notes hit since the last failed beat.
    int combo = 0;
    int longestStreak = 0;
    // The note held now, 0 for none.
    int activeNote = 0;
    // Whether the slot judged at the last half-beat was played right, or
    // needed nothing.
    bool beatOk = true;
    PlayTally tally;

private:
    int noteCount() const;
    int noteAt(qint64 slot) const;
    bool isLane(int note) const;
    void noteSwitch(int previousNote, double at);
    void hit(qint64 slot, double at);
    void reachCheckpoint(double checkpoint);
    void judgeHalfBeat(double at);
    void endHeldNote();
    double holdingPoints(double from, double to) const;
    qint64 slotJudgedAtHalfBeat(double at) const;

    const Song* song;
    PlayEvents* events;
    double settledAt = std::numeric_limits<double>::lowest();
    // Holding points not yet a whole point.
    double heldPoints = 0.0;
    // The held note's sound was ended by hearTo before the judging got
    // there.
    bool heardEnded = false;
};

#endif
