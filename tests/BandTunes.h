#ifndef BANDTUNES_H
#define BANDTUNES_H

// Tunes with a band behind the melody, as players download them: a
// melody, a piano's chords, a bass and drums, each part on a channel of
// its own, in a key of the test's choosing. Made with MidiFixture.

#include "MidiFixture.h"

#include <QByteArray>
#include <QList>

namespace BandTunes {

const int TicksPerQuarter = MidiFixture::TicksPerQuarter;
const long Q = MidiFixture::Quarter;
const int QuarterBpm = 120;
const int MelodyChannel = 0;
const int PianoChannel = 1;
const int BassChannel = 2;
const int PianoProgram = 4;
const int BassProgram = 33;
const int PianoVolume = 90;
const int VolumeController = 7;
// What MidiFixture takes for a controller number to change the program.
const int ProgramChange = -1;

// The band plays a bar alone before the melody comes in.
const long MelodyStart = 4 * Q;
// The melody from its first note, in semitones above the key's tonic and
// quarter notes: two phrases that rise and come home, over two bars each.
const QList<QPair<int, int>> Tune = { { 0, 1 }, { 2, 1 }, { 4, 1 }, { 5, 1 }, { 7, 2 }, { 4, 2 },
                                      { 5, 1 }, { 4, 1 }, { 2, 1 }, { 11, 1 }, { 12, 4 } };
const long TuneQuarters = 16;
// The piano's chords, a bar each from the start, the intro's first: the
// tonic, the subdominant, the dominant, the tonic (root, third, fifth in
// semitones above the tonic).
const QList<QList<int>> Chords = { { 0, 4, 7 }, { 0, 4, 7 }, { 5, 9, 12 }, { 7, 11, 14 }, { 0, 4, 7 } };
const int PianoTonic = 60;
const int BassTonic = 36;
const int Kick = 36;
const int Snare = 38;

// The notes of the band in the file: the piano's and the bass's, and the
// drums.
const int PianoNotes = 3 * 5;
const int BassNotes = 2 * 5;
const int DrumNotes = 8 * 5;

inline void addBand(MidiFixture& midi, int tonic)
{
    const int piano = midi.addTrack("Piano");
    midi.setController(piano, 0, PianoChannel, ProgramChange, PianoProgram);
    midi.setController(piano, 0, PianoChannel, VolumeController, PianoVolume);
    const int bass = midi.addTrack("Bass");
    midi.setController(bass, 0, BassChannel, ProgramChange, BassProgram);
    const int drums = midi.addTrack("Drums");
    for (int bar = 0; bar < Chords.size(); ++bar) {
        for (int interval : Chords.at(bar))
            midi.addNote(piano, bar * 4 * Q, 4 * Q, PianoTonic + tonic + interval, PianoChannel);
        for (int half = 0; half < 2; ++half)
            midi.addNote(bass, bar * 4 * Q + half * 2 * Q, 2 * Q, BassTonic + tonic + Chords.at(bar).first(), BassChannel);
        for (int eighth = 0; eighth < 8; ++eighth)
            midi.addNote(drums, bar * 4 * Q + eighth * Q / 2, Q / 4, eighth % 4 == 2 ? Snare : Kick, MidiFixture::Percussion);
    }
}

// The tune in the major key of `tonic` (0 for C, 2 for D), its melody in
// a track of its own.
inline QByteArray band(const QByteArray& title, int tonic)
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack(title), QuarterBpm);
    const int melody = midi.addTrack("Melody");
    long at = MelodyStart;
    for (const auto& note : Tune) {
        midi.addNote(melody, at, note.second * Q, PianoTonic + tonic + note.first, MelodyChannel);
        at += note.second * Q;
    }
    addBand(midi, tonic);
    return midi.bytes();
}

// The same tune in C major, its melody passed from "Melody 1" to
// "Melody 2" to "Melody 3" a phrase or half a phrase at a time, each on a
// channel of its own, above the band. `together` makes the second melody
// track double the first a third above instead, as a duet's voices do.
inline QByteArray passedMelody(bool together = false)
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack("Passing Tune"), QuarterBpm);
    const int tracks[] = { midi.addTrack("Melody 1"), midi.addTrack("Melody 2"), midi.addTrack("Melody 3") };
    long at = MelodyStart;
    for (int index = 0; index < Tune.size(); ++index) {
        const auto& note = Tune.at(index);
        const int voice = index < 4 ? 0 : index < 8 ? 1 : 2;
        const int pitch = PianoTonic + note.first;
        if (together) {
            midi.addNote(tracks[0], at, note.second * Q, pitch + 12, MelodyChannel);
            midi.addNote(tracks[1], at, note.second * Q, pitch + 16, MelodyChannel + 3);
        } else {
            midi.addNote(tracks[voice], at, note.second * Q, pitch + 12, MelodyChannel + (voice == 0 ? 0 : voice + 2));
        }
        at += note.second * Q;
    }
    addBand(midi, 0);
    return midi.bytes();
}

}

#endif
