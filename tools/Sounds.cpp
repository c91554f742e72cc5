#include "Sounds.h"

#include "Dsp.h"
#include "Prng.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// --- The instrument ---------------------------------------------------------

// Every note loops over 1.5 s. Each periodic part of a note completes a whole
// number of cycles in that time, so the loop wraps without a click.
constexpr int kNoteLoopFrames = 66150;

// Fundamentals as whole cycles per loop: 233.3, 262, 294 and 349.3 Hz,
// B flat, C, D and F, the horn's own B flat and the notes above it.
constexpr std::array<int, kNoteCount> kNoteCyclesPerLoop = {350, 393, 441, 524};

constexpr int kNoteVibratoCyclesPerLoop = 5;   // 3.3 Hz, slow and gentle
constexpr double kNoteVibratoDepth = 0.0045;   // about 8 cents each way
constexpr int kNoteSwellCyclesPerLoop = 2;     // the player's breath
constexpr double kNoteSwellDepth = 0.035;
constexpr double kNotePeakDecibels = -3.0;
constexpr double kBreathDecibels = -24.0;      // breath noise below the tone
// Start the loop half a cycle after the lips snap shut, in the calm middle
// of the waveform rather than on its steep edge.
constexpr double kNoteStartPhase = kPi;

// A plastic horn's lips buzz hard: the tone is saturated a little, and
// asymmetrically, which adds even harmonics and grit.
constexpr double kLipDrive = 2.4;
constexpr double kLipBias = 0.35;

constexpr double kNoteBrightness = 5000;          // Hz
constexpr double kNoteHighestHarmonic = 11000;    // Hz, well below Nyquist even at the vibrato's top

struct HornVoice
{
    int loopFrames;
    int cyclesPerLoop;
    int vibratoCyclesPerLoop;
    double vibratoDepth;
    double vibratoPhase;
    double startPhase;   // where in its cycle the waveform starts
    double brightness;   // where the harmonics start to fall away, in Hz
    double highestHarmonicFrequency;
};

double fundamentalFrequency(const HornVoice &voice)
{
    return double(voice.cyclesPerLoop) * kSampleRate / voice.loopFrames;
}

// Phase of the fundamental at a frame, vibrato included. The vibrato's phase
// excursion returns to its start after a whole number of vibrato cycles, so
// the phase at the end of the loop is a whole number of turns.
double hornPhase(const HornVoice &voice, int frame)
{
    const std::int64_t turns = std::int64_t(voice.cyclesPerLoop) * frame % voice.loopFrames;
    const double steady = kTwoPi * double(turns) / voice.loopFrames;
    const double vibratoAngle =
        kTwoPi * double(std::int64_t(voice.vibratoCyclesPerLoop) * frame % voice.loopFrames)
        / voice.loopFrames;
    const double excursion =
        voice.vibratoDepth * voice.cyclesPerLoop / voice.vibratoCyclesPerLoop;
    return voice.startPhase + steady - excursion * (std::cos(vibratoAngle + voice.vibratoPhase) - std::cos(voice.vibratoPhase));
}

double bump(double frequency, double centre, double width)
{
    const double distance = (frequency - centre) / width;
    return std::exp(-0.5 * distance * distance);
}

// The horn's spectrum: many harmonics, a nasal hump near 1.2 kHz and a
// brassy one near 2.6 kHz, falling away above the voice's brightness.
double harmonicLevel(int harmonic, double frequency, double brightness)
{
    const double tilt = 1.0 / std::pow(double(harmonic), 0.55);
    const double formants = 0.6 + 1.1 * bump(frequency, 1200, 450) + 0.7 * bump(frequency, 2600, 650);
    const double rollOff = 1.0 / (1.0 + std::pow(frequency / brightness, 3.0));
    const double weakFundamental = harmonic == 1 ? 0.75 : 1.0;
    return tilt * formants * rollOff * weakFundamental;
}

