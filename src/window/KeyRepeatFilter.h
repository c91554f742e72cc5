#ifndef KEYREPEATFILTER_H
#define KEYREPEATFILTER_H

#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

class QKeyEvent;

// Tells a key the player holds from a key let go, before the scenes judge
// either.
//
// While a key is held, the X server repeats it. By default it sends every
// repeat as a release and a press with the same timestamp, and Qt flags
// such a pair as an auto-repeat only when it finds the press already
// queued behind the release: on a loaded machine the press can come a
// moment later, and the release then looks like the player letting go. So
// the window asks the server to repeat with presses alone, and every
// release is then real. Where the server cannot, a release that is not
// flagged is held back until the press behind it has had time to come, at
// most one tick: a press of the same key with the same timestamp makes the
// two an auto-repeat, anything else lets the release go as it came.
//
// Either way, a press of a key that is already down is an auto-repeat, and
// reaches the scenes flagged as one.
class KeyRepeatFilter : public QObject
{
    Q_OBJECT
public:
    // A release is held back at most this long, one tick of the play scenes.
    static constexpr int HoldBackMs = 20;

    // Key events leave the filter through `deliver`, in the order they came.
    explicit KeyRepeatFilter(std::function<void(QKeyEvent*)> deliver);
    ~KeyRepeatFilter() override;

    // Asks the window system to repeat a held key with presses alone.
    // Whether every release it sends from now on is a key let go.
    static bool askForRepeatsAsPresses();
    // Releases are then delivered at once instead of held back.
    void setReleasesAreReal(bool real);

    void press(QKeyEvent* event);
    void release(QKeyEvent* event);
    // The window lost the keyboard: the keys down now will not be seen
    // coming up.
    void forgetKeysDown();
    bool holdsRelease() const;
    // The same key event, flagged as an auto-repeat or not.
    static std::unique_ptr<QKeyEvent> copyOf(const QKeyEvent* event, bool autoRepeat);

private slots:
    void letReleaseGo();

private:
    bool repeatsHeldRelease(const QKeyEvent* press) const;
    void deliverAsRepeat(QKeyEvent* event);

    std::function<void(QKeyEvent*)> deliver;
    bool releasesAreReal = false;
    QSet<int> keysDown;
    std::unique_ptr<QKeyEvent> heldRelease;
    QTimer holdBack;
};

#endif
