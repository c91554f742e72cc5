/*
 * Gives the steady clock's time since its epoch, keeping fractions of milliseconds.
 */
#include "GameClock.h"

#include <chrono>

double GameClock::nowMs()
{
    using Ms = std::chrono::duration<double, std::milli>;
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
