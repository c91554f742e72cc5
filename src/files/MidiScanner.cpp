/*
 * Checks a MIDI file's structure and bounds before drumstick reads it. scan() walks the chunks,
 * and scanTrack() walks the events of a track by their lengths alone, noting the tempo changes and
 * where their type bytes lie. readThrough() then hands drumstick a copy with those events
 * disguised, so it needs a successful scan() of the same bytes first. whyNotAPiece() judges what
 * drumstick reported afterwards.
 */
#include "MidiScanner.h"

#include <drumstick/qsmf.h>

#include <QBuffer>
#include <QDataStream>
#include <algorithm>

namespace {

const int ChunkHeaderBytes = 8; // four letters and a 32-bit length
const int FileHeaderBytes = 6;  // format, track count, division
const QByteArray FileChunk = QByteArrayLiteral("MThd");
const QByteArray TrackChunk = QByteArrayLiteral("MTrk");
const QString Incomplete = QStringLiteral("incomplete MIDI file: it ends inside a track");

const quint8 MetaEvent = 0xff;
const quint8 SystemExclusive = 0xf0;
const quint8 SystemExclusiveContinued = 0xf7;
const quint8 FirstSystemStatus = 0xf0;
const quint8 SetTempo = 0x51;
const quint8 SequencerSpecific = 0x7f;
const int TempoBytes = 3;
const int LargestDivision = 0x7fff;
// Variable-length numbers take at most four bytes of seven bits.
const int LongestNumberBytes = 4;

quint32 bigEndian32(const QByteArray& bytes, int at)
{
    // Each byte is made unsigned first: where char is signed, a byte of 0x80 or more would
    // otherwise set all the bits above it.
    quint32 value = 0;
    for (int index = at; index < at + 4; ++index)
        value = (value << 8) | quint8(bytes.at(index));
    return value;
}

int bigEndian16(const QByteArray& bytes, int at)
{
    return (quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1));
}

// The bytes 07 a1 20 give 500000, a tempo in microseconds per quarter note, or 120 beats a minute.
int bigEndian24(const QByteArray& bytes, int at)
{
    return (bigEndian16(bytes, at) << 8) | quint8(bytes.at(at + 2));
}

// Program change and channel pressure carry one data byte, the other
// channel messages two.
int dataBytesOf(quint8 status)
{
    const quint8 kind = status & 0xf0;
    return kind == 0xc0 || kind == 0xd0 ? 1 : 2;
}

} // namespace

bool MidiScanner::fail(const QString& why)
{
    failure = why;
    return false;
}

// The track named is the one in `trackNumber`, which scan() and scanTrack() keep up to date.
bool MidiScanner::damaged(const QString& why)
{
    return fail(QStringLiteral("damaged MIDI file (track %1 %2)").arg(trackNumber).arg(why));
}

QString MidiScanner::tooLarge()
{
    return QStringLiteral("larger than the %1 KB a tune may take").arg(MostBytes / 1024);
}

bool MidiScanner::scan(const QByteArray& bytes)
{
    data = &bytes;
    failure.clear();
    tempos.clear();
    tempoTypeOffsets.clear();

    if (bytes.isEmpty())
        return fail(QStringLiteral("empty file"));
    if (!bytes.startsWith(FileChunk))
        return fail(QStringLiteral("not a MIDI file"));
    if (bytes.size() > MostBytes)
        return fail(tooLarge());
    if (bytes.size() < ChunkHeaderBytes + FileHeaderBytes)
        return fail(Incomplete);
    // The format stands at byte 8, the track count at 10 and the division at 12; the size check
    // above makes all three readable.
    const int declared = bigEndian16(bytes, ChunkHeaderBytes + 2);
    if (declared > MostTracks)
        return fail(QStringLiteral("%1 tracks, more than the %2 a tune may have").arg(declared).arg(MostTracks));

    // Every track the header announces must be there in full: drumstick
    // would read zeros past the end of the file and take them for events.
    qint64 chunk = 0;
    trackNumber = 0;
    while (trackNumber < declared) {
        if (chunk + ChunkHeaderBytes > bytes.size())
            return fail(Incomplete);
        const qint64 start = chunk + ChunkHeaderBytes;
        // The sum is made in 64 bits, so a declared length near 4 GB cannot wrap round to a small
        // end. Once `end` is known to lie within the file, the casts to int below lose nothing.
        const qint64 end = start + bigEndian32(bytes, int(chunk) + 4);
        if (end > bytes.size())
            return fail(Incomplete);
        // The first chunk is the file header, and chunks of other kinds are stepped over without
        // being counted. Each pass moves at least eight bytes on, so the loop ends even if the
        // announced tracks are not there.
        if (chunk > 0 && bytes.mid(int(chunk), 4) == TrackChunk) {
            ++trackNumber;
            if (!scanTrack(trackNumber, int(start), int(end)))
                return false;
        }
        chunk = end;
    }
    // Tempo changes come in track by track and are merged by tick here, those of one tick keeping
    // the file's order. The offsets are not sorted with them, so the two lists no longer match
    // index by index.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    return true;
}

