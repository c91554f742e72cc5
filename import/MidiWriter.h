#ifndef MIDIWRITER_H
#define MIDIWRITER_H

#include "MidiTrack.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Writes a Standard MIDI File of type 1 through drumstick: a first track
// with the piece's name, its one tempo and its meters, then one track for
// each part, every track ending at the piece's end. Used for the backings
// of songs, the importer's and the ones made for the shipped songs.
namespace MidiWriter {

// From this tick on, bars of `numerator` notes of 1/`denominator` (a power
// of two) each.
struct Meter
{
    long tick = 0;
    int numerator = 4;
    int denominator = 4;
};

struct Score
{
    QString name;
    int ticksPerQuarter = 480;
    int microsecondsPerQuarter = 500000;
    QList<Meter> meters; // in the order of their ticks
    long endTick = 0;    // no note sounds past it
    // Each track's name, notes, drum notes and controls; its number is not
    // written.
    QList<MidiTrack> tracks;
};

QByteArray bytes(const Score& score);

}

#endif
