/*
 * Turns a key's stamp into a time on the key clock, learning the offset from the smallest gap seen
 * between stamp and arrival. Without a stamp, or with one too old, the arrival counts.
 */
#include "KeyClock.h"

KeyTime KeyClock::take(quint64 stamp, double arrivalMs)
{
    if (stamp == 0) {
        const double arrived = at(arrivalMs);
        return KeyTime{ arrived, arrived };
    }
    const qint64 stamped = extended(stamp);
    const double difference = arrivalMs - double(stamped);
    if (!offsetLearnt || difference < offsetMs) {
        offsetMs = difference;
        offsetLearnt = true;
    }
    const double arrived = at(arrivalMs);
    if (arrived - double(stamped) > TrustedStampAgeMs)
        return KeyTime{ arrived, arrived };
    return KeyTime{ double(stamped), arrived };
}

qint64 KeyClock::extended(quint64 stamp)
{
    const quint32 low = quint32(stamp);
    // The signed difference carries the count past 32 bits: after 4294967290, a stamp of 5 adds
    // 11.
    if (!offsetLearnt)
        lastStamp = low;
    else
        lastStamp += qint32(low - quint32(lastStamp));
    return lastStamp;
}
