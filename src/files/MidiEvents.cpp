/*
 * Turns the bytes of a MIDI file into one list of channel messages timed in milliseconds.
 * MidiScanner checks the bytes first and collects the tempo changes; drumstick then reads them and
 * its signals feed add(), which stores each message with its tick. Once the whole file is
 * accepted, read() sorts the messages by tick and converts ticks to time through TempoMap.
 */
#include "MidiEvents.h"

#include "MidiScanner.h"
#include "TempoMap.h"

#include <drumstick/qsmf.h>

#include <algorithm>

using drumstick::File::QSmf;

namespace {

const double MsPerSecond = 1000.0;
// drumstick gives a pitch bend from -8192 to 8191, the middle at 0.
const int PitchBendMiddle = 8192;
const int SevenBits = 0x7f;

} // namespace

// Emptying the list here means a failed read leaves no messages behind, not even those of an
// earlier file.
bool MidiEvents::fail(const QString& why)
{
    failure = why;
    all.clear();
    return false;
}

bool MidiEvents::read(const QByteArray& bytes)
{
    failure.clear();
    all.clear();
    ticked.clear();

    MidiScanner scanner;
    if (!scanner.scan(bytes))
        return fail(scanner.error());

    QSmf smf;
    QString readerError;
    int format = 0;
    int division = 0;
    int declaredTracks = 0;
    int tracksRead = 0;
    // Only the first error is kept, as later ones may merely follow from it.
    QObject::connect(&smf, &QSmf::signalSMFError, &smf, [&](const QString& message) {
        if (readerError.isEmpty())
            readerError = message;
    });
    QObject::connect(&smf, &QSmf::signalSMFHeader, &smf, [&](int fileFormat, int tracks, int fileDivision) {
        format = fileFormat;
        division = fileDivision;
        declaredTracks = tracks;
    });
    QObject::connect(&smf, &QSmf::signalSMFTrackEnd, &smf, [&] { ++tracksRead; });
    const auto now = [&smf] { return smf.getCurrentTime(); };
    QObject::connect(&smf, &QSmf::signalSMFNoteOn, &smf, [&](int channel, int pitch, int velocity) {
        add(now(), NoteOn, channel, pitch, velocity);
    });
    QObject::connect(&smf, &QSmf::signalSMFNoteOff, &smf, [&](int channel, int pitch, int velocity) {
        add(now(), NoteOff, channel, pitch, velocity);
    });
    QObject::connect(&smf, &QSmf::signalSMFKeyPress, &smf, [&](int channel, int pitch, int pressure) {
        add(now(), KeyPressure, channel, pitch, pressure);
    });
    QObject::connect(&smf, &QSmf::signalSMFCtlChange, &smf, [&](int channel, int controller, int value) {
        add(now(), Controller, channel, controller, value);
    });
    QObject::connect(&smf, &QSmf::signalSMFProgram, &smf, [&](int channel, int program) {
        add(now(), Program, channel, program, 0);
    });
    QObject::connect(&smf, &QSmf::signalSMFChanPress, &smf, [&](int channel, int pressure) {
        add(now(), ChannelPressure, channel, pressure, 0);
    });
    QObject::connect(&smf, &QSmf::signalSMFPitchBend, &smf, [&](int channel, int value) {
        // The bend is shifted to 0 to 16383 and split into two seven-bit halves, the low one
        // first: the middle, 0, becomes 8192 and is stored as 0 and 64; 8191 becomes 16383, stored
        // as 127 and 127.
        const int bend = qBound(0, value + PitchBendMiddle, 2 * PitchBendMiddle - 1);
        add(now(), PitchBend, channel, bend & SevenBits, bend >> 7);
    });

    // The signals arrive during this call, so the locals captured above are filled in by the time
    // it returns.
    scanner.readThrough(smf, bytes);
    const QString notAPiece = MidiScanner::whyNotAPiece(readerError, format, division, declaredTracks, tracksRead);
    if (!notAPiece.isEmpty())
        return fail(notAPiece);

    // Every track counts its ticks from the start of the piece; the
    // messages of one tick keep the order of the tracks that hold them.
    std::stable_sort(ticked.begin(), ticked.end(), [](const Tick& a, const Tick& b) { return a.tick < b.tick; });
    // This must follow the whyNotAPiece() check, which has refused a division that is zero,
    // negative or in SMPTE frames.
    const TempoMap tempo(division, scanner.tempoChanges());
    all.reserve(ticked.size());
    for (Tick& message : ticked) {
        message.message.ms = tempo.secondsAt(message.tick) * MsPerSecond;
        all.append(message.message);
    }
    ticked.clear();
    ticked.squeeze();
    return true;
}

// Masking keeps the parts from spilling into each other: a note going down on channel 9 gives 0x90
// | 9, or 0x99.
void MidiEvents::add(long tick, int kind, int channel, int data1, int data2)
{
    MidiMessage message;
    message.status = quint8(kind | (channel & 0x0f));
    message.data1 = quint8(data1 & SevenBits);
    message.data2 = quint8(data2 & SevenBits);
    ticked.append(Tick{ tick, message });
}
