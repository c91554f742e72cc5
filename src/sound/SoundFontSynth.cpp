#include "SoundFontSynth.h"

#include "RegularFile.h"

#include <QFile>
#include <fluidsynth.h>
#include <memory>

const char* const SoundFontSynth::SoundFontPath = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const char* const SoundFontSynth::SoundFontPackage = "timgm6mb-soundfont";

namespace {

// FluidSynth's own gain is 0.2, for a file of many loud channels; the
// game's backings are a few instruments under the horn.
const double SynthGain = 0.6;

// FluidSynth tells of its work on the console; the game tells in its own
// words what went wrong.
void quiet(int, const char*, void*)
{
}

} // namespace

SoundFontSynth* SoundFontSynth::ofThisRun(QString* why)
{
    // Never deleted: the mixer's thread may play it until the very end of
    // the run.
    static SoundFontSynth* made = nullptr;
    static QString whyNot;
    if (!made && whyNot.isEmpty()) {
        std::unique_ptr<SoundFontSynth> synth(new SoundFontSynth);
        if (synth->open(&whyNot))
            made = synth.release();
    }
    if (!made)
        *why = whyNot;
    return made;
}

QString& SoundFontSynth::soundFontPath()
{
    static QString path = QString::fromLatin1(SoundFontPath);
    return path;
}

void SoundFontSynth::useSoundFont(const QString& path)
{
    soundFontPath() = path;
}

bool SoundFontSynth::open(QString* why)
{
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
        fluid_set_log_function(level, quiet, nullptr);
    const QString path = soundFontPath();
    // A link, as the alternatives system makes, is followed; anything but a
    // file at its end is refused before the synthesiser reads it.
    const QString notAFile = RegularFile::whatElseIsAt(path);
    if (!QFile::exists(path) || !notAFile.isEmpty()) {
        *why = QStringLiteral("no General MIDI soundfont at %1 (Debian package %2)")
                   .arg(path, QString::fromLatin1(SoundFontPackage));
        return false;
    }
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", SampleRate);
    fluid_settings_setnum(settings, "synth.gain", SynthGain);
    // The mixer's thread alone plays it; no thread of the synthesiser's own.
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluidSynth = new_fluid_synth(settings);
    if (!fluidSynth || fluid_synth_sfload(fluidSynth, QFile::encodeName(path).constData(), 1) == FLUID_FAILED) {
        *why = QStringLiteral("the soundfont %1 cannot be read").arg(path);
        if (fluidSynth)
            delete_fluid_synth(fluidSynth);
        delete_fluid_settings(settings);
        fluidSynth = nullptr;
        settings = nullptr;
        return false;
    }
    return true;
}

void SoundFontSynth::render(float* left, float* right, int frames)
{
    fluid_synth_write_float(fluidSynth, frames, left, 0, 1, right, 0, 1);
    rendered += frames;
}

void SoundFontSynth::reset()
{
    fluid_synth_system_reset(fluidSynth);
    const int rest = int((Block - rendered % Block) % Block);
    float left[Block];
    float right[Block];
    render(left, right, rest);
}
