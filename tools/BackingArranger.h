#ifndef BACKINGARRANGER_H
#define BACKINGARRANGER_H

#include "BackingChart.h"
#include "MidiWriter.h"

#include <QHash>
#include <QString>
#include <QVector>

// Plays a chart over the slots of its song: slot 0 of the song is tick 0
// of the backing, a slot lasts as long as it does in the song at the
// song's tempo, and the backing ends with the song's last slot. The parts
// play the steps of their grooves slot by slot over the chords of each
// bar; a chord held over a change of chord is struck again as the new one,
// and a part's chords move to the nearest inversion.
class BackingArranger
{
public:
    static constexpr int TicksPerQuarter = 480;

    // False, with `error()` saying why, when the chart's bars do not
    // cover the song's slots, with no bar to spare.
    bool arrange(const BackingChart& chart, const QString& name, int bpm, int slotCount);

    const MidiWriter::Score& score() const { return result; }
    const QString& error() const { return failure; }

private:
    // What a part is sounding: its notes, since when, and what struck them.
    struct Sounding
    {
        QVector<int> pitches;
        long startSlot = 0;
        QString step;
        Chord chord;
    };

    bool fail(const QString& why);
    void playPart(int part, const QString& step, const Chord& chord, int slot);
    void strike(int part, const QString& step, const Chord& chord, int slot);
    void release(int part, int slot);
    void playDrum(int drumNote, const QString& step, int slot);
    QVector<int> voiced(int part, const Chord& chord);
    long tickOf(int slot) const { return long(slot) * slotTicks; }

    const BackingChart* chart = nullptr;
    MidiWriter::Score result;
    QString failure;
    long slotTicks = 0;
    int lastSlot = 0;
    QVector<Sounding> sounding;
    QVector<QVector<int>> lastVoicing;
};

#endif
