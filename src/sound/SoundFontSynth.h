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
// SOUNDFONT-MEASUREMENT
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

    _fluid_synth_t* synth() const { return fluidSynth; }

private:
    SoundFontSynth() = default;
    bool open(QString* why);

    struct _fluid_hashtable_t* settings = nullptr;
    _fluid_synth_t* fluidSynth = nullptr;
};

#endif