std::vector<double> hornTone(const HornVoice &voice, Prng &random)
{
    const double fundamental = fundamentalFrequency(voice);
    std::vector<double> levels, phases;
    for (int harmonic = 1; harmonic * fundamental < voice.highestHarmonicFrequency; ++harmonic) {
        levels.push_back(harmonicLevel(harmonic, harmonic * fundamental, voice.brightness));
        // Nearly aligned phases keep the sharp, buzzy pulse of the lips.
        phases.push_back(0.5 * random.bipolar());
    }

    std::vector<double> tone(std::size_t(voice.loopFrames));
    for (int frame = 0; frame < voice.loopFrames; ++frame) {
        const double phase = hornPhase(voice, frame);
        double sum = 0;
        for (std::size_t h = 0; h < levels.size(); ++h)
            sum += levels[h] * std::sin(double(h + 1) * phase + phases[h]);
        tone[std::size_t(frame)] = sum;
    }
    return tone;
}

void saturateLikeLips(std::vector<double> &tone)
{
    scale(tone, 1.0 / peak(tone));
    const double offset = std::tanh(kLipBias);
    for (double &sample : tone)
        sample = std::tanh(kLipDrive * sample + kLipBias) - offset;
    double mean = 0;
    for (double sample : tone)
        mean += sample;
    mean /= double(tone.size());
    for (double &sample : tone)
        sample -= mean;
}

// Breath hissing through the mouthpiece, puffed out with every lip pulse.
std::vector<double> breathNoise(const HornVoice &voice, Prng &random)
{
    std::vector<double> breath = whiteNoise(voice.loopFrames, random);
    filterAsLoop(breath, Biquad::bandPass(3200, 0.6));
    filterAsLoop(breath, Biquad::highPass(900, 0.7));
    for (int frame = 0; frame < voice.loopFrames; ++frame) {
        const double pulse = 0.5 + 0.5 * std::cos(hornPhase(voice, frame));
        breath[std::size_t(frame)] *= 0.35 + 0.65 * pulse * pulse;
    }
    return breath;
}

// The slow swell of the player's breath; whole cycles per loop.
double breathSwell(int frame)
{
    const double angle = kTwoPi * kNoteSwellCyclesPerLoop * frame / kNoteLoopFrames;
    return 1.0 + kNoteSwellDepth * std::sin(angle + 0.7);
}

// --- The stadium ------------------------------------------------------------

constexpr int kStadiumLoopFrames = 8 * kSampleRate;   // 8 s; 0.125 Hz per cycle
constexpr int kStadiumChannels = 2;
constexpr double kStadiumRmsDecibels = -24.0;
constexpr double kHornsToCrowdDecibels = -5.0;
constexpr double kStadiumCrossFeed = 0.45;            // how much each side hears the other
constexpr double kReverbWet = 0.55;
constexpr double kSyllableDepth = 0.15;           // the murmur's quick rise and fall
constexpr double kDistanceLowPass = 2200;         // Hz: the far side of the pitch sounds dull
constexpr int kStereoSpreadFrames = 23;           // the right side's echoes come a little later

// Horns across the stadium: duller than the player's own, each with a
// vibrato of its own speed.
constexpr double kDistantHornBrightness = 1800;
constexpr double kDistantHornHighestHarmonic = 5000;
constexpr double kDistantHornVibratoDepth = 0.004;
constexpr int kSlowestDistantVibratoCycles = 21;  // per loop: 2.6 Hz

constexpr std::array<int, 4> kReverbCombDelays = {1557, 1617, 1491, 1422};
constexpr double kReverbFeedback = 0.8;           // about a second to die away
constexpr double kReverbDamping = 0.3;
constexpr std::array<int, 2> kReverbAllPassDelays = {556, 225};
constexpr double kReverbAllPassGain = 0.5;

struct DistantHorn
{
    int cyclesPerLoop;     // 8 cycles per Hz
    int blowsPerLoop;      // how often it comes and goes
    double blowPhase;
    double pan;            // 0 left, 1 right
    double level;
};

// A swarm of horns around the B flat every horn in the stands plays, each a
// little out of tune, coming and going at its own pace.
const std::array<DistantHorn, 7> kDistantHorns = {{
    {1864, 1, 0.3, 0.20, 1.00},   // 233.0 Hz
    {1851, 2, 2.1, 0.80, 0.85},   // 231.4 Hz
    {1877, 1, 4.0, 0.55, 0.90},   // 234.6 Hz
    {1890, 3, 1.2, 0.35, 0.60},   // 236.3 Hz
    {1842, 2, 5.1, 0.65, 0.70},   // 230.3 Hz
    {2349, 1, 2.8, 0.10, 0.45},   // 293.6 Hz, someone with a shorter horn
    {1169, 1, 0.9, 0.90, 0.50},   // 146.1 Hz, a long one far away
}};

