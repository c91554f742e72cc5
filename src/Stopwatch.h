#ifndef STOPWATCH_H
#define STOPWATCH_H

#include <QElapsedTimer>

// The wall clock that drives a song. The game and the editor measure the
// time between two ticks with it, so a song keeps its tempo however late a
// tick comes. Tests replace it with a clock they set by hand.
class Stopwatch
{
public:
    virtual ~Stopwatch();

    virtual void start();
    // Whole milliseconds since the last start or restart.
    virtual qint64 elapsed() const;
    // Milliseconds since the last start or restart; starts again from now.
    virtual qint64 restart();

private:
    QElapsedTimer timer;
    // What restart() has handed out since start(). The part of a
    // millisecond that a restart does not hand out stays on the clock for
    // the next one: dropping it at every 20 ms tick would slow a song by
    // some 2.5 percent.
    qint64 handedOutMs = 0;
};

#endif
