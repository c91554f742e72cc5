/*
 * Tells auto-repeats from real key strokes by remembering which keys are down and keeping at most
 * one doubtful release waiting. Both press and release settle that waiting release before they
 * pass on their own event, so events keep their order. A held release ends in press, as half of a
 * repeat, or in letReleaseGo, as a real one.
 */
#include "KeyRepeatFilter.h"

#include <QKeyEvent>
#include <QX11Info>

std::unique_ptr<QKeyEvent> KeyRepeatFilter::copyOf(const QKeyEvent* event, bool autoRepeat)
{
    std::unique_ptr<QKeyEvent> copy(new QKeyEvent(event->type(), event->key(), event->modifiers(),
                                                  event->nativeScanCode(), event->nativeVirtualKey(),
                                                  event->nativeModifiers(), event->text(), autoRepeat,
                                                  ushort(event->count())));
    // The constructor takes no timestamp, and repeatsHeldRelease compares the held copy's.
    copy->setTimestamp(event->timestamp());
    return copy;
}

namespace {

// The physical key of an event. The scan code names it whatever the
// modifiers make of it; events made up without one go by their key code.
int physicalKey(const QKeyEvent* event)
{
    // Negated, scan codes cannot meet the positive key codes in keysDown: scan code 65 is kept as
    // -65, key code 65 as 65.
    return event->nativeScanCode() != 0 ? -int(event->nativeScanCode()) : event->key();
}

} // namespace

KeyRepeatFilter::KeyRepeatFilter(std::function<void(QKeyEvent*)> deliver)
    : deliver(std::move(deliver))
{
    holdBack.setSingleShot(true);
    holdBack.setInterval(HoldBackMs);
    connect(&holdBack, &QTimer::timeout, this, &KeyRepeatFilter::letReleaseGo);
}

KeyRepeatFilter::~KeyRepeatFilter() = default;

void KeyRepeatFilter::setReleasesAreReal(bool real)
{
    releasesAreReal = real;
}

bool KeyRepeatFilter::holdsRelease() const
{
    return heldRelease != nullptr;
}

void KeyRepeatFilter::press(QKeyEvent* event)
{
    if (repeatsHeldRelease(event)) {
        holdBack.stop();
        // Emptied before delivering, so holdsRelease is already false for the receiver. The key
        // stays in keysDown, as it never came up.
        const std::unique_ptr<QKeyEvent> release = std::move(heldRelease);
        deliverAsRepeat(release.get());
        deliverAsRepeat(event);
        return;
    }
    // Frees the key of a held release first: released at 1000 and pressed again at 1040, it counts
    // as a new press.
    letReleaseGo();
    const int key = physicalKey(event);
    if (keysDown.contains(key)) {
        deliverAsRepeat(event);
        return;
    }
    if (!event->isAutoRepeat())
        keysDown.insert(key);
    deliver(event);
}

void KeyRepeatFilter::release(QKeyEvent* event)
{
    // Without this a second release would overwrite the held one, which would then never be
    // delivered.
    letReleaseGo();
    if (event->isAutoRepeat()) {
        deliver(event);
        return;
    }
    if (releasesAreReal) {
        keysDown.remove(physicalKey(event));
        deliver(event);
        return;
    }
    // The timer fires after this call has returned, so a copy is kept rather than the caller's
    // event. The key counts as down until letReleaseGo.
    heldRelease = copyOf(event, false);
    holdBack.start();
}

void KeyRepeatFilter::letReleaseGo()
{
    // Also reached before the timeout; stopping the timer keeps it from cutting short the wait of
    // a later release.
    holdBack.stop();
    if (!heldRelease)
        return;
    const std::unique_ptr<QKeyEvent> release = std::move(heldRelease);
    keysDown.remove(physicalKey(release.get()));
    deliver(release.get());
}

void KeyRepeatFilter::forgetKeysDown()
{
    // Comes before the clearing, so a waiting release is still delivered.
    letReleaseGo();
    keysDown.clear();
}

bool KeyRepeatFilter::repeatsHeldRelease(const QKeyEvent* press) const
{
    return heldRelease && physicalKey(heldRelease.get()) == physicalKey(press)
        && heldRelease->timestamp() == press->timestamp();
}

void KeyRepeatFilter::deliverAsRepeat(QKeyEvent* event)
{
    if (event->isAutoRepeat()) {
        deliver(event);
        return;
    }
    const std::unique_ptr<QKeyEvent> repeat = copyOf(event, true);
    deliver(repeat.get());
}

// Xlib's headers define names such as KeyPress that clash with Qt's, so
// they come last, for this one function.
#include <X11/XKBlib.h>

bool KeyRepeatFilter::askForRepeatsAsPresses()
{
    // Other window systems repeat with presses already, and Qt flags them.
    if (!QX11Info::isPlatformX11())
        return true;
    Display* display = QX11Info::display();
    if (!display)
        return false;
    Bool supported = False;
    return XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
}
