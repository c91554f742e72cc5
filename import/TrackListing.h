#ifndef TRACKLISTING_H
#define TRACKLISTING_H

#include "MidiFile.h"

#include <QStringList>

class TuneImporter;

// The tracks of a MIDI file as the player chooses among them: one line per
// track with its number, name, notes and pitch range; which one is
// imported by default and why, which ones never are, and what goes into
// the backing; then, where a backing is asked for, a line on its key.
namespace TrackListing {
// `importer` has looked at the file; `melodyAsked` tells whether the
// player named the melody's tracks, `withBacking` whether songs get a
// backing.
QStringList lines(const TuneImporter& importer, bool melodyAsked, bool withBacking);
// "C4" for middle C.
QString pitchName(int pitch);
}

#endif
