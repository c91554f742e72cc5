// Writes the importer fuzz target's first inputs into the folder given:
// small MIDI files of our own tunes, each reaching another part of the
// importer (names, tracks, tempo changes, chords, drums, a tune to cut, a
// band with its instruments for a backing, a melody passed between tracks).

#include "BandTunes.h"
#include "MidiFixture.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

const long E = MidiFixture::Eighth;
const long Q = MidiFixture::Quarter;
// S and T are whole-number divisions, so four S or three T fill a quarter exactly only while
// Quarter divides by 4 and by 3.
const long S = MidiFixture::Quarter / 4;
const long T = MidiFixture::Quarter / 3;

// Pairs of pitch and length. Five eighths and three quarters add up to five and a half beats.
const QList<QPair<int, long>> Tune = { { 64, E }, { 67, E }, { 69, Q }, { 0, E }, { 67, E }, { 64, E }, { 62, Q }, { 60, Q } };

// Gives melody, chords, bass and drums a track each; chords, bass and drums also pass channels of
// their own: 1, 2 and Percussion.
QByteArray band()
{
    MidiFixture midi(1);
    const int conductor = midi.addTrack("Little Band Tune");
    midi.setTempo(conductor, 110);
    midi.addMelody(midi.addTrack("Melody 1"), 0, Tune);
    const int chords = midi.addTrack("Acc 1");
    // The shift is (beat % 2) * 2, so even beats hold 48, 52, 55 and odd beats 50, 54, 57.
    for (int beat = 0; beat < 8; ++beat) {
        for (int pitch : { 48, 52, 55 })
            midi.addNote(chords, beat * Q, Q, pitch + beat % 2 * 2, 1);
    }
    midi.addMelody(midi.addTrack("Bass"), 0, { { 36, Q }, { 43, Q }, { 36, Q }, { 43, Q } }, 2);
    const int drums = midi.addTrack("Drums");
    for (int hit = 0; hit < 8; ++hit)
        midi.addNote(drums, hit * E, S, 36 + hit % 2 * 2, MidiFixture::Percussion);
    return midi.bytes();
}

// Tempo and melody share the one track here, where the other tunes in this file give the tempo a
// track apart from the melody.
QByteArray typeZero()
{
    MidiFixture midi(0, MidiFixture::VelocityZero);
    const int track = midi.addTrack();
    midi.setTempo(track, 140);
    midi.addMelody(track, 0, Tune);
    return midi.bytes();
}

// At 180 beats a minute a sixteenth lasts about 83 ms. Steps of 5 modulo 12 visit all twelve
// pitches from 60 to 71 before one repeats: 60, 65, 70, 63 and so on.
QByteArray fastSixteenths()
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack(), 180);
    const int lead = midi.addTrack("Lead");
    for (int note = 0; note < 32; ++note)
        midi.addNote(lead, note * S, S, 60 + (note * 5) % 12);
    return midi.bytes();
}

// The pitches 72, 70, 68, 66 repeat every four notes against three notes to a beat, so the two
// patterns meet again only after twelve notes.
QByteArray triplets()
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack(), 90);
    const int flute = midi.addTrack();
    for (int note = 0; note < 12; ++note)
        midi.addNote(flute, note * T, T, 72 - note % 4 * 2);
    return midi.bytes();
}

// A tune with a long silence in it, past the length of a song.
QByteArray longTune()
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack(), 60);
    const int solo = midi.addTrack("Solo");
    const long end = midi.addMelody(solo, 0, Tune);
    // At 60 beats a minute the 400 quarters of silence last 400 seconds.
    midi.addMelody(solo, end + 400 * Q, Tune);
    return midi.bytes();
}

// Only the track's name says drums: its notes are the plain Tune, added without the Percussion
// channel that band() passes.
QByteArray drumsOnAMelodicChannel()
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack(), 100);
    midi.addMelody(midi.addTrack("Drums"), 0, Tune);
    midi.addMelody(midi.addTrack("Flute"), 0, { { 72, Q }, { 74, Q }, { 76, Q }, { 77, Q } });
    return midi.bytes();
}

QByteArray tempoChanges()
{
    MidiFixture midi(1);
    const int conductor = midi.addTrack();
    const int piano = midi.addTrack("Piano");
    long at = 0;
    // The tempo is set at the old position before addMelody moves it on, so each change falls
    // where a repeat of Tune begins: at 0, 5.5 and 11 quarters.
    for (int bpm : { 100, 150, 75 }) {
        midi.setTempo(conductor, bpm, at);
        at = midi.addMelody(piano, at, Tune);
    }
    return midi.bytes();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        fprintf(stderr, "usage: make_midi_seeds FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // The path "." stands for the folder itself; missing parents are made too, and a folder that
    // exists already counts as success.
    if (!folder.mkpath(QStringLiteral("."))) {
        fprintf(stderr, "make_midi_seeds: cannot make %s\n", argv[1]);
        return 1;
    }
    const QList<QPair<const char*, QByteArray>> seeds = {
        { "band.mid", band() },           { "type-zero.mid", typeZero() },
        { "fast-sixteenths.mid", fastSixteenths() }, { "triplets.mid", triplets() },
        { "long-tune.mid", longTune() },  { "drums-on-a-melodic-channel.mid", drumsOnAMelodicChannel() },
        { "tempo-changes.mid", tempoChanges() },
        { "band-in-d.mid", BandTunes::band("Harbour Lights", 2) },
        { "passed-melody.mid", BandTunes::passedMelody() },
    };
    for (const auto& seed : seeds) {
        QFile file(folder.filePath(QLatin1String(seed.first)));
        // WriteOnly empties a file left by an earlier run. A short count or -1 from write ends the
        // program with 1, leaving the seeds already written in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(seed.second) != seed.second.size()) {
            fprintf(stderr, "make_midi_seeds: cannot write %s\n", seed.first);
            return 1;
        }
    }
    return 0;
}
