/*
 * Turns changes of controller controls into key events for the scene. The reader's signals arrive
 * queued, so the state here is touched on this object's thread and not on the reader's. A press is
 * offered to the scene first and becomes a key only if the scene leaves it; keysDown then
 * remembers the key until the control comes up or its controller goes. A held arrow repeats by
 * timer.
 */
#include "Controllers.h"

#include "ConsoleText.h"
#include "ControllerMappings.h"
#include "ControllerReader.h"

#include <QDebug>
#include <QKeyEvent>

namespace {

bool isArrow(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

} // namespace

Controllers::Controllers(const Scene& scene)
    : scene(scene)
{
    connect(&repeatTimer, &QTimer::timeout, this, &Controllers::repeat);
}

Controllers::~Controllers() = default;

void Controllers::follow()
{
    if (reader)
        return;
    reader = std::make_unique<ControllerReader>();
    // Connected before the reader starts, so that controllers it finds at once are not missed.
    connect(reader.get(), &ControllerReader::pluggedIn, this, &Controllers::pluggedIn, Qt::QueuedConnection);
    connect(reader.get(), &ControllerReader::unplugged, this, &Controllers::unplugged, Qt::QueuedConnection);
    connect(reader.get(), &ControllerReader::changed, this, &Controllers::changed, Qt::QueuedConnection);
    reader->start();
}

// The pointer leads into plugged, so it must not be kept once a controller comes or goes.
const ControllerInfo* Controllers::inUse() const
{
    const auto found = plugged.find(inUseDevice);
    return found == plugged.end() ? nullptr : &*found;
}

void Controllers::pluggedIn(const ControllerInfo& controller)
{
    plugged.insert(controller.device, controller);
    inUseDevice = controller.device;
    if (controller.isPad)
        qInfo().noquote() << QStringLiteral("Controller plugged in: %1").arg(printable(controller.name));
    else
        qInfo().noquote() << QStringLiteral("Controller plugged in: %1, a joystick the game plays with its first "
                                            "four buttons")
                                 .arg(printable(controller.name));
}

void Controllers::unplugged(const ControllerInfo& controller)
{
    qInfo().noquote() << QStringLiteral("Controller unplugged: %1").arg(printable(controller.name));
    plugged.remove(controller.device);
    // Its keys held come up: nothing else will let them go.
    const QString prefix = QString::number(controller.device) + QLatin1Char(':');
    // keys() is a copy, so take may remove entries inside the loop. The colon in the prefix keeps
    // device 1 from matching "12:a".
    for (const QString& id : keysDown.keys()) {
        if (id.startsWith(prefix)) {
            if (id == repeating)
                stopRepeat();
            sendKey(keysDown.take(id), false, false);
        }
    }
    if (controller.device != inUseDevice)
        return;
    // Chosen before the scene is told, so that inUse already gives a remaining controller, or
    // nullptr if there is none.
    inUseDevice = plugged.isEmpty() ? -1 : plugged.begin().key();
    scene.unplugged(controller);
}

QString Controllers::idOf(const ControlChange& change)
{
    return QString::number(change.controller.device) + QLatin1Char(':') + change.control;
}

void Controllers::changed(const ControlChange& change)
{
    inUseDevice = change.controller.device;
    const QString id = idOf(change);
    // Handled before the scene can take the change, so a key sent down always comes up, and as the
    // key stored at the press, whatever keyOf would give now.
    if (!change.down && keysDown.contains(id)) {
        if (id == repeating)
            stopRepeat();
        sendKey(keysDown.take(id), false, false);
        return;
    }
    // takes is asked before down is looked at, so the scene also sees releases of controls that
    // hold no key.
    if (scene.takes(change) || !change.down)
        return;
    const int key = scene.keyOf(change);
    if (key == 0)
        return;
    keysDown.insert(id, key);
    if (isArrow(key)) {
        // Only the latest arrow repeats: with Down held, pressing Right moves the repeat to Right,
        // and letting Right go does not bring Down's back.
        stopRepeat();
        repeating = id;
        repeatingKey = key;
        repeatTimer.start(RepeatDelayMs);
    }
    sendKey(key, true, false);
}

void Controllers::repeat()
{
    // Restarting with the interval replaces the first wait of RepeatDelayMs.
    repeatTimer.start(RepeatIntervalMs);
    sendKey(repeatingKey, true, true);
}

void Controllers::stopRepeat()
{
    repeatTimer.stop();
    repeating.clear();
    repeatingKey = 0;
}

// A key without a stamp: the scenes take it as it reaches them, as they
// take any key the window system does not stamp.
void Controllers::sendKey(int key, bool down, bool autoRepeat)
{
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    event.setTimestamp(0);
    // The event lives on the stack, so it must not be kept after deliver returns.
    scene.deliver(&event);
}
