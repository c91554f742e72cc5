/*
 * Keeps a table of lanes by controller GUID, in which a GUID without an entry plays the defaults.
 * fromFile() fills the table from JSON, checking it entry by entry, and write() saves it in the
 * same shape. In between, setLane() and restore() edit it, and laneOf() and controlsOf() both look
 * lanes up through lanesOf(), which supplies the defaults. One table serves the whole run: changes
 * to a copy count only once setForThisRun() puts them there. Menu keys and shown names come from
 * fixed rules and do not depend on the table.
 */
#include "ControllerMappings.h"

#include "ConsoleText.h"
#include "RegularFile.h"
#include "WholeFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>

namespace {

// A few hundred controllers take a few tens of kilobytes.
const qint64 LargestFile = 256 * 1024;
// These keys are the file's format, used by both fromFile() and write(): with one renamed, files
// already saved lose what it held.
const char* const ControllersKey = "controllers";
const char* const GuidKey = "guid";
const char* const NameKey = "name";
const char* const PadKey = "pad";
const char* const LanesKey = "lanes";
// In characters. It bounds controller names from the file and from setLane(), and how much of a
// wrong GUID a console line shows.
const int LongestName = 200;

// A pad's buttons and axes as SDL names them, in the order the defaults
// list them first.
const char* const PadDefaultOrder[] = { "a", "b", "y", "x", "lefttrigger", "leftshoulder", "rightshoulder",
                                        "righttrigger" };
// Every name a pad's control may have. A stick's axis is listed once for each direction, a trigger
// once because it moves only one way.
const char* const PadControls[] = { "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
                                    "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright",
                                    "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad",
                                    "lefttrigger", "righttrigger", "leftx-", "leftx+", "lefty-", "lefty+",
                                    "rightx-", "rightx+", "righty-", "righty+" };

struct Shown
{
    const char* control;
    const char* name;
};
// A control left out here, such as "paddle1", is shown by its own name.
const Shown ShownNames[] = { { "a", "A" },
                             { "b", "B" },
                             { "x", "X" },
                             { "y", "Y" },
                             { "back", "Back" },
                             { "guide", "Guide" },
                             { "start", "Start" },
                             { "leftstick", "L3" },
                             { "rightstick", "R3" },
                             { "leftshoulder", "LB" },
                             { "rightshoulder", "RB" },
                             { "lefttrigger", "LT" },
                             { "righttrigger", "RT" },
                             { "dpup", "D-pad up" },
                             { "dpdown", "D-pad down" },
                             { "dpleft", "D-pad left" },
                             { "dpright", "D-pad right" },
                             { "leftx-", "Left stick left" },
                             { "leftx+", "Left stick right" },
                             { "lefty-", "Left stick up" },
                             { "lefty+", "Left stick down" },
                             { "rightx-", "Right stick left" },
                             { "rightx+", "Right stick right" },
                             { "righty-", "Right stick up" },
                             { "righty+", "Right stick down" },
                             { "misc1", "Share" },
                             { "touchpad", "Touchpad" } };

const QRegularExpression& joystickControl()
{
    // An axis needs its sign and a hat its direction: "b12", "h0up" and "a1+" match, "a1" and "h0"
    // do not.
    static const QRegularExpression pattern(
        QStringLiteral("^(b[0-9]{1,3}|h[0-9]{1,2}(up|down|left|right)|a[0-9]{1,2}[+-])$"));
    return pattern;
}

ControllerMappings& current()
{
    // Starts out empty on first use, so every controller plays its defaults until setForThisRun()
    // is called.
    static ControllerMappings mappings;
    return mappings;
}

} // namespace

QMap<QString, int> ControllerMappings::defaultLanes(bool isPad)
{
    if (!isPad)
        return { { QStringLiteral("b0"), 1 }, { QStringLiteral("b1"), 2 }, { QStringLiteral("b2"), 3 },
                 { QStringLiteral("b3"), 4 } };
    QMap<QString, int> lanes;
    // Eight names fold onto four lanes: "a" at 0 and "lefttrigger" at 4 both give lane 1, "x" at 3
    // and "righttrigger" at 7 both give lane 4. PadDefaultOrder must hold at least 2 * LaneCount
    // names.
    for (int i = 0; i < 2 * LaneCount; ++i)
        lanes.insert(QLatin1String(PadDefaultOrder[i]), i % LaneCount + 1);
    return lanes;
}

bool ControllerMappings::isControlName(bool isPad, const QString& control)
{
    if (!isPad)
        return joystickControl().match(control).hasMatch();
    return std::any_of(std::begin(PadControls), std::end(PadControls),
                       [&](const char* name) { return control == QLatin1String(name); });
}

bool ControllerMappings::isGuid(const QString& guid)
{
    // Lower case only, so that one GUID cannot become two different keys through its spelling.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    return pattern.match(guid).hasMatch();
}