std::vector<double> murmurChannel(Prng &random)
{
    const std::vector<double> source = whiteNoise(kStadiumLoopFrames, random);
    std::vector<double> voices = source, chatter = source, rumble = source;
    filterAsLoop(voices, Biquad::bandPass(420, 0.9));
    filterAsLoop(chatter, Biquad::bandPass(1350, 1.3));
    filterAsLoop(rumble, Biquad::lowPass(150, 0.7));

    std::vector<double> murmur(source.size());
    for (std::size_t i = 0; i < source.size(); ++i)
        murmur[i] = voices[i] + 0.45 * chatter[i] + 0.6 * rumble[i];
    return murmur;
}

// Many voices rise and fall together in syllables and in long swells.
std::vector<double> crowdEnvelope(Prng &random)
{
    std::vector<double> syllables = whiteNoise(kStadiumLoopFrames, random);
    filterAsLoop(syllables, Biquad::lowPass(5, 0.7), 2);
    scale(syllables, kSyllableDepth / rms(syllables));

    std::vector<double> envelope(static_cast<std::size_t>(kStadiumLoopFrames));
    for (int frame = 0; frame < kStadiumLoopFrames; ++frame) {
        const double turn = kTwoPi * frame / kStadiumLoopFrames;
        const double swell = 1.0 + 0.30 * std::sin(turn + 0.4) + 0.18 * std::sin(2 * turn + 2.5)
                             + 0.08 * std::sin(5 * turn + 1.1);
        envelope[std::size_t(frame)] = swell * (1.0 + syllables[std::size_t(frame)]);
    }
    return envelope;
}

Sound crowdMurmur(Prng &random)
{
    const std::vector<double> left = murmurChannel(random);
    const std::vector<double> right = murmurChannel(random);
    const std::vector<double> envelope = crowdEnvelope(random);

    Sound crowd;
    crowd.channels = kStadiumChannels;
    crowd.samples.resize(std::size_t(kStadiumLoopFrames * kStadiumChannels));
    for (std::size_t i = 0; i < left.size(); ++i) {
        crowd.samples[2 * i] = envelope[i] * (left[i] + kStadiumCrossFeed * right[i]);
        crowd.samples[2 * i + 1] = envelope[i] * (right[i] + kStadiumCrossFeed * left[i]);
    }
    return crowd;
}

// Zero while the horn rests, rising and falling smoothly while it blows.
double blowEnvelope(const DistantHorn &horn, int frame)
{
    const double angle = kTwoPi * horn.blowsPerLoop * frame / kStadiumLoopFrames + horn.blowPhase;
    const double lift = std::max(0.0, std::sin(angle));
    return lift * lift;
}

Sound distantHorns(Prng &random)
{
    Sound horns;
    horns.channels = kStadiumChannels;
    horns.samples.assign(std::size_t(kStadiumLoopFrames * kStadiumChannels), 0.0);
    int vibratoCycles = kSlowestDistantVibratoCycles;
    for (const DistantHorn &horn : kDistantHorns) {
        const HornVoice voice{kStadiumLoopFrames, horn.cyclesPerLoop, vibratoCycles++,
                              kDistantHornVibratoDepth, random.range(0, kTwoPi), random.range(0, kTwoPi),
                              kDistantHornBrightness, kDistantHornHighestHarmonic};
        std::vector<double> tone = hornTone(voice, random);
        scale(tone, horn.level / rms(tone));
        const double leftGain = std::cos(horn.pan * kPi / 2), rightGain = std::sin(horn.pan * kPi / 2);
        for (int frame = 0; frame < kStadiumLoopFrames; ++frame) {
            const double sample = tone[std::size_t(frame)] * blowEnvelope(horn, frame);
            horns.samples[std::size_t(2 * frame)] += leftGain * sample;
            horns.samples[std::size_t(2 * frame + 1)] += rightGain * sample;
        }
    }
    return horns;
}

