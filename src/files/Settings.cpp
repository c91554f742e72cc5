/*
 * Turns names and values, from a file or a map, into checked settings and back into text. Both
 * sources become a list of entries that fromEntries() applies in order to an object holding the
 * defaults; only then are notes that share a key moved apart. A refused value leaves the default
 * in force and a line in `refusals` or `otherLines`, besides the console. The setters for numbers
 * clamp instead of refusing, and each setter clears its setting's refusal. One object, reached
 * through ofThisRun(), serves the whole run.
 */
#include "Settings.h"

#include "ConsoleText.h"
#include "RegularFile.h"
#include "ReservedKeys.h"
#include "SettingsFile.h"

#include <QKeySequence>
#include <QStringList>
#include <cmath>

namespace {

const char* const OnValue = "on";
const char* const OffValue = "off";
const int DefaultInputOffsetMs = 0;
const double TenthsPerUnit = 10.0;

QString onOrOffText(bool on)
{
    return QString::fromLatin1(on ? OnValue : OffValue);
}

QString refusalLine(const QString& name, const QString& value, const QString& why, const QString& used)
{
    // One arg() call fills all four places at once, so a "%1" inside the player's value is not
    // taken for a place to fill.
    return QStringLiteral("Setting %1 \"%2\": %3; using %4").arg(printable(name), printable(value), why, used);
}

QString tenthsText(int tenths)
{
    // 15 gives "1.5" and 10 gives "1.0", which readScrollSpeed() reads back as the same tenths.
    return QString::number(tenths / TenthsPerUnit, 'f', 1);
}

// The note whose key the setting names, 0 for another setting.
int noteOfName(const QString& name)
{
    for (int note = 1; note <= Settings::NoteCount; ++note) {
        if (name == Settings::keyName(note))
            return note;
    }
    return 0;
}

// The one key, without modifiers, that `value` names; 0 for none.
int singleKey(const QString& value)
{
    const QKeySequence sequence = QKeySequence::fromString(value, QKeySequence::PortableText);
    // An empty value gives a count of 0, and a sequence such as "D, F" gives 2.
    if (sequence.count() != 1)
        return 0;
    const int key = sequence[0];
    // Qt keeps the modifiers as bits beside the key code in the same number, so "Shift+D" is
    // turned away here although it is a single step.
    if ((key & Qt::KeyboardModifierMask) != 0 || key == Qt::Key_unknown)
        return 0;
    return key;
}

QString reservedWhy(const ReservedKeys::Reserved& reserved)
{
    return QStringLiteral("a key the game keeps for itself (%1: %2)").arg(reserved.name, reserved.does);
}

Settings& current()
{
    // Built with the defaults at the first call, which is why ofThisRun() has an answer before
    // setForThisRun() is called.
    static Settings settings;
    return settings;
}

} // namespace

Settings::Settings()
{
    // The keys have no initial values in the class, unlike the other fields, so they are filled in
    // here.
    for (int note = 1; note <= NoteCount; ++note)
        keys[note - 1] = defaultKeyOfNote(note);
}

QString Settings::keyName(int note)
{
    return QStringLiteral("key%1").arg(note);
}

QStringList Settings::names()
{
    QStringList all;
    for (int note = 1; note <= NoteCount; ++note)
        all << keyName(note);
    // A new setting needs its name here, a branch in read() and a row in valueText().
    for (const char* name : { InputOffsetName, HitErrorMeterName, AudioBufferFramesName, HornVolumeName, MenuVolumeName,
                              BackingVolumeName, CountInName, ScrollSpeedName, ConstantSpeedName, NoteTravelName,
                              ColourBlindPaletteName, FewerFlashesName })
        all << QString::fromLatin1(name);
    return all;
}

int Settings::defaultKeyOfNote(int note)
{
    // The digits' codes follow one another, so notes 1 to 4 get the keys 1 to 4.
    // giveCollidingKeysTheirDefaults() relies on these being four different keys.
    return Qt::Key_0 + note;
}

