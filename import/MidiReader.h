#ifndef MIDIREADER_H
#define MIDIREADER_H

#include "MidiFile.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Reads a Standard MIDI File held in memory into a MidiFile: checked
// against the importer's bounds by a MidiScanner, then read by drumstick.
class MidiReader
{
public:
    // False when the bytes are not a whole MIDI file of type 0 or 1 that
    // counts time in ticks per quarter note; `error()` then tells why
    // ("empty file").
    bool read(const QByteArray& bytes);

    const MidiFile& file() const { return midi; }
    const QString& error() const { return failure; }

private:
    bool fail(const QString& why);
    void startTrack();
    void endTrack();
    void noteOn(int channel, int pitch, int velocity);
    void noteOff(int channel, int pitch);
    void endNote(int key);
    QVector<MidiNote>& notesOfChannel(int channel);
    void addControl(const MidiControl& control);
    void text(int type, const QByteArray& data);

    MidiFile midi;
    QString failure;
    QString readerError;
    int declaredTracks = 0;
    // The tick of the event being read, from the start of its track.
    long now = 0;
    // The current track's sounding notes: their index in its notes or its
    // drum notes, by channel and pitch.
    QHash<int, int> sounding;
};

#endif
