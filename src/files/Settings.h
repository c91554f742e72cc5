#ifndef SETTINGS_H
#define SETTINGS_H

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The player's keys, timing, sound and display, read from a small text
// file such as
//
//     # Play on the home row.
//     key1=D
//     key2=F
//     key3=J
//     key4=K
//     inputOffsetMs=-40
//     audioBufferFrames=512
//
// One setting a line, its name, "=" and its value. The value is everything
// after the first "=", as written, so that every key can be named: ";",
// "#", "=" and "\" as well. Spaces around the name and the value do not
// count, and empty lines and lines that start with "#" or ";" are comments.
// A line "[General]" changes nothing, as in files written by other tools;
// under any other "[section]" line the names are the section's own, such
// as "keys/key1", which no setting is.
//
// key1 to key4 are the keys that blow notes 1 to 4, in the game and in the
// editor, named as Qt names keys ("D", "Space", "F5", ";"); the keys the
// game keeps for itself (ReservedKeys) are none of them. inputOffsetMs
// shifts the judging of presses and releases: a press is judged as if it
// came that many milliseconds earlier (a negative number: later), for a
// player whose picture or sound comes late. hitErrorMeter "on" shows, under
// the strike line, how far from its beat each hit came ("off" by default).
// audioBufferFrames is the number of sound frames the mixer mixes at a
// time: fewer bring the horn sooner after its key, more keep the sound
// whole on a machine too busy to mix in time. hornVolume, menuVolume and
// backingVolume are percentages of the full amplitude of the horn, the
// menus' noise and the band behind the horn. scrollSpeed spreads the
// field's slots further apart (up to 2) or closer (down to 0.5); with
// constantSpeed "on" every song scrolls alike instead, a note taking
// noteTravelMs from where it comes into view to the strike line.
// colourBlindPalette "on" gives the lanes colours told apart by every
// kind of colour vision, and fewerFlashes "on" calms what flashes and
// spins.
//
// A setting the file leaves out keeps its default, and the last line of a
// setting is the one that counts. Every bad line gives one console line
// that names its setting (or, for a line without "=", shows the line), and
// the setting keeps its default; the options screen shows the same lines.
// The game writes back, through SettingsFile, only the settings the player
// changes on the options screen.
class Settings
{
public:
    static constexpr int NoteCount = 4;
    static constexpr int MaxInputOffsetMs = 300;
    static constexpr int MinAudioBufferFrames = 128;
    static constexpr int MaxAudioBufferFrames = 4096;
    // 5.8 ms at 44100 Hz: a struck note is mixed within 6 ms of its key.
    // Measured (bench/mix-timing), a mix costs the audio thread a few
    // microseconds at any size; what could speak for 512 frames is a thread
    // woken too late to feed the card. Beside two busy loops on two cores
    // that happened about three times a minute, but those hiccups of 14 to
    // 15 ms outran a buffer of 512 frames too, which would only double
    // every note's delay. A player whose sound crackles raises the setting.
    static constexpr int DefaultAudioBufferFrames = 256;
    static constexpr int MaxVolumePercent = 100;
    // The band behind the horn stays under it.
    static constexpr int DefaultBackingVolume = 80;
    // The scroll speed in tenths: 1 is the field as it always was.
    static constexpr int MinScrollTenths = 5;
    static constexpr int MaxScrollTenths = 20;
    static constexpr int DefaultScrollTenths = 10;
    // A note's way from where it comes into view to the strike line, at a
    // constant speed: a second and a half is a brisk pace that most
    // players of such games take.
    static constexpr int MinNoteTravelMs = 500;
    static constexpr int MaxNoteTravelMs = 10000;
    static constexpr int DefaultNoteTravelMs = 1500;

    // The settings' names in the file.
    static constexpr const char* InputOffsetName = "inputOffsetMs";
    static constexpr const char* HitErrorMeterName = "hitErrorMeter";
    static constexpr const char* AudioBufferFramesName = "audioBufferFrames";
    static constexpr const char* BackingVolumeName = "backingVolume";
    static constexpr const char* CountInName = "countIn";
    static constexpr const char* HornVolumeName = "hornVolume";
    static constexpr const char* MenuVolumeName = "menuVolume";
    static constexpr const char* ScrollSpeedName = "scrollSpeed";
    static constexpr const char* ConstantSpeedName = "constantSpeed";
    static constexpr const char* NoteTravelName = "noteTravelMs";
    static constexpr const char* ColourBlindPaletteName = "colourBlindPalette";
    static constexpr const char* FewerFlashesName = "fewerFlashes";
    // "key1" to "key4".
    static QString keyName(int note);
    // Every setting's name, in the order the README gives them.
    static QStringList names();

