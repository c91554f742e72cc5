#ifndef KEYLOG_H
#define KEYLOG_H

// Every key a window gets, as an event filter sees it before the window
// does: the key, its stamp and the moment it came on the game's clock.

#include "GameClock.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QVector>

class KeyLog : public QObject
{
public:
    struct Key
    {
        int key;
        quint64 stamp;
        double arrivedMs;
    };

    // Presses only, auto-repeats left out.
    QVector<Key> presses;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat())
                presses.append(Key{ key->key(), key->timestamp(), GameClock::nowMs() });
        }
        return QObject::eventFilter(watched, event);
    }
};

#endif
