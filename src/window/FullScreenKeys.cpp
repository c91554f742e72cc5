/*
 * Sorts each key event into swallowed, held back or passed on, with press and release sharing two
 * pieces of state: the one Alt press still waiting, and the keys whose releases must be swallowed
 * as well.
 */
#include "FullScreenKeys.h"

#include "KeyRepeatFilter.h"
#include "ReservedKeys.h"

#include <QKeyEvent>

FullScreenKeys::FullScreenKeys(std::function<void()> toggle, std::function<void(QKeyEvent*)> passOn)
    : toggle(std::move(toggle))
    , passOn(std::move(passOn))
{
}

FullScreenKeys::~FullScreenKeys() = default;

bool FullScreenKeys::switchesFullScreen(const QKeyEvent* event)
{
    return ReservedKeys::isFor(ReservedKeys::FullScreen, event);
}

void FullScreenKeys::press(QKeyEvent* event)
{
    const int key = event->key();
    // Checked before anything else: with Alt let go first, an Enter still held repeats as a plain
    // Enter, which would otherwise be passed on.
    if (taken.contains(key))
        return;
    if (switchesFullScreen(event)) {
        taken.insert(key);
        // This Alt was not passed on, so its release must not be either. After Alt, X, Enter
        // nothing is held here, and Alt's release goes through to match its press.
        if (heldAlt) {
            heldAlt.reset();
            taken.insert(Qt::Key_Alt);
        }
        // A key held since before the window had the keyboard switches
        // nothing with its repeats.
        if (!event->isAutoRepeat())
            toggle();
        return;
    }
    if (key == Qt::Key_Alt && heldAlt)
        return;
    if (key == Qt::Key_Alt && !event->isAutoRepeat()) {
        // The caller's event may not outlive this call, so a copy waits.
        heldAlt = KeyRepeatFilter::copyOf(event, event->isAutoRepeat());
        return;
    }
    // A repeat of a key held since before Alt is no key that Alt went with.
    if (!event->isAutoRepeat())
        letAltGo();
    passOn(event);
}

void FullScreenKeys::release(QKeyEvent* event)
{
    const int key = event->key();
    if (taken.contains(key)) {
        // A release flagged as a repeat means the key is still down, so it stays taken.
        if (!event->isAutoRepeat())
            taken.remove(key);
        return;
    }
    letAltGo();
    passOn(event);
}

void FullScreenKeys::forgetKeysDown()
{
    heldAlt.reset();
    taken.clear();
}

void FullScreenKeys::letAltGo()
{
    if (!heldAlt)
        return;
    // Moved out first, so heldAlt is already empty while passOn runs and the press cannot go out
    // twice.
    const std::unique_ptr<QKeyEvent> alt = std::move(heldAlt);
    passOn(alt.get());
}
