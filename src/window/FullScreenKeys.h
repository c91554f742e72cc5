#ifndef FULLSCREENKEYS_H
#define FULLSCREENKEYS_H

#include <QSet>
#include <functional>
#include <memory>

class QKeyEvent;

// The keys that switch the window between fullscreen and a window: F11,
// and Enter with Alt held. They belong to the window on every screen, so
// no scene ever sees them, their repeats or their releases.
//
// Alt comes down before the Enter it goes with, so a press of Alt is held
// back until the next key shows what it was for: with Enter it was part
// of the switch and no scene sees it; with any other key, or let go on
// its own, it reaches the scenes just before that key. The repeats of a
// key held since before Alt pass it by.
class FullScreenKeys
{
public:
    // `toggle` switches fullscreen; every other key event leaves through
    // `passOn` in the order it came.
    FullScreenKeys(std::function<void()> toggle, std::function<void(QKeyEvent*)> passOn);
    ~FullScreenKeys();

    void press(QKeyEvent* event);
    void release(QKeyEvent* event);
    // The window lost the keyboard: an Alt held back went with a key for
    // another window, such as Alt+Tab, and is dropped.
    void forgetKeysDown();

private:
    static bool switchesFullScreen(const QKeyEvent* event);
    void letAltGo();

    std::function<void()> toggle;
    std::function<void(QKeyEvent*)> passOn;
    std::unique_ptr<QKeyEvent> heldAlt;
    // The keys whose press the switch took, until they come up.
    QSet<int> taken;
};

#endif
