#include "Settings.h"

#include "ConsoleText.h"
#include "RegularFile.h"

#include <QKeySequence>
#include <QStringList>
#include <QTextStream>

namespace {

const char* const InputOffsetName = "inputOffsetMs";
const char* const HitErrorMeterName = "hitErrorMeter";
const char* const OnValue = "on";
const char* const OffValue = "off";
const char* const AudioBufferFramesName = "audioBufferFrames";
const char* const BackingVolumeName = "backingVolume";
const char* const CountInName = "countIn";
// The section of the settings that need none, as other tools write it.
const char* const TopSection = "General";
const int DefaultInputOffsetMs = 0;
// A settings file holds a few lines; one larger than this is no settings
// file, and is not read.
const qint64 LargestFile = 1024 * 1024;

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

void reject(const QString& name, const QString& value, const QString& why, const QString& used)
{
    qWarning("Setting %s \"%s\": %s; using %s", qPrintable(printable(name)), qPrintable(printable(value)),
             qPrintable(why), qPrintable(used));
}

// The whole number of `unit` that the setting `name` gives as `value`,
// when it lies from `lowest` to `highest`; otherwise one console line and
// `fallback`.
int wholeNumberIn(const char* name, const QString& value, int lowest, int highest, const char* unit, int fallback)
{
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    if (isNumber && number >= lowest && number <= highest)
        return number;
    reject(QString::fromLatin1(name), value,
           QStringLiteral("not a whole number of %1 from %2 to %3").arg(QLatin1String(unit)).arg(lowest).arg(highest),
           QString::number(fallback));
    return fallback;
}

// Whether the setting `name` is "on" by `value`; for anything but "on" and
// "off", one console line and `fallback`.
bool onOrOff(const char* name, const QString& value, bool fallback)
{
    if (value == QLatin1String(OnValue) || value == QLatin1String(OffValue))
        return value == QLatin1String(OnValue);
    reject(QString::fromLatin1(name), value,
           QStringLiteral("neither %1 nor %2").arg(QLatin1String(OnValue), QLatin1String(OffValue)),
           QString::fromLatin1(fallback ? OnValue : OffValue));
    return fallback;
}

// The note whose key the setting names, 0 for another setting.
int noteOfName(const QString& name)
{
    for (int note = 1; note <= Settings::NoteCount; ++note) {
        if (name == keyName(note))
            return note;
    }
    return 0;
}

// The one key, without modifiers, that `value` names; 0 for none.
int singleKey(const QString& value)
{
    const QKeySequence sequence = QKeySequence::fromString(value, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return 0;
    const int key = sequence[0];
    if ((key & Qt::KeyboardModifierMask) != 0 || key == Qt::Key_unknown)
        return 0;
    return key;
}

// The settings of the file, name and value, in the order of its lines. A
// line that is neither a comment, a section nor a setting gives one console
// line.
QList<QPair<QString, QString>> entriesOf(QTextStream& in)
{
    QList<QPair<QString, QString>> entries;
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (section == QLatin1String(TopSection))
                section.clear();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            qWarning("Setting %s is not a name, \"=\" and a value; ignored", qPrintable(printable(line)));
            continue;
        }
        const QString name = line.left(equals).trimmed();
        entries << qMakePair(section.isEmpty() ? name : section + QLatin1Char('/') + name, line.mid(equals + 1).trimmed());
    }
    return entries;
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
    if (path.isEmpty() || !RegularFile::exists(path))
        return Settings();
    QByteArray content;
    QString why;
    if (RegularFile::read(path, LargestFile, &content, &why) != RegularFile::Read) {
        qWarning("Settings file '%s' cannot be read (%s); using the default settings", qPrintable(printable(path)),
                 qPrintable(why));
        return Settings();
    }
    QTextStream in(&content, QIODevice::ReadOnly);
    in.setCodec("UTF-8");
    return fromEntries(entriesOf(in));
}

Settings Settings::fromValues(const QVariantMap& values)
{
    QList<Entry> entries;
    for (auto value = values.constBegin(); value != values.constEnd(); ++value)
        entries << Entry(value.key(), value.value().toString());
    return fromEntries(entries);
}

Settings Settings::fromEntries(const QList<Entry>& entries)
{
    Settings settings;
    bool chosen[NoteCount] = {};
    for (const Entry& entry : entries) {
        const int note = noteOfName(entry.first);
        if (note > 0)
            settings.readKey(note, entry.second, chosen);
        else if (entry.first == QLatin1String(InputOffsetName))
            settings.readInputOffset(entry.second);
        else if (entry.first == QLatin1String(HitErrorMeterName))
            settings.readHitErrorMeter(entry.second);
        else if (entry.first == QLatin1String(AudioBufferFramesName))
            settings.readAudioBufferFrames(entry.second);
        else if (entry.first == QLatin1String(BackingVolumeName))
            settings.readBackingVolume(entry.second);
        else if (entry.first == QLatin1String(CountInName))
            settings.readCountIn(entry.second);
        else
            qWarning("Setting %s is unknown; ignored", qPrintable(printable(entry.first)));
    }
    settings.giveCollidingKeysTheirDefaults(chosen);
    return settings;
}

// A bad key puts the note back on its default, as its console line says.
void Settings::readKey(int note, const QString& value, bool chosen[NoteCount])
{
    const QString name = keyName(note);
    const int key = singleKey(value);
    QString why;
    if (key == 0)
        why = QStringLiteral("not the name of one key");
    else if (isScreenKey(key))
        why = QStringLiteral("a key the screens use");
    if (!why.isEmpty()) {
        reject(name, value, why, keyText(defaultKey(note)));
        keys[note - 1] = defaultKey(note);
        chosen[note - 1] = false;
        return;
    }
    keys[note - 1] = key;
    chosen[note - 1] = key != defaultKey(note);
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

void Settings::readInputOffset(const QString& value)
{
    offsetMs = wholeNumberIn(InputOffsetName, value, -MaxInputOffsetMs, MaxInputOffsetMs, "milliseconds",
                             DefaultInputOffsetMs);
}

void Settings::readAudioBufferFrames(const QString& value)
{
    bufferFrames = wholeNumberIn(AudioBufferFramesName, value, MinAudioBufferFrames, MaxAudioBufferFrames, "frames",
                                 DefaultAudioBufferFrames);
}

void Settings::readHitErrorMeter(const QString& value)
{
    meterShown = onOrOff(HitErrorMeterName, value, false);
}

void Settings::readBackingVolume(const QString& value)
{
    backingPercent = wholeNumberIn(BackingVolumeName, value, 0, MaxVolumePercent, "percent", DefaultBackingVolume);
}

void Settings::readCountIn(const QString& value)
{
    countInOn = onOrOff(CountInName, value, true);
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
