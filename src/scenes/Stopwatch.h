#ifndef STOPWATCH_H
#define STOPWATCH_H

#include <QElapsedTimer>

class QObject;

// The wall clock that drives a song. The game reads the moments of its
// ticks and keys from it; the editor's play-back runs on it from the moment
// it started, so a song keeps its tempo however late a tick comes; both
// time their flashes and messages by it. Tests replace it with a clock they set
// by hand.
class Stopwatch
{
public:
    virtual ~Stopwatch();

    // Now, on the clock of this stopwatch: the game's clock.
    virtual double nowMs() const;

    virtual void start();
    // Whole milliseconds since the last start or restart.
    virtual qint64 elapsed() const;
    // Milliseconds since the last start or restart; starts again from now.
    virtual qint64 restart();
    // Calls the slot `member` of `receiver` once, `ms` milliseconds from
    // now; nothing is called once the receiver is gone.
    virtual void singleShot(int ms, QObject* receiver, const char* member);

private:
    QElapsedTimer timer;
    // What restart() has handed out since start(). The part of a
    // millisecond that a restart does not hand out stays on the clock for
    // the next one: dropping it at every 20 ms tick would slow a song by
    // some 2.5 percent.
    qint64 handedOutMs = 0;
};

#endif
