#include "Settings.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QSettings>
#include <QStringList>

namespace {

const char* const InputOffsetName = "inputOffsetMs";
const int DefaultInputOffsetMs = 0;

// Keys the screens already use: the menus' arrows and Return, the editor's
// Home, End, Insert, Delete, P and S, the quit prompt's Y, Escape
// everywhere, and the window's F11, which switches fullscreen. A note on
// one of them would take it away from its screen.
const int ScreenKeys[] = { Qt::Key_Up,     Qt::Key_Down,   Qt::Key_Left, Qt::Key_Right, Qt::Key_Return,
                           Qt::Key_Escape, Qt::Key_Home,   Qt::Key_End,  Qt::Key_Insert, Qt::Key_Delete,
                           Qt::Key_P,      Qt::Key_S,      Qt::Key_Y,    Qt::Key_F11 };

QString keyName(int note)
{
    return QStringLiteral("key%1").arg(note);
}

int defaultKey(int note)
{
    return Qt::Key_0 + note;
}

QString keyText(int key)
{
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

bool isScreenKey(int key)
{
    for (int used : ScreenKeys) {
        if (key == used)
            return true;
    }
    return false;
}

// The text of a value as the file gave it; a value with a comma reads as a
// list, which no setting is.
QString valueText(const QVariant& value)
{
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QStringLiteral(","));
    return value.toString();
}

void reject(const QString& name, const QVariant& value, const QString& why, const QString& used)
{
    qWarning("Setting %s \"%s\": %s; using %s", qPrintable(name), qPrintable(valueText(value)), qPrintable(why),
             qPrintable(used));
}

// The one key, without modifiers, that `value` names; 0 for none.
int singleKey(const QVariant& value)
{
    if (value.type() != QVariant::String)
        return 0;
    const QKeySequence sequence = QKeySequence::fromString(value.toString(), QKeySequence::PortableText);
    if (sequence.count() != 1)
        return 0;
    const int key = sequence[0];
    if ((key & Qt::KeyboardModifierMask) != 0 || key == Qt::Key_unknown)
        return 0;
    return key;
}

Settings& current()
{
    static Settings settings;
    return settings;
}

} // namespace

Settings::Settings()
{
    for (int note = 1; note <= NoteCount; ++note)
        keys[note - 1] = defaultKey(note);
}

Settings Settings::fromFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return Settings();
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError || !QFileInfo(path).isReadable()) {
        qWarning("Settings file '%s' cannot be read; using the default settings", qPrintable(path));
        return Settings();
    }
    QVariantMap values;
    for (const QString& name : file.allKeys())
        values.insert(name, file.value(name));
    return fromValues(values);
}

Settings Settings::fromValues(const QVariantMap& values)
{
    Settings settings;
    for (auto value = values.constBegin(); value != values.constEnd(); ++value) {
        bool known = value.key() == QLatin1String(InputOffsetName);
        for (int note = 1; note <= NoteCount; ++note)
            known = known || value.key() == keyName(note);
        if (!known)
            qWarning("Setting %s is unknown; ignored", qPrintable(value.key()));
    }
    settings.readKeys(values);
    settings.readInputOffset(values);
    return settings;
}

void Settings::readKeys(const QVariantMap& values)
{
    bool chosen[NoteCount] = {};
    for (int note = 1; note <= NoteCount; ++note) {
        const QString name = keyName(note);
        if (!values.contains(name))
            continue;
        const QVariant value = values.value(name);
        const int key = singleKey(value);
        if (key == 0) {
            reject(name, value, QStringLiteral("not the name of one key"), keyText(defaultKey(note)));
        } else if (isScreenKey(key)) {
            reject(name, value, QStringLiteral("a key the screens use"), keyText(defaultKey(note)));
        } else {
            keys[note - 1] = key;
            chosen[note - 1] = key != defaultKey(note);
        }
    }
    giveCollidingKeysTheirDefaults(chosen);
}

// Two notes on one key: the one the player moved away from its default
// gives way, the later of two moved ones first. A note that gives way
// takes its default, which may in turn meet a moved note; the defaults
// never meet each other, so this ends with every note on a key of its own.
void Settings::giveCollidingKeysTheirDefaults(bool chosen[NoteCount])
{
    for (bool collided = true; collided;) {
        collided = false;
        for (int later = NoteCount - 1; later > 0 && !collided; --later) {
            for (int earlier = 0; earlier < later && !collided; ++earlier) {
                if (keys[earlier] != keys[later])
                    continue;
                const int yielding = chosen[later] ? later : earlier;
                const int keeping = yielding == later ? earlier : later;
                qWarning("Setting %s \"%s\": also the key of %s; using %s", qPrintable(keyName(yielding + 1)),
                         qPrintable(keyText(keys[yielding])), qPrintable(keyName(keeping + 1)),
                         qPrintable(keyText(defaultKey(yielding + 1))));
                keys[yielding] = defaultKey(yielding + 1);
                chosen[yielding] = false;
                collided = true;
            }
        }
    }
}

void Settings::readInputOffset(const QVariantMap& values)
{
    const QString name = QString::fromLatin1(InputOffsetName);
    if (!values.contains(name))
        return;
    const QVariant value = values.value(name);
    bool isNumber = false;
    const int ms = value.type() == QVariant::String ? value.toString().trimmed().toInt(&isNumber) : 0;
    if (!isNumber || ms < -MaxInputOffsetMs || ms > MaxInputOffsetMs) {
        reject(name, value,
               QStringLiteral("not a whole number of milliseconds from %1 to %2")
                   .arg(-MaxInputOffsetMs)
                   .arg(MaxInputOffsetMs),
               QString::number(DefaultInputOffsetMs));
        return;
    }
    offsetMs = ms;
}

int Settings::noteOfKey(int key) const
{
    for (int note = 1; note <= NoteCount; ++note) {
        if (keys[note - 1] == key)
            return note;
    }
    return 0;
}

int Settings::keyOfNote(int note) const
{
    return note >= 1 && note <= NoteCount ? keys[note - 1] : 0;
}

const Settings& Settings::ofThisRun()
{
    return current();
}

void Settings::setForThisRun(const Settings& settings)
{
    current() = settings;
}
