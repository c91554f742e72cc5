/*
 * Records the key events of one window over its own connection to the X server. The constructor
 * selects the events, then starts a thread that turns them into Keys and appends these to a list,
 * which take() empties from the caller's thread. A mutex guards that list; the display is left to
 * the reader while it runs.
 */
#include "XKeyWatcher.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <mutex>
#include <poll.h>
#include <set>
#include <thread>

namespace {

const int PollMs = 20;

} // namespace

// The events are read on a thread of their own as they come, so that the
// server never waits on this client however long a song lasts.
struct XKeyWatcher::Connection
{
    Display* display = nullptr;
    std::thread reader;
    std::atomic<bool> reading{ false };
    std::mutex guard;
    QList<Key> keys;
    // Keycodes held now; only the reader touches them, so they need no lock.
    std::set<unsigned int> down;

    void read()
    {
        const int socket = ConnectionNumber(display);
        while (reading) {
            // Drained before each wait, as poll() sees the socket but not events Xlib has already
            // queued.
            while (XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == KeyPress || event.type == KeyRelease)
                    note(event.xkey);
            }
            pollfd waiting{ socket, POLLIN, 0 };
            // The timeout lets the loop see `reading` turn false without a key arriving.
            poll(&waiting, 1, PollMs);
        }
    }

    void note(XKeyEvent& event)
    {
        const bool pressed = event.type == KeyPress;
        // With detectable auto-repeat a held key repeats as presses alone.
        if (pressed && !down.insert(event.keycode).second)
            return;
        if (!pressed)
            down.erase(event.keycode);
        // Group 0, level 0: a key pressed with Shift keeps its unshifted name.
        const KeySym symbol = XkbKeycodeToKeysym(display, KeyCode(event.keycode), 0, 0);
        const char* name = XKeysymToString(symbol);
        std::lock_guard<std::mutex> lock(guard);
        keys.append(Key{ QString::fromLatin1(name ? name : "?"), pressed, event.time });
    }
};

XKeyWatcher::XKeyWatcher(unsigned long window)
    : connection(new Connection)
{
    connection->display = XOpenDisplay(nullptr);
    if (!connection->display)
        return;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(connection->display, True, &supported);
    XSelectInput(connection->display, Window(window), KeyPressMask | KeyReleaseMask);
    // Waits until the server has handled the selection, so keys sent after construction are
    // reported.
    XSync(connection->display, False);
    connection->reading = true;
    connection->reader = std::thread([this] { connection->read(); });
}

XKeyWatcher::~XKeyWatcher()
{
    if (connection->display) {
        // The reader must end before the display it uses is closed.
        connection->reading = false;
        connection->reader.join();
        XCloseDisplay(connection->display);
    }
    delete connection;
}

bool XKeyWatcher::isOpen() const
{
    return connection->display != nullptr;
}

QList<XKeyWatcher::Key> XKeyWatcher::take()
{
    std::lock_guard<std::mutex> lock(connection->guard);
    QList<Key> taken = connection->keys;
    connection->keys.clear();
    return taken;
}
