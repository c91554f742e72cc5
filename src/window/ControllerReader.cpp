#include "ControllerReader.h"

#include "GameClock.h"

#include <QHash>
#include <QSet>
#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <pthread.h>

namespace {

// A stick or a trigger counts as pressed past half its travel, and as let
// go again below a quarter, so that a stick held near the line does not
// flicker.
const int PressedBeyond = 16384;
const int ReleasedBelow = 8192;
const int EventsAtOnce = 64;

// What one controller plugged in holds: the SDL object that reads it, and
// which of its controls that are not buttons (stick and hat directions,
// triggers) stand pressed.
struct Plugged
{
    ControllerInfo info;
    SDL_GameController* pad = nullptr;
    SDL_Joystick* joystick = nullptr;
    QSet<QString> pressed;
};

QString sdlText(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Everything of SDL's joysticks is called on this one thread: SDL wants
// one thread for them, and that thread starts them and ends them.
class Reading
{
public:
    explicit Reading(ControllerReader& reader)
        : reader(reader)
    {
    }

    ~Reading()
    {
        for (const Plugged& plugged : devices)
            close(plugged);
    }

    void takeEvents(double atMs)
    {
        SDL_Event events[EventsAtOnce];
        int count = 0;
        while ((count = SDL_PeepEvents(events, EventsAtOnce, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
            for (int i = 0; i < count; ++i)
                take(events[i], atMs);
        }
    }

private:
    void take(const SDL_Event& event, double atMs)
    {
        switch (event.type) {
        case SDL_JOYDEVICEADDED:
            open(event.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            remove(event.jdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            padButton(event.cbutton, atMs);
            break;
        case SDL_CONTROLLERAXISMOTION:
            padAxis(event.caxis, atMs);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            joystickButton(event.jbutton, atMs);
            break;
        case SDL_JOYHATMOTION:
            joystickHat(event.jhat, atMs);
            break;
        case SDL_JOYAXISMOTION:
            joystickAxis(event.jaxis, atMs);
            break;
        default:
            break;
        }
    }

    void open(int index)
    {
        Plugged plugged;
        char guid[33] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof(guid));
        plugged.info.guid = QString::fromLatin1(guid);
        if (SDL_IsGameController(index)) {
            plugged.pad = SDL_GameControllerOpen(index);
            plugged.joystick = plugged.pad ? SDL_GameControllerGetJoystick(plugged.pad) : nullptr;
            plugged.info.name = sdlText(SDL_GameControllerName(plugged.pad));
            plugged.info.isPad = true;
        } else {
            plugged.joystick = SDL_JoystickOpen(index);
            plugged.info.name = sdlText(SDL_JoystickName(plugged.joystick));
        }
        if (!plugged.joystick) {
            qWarning("A controller was plugged in but cannot be read (%s)", SDL_GetError());
            return;
        }
        plugged.info.device = SDL_JoystickInstanceID(plugged.joystick);
        if (devices.contains(plugged.info.device)) {
            close(plugged);
            return;
        }
        devices.insert(plugged.info.device, plugged);
        emit reader.pluggedIn(plugged.info);
    }

    void remove(int device)
    {
        if (!devices.contains(device))
            return;
        const Plugged plugged = devices.take(device);
        close(plugged);
        emit reader.unplugged(plugged.info);
    }

    static void close(const Plugged& plugged)
    {
        if (plugged.pad)
            SDL_GameControllerClose(plugged.pad);
        else if (plugged.joystick)
            SDL_JoystickClose(plugged.joystick);
    }

    Plugged* padOf(int device)
    {
        auto found = devices.find(device);
        return found != devices.end() && found->pad ? &*found : nullptr;
    }

    // A joystick SDL knows no mapping for; a pad's own joystick events are
    // read as the pad's.
    Plugged* joystickOf(int device)
    {
        auto found = devices.find(device);
        return found != devices.end() && !found->pad ? &*found : nullptr;
    }

    void tell(const Plugged& plugged, const QString& control, bool down, double atMs)
    {
        emit reader.changed(ControlChange{ plugged.info, control, down, atMs });
    }

    // A control that is pressed as long as `pressedNow` says: told only
    // where that changes.
    void follow(Plugged& plugged, const QString& control, bool pressedNow, double atMs)
    {
        if (pressedNow == plugged.pressed.contains(control))
            return;
        if (pressedNow)
            plugged.pressed.insert(control);
        else
            plugged.pressed.remove(control);
        tell(plugged, control, pressedNow, atMs);
    }

    // Past the pressing point one way or the other, or back inside the
    // letting-go point.
    void followAxis(Plugged& plugged, const QString& name, int value, double atMs)
    {
        const QString less = name + QLatin1Char('-');
        const QString more = name + QLatin1Char('+');
        follow(plugged, less, plugged.pressed.contains(less) ? value < -ReleasedBelow : value < -PressedBeyond, atMs);
        follow(plugged, more, plugged.pressed.contains(more) ? value > ReleasedBelow : value > PressedBeyond, atMs);
    }

    void padButton(const SDL_ControllerButtonEvent& event, double atMs)
    {
        if (Plugged* plugged = padOf(event.which))
            tell(*plugged,
                 sdlText(SDL_GameControllerGetStringForButton(SDL_GameControllerButton(event.button))),
                 event.state == SDL_PRESSED, atMs);
    }

    void padAxis(const SDL_ControllerAxisEvent& event, double atMs)
    {
        Plugged* plugged = padOf(event.which);
        if (!plugged)
            return;
        const SDL_GameControllerAxis axis = SDL_GameControllerAxis(event.axis);
        const QString name = sdlText(SDL_GameControllerGetStringForAxis(axis));
        if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
            const bool wasPressed = plugged->pressed.contains(name);
            follow(*plugged, name, wasPressed ? event.value > ReleasedBelow : event.value > PressedBeyond, atMs);
            return;
        }
        followAxis(*plugged, name, event.value, atMs);
    }

    void joystickButton(const SDL_JoyButtonEvent& event, double atMs)
    {
        if (Plugged* plugged = joystickOf(event.which))
            tell(*plugged, QStringLiteral("b%1").arg(event.button), event.state == SDL_PRESSED, atMs);
    }

    void joystickHat(const SDL_JoyHatEvent& event, double atMs)
    {
        Plugged* plugged = joystickOf(event.which);
        if (!plugged)
            return;
        const QString hat = QStringLiteral("h%1").arg(event.hat);
        follow(*plugged, hat + QStringLiteral("up"), event.value & SDL_HAT_UP, atMs);
        follow(*plugged, hat + QStringLiteral("down"), event.value & SDL_HAT_DOWN, atMs);
        follow(*plugged, hat + QStringLiteral("left"), event.value & SDL_HAT_LEFT, atMs);
        follow(*plugged, hat + QStringLiteral("right"), event.value & SDL_HAT_RIGHT, atMs);
    }

    void joystickAxis(const SDL_JoyAxisEvent& event, double atMs)
    {
        if (Plugged* plugged = joystickOf(event.which))
            followAxis(*plugged, QStringLiteral("a%1").arg(event.axis), event.value, atMs);
    }

    ControllerReader& reader;
    QHash<int, Plugged> devices;
};

} // namespace

ControllerReader::ControllerReader()
{
    qRegisterMetaType<ControllerInfo>();
    qRegisterMetaType<ControlChange>();
}

ControllerReader::~ControllerReader()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
}

// The game's first thread of its own that runs as long as the game does.
// Everything else of the game runs on the window's thread, driven by its
// event loop: the sound is mixed on SDL's thread, and the workers that
// read the songs at the start and write the records and the song list
// come and go with their work. This one only reads the controllers and
// hands what it read over by queued signals, each change with its
// moment; it shares no data with the game.
//
// SDL's hints are set here, on the window's thread, before the thread
// starts: SDL does not lock them. The thread starts SDL's joysticks and
// game controllers itself and ends them itself, and every joystick call
// is made on it. SDL does not lock its count of the subsystems started
// either: the sound has started on the window's thread before, and
// nothing starts or ends one while the thread runs.
void ControllerReader::start()
{
    if (thread.joinable())
        return;
    // The game controllers start SDL's events, which would take Ctrl+C and
    // SIGTERM for a quit event nobody reads; the sound's start has said
    // no to that already, and it holds here too.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The game reads its controllers whichever window has the keyboard,
    // as SDL has no window of the game's to ask about.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    thread = std::thread([this]() { run(); });
}

void ControllerReader::run()
{
    // Named for whoever looks at the game's threads.
    pthread_setname_np(pthread_self(), "controllers");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) < 0) {
        qWarning("Game controllers cannot be read (%s); the keyboard plays", SDL_GetError());
        return;
    }
    {
        Reading reading(*this);
        const auto period = std::chrono::microseconds(1000000 / ReadsPerSecond);
        auto next = std::chrono::steady_clock::now();
        while (!stopping) {
            // Reads every controller and sees those plugged in or out.
            SDL_GameControllerUpdate();
            reading.takeEvents(GameClock::nowMs());
            next += period;
            const auto now = std::chrono::steady_clock::now();
            // Behind by more than a read, the next reads do not catch up
            // in a burst.
            if (next < now)
                next = now;
            std::this_thread::sleep_until(next);
        }
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
