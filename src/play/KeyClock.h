#ifndef KEYCLOCK_H
#define KEYCLOCK_H

#include <QtGlobal>

// When a key went down or came up, in milliseconds of the key clock; and
// when the game got to it.
struct KeyTime
{
    double at = 0.0;
    double arrivedAt = 0.0;

    // How long the key took to reach the game.
    double delayMs() const { return arrivedAt - at; }
};

// The clock of the keys: the window system's own, which stamps every key
// event the moment it takes the key in, in whole milliseconds (the X
// server's is the machine's monotonic clock, cut to 32 bits).
//
// The game gets to a key only when it has finished what it was doing, the
// frame it was drawing for one, so a key's arrival says less about when it
// went down than its stamp does. The two clocks differ by a constant, which
// the keys themselves tell: no key arrives before it was stamped, so the
// smallest difference seen between a key's arrival and its stamp is the
// one closest to the constant. Everything the game times against the keys
// is counted on this clock, so that two keys stamped a beat apart lie
// exactly a beat apart, whatever was learnt of the constant in between.
//
// A stamp is never trusted when it lies in the future (it cannot, by the
// way the constant is learnt) or when it is older than a key can wait for
// the game: the key is then taken as it arrived, as is a key without a
// stamp.
class KeyClock
{
public:
    // A loaded machine can freeze the game for a few hundred milliseconds,
    // and a key struck then still went down when its stamp says. A stamp a
    // second old tells of another clock, not of a key that waited.
    static constexpr double TrustedStampAgeMs = 1000.0;

    // A key stamped `stamp` (0 for none) that reached the game at
    // `arrivalMs` of the game's clock. Learns from its stamp.
    KeyTime take(quint64 stamp, double arrivalMs);
    // The key clock's time at `gameMs` of the game's clock, and back.
    double at(double gameMs) const { return gameMs - offsetMs; }
    double gameMsAt(double at) const { return at + offsetMs; }

private:
    qint64 extended(quint64 stamp);

    // Game clock minus key clock. Until a stamp is seen the two are taken
    // as one.
    double offsetMs = 0.0;
    bool offsetLearnt = false;
    // The last stamp, unwrapped: the window system's 32 bits of
    // milliseconds run over every 49.7 days.
    qint64 lastStamp = 0;
};

#endif
