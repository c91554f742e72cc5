/*
 * Turns a score into the bytes of a MIDI file. drumstick leads the writing: it asks for each track
 * by its index, and the handler in `bytes` writes the first track or one of the parts. A part's
 * notes and controls are merged into one sorted list, because each event is written with its
 * distance in ticks from the one before. For the same reason both track writers keep the tick they
 * have reached in `now`.
 */
#include "MidiWriter.h"

#include <drumstick/qsmf.h>

#include <QBuffer>
#include <QDataStream>

#include <algorithm>

using drumstick::File::QSmf;

namespace {

const int DataBits = 7;
const int DataMask = 0x7f;

// One event of a track, with its place among the events of its tick: a
// note that ends there stops before a control changes the channel, and
// that before a note starts; a note of no length at all starts before it
// stops.
struct Event
{
    // The sort compares these values, so their order here is the order within a tick. Were a
    // note-off to come after a note-on of the same pitch at the same tick, it would silence the
    // new note.
    enum Rank { NoteOff, Control, NoteOn, EmptyNoteOff };
    long tick;
    Rank rank;
    int order; // the order the events were given in, among equals
    int status;
    int channel;
    int first;
    // Not written when `dataBytes` is 1.
    int second;
    int dataBytes;
};

int statusOf(MidiControl::Kind kind)
{
    using namespace drumstick::File;
    switch (kind) {
    case MidiControl::Program:
        return program_chng;
    case MidiControl::Controller:
        return control_change;
    case MidiControl::PitchBend:
        return pitch_wheel;
    case MidiControl::ChannelPressure:
        return channel_aftertouch;
    case MidiControl::KeyPressure:
        return poly_aftertouch;
    }
    // Reached only by a value outside the enum.
    return control_change;
}

Event eventOf(const MidiControl& control)
{
    // Number and value as two data bytes suit a controller and a key pressure as they are; the
    // switch changes the other kinds.
    Event event{ control.tick, Event::Control, 0, statusOf(control.kind), control.channel, control.number, control.value, 2 };
    switch (control.kind) {
    case MidiControl::Program:
    case MidiControl::ChannelPressure:
        event.first = control.value;
        event.dataBytes = 1;
        break;
    case MidiControl::PitchBend:
        // A bend goes out as two groups of seven bits, the low one first: 8192 gives 0 and 64,
        // 10000 gives 16 and 78.
        event.first = control.value & DataMask;
        event.second = (control.value >> DataBits) & DataMask;
        break;
    case MidiControl::Controller:
    case MidiControl::KeyPressure:
        break;
    }
    return event;
}

void addNotes(QVector<Event>& events, const QVector<MidiNote>& notes)
{
    using namespace drumstick::File;
    for (const MidiNote& note : notes) {
        events.append(Event{ note.startTick, Event::NoteOn, 0, note_on, note.channel, note.pitch, note.velocity, 2 });
        // With the usual rank, the note-off of a note without length would sort before its own
        // note-on, and the note would be left sounding.
        const Event::Rank off = note.endTick > note.startTick ? Event::NoteOff : Event::EmptyNoteOff;
        events.append(Event{ note.endTick, off, 0, note_off, note.channel, note.pitch, 0, 2 });
    }
}

QVector<Event> eventsOf(const MidiTrack& track)
{
    QVector<Event> events;
    for (const MidiControl& control : track.controls)
        events.append(eventOf(control));
    addNotes(events, track.notes);
    addNotes(events, track.drumNotes);
    // `std::sort` may swap equal elements, so the index settles ties. Controls of one tick thus
    // keep their order, as a bank select must stay ahead of its program change.
    for (int index = 0; index < events.size(); ++index)
        events[index].order = index;
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        return a.rank != b.rank ? a.rank < b.rank : a.order < b.order;
    });
    return events;
}

// MIDI counts a meter's note value as a power of two.
int exponentOf(int denominator)
{
    // Ends at the largest power of two not above the denominator: 8 gives 3, and 6 gives 2, as 4
    // does. A denominator of 1 gives 0.
    int exponent = 0;
    while ((1 << (exponent + 1)) <= denominator)
        ++exponent;
    return exponent;
}

const int ClocksPerClick = 24;  // a metronome click each quarter note
const int ThirtySecondsPerQuarter = 8;

void writeFirstTrack(QSmf& writer, const MidiWriter::Score& score)
{
    using namespace drumstick::File;
    writer.writeMetaEvent(0, sequence_name, score.name.toUtf8());
    writer.writeTempo(0, score.microsecondsPerQuarter);
    long now = 0;
    for (const MidiWriter::Meter& meter : score.meters) {
        // The distance from the previous meter, which is why the meters must come in the order of
        // their ticks.
        writer.writeTimeSignature(meter.tick - now, meter.numerator, exponentOf(meter.denominator), ClocksPerClick,
                                  ThirtySecondsPerQuarter);
        now = meter.tick;
    }
    // With the end at 1920 and the last meter at 960, the track runs on for 960 ticks. A meter
    // past the end gives 0 rather than a negative distance.
    writer.writeMetaEvent(qMax(0L, score.endTick - now), end_of_track);
}

void writePart(QSmf& writer, const MidiTrack& track, long endTick)
{
    using namespace drumstick::File;
    if (!track.name.isEmpty())
        writer.writeMetaEvent(0, sequence_name, track.name.toUtf8());
    long now = 0;
    for (const Event& event : eventsOf(track)) {
        // A program change or channel pressure has a single data byte; a second one would be read
        // as the start of something else.
        if (event.dataBytes == 1)
            writer.writeMidiEvent(event.tick - now, event.status, event.channel, event.first);
        else
            writer.writeMidiEvent(event.tick - now, event.status, event.channel, event.first, event.second);
        now = event.tick;
    }
    writer.writeMetaEvent(qMax(0L, endTick - now), end_of_track);
}

} // namespace

QByteArray MidiWriter::bytes(const Score& score)
{
    QSmf writer;
    writer.setFileFormat(1);
    writer.setTracks(1 + score.tracks.size());
    writer.setDivision(score.ticksPerQuarter);
    QObject::connect(&writer, &QSmf::signalSMFWriteTrack, &writer, [&](int index) {
        // Index 0 is the track of name, tempo and meters, so the part at `index` is the score's
        // track `index - 1`.
        if (index == 0)
            writeFirstTrack(writer, score);
        else
            writePart(writer, score.tracks.at(index - 1), score.endTick);
    });
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    // The tracks are asked for during this call, so the handler must be connected by now; the
    // buffer puts what is written into `bytes`.
    writer.writeToStream(&stream);
    return bytes;
}