ControllerMappings ControllerMappings::fromFile(const QString& path)
{
    ControllerMappings mappings;
    if (!RegularFile::exists(path))
        return mappings;
    QByteArray content;
    QString why;
    if (RegularFile::read(path, LargestFile, &content, &why) != RegularFile::Read) {
        qWarning("Controllers file '%s' cannot be read (%s); every controller plays its default buttons",
                 qPrintable(printable(path)), qPrintable(why));
        return mappings;
    }
    const QJsonDocument document = QJsonDocument::fromJson(content);
    // Content that does not parse gives an empty object, so the check below catches broken JSON as
    // well as a wrong shape.
    const QJsonValue list = document.object().value(QLatin1String(ControllersKey));
    if (!document.isObject() || !list.isArray()) {
        qWarning("Controllers file '%s' holds no controllers; every controller plays its default buttons",
                 qPrintable(printable(path)));
        return mappings;
    }
    for (const QJsonValue& value : list.toArray()) {
        // A value of the wrong type reads as empty or false here, so an entry that is not an
        // object ends up with an empty GUID and is refused.
        const QJsonObject entry = value.toObject();
        Mapping mapping;
        const QString guid = entry.value(QLatin1String(GuidKey)).toString();
        mapping.name = entry.value(QLatin1String(NameKey)).toString().left(LongestName);
        mapping.isPad = entry.value(QLatin1String(PadKey)).toBool();
        const QJsonObject lanes = entry.value(QLatin1String(LanesKey)).toObject();
        // Once an entry for a GUID is accepted, a later one with the same GUID is refused.
        bool good = isGuid(guid) && !mappings.changed.contains(guid);
        // The first bad lane ends the loop and refuses the whole entry, so no controller is left
        // with half of its lanes.
        for (auto lane = lanes.begin(); good && lane != lanes.end(); ++lane) {
            // toInt() gives 0 for text or for a fraction such as 2.5, and the range check turns
            // that away.
            const int number = lane.value().toInt();
            good = canPlay(mapping.isPad, lane.key()) && number >= 1 && number <= LaneCount;
            mapping.lanes.insert(lane.key(), number);
        }
        if (!good) {
            qWarning("Controllers file '%s' gives a controller wrongly (%s); it plays its default buttons",
                     qPrintable(printable(path)), qPrintable(printable(guid.left(LongestName))));
            continue;
        }
        // The lanes are stored as given, not merged with the defaults: a control the entry leaves
        // out plays nothing.
        mappings.changed.insert(guid, mapping);
    }
    return mappings;
}

bool ControllerMappings::write(const QString& path) const
{
    QStringList guids = changed.keys();
    // A QHash has no fixed order; sorting keeps the file the same for the same mappings.
    guids.sort();
    QJsonArray list;
    for (const QString& guid : guids) {
        const Mapping& mapping = changed.value(guid);
        QJsonObject lanes;
        for (auto lane = mapping.lanes.begin(); lane != mapping.lanes.end(); ++lane)
            lanes.insert(lane.key(), lane.value());
        list.append(QJsonObject{ { QLatin1String(GuidKey), guid },
                                 { QLatin1String(NameKey), mapping.name },
                                 { QLatin1String(PadKey), mapping.isPad },
                                 { QLatin1String(LanesKey), lanes } });
    }
    return WholeFile::write(path, QJsonDocument(QJsonObject{ { QLatin1String(ControllersKey), list } }).toJson());
}

const ControllerMappings& ControllerMappings::ofThisRun()
{
    return current();
}

void ControllerMappings::setForThisRun(const ControllerMappings& mappings)
{
    // Assigns into the one shared object, so a reference from ofThisRun() stays valid and shows
    // the new lanes.
    current() = mappings;
}

// A stored mapping replaces the defaults as a whole; `isPad` matters only for a GUID without one.
QMap<QString, int> ControllerMappings::lanesOf(const QString& guid, bool isPad) const
{
    const auto found = changed.find(guid);
    return found == changed.end() ? defaultLanes(isPad) : found->lanes;
}

int ControllerMappings::laneOf(const QString& guid, bool isPad, const QString& control) const
{
    // Lanes count from 1, which leaves 0 free to mean none.
    return lanesOf(guid, isPad).value(control, 0);
}

QStringList ControllerMappings::controlsOf(const QString& guid, bool isPad, int lane) const
{
    // `lane` has to be at least 1, because the lookup below gives 0 for a control without a lane.
    const QMap<QString, int> lanes = lanesOf(guid, isPad);
    QStringList controls;
    // The map alone would sort by name: for lane 3 of an unchanged pad it would put
    // "rightshoulder" before "y", where the defaults list "y" first.
    for (const char* name : PadDefaultOrder) {
        if (lanes.value(QLatin1String(name)) == lane)
            controls << QLatin1String(name);
    }
    // Adds what the default order does not name, which includes all of a joystick's controls. The
    // order is that of text, so "b10" comes before "b2".
    for (auto it = lanes.begin(); it != lanes.end(); ++it) {
        if (it.value() == lane && !controls.contains(it.key()))
            controls << it.key();
    }
    return controls;
}

