#ifndef MIDIEVENTS_H
#define MIDIEVENTS_H

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

// One channel message of a MIDI file, at the moment it sounds: notes going
// down and up, controllers, programs, pitch bends and pressures, as a
// synthesiser takes them.
struct MidiMessage
{
    // From the start of the file, through its tempo changes.
    double ms = 0.0;
    // The status byte: the kind of message in the upper four bits, the
    // channel (0 to 15) in the lower four.
    quint8 status = 0;
    quint8 data1 = 0;
    quint8 data2 = 0;

    int kind() const { return status & 0xf0; }
    int channel() const { return status & 0x0f; }
};

// The messages of a Standard MIDI File held in memory, every track's
// together in the order they sound: the band a song is played along to.
// The file is held to the importer's bounds before drumstick reads it
// (MidiScanner), so no file can make the reading slow or large.
class MidiEvents
{
public:
    static constexpr int NoteOff = 0x80;
    static constexpr int NoteOn = 0x90;
    static constexpr int KeyPressure = 0xa0;
    static constexpr int Controller = 0xb0;
    static constexpr int Program = 0xc0;
    static constexpr int ChannelPressure = 0xd0;
    static constexpr int PitchBend = 0xe0;

    // False when the bytes are not a whole MIDI file of type 0 or 1 that
    // counts time in ticks per quarter note, or go beyond the bounds;
    // `error()` then tells why.
    bool read(const QByteArray& bytes);

    const QVector<MidiMessage>& messages() const { return all; }
    const QString& error() const { return failure; }

private:
    struct Tick
    {
        qint64 tick;
        MidiMessage message;
    };

    bool fail(const QString& why);
    void add(long tick, int kind, int channel, int data1, int data2);

    QVector<Tick> ticked;
    QVector<MidiMessage> all;
    QString failure;
};

#endif
