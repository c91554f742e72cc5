#include "MidiReader.h"

#include <drumstick/qsmf.h>

#include <QBuffer>
#include <QDataStream>
#include <QTextCodec>

using drumstick::File::QSmf;

namespace {

const int PercussionChannel = 9; // channel 10 as players count
const int ChunkHeaderBytes = 8;  // four letters and a 32-bit length
const int FileHeaderBytes = 6;   // format, track count, division
const QByteArray FileChunk = QByteArrayLiteral("MThd");
const QByteArray TrackChunk = QByteArrayLiteral("MTrk");

quint32 bigEndian32(const QByteArray& bytes, int at)
{
    quint32 value = 0;
    for (int index = at; index < at + 4; ++index)
        value = (value << 8) | quint8(bytes.at(index));
    return value;
}

int bigEndian16(const QByteArray& bytes, int at)
{
    return (quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1));
}

// Drumstick reads zeros past the end of a file that stops inside a track
// and takes them for events, without a word. So before it reads, the
// chunks the header announces are walked by their lengths alone: every
// track the file declares must be there in full.
bool holdsEveryTrack(const QByteArray& bytes)
{
    if (bytes.size() < ChunkHeaderBytes + FileHeaderBytes)
        return false;
    const int declared = bigEndian16(bytes, ChunkHeaderBytes + 2);
    qint64 chunk = 0;
    int tracks = 0;
    while (tracks < declared) {
        if (chunk + ChunkHeaderBytes > bytes.size())
            return false;
        const qint64 end = chunk + ChunkHeaderBytes + bigEndian32(bytes, int(chunk) + 4);
        if (end > bytes.size())
            return false;
        if (chunk > 0 && bytes.mid(int(chunk), 4) == TrackChunk)
            ++tracks;
        chunk = end;
    }
    return true;
}

// Names in MIDI files carry no encoding: UTF-8 where they are valid UTF-8,
// Latin-1 otherwise.
QString decodeName(const QByteArray& data)
{
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    return state.invalidChars == 0 ? utf8 : QString::fromLatin1(data);
}

int soundingKey(int channel, int pitch)
{
    return channel * 128 + pitch;
}

} // namespace

bool MidiReader::fail(const QString& why)
{
    failure = why;
    return false;
}

bool MidiReader::read(const QByteArray& bytes)
{
    midi = MidiFile();
    failure.clear();
    readerError.clear();
    firstTempoTick = -1;

    if (bytes.isEmpty())
        return fail(QStringLiteral("empty file"));
    if (!bytes.startsWith(FileChunk))
        return fail(QStringLiteral("not a MIDI file"));
    if (!holdsEveryTrack(bytes))
        return fail(QStringLiteral("incomplete MIDI file: it ends inside a track"));

    QSmf smf;
    QObject::connect(&smf, &QSmf::signalSMFError, &smf, [this](const QString& message) {
        if (readerError.isEmpty())
            readerError = message;
    });
    QObject::connect(&smf, &QSmf::signalSMFHeader, &smf, [this](int format, int tracks, int division) {
        midi.format = format;
        midi.ticksPerQuarter = division;
        declaredTracks = tracks;
    });
    QObject::connect(&smf, &QSmf::signalSMFTrackStart, &smf, [this] { startTrack(); });
    QObject::connect(&smf, &QSmf::signalSMFTrackEnd, &smf, [this, &smf] {
        now = smf.getCurrentTime();
        endTrack();
    });
    QObject::connect(&smf, &QSmf::signalSMFNoteOn, &smf, [this, &smf](int channel, int pitch, int velocity) {
        now = smf.getCurrentTime();
        noteOn(channel, pitch, velocity);
    });
    QObject::connect(&smf, &QSmf::signalSMFNoteOff, &smf, [this, &smf](int channel, int pitch, int) {
        now = smf.getCurrentTime();
        noteOff(channel, pitch);
    });
    QObject::connect(&smf, &QSmf::signalSMFText2, &smf, [this](int type, const QByteArray& data) { text(type, data); });
    QObject::connect(&smf, &QSmf::signalSMFTempo, &smf, [this, &smf](int microseconds) {
        now = smf.getCurrentTime();
        tempo(microseconds);
    });

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    smf.readFromStream(&stream);

    if (!readerError.isEmpty())
        return fail(QStringLiteral("damaged MIDI file (%1)").arg(readerError));
    if (midi.format > 1)
        return fail(QStringLiteral("MIDI file of type %1: only types 0 and 1 hold a single piece").arg(midi.format));
    // A negative division counts SMPTE frames instead of quarter notes.
    if (midi.ticksPerQuarter <= 0 || midi.ticksPerQuarter > 0x7fff)
        return fail(QStringLiteral("MIDI file timed in SMPTE frames, not in beats"));
    if (midi.tracks.size() != declaredTracks)
        return fail(QStringLiteral("incomplete MIDI file: it ends inside a track"));
    return true;
}

void MidiReader::startTrack()
{
    MidiTrack track;
    track.number = midi.tracks.size() + 1;
    midi.tracks.append(track);
    sounding.clear();
    now = 0;
}

void MidiReader::endTrack()
{
    // Notes still sounding when their track ends stop with it.
    const QList<int> keys = sounding.keys();
    for (int key : keys)
        endNote(key);
}

void MidiReader::noteOn(int channel, int pitch, int velocity)
{
    if (midi.tracks.isEmpty())
        return;
    // A note-on at velocity 0 is a note-off.
    if (velocity == 0) {
        noteOff(channel, pitch);
        return;
    }
    MidiTrack& track = midi.tracks.last();
    if (channel == PercussionChannel) {
        ++track.percussionNotes;
        return;
    }
    // A note struck again before its note-off ends where the new one starts.
    const int key = soundingKey(channel, pitch);
    endNote(key);
    MidiNote note;
    note.channel = channel;
    note.pitch = pitch;
    note.startTick = now;
    note.endTick = now;
    sounding.insert(key, track.notes.size());
    track.notes.append(note);
}

void MidiReader::noteOff(int channel, int pitch)
{
    endNote(soundingKey(channel, pitch));
}

void MidiReader::endNote(int key)
{
    const auto found = sounding.find(key);
    if (found == sounding.end())
        return;
    midi.tracks.last().notes[found.value()].endTick = now;
    sounding.erase(found);
}

void MidiReader::text(int type, const QByteArray& data)
{
    if (type != drumstick::File::sequence_name || midi.tracks.isEmpty())
        return;
    MidiTrack& track = midi.tracks.last();
    if (track.name.isEmpty())
        track.name = decodeName(data);
}

void MidiReader::tempo(int microsecondsPerQuarter)
{
    // The earliest tempo of the file, whichever track sets it; the first
    // one read when two come at the same tick.
    if (microsecondsPerQuarter <= 0 || (firstTempoTick >= 0 && now >= firstTempoTick))
        return;
    firstTempoTick = now;
    midi.microsecondsPerQuarter = microsecondsPerQuarter;
}
