#ifndef XKEYWATCHER_H
#define XKEYWATCHER_H

// A second client of the X server that watches the keys a window gets, as
// the server stamps them: the times a test expects the game to read are
// the server's own, not the clock of whatever sent the keys. Kept apart
// from Qt's headers, whose names Xlib's macros would clash with.

#include <QList>
#include <QString>

class XKeyWatcher
{
public:
    struct Key
    {
        QString name; // the X key name: "1", "Return"
        bool down;
        unsigned long stamp; // the server's milliseconds
    };

    // Watches the window with the X id `window` from now on.
    explicit XKeyWatcher(unsigned long window);
    ~XKeyWatcher();
    XKeyWatcher(const XKeyWatcher&) = delete;
    XKeyWatcher& operator=(const XKeyWatcher&) = delete;

    bool isOpen() const;
    // The keys that went down and came up since the last call, in order.
    // A held key that the server repeats goes down once.
    QList<Key> take();

private:
    struct Connection;
    Connection* connection;
};

#endif
