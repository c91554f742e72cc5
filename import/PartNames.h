#ifndef PARTNAMES_H
#define PARTNAMES_H

#include <QString>

// What the name of a track or of a file says about the part it holds, in
// any case and whatever numbers come with it ("Melody 1", "SlapBass",
// "Track7").
namespace PartNames {
// Named as the tune: a melody, lead, vocal or solo part.
bool namesMelody(const QString& name);
// Named as drums, bass or percussion, whatever channel it plays on.
bool namesRhythmSection(const QString& name);
// A name that would fit any piece rather than name this one: empty,
// numbers alone, or only words like "Track", "Untitled", "Piano" or the
// name of a part.
bool isGeneric(const QString& name);
}

#endif
