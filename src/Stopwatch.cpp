#include "Stopwatch.h"

Stopwatch::~Stopwatch() = default;

void Stopwatch::start()
{
    timer.start();
}

qint64 Stopwatch::elapsed() const
{
    return timer.isValid() ? timer.elapsed() : 0;
}

qint64 Stopwatch::restart()
{
    if (!timer.isValid()) {
        timer.start();
        return 0;
    }
    return timer.restart();
}
