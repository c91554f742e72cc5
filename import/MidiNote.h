#ifndef MIDINOTE_H
#define MIDINOTE_H

// One note of a MIDI track: from its note-on to its note-off, in the file's
// ticks from the start of the track.
struct MidiNote
{
    int channel = 0; // 0 to 15; 9 is the percussion channel
    int pitch = 0;   // 0 to 127, 60 is middle C
    long startTick = 0;
    long endTick = 0;
    int velocity = 100; // 1 to 127, how hard the note-on struck it
};

#endif
