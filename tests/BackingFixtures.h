#ifndef BACKINGFIXTURES_H
#define BACKINGFIXTURES_H

// Backings the tests make to hear where the band plays: click tracks, one
// click a beat, panned hard left, so that left minus right holds the band
// alone, whatever else (the horn, the count-in) sounds in the middle.

#include "MidiFixture.h"
#include "OggFixture.h"

#include <QByteArray>

namespace BackingFixtures {

// A wood block, the sharpest strike of the General MIDI drums.
const int ClickKey = 76;
const int PanController = 10;
const int ReverbController = 91;
const int ChorusController = 93;
const int HardLeft = 0;

// A MIDI click track at `bpm` quarter notes a minute, a click on each of
// `clicks` quarter notes from the file's start, dry and hard left.
inline QByteArray midiClickTrack(int bpm, int clicks)
{
    MidiFixture midi;
    const int track = midi.addTrack("Clicks");
    midi.setTempo(track, bpm);
    midi.setController(track, 0, MidiFixture::Percussion, PanController, HardLeft);
    midi.setController(track, 0, MidiFixture::Percussion, ReverbController, 0);
    midi.setController(track, 0, MidiFixture::Percussion, ChorusController, 0);
    for (int click = 0; click < clicks; ++click)
        midi.addNote(track, long(click) * MidiFixture::Quarter, MidiFixture::Eighth, ClickKey, MidiFixture::Percussion);
    return midi.bytes();
}

// The same as an Ogg Vorbis recording at `rate`.
inline QByteArray oggClickTrack(int bpm, int clicks, int rate)
{
    return OggFixture::encode(OggFixture::clickTrack(rate, clicks, 60000.0 / bpm), rate);
}

} // namespace BackingFixtures

#endif
