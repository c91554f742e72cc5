#ifndef TUNEBACKING_H
#define TUNEBACKING_H

#include "MidiFile.h"
#include "SongTiming.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

// The band behind a tune's melody, which the game plays under the song:
// every other track of the file, and the drums of all of them, the
// melody's tracks included. A song's backing is cut as the song is, from
// its slot 0 to its end, at the song's one tempo, and moved into the
// horn's key; what set up the channels before the cut (instruments,
// volumes, the pedal) is set again at its start.
class TuneBacking
{
public:
    TuneBacking(const MidiFile& midi, const QList<int>& melodyTracks);

    // Whether anything of the file plays beside the melody.
    bool isEmpty() const { return tracksWithNotes.isEmpty() && tracksWithDrums.isEmpty(); }
    // The tracks whose notes it takes, and those whose drums it takes, by
    // number; a track of the melody gives its drums alone.
    const QList<int>& noteTracks() const { return tracksWithNotes; }
    const QList<int>& drumTracks() const { return tracksWithDrums; }

    // The backing of one song as a Standard MIDI File named `name`, moved
    // `shift` semitones; empty when no note of it falls inside the song.
    QByteArray fileFor(const SongTiming& timing, int shift, const QString& name) const;

private:
    struct Cut;
    MidiTrack partOf(const MidiTrack& track, const Cut& cut) const;
    QVector<MidiControl> channelSetUp(const Cut& cut, int channel) const;

    const MidiFile& midi;
    QSet<int> melody;
    QList<int> tracksWithNotes;
    QList<int> tracksWithDrums;
    QSet<int> soundingChannels;
};

#endif