    // The keys 1 to 4, no offset and the default sound buffer.
    Settings();
    // The settings of the file at `path`; the defaults when there is no
    // path or no file.
    static Settings fromFile(const QString& path);
    // The settings given by name, as a settings file would give them.
    static Settings fromValues(const QVariantMap& values);

    // The note a key blows, 0 for a key that blows none.
    int noteOfKey(int key) const;
    int keyOfNote(int note) const;
    static int defaultKeyOfNote(int note);
    // A key as the settings file names it ("D", "Space", "F5").
    static QString keyText(int key);
    int inputOffsetMs() const { return offsetMs; }
    bool showsHitErrorMeter() const { return meterShown; }
    int audioBufferFrames() const { return bufferFrames; }
    // The backing's volume, a percentage of its full amplitude; whether the
    // count-in's clicks sound before a song.
    int backingVolumePercent() const { return backingPercent; }
    bool countInHeard() const { return countInOn; }
    int hornVolumePercent() const { return hornPercent; }
    int menuVolumePercent() const { return menuPercent; }
    int scrollSpeedTenths() const { return scrollTenths; }
    bool scrollsAtConstantSpeed() const { return constantSpeedOn; }
    int noteTravelMs() const { return travelMs; }
    bool usesColourBlindPalette() const { return colourBlind; }
    bool showsFewerFlashes() const { return fewerFlashesOn; }

    // Why `key` cannot blow `note`, in the words of the console's lines
    // ("a key the game keeps for itself: F1, the keys of the screen");
    // empty where it can.
    QString whyNotKeyOf(int note, int key) const;
    // Changes made on the options screen, each within the setting's range
    // (a key where whyNotKeyOf allows it). A changed setting is no longer
    // marked as refused.
    void setKeyOfNote(int note, int key);
    void setInputOffsetMs(int ms);
    void setHitErrorMeter(bool shown);
    void setAudioBufferFrames(int frames);
    void setBackingVolumePercent(int percent);
    void setCountIn(bool heard);
    void setHornVolumePercent(int percent);
    void setMenuVolumePercent(int percent);
    void setScrollSpeedTenths(int tenths);
    void setConstantSpeed(bool constant);
    void setNoteTravelMs(int ms);
    void setColourBlindPalette(bool on);
    void setFewerFlashes(bool on);

    // The value of the setting `name` as the file writes it.
    QString valueText(const QString& name) const;

    // What reading the file refused: for each setting whose line counted
    // and was refused, the console's line about it; and the lines about
    // everything else, such as a line without "=" or a name that is no
    // setting.
    QString refusalOf(const QString& name) const { return refusals.value(name); }
    const QStringList& otherRefusals() const { return otherLines; }

    // The settings of this run, read at start-up; the defaults until then.
    static const Settings& ofThisRun();
    static void setForThisRun(const Settings& settings);

private:
    // A setting's name and its value, in the order the file gives them.
    using Entry = QPair<QString, QString>;
    static Settings fromEntries(const QList<Entry>& entries, const QStringList& lineRefusals);
    void read(const Entry& entry, bool chosen[NoteCount]);
    void readKey(int note, const QString& value, bool chosen[NoteCount]);
    int wholeNumber(const char* name, const QString& value, int lowest, int highest, const char* unit, int fallback);
    bool onOrOff(const char* name, const QString& value, bool fallback);
    void readScrollSpeed(const QString& value);
    void giveCollidingKeysTheirDefaults(bool chosen[NoteCount]);
    // One console line, kept as the setting's refusal.
    void refuse(const QString& name, const QString& line);

    int keys[NoteCount];
    int offsetMs = 0;
    bool meterShown = false;
    int bufferFrames = DefaultAudioBufferFrames;
    int backingPercent = DefaultBackingVolume;
    bool countInOn = true;
    int hornPercent = MaxVolumePercent;
    int menuPercent = MaxVolumePercent;
    int scrollTenths = DefaultScrollTenths;
    bool constantSpeedOn = false;
    int travelMs = DefaultNoteTravelMs;
    bool colourBlind = false;
    bool fewerFlashesOn = false;
    QMap<QString, QString> refusals;
    QStringList otherLines;
};

#endif