std::vector<double> channel(const Sound &sound, int index)
{
    std::vector<double> samples(std::size_t(sound.frameCount()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = sound.samples[i * std::size_t(sound.channels) + std::size_t(index)];
    return samples;
}

// A small hall: four damped combs and two all-passes per side, with the right
// side's delays a little longer so that the two sides differ.
std::vector<double> hallReverb(const std::vector<double> &dry, int spread)
{
    // The echoes of one loop ring on into the next, so the filters warm up
    // over two whole loops before the loop that is kept.
    constexpr int kWarmUpLoops = 2;
    std::vector<double> wet(dry.size(), 0.0);
    for (int delay : kReverbCombDelays) {
        std::vector<double> comb = dry;
        filterAsLoop(comb, DampedComb(delay + spread, kReverbFeedback, kReverbDamping), kWarmUpLoops);
        for (std::size_t i = 0; i < wet.size(); ++i)
            wet[i] += comb[i] / double(kReverbCombDelays.size());
    }
    for (int delay : kReverbAllPassDelays)
        filterAsLoop(wet, AllPass(delay + spread, kReverbAllPassGain), kWarmUpLoops);
    return wet;
}

// Far away across the pitch: dull, and mostly heard as echo.
void makeDistant(Sound &sound)
{
    for (int side = 0; side < kStadiumChannels; ++side) {
        std::vector<double> dry = channel(sound, side);
        filterAsLoop(dry, Biquad::lowPass(kDistanceLowPass, 0.7));
        const std::vector<double> wet = hallReverb(dry, side * kStereoSpreadFrames);
        for (std::size_t i = 0; i < dry.size(); ++i)
            sound.samples[i * kStadiumChannels + std::size_t(side)] =
                (1 - kReverbWet) * dry[i] + kReverbWet * wet[i];
    }
}

// --- The drums --------------------------------------------------------------

constexpr double kKickSeconds = 0.4;
constexpr double kKickLowestPitch = 48;     // Hz, where the skin settles
constexpr double kKickPitchDrop = 115;      // Hz more at the beater's strike
constexpr double kKickPitchFall = 0.03;     // s
constexpr double kKickDecay = 0.13;         // s
constexpr double kKickBeaterDecay = 0.004;  // s: the felt's thump
constexpr double kKickPeakDecibels = -2.0;

constexpr double kSnareSeconds = 0.3;
constexpr double kSnareShellPitch = 190;    // Hz
constexpr double kSnareShellDecay = 0.045;
constexpr double kSnareWireDecay = 0.075;
constexpr double kSnareWireLevel = 0.8;
constexpr double kSnarePeakDecibels = -4.0;

constexpr double kHiHatSeconds = 0.12;
constexpr double kHiHatDecay = 0.02;
constexpr double kHiHatPeakDecibels = -7.0;

// A wood block, bright and short: a count a player hears over anything.
constexpr double kClickSeconds = 0.07;
constexpr double kClickPitch = 1650;        // Hz
constexpr double kClickOvertone = 2.73;     // a block's first overtone
constexpr double kClickDecay = 0.012;
constexpr double kClickPeakDecibels = -3.0;

// The last few milliseconds of a hit fall smoothly to silence.
constexpr double kDrumTailSeconds = 0.005;

int framesOf(double seconds)
{
    return int(std::lround(seconds * kSampleRate));
}

double secondsAt(int frame)
{
    return double(frame) / kSampleRate;
}

Sound finishedDrum(std::vector<double> samples, double peakDecibels)
{
    const int tail = framesOf(kDrumTailSeconds);
    const int length = int(samples.size());
    for (int frame = std::max(0, length - tail); frame < length; ++frame)
        samples[std::size_t(frame)] *= double(length - 1 - frame) / tail;
    scale(samples, decibelsToGain(peakDecibels) / peak(samples));
    Sound sound;
    sound.samples = std::move(samples);
    return sound;
}

// Noise through the given filter, dying away at `decay`.
std::vector<double> decayingNoise(int length, double decay, Biquad filter, Prng &random)
{
    std::vector<double> noise = whiteNoise(length, random);
    for (int frame = 0; frame < length; ++frame)
        noise[std::size_t(frame)] = filter.process(noise[std::size_t(frame)]) * std::exp(-secondsAt(frame) / decay);
    return noise;
}

} // namespace

Sound makeKick()
{
    Prng random(0x4B1C4ull);
    const int length = framesOf(kKickSeconds);
    const std::vector<double> beater = decayingNoise(length, kKickBeaterDecay, Biquad::lowPass(1800, 0.7), random);
    std::vector<double> kick(static_cast<std::size_t>(length), 0.0);
    double phase = 0;
    for (int frame = 0; frame < length; ++frame) {
        const double t = secondsAt(frame);
        const double pitch = kKickLowestPitch + kKickPitchDrop * std::exp(-t / kKickPitchFall);
        kick[std::size_t(frame)] = std::sin(phase) * std::exp(-t / kKickDecay) + 0.6 * beater[std::size_t(frame)];
        phase += kTwoPi * pitch / kSampleRate;
    }
    return finishedDrum(kick, kKickPeakDecibels);
}

Sound makeSnare()
{
    Prng random(0x5A4E7ull);
    const int length = framesOf(kSnareSeconds);
    const std::vector<double> wires = decayingNoise(length, kSnareWireDecay, Biquad::highPass(1400, 0.7), random);
    std::vector<double> snare(static_cast<std::size_t>(length), 0.0);
    for (int frame = 0; frame < length; ++frame) {
        const double t = secondsAt(frame);
        const double shell = std::sin(kTwoPi * kSnareShellPitch * t) + 0.5 * std::sin(kTwoPi * 1.6 * kSnareShellPitch * t);
        snare[std::size_t(frame)] = shell * std::exp(-t / kSnareShellDecay) + kSnareWireLevel * wires[std::size_t(frame)];
    }
    return finishedDrum(snare, kSnarePeakDecibels);
}

Sound makeHiHat()
{
    Prng random(0x4A7ull);
    const int length = framesOf(kHiHatSeconds);
    std::vector<double> hat = decayingNoise(length, kHiHatDecay, Biquad::highPass(7000, 0.8), random);
    Biquad sheen = Biquad::bandPass(10000, 1.2);
    for (double &sample : hat)
        sample += 0.5 * sheen.process(sample);
    return finishedDrum(hat, kHiHatPeakDecibels);
}

Sound makeClick()
{
    const int length = framesOf(kClickSeconds);
    std::vector<double> click(static_cast<std::size_t>(length), 0.0);
    for (int frame = 0; frame < length; ++frame) {
        const double t = secondsAt(frame);
        const double ring = std::sin(kTwoPi * kClickPitch * t) + 0.4 * std::sin(kTwoPi * kClickOvertone * kClickPitch * t);
        click[std::size_t(frame)] = ring * std::exp(-t / kClickDecay);
    }
    return finishedDrum(click, kClickPeakDecibels);
}

Sound makeVuvuzelaNote(int note)
{
    Prng random(0xB0BAFE77ull + std::uint64_t(note));
    const HornVoice voice{kNoteLoopFrames, kNoteCyclesPerLoop[std::size_t(note - 1)],
                          kNoteVibratoCyclesPerLoop, kNoteVibratoDepth, 0.0, kNoteStartPhase,
                          kNoteBrightness, kNoteHighestHarmonic};
    std::vector<double> tone = hornTone(voice, random);
    saturateLikeLips(tone);

    std::vector<double> breath = breathNoise(voice, random);
    scale(breath, rms(tone) * decibelsToGain(kBreathDecibels) / rms(breath));

    Sound sound;
    sound.samples.resize(tone.size());
    for (int frame = 0; frame < kNoteLoopFrames; ++frame) {
        const std::size_t i = std::size_t(frame);
        sound.samples[i] = breathSwell(frame) * tone[i] + breath[i];
    }
    scale(sound.samples, decibelsToGain(kNotePeakDecibels) / peak(sound.samples));
    return sound;
}

Sound makeStadiumNoise()
{
    Prng random(0x5EA7ED5EA7ull);
    Sound crowd = crowdMurmur(random);
    Sound horns = distantHorns(random);
    scale(horns.samples, rms(crowd.samples) / rms(horns.samples) * decibelsToGain(kHornsToCrowdDecibels));
    for (std::size_t i = 0; i < crowd.samples.size(); ++i)
        crowd.samples[i] += horns.samples[i];
    makeDistant(crowd);
    scale(crowd.samples, decibelsToGain(kStadiumRmsDecibels) / rms(crowd.samples));
    return crowd;
}
