#ifndef SAMPLEHITS_H
#define SAMPLEHITS_H

#include "BackingSource.h"
#include "DrumGroove.h"

#include <QVector>

class DrumKit;

// Samples struck at moments of the song, each from its very frame: the
// drum groove, the count-in's clicks. A sample once struck sounds to its
// end, beside the ones struck after it.
class SampleHits : public BackingSource
{
public:
    struct Hit
    {
        double ms = 0.0;
        const QVector<float>* sample = nullptr;
        float gain = 1.0f;
    };
    // More hits at once than the groove ever strikes.
    static constexpr int MostVoices = 16;

    // `hits` in the order of their moments.
    explicit SampleHits(const QVector<Hit>& hits);
    // The drums' hits of a song whose slots last `msPerSlot`.
    static QVector<Hit> ofDrums(const QVector<DrumGroove::Hit>& drums, double msPerSlot, const DrumKit& kit);

    void jumpTo(double ms) override;
    void silence() override;
    void render(const BufferSpan& span, float* out) override;

private:
    struct Voice
    {
        const float* frames = nullptr;
        int length = 0;
        // The voice's frame at the first frame of the next buffer; below 0
        // while it has yet to start.
        int at = 0;
        float gain = 1.0f;
    };

    void strike(const Hit& hit, int frame);
    void play(Voice& voice, int frames, float* out);

    QVector<Hit> hits;
    int next = 0;
    Voice voices[MostVoices];
    int voiceCount = 0;
};

#endif
