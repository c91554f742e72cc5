#ifndef CONTROLCHANGE_H
#define CONTROLCHANGE_H

#include <QMetaType>
#include <QString>

// A game controller as the game knows it: SDL's id of it while it stays
// plugged in, its GUID, which is the same every time the same kind of
// controller is plugged in, its name, and whether SDL knows it as a pad (a
// controller with a mapping, which names its buttons A, B, X, Y and so on)
// or only as a joystick with numbered buttons.
struct ControllerInfo
{
    int device = -1;
    QString guid;
    QString name;
    bool isPad = false;
};

// One control of a controller went down or came up, at `atMs` of the
// game's clock. A control is a button, a direction of a stick, a hat or a
// d-pad, or a trigger, named as ControllerMappings names it ("a", "dpup",
// "lefttrigger", "leftx-"; "b0", "h0up", "a1+" on a joystick).
struct ControlChange
{
    ControllerInfo controller;
    QString control;
    bool down = false;
    double atMs = 0.0;
};

Q_DECLARE_METATYPE(ControllerInfo)
Q_DECLARE_METATYPE(ControlChange)

#endif
