#ifndef TRACKLISTING_H
#define TRACKLISTING_H

#include "MidiFile.h"

#include <QStringList>

// The tracks of a MIDI file as the player chooses among them: one line per
// track with its number, name, notes and pitch range; which one is
// imported by default and why, and which ones never are.
namespace TrackListing {
QStringList lines(const MidiFile& midi);
// "C4" for middle C.
QString pitchName(int pitch);
}

#endif
