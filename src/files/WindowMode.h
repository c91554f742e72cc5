#ifndef WINDOWMODE_H
#define WINDOWMODE_H

#include <QSize>
#include <QString>

// How the player left the game's window: fullscreen, maximised, or a
// window of its own size, and in the last two the size the window has when
// it is neither maximised nor fullscreen. The game starts the way it was
// last left, from a small file of its own in the player's config folder,
// written whole when the game ends:
//
//     {
//         "mode": "fullscreen",
//         "version": 1,
//         "windowHeight": 800,
//         "windowWidth": 1280
//     }
//
// Sizes are in the desktop's pixels, as the window system counts a
// window's size on the player's display.
class WindowMode
{
public:
    enum Kind { Window, Maximized, FullScreen };

    // A window smaller than this leaves no text readable.
    static QSize smallestWindow() { return QSize(640, 400); }
    // The size the game opens its window at when nothing else is known.
    static QSize defaultWindow() { return QSize(1024, 640); }
    // The file in the player's config folder `folder`.
    static QString fileIn(const QString& folder);

    // A window of the default size.
    WindowMode() = default;
    WindowMode(Kind kind, QSize windowSize);
    // The mode in the file at `path`. No file gives the default; a file
    // that cannot be read or holds anything else gives the default and one
    // console warning.
    static WindowMode fromFile(const QString& path);
    // Writes the mode to `path`, beside the old file and then renamed over
    // it. False, after a console warning, where it cannot.
    bool save(const QString& path) const;
    // The mode with a window no larger than `screen`, where the file asked
    // for one larger than any screen of the display: a window's pictures
    // take memory in proportion to its size. One console line says so.
    // A screen of no size bounds nothing.
    WindowMode boundedBy(QSize screen) const;
    // As wide as the widest screen the window system reports and as tall
    // as the tallest; no size before the application starts, or without a
    // screen.
    static QSize largestScreen();

    Kind kind() const { return shown; }
    QSize windowSize() const { return size; }
    bool operator==(const WindowMode& other) const { return shown == other.shown && size == other.size; }

private:
    Kind shown = Window;
    QSize size = defaultWindow();
};

#endif
