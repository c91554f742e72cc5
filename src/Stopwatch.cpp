/*
 * Subtracts the milliseconds already handed out from one running timer, so restart() loses no
 * fraction by resetting that timer.
 */
#include "Stopwatch.h"

Stopwatch::~Stopwatch() = default;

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
    const qint64 passed = elapsed();
    handedOutMs += passed;
    return passed;
}