void ControllerMappings::setLane(const QString& guid, bool isPad, const QString& name, const QString& control,
                                 int lane)
{
    // A control that cannot play or a lane out of range leaves the table as it was, without a
    // message.
    if (!canPlay(isPad, control) || lane < 1 || lane > LaneCount)
        return;
    // Starts from the lanes in force, so a first change keeps the other defaults. Moving a pad's
    // "x" to lane 1 leaves "a" and "lefttrigger" there too, while "x" gives up lane 4, since the
    // map holds one lane for each control.
    Mapping mapping{ name.left(LongestName), isPad, lanesOf(guid, isPad) };
    mapping.lanes.insert(control, lane);
    // Lanes changed back to the defaults drop the entry, so isDefault() holds again and write()
    // leaves the controller out.
    if (mapping.lanes == defaultLanes(isPad))
        changed.remove(guid);
    else
        changed.insert(guid, mapping);
}

void ControllerMappings::restore(const QString& guid)
{
    changed.remove(guid);
}

bool ControllerMappings::pauses(bool isPad, const QString& control)
{
    return isPad && (control == QLatin1String("start") || control == QLatin1String("back"));
}

bool ControllerMappings::canPlay(bool isPad, const QString& control)
{
    // Both fromFile() and setLane() ask this, so neither can give a lane to "start" or "back" on a
    // pad.
    return isControlName(isPad, control) && !pauses(isPad, control);
}

int ControllerMappings::menuKeyOf(bool isPad, const QString& control)
{
    static const QHash<QString, int> padKeys{
        { QStringLiteral("dpup"), Qt::Key_Up },       { QStringLiteral("dpdown"), Qt::Key_Down },
        { QStringLiteral("dpleft"), Qt::Key_Left },   { QStringLiteral("dpright"), Qt::Key_Right },
        { QStringLiteral("lefty-"), Qt::Key_Up },     { QStringLiteral("lefty+"), Qt::Key_Down },
        { QStringLiteral("leftx-"), Qt::Key_Left },   { QStringLiteral("leftx+"), Qt::Key_Right },
        { QStringLiteral("a"), Qt::Key_Return },      { QStringLiteral("b"), Qt::Key_Escape },
        { QStringLiteral("start"), Qt::Key_Escape },  { QStringLiteral("back"), Qt::Key_Escape }
    };
    // Only hat 0 and the first two axes steer the menus, axis 0 sideways and axis 1 up and down.
    // Buttons from "b2" on stand for no key.
    static const QHash<QString, int> joystickKeys{
        { QStringLiteral("h0up"), Qt::Key_Up },     { QStringLiteral("h0down"), Qt::Key_Down },
        { QStringLiteral("h0left"), Qt::Key_Left }, { QStringLiteral("h0right"), Qt::Key_Right },
        { QStringLiteral("a1-"), Qt::Key_Up },      { QStringLiteral("a1+"), Qt::Key_Down },
        { QStringLiteral("a0-"), Qt::Key_Left },    { QStringLiteral("a0+"), Qt::Key_Right },
        { QStringLiteral("b0"), Qt::Key_Return },   { QStringLiteral("b1"), Qt::Key_Escape }
    };
    return (isPad ? padKeys : joystickKeys).value(control, 0);
}

QString ControllerMappings::shownName(const QString& control)
{
    for (const Shown& shown : ShownNames) {
        if (control == QLatin1String(shown.control))
            return QString::fromLatin1(shown.name);
    }
    // SDL counts from 0 and the screens from 1: "b0" becomes "Button 1", "h0up" becomes "Hat 1 up"
    // and "a1-" becomes "Axis 2-". The patterns demand a digit, so a pad's "a" or "b" cannot match
    // them.
    static const QRegularExpression button(QStringLiteral("^b([0-9]+)$"));
    const QRegularExpressionMatch match = button.match(control);
    if (match.hasMatch())
        return QStringLiteral("Button %1").arg(match.captured(1).toInt() + 1);
    static const QRegularExpression hat(QStringLiteral("^h([0-9]+)(up|down|left|right)$"));
    const QRegularExpressionMatch hatMatch = hat.match(control);
    if (hatMatch.hasMatch())
        return QStringLiteral("Hat %1 %2").arg(hatMatch.captured(1).toInt() + 1).arg(hatMatch.captured(2));
    static const QRegularExpression axis(QStringLiteral("^a([0-9]+)([+-])$"));
    const QRegularExpressionMatch axisMatch = axis.match(control);
    if (axisMatch.hasMatch())
        return QStringLiteral("Axis %1%2").arg(axisMatch.captured(1).toInt() + 1).arg(axisMatch.captured(2));
    return control;
}
