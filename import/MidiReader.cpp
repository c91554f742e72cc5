/*
 * Turns the bytes of a MIDI file into tracks of notes, drum notes and controls. A scanner goes
 * over the bytes first and supplies the tempo changes; then drumstick parses them, and its signals
 * drive the methods here. Note and control handlers set `now` from the parser's clock before they
 * act, and everything goes to the last track in the list, so events before the first track start
 * are dropped. A note is stored at its note-on, and its end is filled in later through the table
 * of keys still sounding.
 */
#include "MidiReader.h"

#include "MidiScanner.h"

#include <drumstick/qsmf.h>

#include <QTextCodec>

using drumstick::File::QSmf;

namespace {

const int PercussionChannel = 9; // channel 10 as players count

// Names in MIDI files carry no encoding: UTF-8 where they are valid UTF-8,
// Latin-1 otherwise.
QString decodeName(const QByteArray& data)
{
    QTextCodec::ConverterState state;
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    // One invalid sequence sends the whole name to Latin-1: a byte 0xE9 before a plain letter is
    // not UTF-8, and reads as an accented e.
    return state.invalidChars == 0 ? utf8 : QString::fromLatin1(data);
}

const int Pitches = 128;
const int MiddleBend = 8192;
const int HighestBend = 16383;
const int HighestDataByte = 127;

// drumstick hands on what stands in a damaged file where a message's data
// should be, such as 247 for a pitch: such a message is passed over, as
// nothing a synthesiser could play.
bool isDataByte(int value)
{
    return value >= 0 && value <= HighestDataByte;
}

// Packs channel and pitch into one number that `endNote` can take apart again: channel 9, pitch 38
// gives 9 * 128 + 38 = 1190, and 1190 / 128 is 9. The pitch must lie below 128, or the key would
// belong to another channel.
int soundingKey(int channel, int pitch)
{
    return channel * Pitches + pitch;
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

    MidiScanner scanner;
    if (!scanner.scan(bytes))
        return fail(scanner.error());
    midi.tempoChanges = scanner.tempoChanges();

    QSmf smf;
    QObject::connect(&smf, &QSmf::signalSMFError, &smf, [this](const QString& message) {
        // The first message is kept; later ones do not replace it.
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
        // The time must be taken before `endTrack`, which ends the notes still sounding at `now`.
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
    const auto control = [this, &smf](MidiControl::Kind kind, int channel, int number, int value) {
        now = smf.getCurrentTime();
        addControl(MidiControl{ now, kind, channel, number, value });
    };
    QObject::connect(&smf, &QSmf::signalSMFProgram, &smf,
                     [control](int channel, int program) { control(MidiControl::Program, channel, 0, program); });
    QObject::connect(&smf, &QSmf::signalSMFCtlChange, &smf, [control](int channel, int controller, int value) {
        control(MidiControl::Controller, channel, controller, value);
    });
    // drumstick gives a bend from the middle, -8192 to 8191.
    QObject::connect(&smf, &QSmf::signalSMFPitchBend, &smf, [control](int channel, int fromMiddle) {
        // -8192 becomes 0, the middle 0 becomes 8192, and 8191 becomes 16383.
        control(MidiControl::PitchBend, channel, 0, fromMiddle + MiddleBend);
    });
    QObject::connect(&smf, &QSmf::signalSMFChanPress, &smf,
                     [control](int channel, int pressure) { control(MidiControl::ChannelPressure, channel, 0, pressure); });
    QObject::connect(&smf, &QSmf::signalSMFKeyPress, &smf, [control](int channel, int pitch, int pressure) {
        control(MidiControl::KeyPressure, channel, pitch, pressure);
    });

    // The handlers fill `midi`, `declaredTracks` and `readerError` during this call, so they are
    // connected before it and the verdict is asked for after it.
    scanner.readThrough(smf, bytes);
    const QString notAPiece =
        MidiScanner::whyNotAPiece(readerError, midi.format, midi.ticksPerQuarter, declaredTracks, midi.tracks.size());
    if (!notAPiece.isEmpty())
        return fail(notAPiece);
    return true;
}

void MidiReader::startTrack()
{
    MidiTrack track;
    track.number = midi.tracks.size() + 1;
    midi.tracks.append(track);
    // The table holds indexes into the previous track's notes, which would point at wrong notes in
    // the new one.
    sounding.clear();
    now = 0;
}

void MidiReader::endTrack()
{
    // Notes still sounding when their track ends stop with it.
    const QList<int> keys = sounding.keys();
    // The loop runs over a copy of the keys, since `endNote` erases from the table.
    for (int key : keys)
        endNote(key);
}

void MidiReader::noteOn(int channel, int pitch, int velocity)
{
    if (midi.tracks.isEmpty() || !isDataByte(pitch) || !isDataByte(velocity))
        return;
    // A note-on at velocity 0 is a note-off.
    if (velocity == 0) {
        noteOff(channel, pitch);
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
    note.velocity = velocity;
    QVector<MidiNote>& notes = notesOfChannel(channel);
    // The size before the append is the index the new note will have. An index stays good when the
    // vector grows and moves its notes; a pointer would not.
    sounding.insert(key, notes.size());
    notes.append(note);
}

// Needs at least one track, which its callers see to: `noteOn` checks for one, and `endNote` gets
// here only with a note already stored.
QVector<MidiNote>& MidiReader::notesOfChannel(int channel)
{
    MidiTrack& track = midi.tracks.last();
    return channel == PercussionChannel ? track.drumNotes : track.notes;
}

void MidiReader::addControl(const MidiControl& control)
{
    const int highest = control.kind == MidiControl::PitchBend ? HighestBend : HighestDataByte;
    // Kinds without a number carry 0, which passes the check. A message out of range is dropped
    // without failing the read.
    if (!midi.tracks.isEmpty() && isDataByte(control.number) && control.value >= 0 && control.value <= highest)
        midi.tracks.last().controls.append(control);
}

void MidiReader::noteOff(int channel, int pitch)
{
    // Without this check, pitch 247 on channel 0 would give the key of pitch 119 on channel 1 and
    // end that note.
    if (isDataByte(pitch))
        endNote(soundingKey(channel, pitch));
}

void MidiReader::endNote(int key)
{
    const auto found = sounding.find(key);
    // A note-off with no note sounding, or a first strike of a key, has nothing to end.
    if (found == sounding.end())
        return;
    notesOfChannel(found.key() / Pitches)[found.value()].endTick = now;
    sounding.erase(found);
}

void MidiReader::text(int type, const QByteArray& data)
{
    if (type != drumstick::File::sequence_name || midi.tracks.isEmpty())
        return;
    MidiTrack& track = midi.tracks.last();
    // The first name that is not empty stays; later ones in the same track are ignored.
    if (track.name.isEmpty())
        track.name = decodeName(data);
}
