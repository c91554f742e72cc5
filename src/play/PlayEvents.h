#ifndef PLAYEVENTS_H
#define PLAYEVENTS_H

// What the judging of a play makes heard and seen, as it happens: the game
// sounds the horn and flashes its texts; a play judged without a window
// hears nothing.
class PlayEvents
{
public:
    virtual ~PlayEvents();

    // A hit: `note` sounds from the start of its sample, in place of any
    // other.
    virtual void soundNote(int note);
    // The sounding note fades out.
    virtual void fadeNote();
    // The sounding note stops at once.
    virtual void silenceNote();
    // A hit raised the multiplier.
    virtual void multiplierRaised();
    // A beat went unplayed; `streakBroken` where it ended a streak.
    virtual void beatFailed(bool streakBroken);
};

#endif
