/*
 * Sends key presses and releases to the X server over its own connection. press(), release() and
 * play() all go through send(), which tracks the names still down so that the destructor can let
 * them go before it closes the display. Sending needs a display that opened.
 */
#include "XKeyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

struct XKeyboard::Connection
{
    Display* display = nullptr;
    // Keys down now, let go when the keyboard is closed.
    std::set<std::string> held;
};

XKeyboard::XKeyboard()
    : connection(new Connection)
{
    connection->display = XOpenDisplay(nullptr);
}

XKeyboard::~XKeyboard()
{
    if (connection->display) {
        // A copy, because send() erases each name from the set itself.
        const std::set<std::string> held = connection->held;
        for (const std::string& key : held)
            send(QString::fromStdString(key), false);
        XCloseDisplay(connection->display);
    }
    delete connection;
}

bool XKeyboard::isOpen() const
{
    int event, error, major, minor;
    return connection->display && XTestQueryExtension(connection->display, &event, &error, &major, &minor);
}

bool XKeyboard::repeatsHeldKeys() const
{
    XKeyboardState state;
    XGetKeyboardControl(connection->display, &state);
    return state.global_auto_repeat == AutoRepeatModeOn;
}

void XKeyboard::press(const QString& key)
{
    send(key, true);
}

void XKeyboard::release(const QString& key)
{
    send(key, false);
}

void XKeyboard::send(const QString& key, bool down)
{
    const std::string name = key.toStdString();
    const KeyCode code = XKeysymToKeycode(connection->display, XStringToKeysym(name.c_str()));
    XTestFakeKeyEvent(connection->display, code, down ? True : False, CurrentTime);
    // Without the flush the request could sit in Xlib's buffer past its moment.
    XFlush(connection->display);
    if (down)
        connection->held.insert(name);
    else
        connection->held.erase(name);
}

void XKeyboard::play(const QList<Stroke>& strokes)
{
    const auto start = std::chrono::steady_clock::now();
    for (const Stroke& stroke : strokes) {
        // Strokes go out in list order: one at 12.5 ms is due 12500 microseconds after `start`,
        // and one already due goes at once.
        std::this_thread::sleep_until(start + std::chrono::microseconds(qint64(stroke.atMs * 1000.0)));
        send(stroke.key, stroke.down);
    }
}
