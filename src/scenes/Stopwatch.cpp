/*
 * Serves elapsed time in whole milliseconds from one running timer, keeping count of what earlier
 * restarts returned.
 */
#include "Stopwatch.h"

#include "GameClock.h"

#include <QTimer>

Stopwatch::~Stopwatch() = default;

double Stopwatch::nowMs() const
{
    return GameClock::nowMs();
}

void Stopwatch::start()
{
    timer.start();
    handedOutMs = 0;
}

qint64 Stopwatch::elapsed() const
{
    return timer.isValid() ? timer.elapsed() - handedOutMs : 0;
}

qint64 Stopwatch::restart()
{
    if (!timer.isValid()) {
        start();
        return 0;
    }
    // With 50 handed out and the timer at 73.6 ms, this returns 23.
    const qint64 passed = elapsed();
    handedOutMs += passed;
    return passed;
}

void Stopwatch::singleShot(int ms, QObject* receiver, const char* member)
{
    QTimer::singleShot(ms, receiver, member);
}
