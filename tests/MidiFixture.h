#ifndef MIDIFIXTURE_H
#define MIDIFIXTURE_H

// Small Standard MIDI Files that the tests make themselves, written by
// drumstick's writer (which uses running status wherever two events in a
// row share their status byte).

#include <drumstick/qsmf.h>

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QList>

#include <algorithm>

class MidiFixture
{
public:
    static constexpr int TicksPerQuarter = 96;
    static constexpr int Eighth = TicksPerQuarter / 2;
    static constexpr int Quarter = TicksPerQuarter;
    static constexpr int Half = 2 * TicksPerQuarter;
    static constexpr int Percussion = 9; // channel 10

    enum NoteOff { NoteOffEvents, VelocityZero };

    explicit MidiFixture(int format = 1, NoteOff noteOff = NoteOffEvents)
        : format(format)
        , noteOff(noteOff)
    {
    }

    // Adds a track and returns its index, 0 for the first.
    int addTrack(const QByteArray& name = QByteArray())
    {
        tracks.append(QList<Event>());
        if (!name.isEmpty())
            tracks.last().append(Event{ 0, Event::Name, 0, 0, 0, name });
        return tracks.size() - 1;
    }

    // Beats per minute of the quarter note, from the tick on.
    void setTempo(int track, int quarterBpm, long tick = 0)
    {
        setMicrosecondsPerQuarter(track, 60000000 / quarterBpm, tick);
    }

    void setMicrosecondsPerQuarter(int track, int microseconds, long tick = 0)
    {
        tracks[track].append(Event{ tick, Event::Tempo, 0, microseconds, 0, QByteArray() });
    }

    // A controller change (7 volume, 10 pan, 91 reverb, 93 chorus) or,
    // with `controller` -1, a program change to `value`.
    void setController(int track, long tick, int channel, int controller, int value)
    {
        tracks[track].append(Event{ tick, Event::Control, channel, controller, value, QByteArray() });
    }

    void addNote(int track, long start, long length, int pitch, int channel = 0)
    {
        tracks[track].append(Event{ start, Event::On, channel, pitch, 100, QByteArray() });
        tracks[track].append(Event{ start + length, Event::Off, channel, pitch, 0, QByteArray() });
    }

    // Notes one after the other from `start`: (pitch, length) pairs, a
    // pitch of 0 for a rest.
    long addMelody(int track, long start, const QList<QPair<int, long>>& notes, int channel = 0)
    {
        for (const auto& note : notes) {
            if (note.first > 0)
                addNote(track, start, note.second, note.first, channel);
            start += note.second;
        }
        return start;
    }

    QByteArray bytes() const
    {
        using namespace drumstick::File;
        QSmf writer;
        writer.setFileFormat(format);
        writer.setTracks(tracks.size());
        writer.setDivision(TicksPerQuarter);
        QObject::connect(&writer, &QSmf::signalSMFWriteTrack, &writer, [&](int index) {
            QList<Event> events = tracks.at(index);
            std::stable_sort(events.begin(), events.end(),
                             [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.kind < b.kind; });
            long now = 0;
            for (const Event& event : events) {
                const long delta = event.tick - now;
                now = event.tick;
                switch (event.kind) {
                case Event::Name:
                    writer.writeMetaEvent(delta, sequence_name, event.text);
                    break;
                case Event::Tempo:
                    writer.writeTempo(delta, event.value);
                    break;
                case Event::Control:
                    if (event.value < 0)
                        writer.writeMidiEvent(delta, program_chng, event.channel, event.velocity);
                    else
                        writer.writeMidiEvent(delta, control_change, event.channel, event.value, event.velocity);
                    break;
                case Event::Off:
                    if (noteOff == VelocityZero)
                        writer.writeMidiEvent(delta, note_on, event.channel, event.value, 0);
                    else
                        writer.writeMidiEvent(delta, note_off, event.channel, event.value, 0);
                    break;
                case Event::On:
                    writer.writeMidiEvent(delta, note_on, event.channel, event.value, event.velocity);
                    break;
                }
            }
            writer.writeMetaEvent(0, end_of_track);
        });
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        writer.writeToStream(&stream);
        return bytes;
    }

private:
    struct Event
    {
        // At one tick: names and tempo first, then controllers, then notes
        // that end, then notes that start.
        enum Kind { Name, Tempo, Control, Off, On };
        long tick;
        Kind kind;
        int channel;
        int value; // the pitch, the microseconds per quarter note, the controller
        int velocity;
        QByteArray text;
    };

    int format;
    NoteOff noteOff;
    QList<QList<Event>> tracks;
};

#endif
