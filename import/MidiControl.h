#ifndef MIDICONTROL_H
#define MIDICONTROL_H

// A channel message of a MIDI track other than a note: what sets a
// channel's instrument and shapes its sound (volume, pan, the sustain
// pedal, bends), in the file's ticks from the start of the track.
struct MidiControl
{
    enum Kind { Program, Controller, PitchBend, ChannelPressure, KeyPressure };

    long tick = 0;
    Kind kind = Controller;
    int channel = 0;
    // The controller's number, or the key of a key pressure; 0 otherwise.
    int number = 0;
    // 0 to 127; a pitch bend's 0 to 16383, 8192 in the middle.
    int value = 0;
};

#endif
