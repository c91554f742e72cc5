#ifndef CONTROLLERREADER_H
#define CONTROLLERREADER_H

#include "ControlChange.h"

#include <QObject>
#include <atomic>
#include <thread>

// Reads the game controllers on a thread of its own, a thousand times a
// second, and tells of every controller plugged in or out and of every
// control that goes down or comes up, stamped with the game's clock the
// moment it was read. Its signals come from that thread: connected queued,
// they reach the window's thread in order, each with its moment.
//
// SDL gives its joystick events the time it queues them, which is when
// someone asks: the window's thread, busy drawing a frame, would ask up to
// a frame late, and a note struck then would be judged late. So the
// controllers are read here, where nothing else waits.
class ControllerReader : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReadsPerSecond = 1000;

    ControllerReader();
    // Stops the thread and waits for it, so that no signal comes after.
    ~ControllerReader() override;

    // Starts the thread, once.
    void start();

signals:
    void pluggedIn(const ControllerInfo& controller);
    void unplugged(const ControllerInfo& controller);
    void changed(const ControlChange& change);

private:
    void run();

    std::thread thread;
    std::atomic<bool> stopping{ false };
};

#endif
