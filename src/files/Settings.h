#ifndef SETTINGS_H
#define SETTINGS_H

#include <QString>
#include <QVariantMap>

// The player's keys and timing, read from an INI file such as
//
//     key1=D
//     key2=F
//     key3=J
//     key4=K
//     inputOffsetMs=-40
//
// key1 to key4 are the keys that blow notes 1 to 4, in the game and in the
// editor, named as Qt names keys ("D", "Space", "F5", ";"). inputOffsetMs
// shifts the judging of presses and releases: a press is judged as if it
// came that many milliseconds earlier (a negative number: later), for a
// player whose picture or sound comes late.
//
// A setting the file leaves out keeps its default. A bad value gives one
// console line that names the setting, and the setting keeps its default;
// the game never writes the file.
class Settings
{
public:
    static const int NoteCount = 4;
    static const int MaxInputOffsetMs = 300;

    // The keys 1 to 4 and no offset.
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

    // The settings of this run, read at start-up; the defaults until then.
    static const Settings& ofThisRun();
    static void setForThisRun(const Settings& settings);

private:
    void readKeys(const QVariantMap& values);
    void readInputOffset(const QVariantMap& values);
    void giveCollidingKeysTheirDefaults(bool chosen[NoteCount]);

    int keys[NoteCount];
    int offsetMs = 0;
};

#endif