QString Settings::keyText(int key)
{
    // The portable form is the one singleKey() parses, so a key written on a system in one
    // language is read back in another.
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

Settings Settings::fromFile(const QString& path)
{
    // No file is no fault and gives no line. A broken link counts as present, so it goes on to the
    // read below instead of passing for a missing file.
    if (path.isEmpty() || !RegularFile::exists(path))
        return Settings();
    QByteArray content;
    QString why;
    if (RegularFile::read(path, SettingsFile::LargestFile, &content, &why) != RegularFile::Read) {
        Settings defaults;
        defaults.otherLines << QStringLiteral("Settings file '%1' cannot be read (%2); using the default settings")
                                   .arg(printable(path), why);
        qWarning("%s", qPrintable(defaults.otherLines.last()));
        return defaults;
    }
    const SettingsFile::Reading reading = SettingsFile::read(content);
    QStringList refused;
    // These lines have no name to file a refusal under, so they are handed on for `otherLines`.
    for (const QString& line : reading.notSettings) {
        refused << QStringLiteral("Setting %1 is not a name, \"=\" and a value; ignored").arg(printable(line));
        qWarning("%s", qPrintable(refused.last()));
    }
    // A list and not a map: it keeps the file's order and its repeated names, which the rule that
    // the last line counts depends on.
    QList<Entry> entries;
    for (const SettingsFile::SettingLine& setting : reading.settings)
        entries << Entry(setting.name, setting.value);
    return fromEntries(entries, refused);
}

Settings Settings::fromValues(const QVariantMap& values)
{
    QList<Entry> entries;
    // Each value passes through its text, so a switch has to be given as "on" or "off": a bool
    // becomes "true" or "false", which onOrOff() refuses.
    for (auto value = values.constBegin(); value != values.constEnd(); ++value)
        entries << Entry(value.key(), value.value().toString());
    return fromEntries(entries, QStringList());
}

Settings Settings::fromEntries(const QList<Entry>& entries, const QStringList& lineRefusals)
{
    Settings settings;
    settings.otherLines = lineRefusals;
    // Marks the notes whose accepted key differs from the default. It is needed only until the
    // collisions are settled, so it is no field of the class.
    bool chosen[NoteCount] = {};
    for (const Entry& entry : entries)
        settings.read(entry, chosen);
    // This waits for the last entry because a clash may pass: after "key1=2" notes 1 and 2 share a
    // key, until "key2=D" parts them.
    settings.giveCollidingKeysTheirDefaults(chosen);
    return settings;
}

// A later line of a setting takes the place of an earlier one, its
// refusal included.
void Settings::read(const Entry& entry, bool chosen[NoteCount])
{
    const QString& name = entry.first;
    const QString& value = entry.second;
    // A bad later line brings back the default and not the earlier good value: "inputOffsetMs=-40"
    // followed by "inputOffsetMs=x" ends at 0.
    refusals.remove(name);
    const int note = noteOfName(name);
    if (note > 0)
        readKey(note, value, chosen);
    else if (name == QLatin1String(InputOffsetName))
        offsetMs = wholeNumber(InputOffsetName, value, -MaxInputOffsetMs, MaxInputOffsetMs, "milliseconds",
                               DefaultInputOffsetMs);
    else if (name == QLatin1String(HitErrorMeterName))
        meterShown = onOrOff(HitErrorMeterName, value, false);
    else if (name == QLatin1String(AudioBufferFramesName))
        bufferFrames = wholeNumber(AudioBufferFramesName, value, MinAudioBufferFrames, MaxAudioBufferFrames, "frames",
                                   DefaultAudioBufferFrames);
    else if (name == QLatin1String(BackingVolumeName))
        backingPercent = wholeNumber(BackingVolumeName, value, 0, MaxVolumePercent, "percent", DefaultBackingVolume);
    else if (name == QLatin1String(CountInName))
        countInOn = onOrOff(CountInName, value, true);
    else if (name == QLatin1String(HornVolumeName))
        hornPercent = wholeNumber(HornVolumeName, value, 0, MaxVolumePercent, "percent", MaxVolumePercent);
    else if (name == QLatin1String(MenuVolumeName))
        menuPercent = wholeNumber(MenuVolumeName, value, 0, MaxVolumePercent, "percent", MaxVolumePercent);
    else if (name == QLatin1String(ScrollSpeedName))
        readScrollSpeed(value);
    else if (name == QLatin1String(ConstantSpeedName))
        constantSpeedOn = onOrOff(ConstantSpeedName, value, false);
    else if (name == QLatin1String(NoteTravelName))
        travelMs = wholeNumber(NoteTravelName, value, MinNoteTravelMs, MaxNoteTravelMs, "milliseconds",
                               DefaultNoteTravelMs);
    else if (name == QLatin1String(ColourBlindPaletteName))
        colourBlind = onOrOff(ColourBlindPaletteName, value, false);
    else if (name == QLatin1String(FewerFlashesName))
        fewerFlashesOn = onOrOff(FewerFlashesName, value, false);
    else {
        // Kept apart from `refusals`, where it would lie under a name that no setting has.
        otherLines << QStringLiteral("Setting %1 is unknown; ignored").arg(printable(name));
        qWarning("%s", qPrintable(otherLines.last()));
    }
}

void Settings::refuse(const QString& name, const QString& line)
{
    // Replaces an earlier refusal of the same setting, so one line is kept for each name while the
    // console has shown them all.
    refusals.insert(name, line);
    // The line is passed as an argument and not as the format, since a value in it may contain
    // "%".
    qWarning("%s", qPrintable(line));
}

// The whole number of `unit` that the setting `name` gives as `value`,
// when it lies from `lowest` to `highest`; otherwise one console line and
// `fallback`.
int Settings::wholeNumber(const char* name, const QString& value, int lowest, int highest, const char* unit,
                          int fallback)
{
    bool isNumber = false;
    // Text that is empty, has a fraction or does not fit an int leaves isNumber false.
    const int number = value.toInt(&isNumber);
    // Both bounds are allowed. A number beyond them is refused and not clamped:
    // "backingVolume=120" gives the default of 80, where setBackingVolumePercent(120) gives 100.
    if (isNumber && number >= lowest && number <= highest)
        return number;
    const QString why =
        QStringLiteral("not a whole number of %1 from %2 to %3").arg(QLatin1String(unit)).arg(lowest).arg(highest);
    refuse(QString::fromLatin1(name), refusalLine(QString::fromLatin1(name), value, why, QString::number(fallback)));
    return fallback;
}

// Whether the setting `name` is "on" by `value`; for anything but "on" and
// "off", one console line and `fallback`.
bool Settings::onOrOff(const char* name, const QString& value, bool fallback)
{
    // The comparison is exact, so "On" and "true" are refused as well.
    if (value == QLatin1String(OnValue) || value == QLatin1String(OffValue))
        return value == QLatin1String(OnValue);
    const QString why = QStringLiteral("neither %1 nor %2").arg(QLatin1String(OnValue), QLatin1String(OffValue));
    refuse(QString::fromLatin1(name), refusalLine(QString::fromLatin1(name), value, why, onOrOffText(fallback)));
    return fallback;
}

// A number such as "1.5", in tenths from 0.5 to 2.
void Settings::readScrollSpeed(const QString& value)
{
    bool isNumber = false;
    const double speed = value.toDouble(&isNumber);
    const double tenths = speed * TenthsPerUnit;
    const long whole = std::lround(tenths);
    // Tenths such as 1.1 have no exact binary form, so a hair's difference is let through. "1.5"
    // gives 15 and passes; "1.25" gives 12.5, which lies half a step from 13 and is refused.
    const bool inSteps = isNumber && std::abs(tenths - whole) < 1e-6;
    if (inSteps && whole >= MinScrollTenths && whole <= MaxScrollTenths) {
        scrollTenths = int(whole);
        return;
    }
    scrollTenths = DefaultScrollTenths;
    const QString why = QStringLiteral("not a number from %1 to %2 in steps of 0.1")
                            .arg(tenthsText(MinScrollTenths), tenthsText(MaxScrollTenths));
    refuse(QString::fromLatin1(ScrollSpeedName),
           refusalLine(QString::fromLatin1(ScrollSpeedName), value, why, tenthsText(DefaultScrollTenths)));
}

// A bad key puts the note back on its default, as its console line says.
void Settings::readKey(int note, const QString& value, bool chosen[NoteCount])
{
    const QString name = keyName(note);
    const int key = singleKey(value);
    QString why;
    if (key == 0)
        why = QStringLiteral("not the name of one key");
    else if (const ReservedKeys::Reserved* reserved = ReservedKeys::takenBy(key))
        why = reservedWhy(*reserved);
    if (!why.isEmpty()) {
        refuse(name, refusalLine(name, value, why, keyText(defaultKeyOfNote(note))));
        // The default may by now be the key of another note; giveCollidingKeysTheirDefaults()
        // sorts that out once all entries are read.
        keys[note - 1] = defaultKeyOfNote(note);
        chosen[note - 1] = false;
        return;
    }
    keys[note - 1] = key;
    // A line that only repeats the default, such as "key3=3", does not count as a move, so note 3
    // keeps its key against a note moved onto it.
    chosen[note - 1] = key != defaultKeyOfNote(note);
}

// Two notes on one key: the one the player moved away from its default
// gives way, the later of two moved ones first. A note that gives way
// takes its default, which may in turn meet a moved note; the defaults
// never meet each other, so this ends with every note on a key of its own.
void Settings::giveCollidingKeysTheirDefaults(bool chosen[NoteCount])
{
    // A default just given back can clash with a pair already compared, so each clash starts the
    // search afresh. With key1=D, key2=D and key3=2, note 2 yields first and goes to 2; there it
    // meets note 3, which yields and goes to 3. The third round finds nothing.
    for (bool collided = true; collided;) {
        collided = false;
        for (int later = NoteCount - 1; later > 0 && !collided; --later) {
            for (int earlier = 0; earlier < later && !collided; ++earlier) {
                if (keys[earlier] != keys[later])
                    continue;
                // At least one of the two was moved, since the defaults all differ. If the later
                // one was not, the earlier one must have been: with only "key1=2" set, note 1
                // yields and goes back to 1. Each round thus unmarks one moved note, so at most
                // four rounds change a key.
                const int yielding = chosen[later] ? later : earlier;
                const int keeping = yielding == later ? earlier : later;
                const QString name = keyName(yielding + 1);
                // The line has to be made before the key changes below, as it quotes the key the
                // note is losing.
                refuse(name, refusalLine(name, keyText(keys[yielding]),
                                         QStringLiteral("also the key of %1").arg(keyName(keeping + 1)),
                                         keyText(defaultKeyOfNote(yielding + 1))));
                keys[yielding] = defaultKeyOfNote(yielding + 1);
                chosen[yielding] = false;
                collided = true;
            }
        }
    }
}

int Settings::noteOfKey(int key) const
{
    // The first match is the only one as long as each note has a key of its own, which reading a
    // file ensures.
    for (int note = 1; note <= NoteCount; ++note) {
        if (keys[note - 1] == key)
            return note;
    }
    return 0;
}

int Settings::keyOfNote(int note) const
{
    // 0 stands for no key, for a note outside 1 to 4.
    return note >= 1 && note <= NoteCount ? keys[note - 1] : 0;
}

QString Settings::whyNotKeyOf(int note, int key) const
{
    if (const ReservedKeys::Reserved* reserved = ReservedKeys::takenBy(key))
        return reservedWhy(*reserved);
    // What the file could not name again, a modifier alone for one, cannot
    // be kept.
    if (key == 0 || singleKey(keyText(key)) != key)
        return QStringLiteral("not a key the settings file can name");
    // The key the note already has is no obstacle, so choosing it again is allowed.
    const int other = noteOfKey(key);
    if (other != 0 && other != note)
        return QStringLiteral("also the key of %1").arg(keyName(other));
    return QString();
}

void Settings::setKeyOfNote(int note, int key)
{
    if (note < 1 || note > NoteCount)
        return;
    // The key is taken as it is: the caller asks whyNotKeyOf() first. With two notes on one key,
    // noteOfKey() would find only the lower note.
    keys[note - 1] = key;
    refusals.remove(keyName(note));
}

void Settings::setInputOffsetMs(int ms)
{
    // 500 becomes 300 and -500 becomes -300, without a refusal.
    offsetMs = qBound(-MaxInputOffsetMs, ms, MaxInputOffsetMs);
    refusals.remove(QLatin1String(InputOffsetName));
}

void Settings::setHitErrorMeter(bool shown)
{
    meterShown = shown;
    refusals.remove(QLatin1String(HitErrorMeterName));
}

void Settings::setAudioBufferFrames(int frames)
{
    bufferFrames = qBound(MinAudioBufferFrames, frames, MaxAudioBufferFrames);
    refusals.remove(QLatin1String(AudioBufferFramesName));
}

void Settings::setBackingVolumePercent(int percent)
{
    backingPercent = qBound(0, percent, MaxVolumePercent);
    refusals.remove(QLatin1String(BackingVolumeName));
}

void Settings::setCountIn(bool heard)
{
    countInOn = heard;
    refusals.remove(QLatin1String(CountInName));
}

void Settings::setHornVolumePercent(int percent)
{
    hornPercent = qBound(0, percent, MaxVolumePercent);
    refusals.remove(QLatin1String(HornVolumeName));
}

void Settings::setMenuVolumePercent(int percent)
{
    menuPercent = qBound(0, percent, MaxVolumePercent);
    refusals.remove(QLatin1String(MenuVolumeName));
}

void Settings::setScrollSpeedTenths(int tenths)
{
    // In tenths, as stored: 25 becomes 20, a speed of 2.0.
    scrollTenths = qBound(MinScrollTenths, tenths, MaxScrollTenths);
    refusals.remove(QLatin1String(ScrollSpeedName));
}

void Settings::setConstantSpeed(bool constant)
{
    // The scroll speed and the note travel time are left alone, so both are still there when this
    // is switched back.
    constantSpeedOn = constant;
    refusals.remove(QLatin1String(ConstantSpeedName));
}

void Settings::setNoteTravelMs(int ms)
{
    travelMs = qBound(MinNoteTravelMs, ms, MaxNoteTravelMs);
    refusals.remove(QLatin1String(NoteTravelName));
}

void Settings::setColourBlindPalette(bool on)
{
    colourBlind = on;
    refusals.remove(QLatin1String(ColourBlindPaletteName));
}

void Settings::setFewerFlashes(bool on)
{
    fewerFlashesOn = on;
    refusals.remove(QLatin1String(FewerFlashesName));
}

QString Settings::valueText(const QString& name) const
{
    const int note = noteOfName(name);
    if (note > 0)
        return keyText(keyOfNote(note));
    // Built anew at each call from the present values, in the forms read() accepts, so that a
    // saved value comes back unchanged.
    const struct
    {
        const char* name;
        QString value;
    } values[] = {
        { InputOffsetName, QString::number(offsetMs) },
        { HitErrorMeterName, onOrOffText(meterShown) },
        { AudioBufferFramesName, QString::number(bufferFrames) },
        { BackingVolumeName, QString::number(backingPercent) },
        { CountInName, onOrOffText(countInOn) },
        { HornVolumeName, QString::number(hornPercent) },
        { MenuVolumeName, QString::number(menuPercent) },
        { ScrollSpeedName, tenthsText(scrollTenths) },
        { ConstantSpeedName, onOrOffText(constantSpeedOn) },
        { NoteTravelName, QString::number(travelMs) },
        { ColourBlindPaletteName, onOrOffText(colourBlind) },
        { FewerFlashesName, onOrOffText(fewerFlashesOn) },
    };
    for (const auto& value : values) {
        if (name == QLatin1String(value.name))
            return value.value;
    }
    // A name that is no setting gives an empty text and no warning.
    return QString();
}

const Settings& Settings::ofThisRun()
{
    // This refers to the one shared object, so a reference kept by a caller shows the new values
    // after setForThisRun().
    return current();
}

void Settings::setForThisRun(const Settings& settings)
{
    // The whole object is copied, its refusals included. Later changes to the caller's own object
    // do not count until it is handed over again.
    current() = settings;
}
