/*
 * Mixes samples into an output buffer at their moments in the song. render walks the time-ordered
 * hits with one cursor, makes a voice of each hit due before the buffer's end, then adds the
 * voices to the output. jumpTo moves only the cursor and silence drops only the voices, so a seek
 * that must also cut the sound needs both.
 */
#include "SampleHits.h"

#include "DrumKit.h"

#include <algorithm>

SampleHits::SampleHits(const QVector<Hit>& hits)
    : hits(hits)
{
}

// Each hit keeps a pointer to its sample, not a copy, so the samples must outlive the hits.
QVector<SampleHits::Hit> SampleHits::ofDrums(const QVector<DrumGroove::Hit>& drums, double msPerSlot,
                                             const DrumKit& kit)
{
    QVector<Hit> hits;
    hits.reserve(drums.size());
    for (const DrumGroove::Hit& drum : drums)
        hits.append(Hit{ drum.slot * msPerSlot, &kit.sample(drum.drum), drum.gain });
    return hits;
}

void SampleHits::jumpTo(double ms)
{
    // A hit exactly at ms is still to come: with hits at 0, 500 and 1000, jumpTo(500) sets next to
    // 1.
    next = int(std::lower_bound(hits.cbegin(), hits.cend(), ms, [](const Hit& hit, double at) { return hit.ms < at; })
               - hits.cbegin());
}

void SampleHits::silence()
{
    voiceCount = 0;
}

void SampleHits::render(const BufferSpan& span, float* out)
{
    const double end = span.endMs();
    while (next < hits.size() && hits.at(next).ms < end) {
        strike(hits.at(next), span.frameAt(hits.at(next).ms));
        ++next;
    }
    // Finished voices are squeezed out in order, so voices[0] stays the oldest, the one strike
    // drops.
    int kept = 0;
    for (int v = 0; v < voiceCount; ++v) {
        play(voices[v], span.frames, out);
        if (voices[v].at < voices[v].length)
            voices[kept++] = voices[v];
    }
    voiceCount = kept;
}

// Where every voice sounds already, the one that has sounded longest gives
// way.
void SampleHits::strike(const Hit& hit, int frame)
{
    if (!hit.sample || hit.sample->isEmpty())
        return;
    if (voiceCount == MostVoices) {
        std::copy(voices + 1, voices + MostVoices, voices);
        --voiceCount;
    }
    Voice& voice = voices[voiceCount++];
    voice.frames = hit.sample->constData();
    voice.length = hit.sample->size() / Channels;
    voice.at = -frame;
    voice.gain = hit.gain;
}

void SampleHits::play(Voice& voice, int frames, float* out)
{
    // A voice struck at frame 100 enters with at = -100, so it starts at output frame 100; after
    // 512 frames, at is 412.
    const int first = std::max(0, -voice.at);
    const int last = std::min(frames, voice.length - voice.at);
    for (int frame = first; frame < last; ++frame) {
        const float* sample = voice.frames + (voice.at + frame) * Channels;
        for (int channel = 0; channel < Channels; ++channel)
            out[frame * Channels + channel] += voice.gain * sample[channel];
    }
    voice.at += frames;
}
