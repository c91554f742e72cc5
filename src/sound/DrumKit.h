#ifndef DRUMKIT_H
#define DRUMKIT_H

#include "DrumGroove.h"

#include <QVector>

// The samples of the drum groove and of the count-in's click, read from
// data/ the first time a song needs them, and kept for the run: frames of
// two channels, left and right, of -1 to 1 at the mixer's rate. A sample
// that cannot be read is silent.
class DrumKit
{
public:
    static const DrumKit& ofThisRun();

    const QVector<float>& sample(DrumGroove::Drum drum) const { return samples[drum]; }

private:
    DrumKit() = default;
    // False where the mixer is not open to convert the samples: nothing is
    // kept, and the next song tries again.
    bool load();

    QVector<float> samples[DrumGroove::DrumCount];
};

#endif