// Leaves `at` just past the number. Each byte adds seven bits and a clear top bit ends it: 81 48
// gives 1, then 1 * 128 + 72 = 200. Four bytes reach 268435455 at most.
bool MidiScanner::readNumber(int& at, int end, qint64& number)
{
    number = 0;
    for (int length = 1; length <= LongestNumberBytes; ++length) {
        if (at >= end)
            return damaged(QStringLiteral("ends inside an event"));
        const quint8 byte = quint8(data->at(at++));
        number = (number << 7) | (byte & 0x7f);
        if ((byte & 0x80) == 0)
            return true;
    }
    return damaged(QStringLiteral("holds a number longer than four bytes"));
}

bool MidiScanner::scanTrack(int number, int start, int end)
{
    trackNumber = number;
    qint64 tick = 0;
    // The last channel status, which later events may leave out; 0 means none has been seen yet in
    // this track.
    quint8 running = 0;
    int at = start;
    while (at < end) {
        qint64 delta = 0;
        if (!readNumber(at, end, delta))
            return false;
        tick += delta;
        if (at >= end)
            return damaged(QStringLiteral("ends inside an event"));
        quint8 status = quint8(data->at(at));
        if (status & 0x80) {
            ++at;
            // Meta and system exclusive events do not replace the running status, so a channel
            // message after them may still rely on it.
            if (status < FirstSystemStatus)
                running = status;
        } else if (running == 0) {
            return damaged(QStringLiteral("has data with no status before it"));
        } else {
            // `at` is not moved here: the byte just looked at is already the message's first data
            // byte.
            status = running;
        }

        qint64 length = 0;
        if (status == MetaEvent) {
            if (at >= end)
                return damaged(QStringLiteral("ends inside an event"));
            const int typeAt = at++;
            if (!readNumber(at, end, length))
                return false;
            // The tempo is read only when its three bytes lie inside this track; a shorter event
            // is stepped over like any other meta event.
            if (quint8(data->at(typeAt)) == SetTempo && length >= TempoBytes && at + TempoBytes <= end) {
                if (tempos.size() == MostTempoChanges)
                    return fail(QStringLiteral("more than the %1 tempo changes a tune may have").arg(MostTempoChanges));
                tempos.append(TempoChange{ tick, bigEndian24(*data, at) });
                tempoTypeOffsets.append(typeAt);
            }
        } else if (status == SystemExclusive || status == SystemExclusiveContinued) {
            if (!readNumber(at, end, length))
                return false;
        } else if (status >= FirstSystemStatus) {
            return damaged(QStringLiteral("holds the byte %1, which starts no event").arg(status, 2, 16, QLatin1Char('0')));
        } else {
            length = dataBytesOf(status);
        }
        // Tested before `at` moves, so an event cannot reach into the next chunk and a track that
        // passes ends exactly at `end`.
        if (length > end - at)
            return damaged(QStringLiteral("ends inside an event"));
        at += int(length);
    }
    return true;
}

// Only the type byte of each recorded tempo event changes, so lengths and the ticks of other
// events stay as they were. The offsets fit only the bytes last scanned. Writing to the copy
// detaches it, leaving the caller's bytes untouched.
QByteArray MidiScanner::withoutTempoEvents(const QByteArray& bytes) const
{
    QByteArray copy = bytes;
    for (int offset : tempoTypeOffsets)
        copy[offset] = char(SequencerSpecific);
    return copy;
}

void MidiScanner::readThrough(drumstick::File::QSmf& smf, const QByteArray& bytes) const
{
    QBuffer buffer;
    buffer.setData(withoutTempoEvents(bytes));
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    smf.readFromStream(&stream);
}

// The reader's own error comes first, since the other values may be incomplete after it. An empty
// string means the file is accepted.
QString MidiScanner::whyNotAPiece(const QString& readerError, int format, int division, int declaredTracks,
                                  int tracksRead)
{
    if (!readerError.isEmpty())
        return QStringLiteral("damaged MIDI file (%1)").arg(readerError);
    if (format > 1)
        return QStringLiteral("MIDI file of type %1: only types 0 and 1 hold a single piece").arg(format);
    // A negative division counts SMPTE frames instead of quarter notes.
    if (division <= 0 || division > LargestDivision)
        return QStringLiteral("MIDI file timed in SMPTE frames, not in beats");
    if (tracksRead != declaredTracks)
        return Incomplete;
    return QString();
}
