#ifndef XKEYBOARD_H
#define XKEYBOARD_H

// The X server's keyboard, driven as a player's fingers would: keys go down
// and up through the server (its XTEST extension), so the window receives
// them exactly as it receives real keys, auto-repeats of held keys included.
// Kept apart from Qt's headers, whose names Xlib's macros would clash with.

#include <QList>
#include <QString>

class XKeyboard
{
public:
    struct Stroke
    {
        double atMs; // from the start of the schedule
        QString key; // an X key name: "1", "Return", "space"
        bool down;
    };

    XKeyboard();
    ~XKeyboard();
    XKeyboard(const XKeyboard&) = delete;
    XKeyboard& operator=(const XKeyboard&) = delete;

    bool isOpen() const;
    // Whether the server repeats a held key.
    bool repeatsHeldKeys() const;

    void press(const QString& key);
    void release(const QString& key);
    // Plays the strokes at their times, counted from now. Each stroke waits
    // for its own moment on the clock, so a late one delays no other.
    void play(const QList<Stroke>& strokes);

private:
    void send(const QString& key, bool down);

    struct Connection;
    Connection* connection;
};

#endif
