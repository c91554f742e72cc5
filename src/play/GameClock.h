#ifndef GAMECLOCK_H
#define GAMECLOCK_H

// The game's own clock: the machine's monotonic clock, in milliseconds to
// the nanosecond. It never jumps with the time of day, and it is the clock
// the X server stamps its keys with.
class GameClock
{
public:
    static double nowMs();
};

#endif
