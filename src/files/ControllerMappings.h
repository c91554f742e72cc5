#ifndef CONTROLLERMAPPINGS_H
#define CONTROLLERMAPPINGS_H

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

// Which lane each control of a game controller plays, kept for each kind
// of controller by SDL's GUID of it in the player's "controllers.json";
// a controller not in the file plays the default lanes. And the controls'
// fixed meanings in the menus, which are not the player's to change.
//
// The default lanes: on a pad A, B, Y and X, the order in which SDL's
// mappings give a guitar controller's frets from the left, and the
// triggers and shoulders LT, LB, RB and RT, so that two lanes can be held
// with two hands; on a joystick SDL does not know, its first four buttons.
//
// Controls are named as SDL names a pad's buttons and axes ("a",
// "leftshoulder", "dpup", "lefttrigger"), a stick's way with the sign of
// its axis ("leftx-" is left, "lefty+" down); a joystick's as "b0" for its
// first button, "h0up" for its first hat up, "a1+" for its second axis one
// way.
class ControllerMappings
{
public:
    static constexpr int LaneCount = 4;
    static constexpr const char* FileName = "controllers.json";

    // Reads the file; a file that is missing gives the defaults, one that
    // cannot be read or holds what it should not gives a console line and
    // the defaults for what it got wrong.
    static ControllerMappings fromFile(const QString& path);
    // Writes the controllers whose lanes differ from the defaults, whole;
    // false, with a console line, where the file cannot be written.
    bool write(const QString& path) const;

    static const ControllerMappings& ofThisRun();
    static void setForThisRun(const ControllerMappings& mappings);

    // The lane `control` plays on the controller of `guid`, 0 for none.
    int laneOf(const QString& guid, bool isPad, const QString& control) const;
    // The controls that play `lane` there, in the order the defaults list
    // them and then by name.
    QStringList controlsOf(const QString& guid, bool isPad, int lane) const;
    // `control` plays `lane` from now on, and no other lane.
    void setLane(const QString& guid, bool isPad, const QString& name, const QString& control, int lane);
    // The controller plays the default lanes again.
    void restore(const QString& guid);
    bool isDefault(const QString& guid) const { return !changed.contains(guid); }

    // Whether `control` can be a lane's: every button, stick or trigger
    // but those that pause a song.
    static bool canPlay(bool isPad, const QString& control);
    // Start and Back pause a song and go back, as Escape does.
    static bool pauses(bool isPad, const QString& control);
    // The key a control stands for in the menus and lists: the d-pad, the
    // left stick and a joystick's first hat and axes the arrows, A (a
    // joystick's first button) Return, B (its second) Escape, Start and
    // Back Escape. 0 for none.
    static int menuKeyOf(bool isPad, const QString& control);
    // How the screens name a control: "A", "LT", "D-pad up", "Button 1".
    static QString shownName(const QString& control);

private:
    struct Mapping
    {
        QString name;
        bool isPad = false;
        QMap<QString, int> lanes;
    };
    static QMap<QString, int> defaultLanes(bool isPad);
    static bool isControlName(bool isPad, const QString& control);
    static bool isGuid(const QString& guid);
    QMap<QString, int> lanesOf(const QString& guid, bool isPad) const;

    QHash<QString, Mapping> changed;
};

#endif
