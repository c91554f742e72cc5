#ifndef SETTINGS_H
#define SETTINGS_H

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

// The player's keys and timing, read from a small text file such as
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
// editor, named as Qt names keys ("D", "Space", "F5", ";"). inputOffsetMs
// shifts the judging of presses and releases: a press is judged as if it
// came that many milliseconds earlier (a negative number: later), for a
// player whose picture or sound comes late. hitErrorMeter "on" shows, under
// the strike line, how far from its beat each hit came ("off" by default).
// audioBufferFrames is the number of sound frames the mixer mixes at a
// time: fewer bring the horn sooner after its key, more keep the sound
// whole on a machine too busy to mix in time.
//
// A setting the file leaves out keeps its default, and the last line of a
// setting is the one that counts. Every bad line gives one console line
// that names its setting (or, for a line without "=", shows the line), and
// the setting keeps its default; the game never writes the file.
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
    int inputOffsetMs() const { return offsetMs; }
    bool showsHitErrorMeter() const { return meterShown; }
    int audioBufferFrames() const { return bufferFrames; }
    // The backing's volume, a percentage of its full amplitude; whether the
    // count-in's clicks sound before a song.
    int backingVolumePercent() const { return backingPercent; }
    bool countInHeard() const { return countInOn; }

    // The settings of this run, read at start-up; the defaults until then.
    static const Settings& ofThisRun();
    static void setForThisRun(const Settings& settings);

private:
    // A setting's name and its value, in the order the file gives them.
    using Entry = QPair<QString, QString>;
    static Settings fromEntries(const QList<Entry>& entries);
    void readKey(int note, const QString& value, bool chosen[NoteCount]);
    void readInputOffset(const QString& value);
    void readHitErrorMeter(const QString& value);
    void readAudioBufferFrames(const QString& value);
    void readBackingVolume(const QString& value);
    void readCountIn(const QString& value);
    void giveCollidingKeysTheirDefaults(bool chosen[NoteCount]);

    int keys[NoteCount];
    int offsetMs = 0;
    bool meterShown = false;
    int bufferFrames = DefaultAudioBufferFrames;
    int backingPercent = DefaultBackingVolume;
    bool countInOn = true;
};

#endif
