#ifndef SOUNDFONTSYNTH_H
#define SOUNDFONTSYNTH_H

#include <QString>

struct _fluid_hashtable_t;
struct _fluid_synth_t;

// The synthesiser that plays MIDI backings: FluidSynth with a General MIDI
// soundfont from the system, TimGM6mb (Debian's timgm6mb-soundfont, 6 MB).
// Made the first time a song has a MIDI backing and kept for the run, so
// the soundfont is read once.
//
// Measured against FluidR3_GM (Debian's fluid-soundfont-gm) by
// bench/backing-cost, a busy band of bass, piano, strings and drums on two
// cores: the synthesiser took 47 ms of the mixer's thread a second with
// TimGM6mb and 53 ms with FluidR3, but FluidR3 is 148 MB, which the
// synthesiser reads whole into memory, and the first song with a MIDI
// backing took 163 ms to set up against 25 ms. The smaller soundfont costs
// the player nothing for a band that stays under the horn.
class SoundFontSynth
{
public:
    // Where Debian puts the soundfont.
    static const char* const SoundFontPath;
    static const char* const SoundFontPackage;
    static constexpr int SampleRate = 44100;

    // The synthesiser of the run; nullptr, with `why` a few words, where
    // the soundfont cannot be read.
    static SoundFontSynth* ofThisRun(QString* why);
    // Another soundfont for the run, before the first song needs one: the
    // benchmark measures others against TimGM6mb.
    static void useSoundFont(const QString& path);

    _fluid_synth_t* synth() const { return fluidSynth; }

    // FluidSynth renders in blocks of 64 frames, and starts what it is sent
    // at the next block it renders.
    static constexpr int Block = 64;
    // Renders `frames` frames into `left` and `right`; on the mixer's
    // thread only.
    void render(float* left, float* right, int frames);
    // The frames rendered since the synthesiser was made, which its blocks
    // follow.
    qint64 renderedFrames() const { return rendered; }
    // Every sound stops and every channel is as General MIDI starts it;
    // what the synthesiser had rendered of its current block before is
    // thrown away, so nothing of the sound before comes after.
    void reset();
private:
    SoundFontSynth() = default;
    bool open(QString* why);
    static QString& soundFontPath();

    struct _fluid_hashtable_t* settings = nullptr;
    _fluid_synth_t* fluidSynth = nullptr;
    qint64 rendered = 0;
};

#endif
