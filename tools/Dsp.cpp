/*
 * Filters sound sample by sample and measures or scales whole signals. The biquad designs share
 * their cosine and alpha terms and differ only in the weights they build from them. Each filter
 * remembers earlier samples between calls, so a signal must be fed in order and unrelated signals
 * need separate filter objects.
 */
#include "Dsp.h"

#include "Prng.h"
#include "WavFile.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;

struct CookbookTerms
{
    double cosine, alpha;
};

CookbookTerms cookbookTerms(double frequency, double q)
{
    // Q must not be zero, and the frequency belongs between 0 and half of kSampleRate.
    const double omega = 2.0 * kPi * frequency / kSampleRate;
    return {std::cos(omega), std::sin(omega) / (2.0 * q)};
}
} // namespace

// Dividing by a0 makes the leading feedback weight 1, so process() need not divide. Inside the
// parentheses the names mean the parameters, not the members.
Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0(b0 / a0), b1(b1 / a0), b2(b2 / a0), a1(a1 / a0), a2(a2 / a0)
{
}

Biquad Biquad::lowPass(double frequency, double q)
{
    const CookbookTerms t = cookbookTerms(frequency, q);
    // A constant input passes at gain 1: both the b and the a weights sum to 2 - 2 * cosine.
    return Biquad((1 - t.cosine) / 2, 1 - t.cosine, (1 - t.cosine) / 2,
                  1 + t.alpha, -2 * t.cosine, 1 - t.alpha);
}

Biquad Biquad::highPass(double frequency, double q)
{
    const CookbookTerms t = cookbookTerms(frequency, q);
    // The b weights sum to zero, so a constant offset dies away.
    return Biquad((1 + t.cosine) / 2, -(1 + t.cosine), (1 + t.cosine) / 2,
                  1 + t.alpha, -2 * t.cosine, 1 - t.alpha);
}

Biquad Biquad::bandPass(double frequency, double q)
{
    // Constant 0 dB peak gain.
    const CookbookTerms t = cookbookTerms(frequency, q);
    return Biquad(t.alpha, 0, -t.alpha, 1 + t.alpha, -2 * t.cosine, 1 - t.alpha);
}

double Biquad::process(double input)
{
    const double output = b0 * input + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value moves first; the other way round, both memories would hold the newest
    // sample.
    x2 = x1;
    x1 = input;
    y2 = y1;
    y1 = output;
    return output;
}

// The delay must be at least 1, as process() reads the line and wraps the index by its size.
DampedComb::DampedComb(int delay, double feedback, double damping)
    : line(std::size_t(delay), 0.0), feedback(feedback), damping(damping)
{
}

double DampedComb::process(double input)
{
    const double output = line[std::size_t(index)];
    // A one-pole low-pass in the loop: with damping 0.25, three quarters of the new echo joins a
    // quarter of the previous result, so each trip round loses treble.
    filtered = output * (1 - damping) + filtered * damping;
    line[std::size_t(index)] = input + filtered * feedback;
    index = (index + 1) % int(line.size());
    return output;
}

AllPass::AllPass(int delay, double gain) : line(std::size_t(delay), 0.0), gain(gain) {}

double AllPass::process(double input)
{
    const double delayed = line[std::size_t(index)];
    const double output = delayed - gain * input;
    line[std::size_t(index)] = input + gain * delayed;
    index = (index + 1) % int(line.size());
    return output;
}

std::vector<double> whiteNoise(int length, Prng &random)
{
    std::vector<double> noise(static_cast<std::size_t>(length));
    for (double &sample : noise)
        sample = random.bipolar();
    return noise;
}

double rms(const std::vector<double> &signal)
{
    double sum = 0;
    for (double sample : signal)
        sum += sample * sample;
    // The empty case avoids 0 / 0, which would give NaN.
    return signal.empty() ? 0.0 : std::sqrt(sum / double(signal.size()));
}

double peak(const std::vector<double> &signal)
{
    double largest = 0;
    for (double sample : signal)
        largest = std::max(largest, std::abs(sample));
    return largest;
}

void scale(std::vector<double> &signal, double factor)
{
    for (double &sample : signal)
        sample *= factor;
}

double decibelsToGain(double decibels)
{
    // Amplitude, not power: -20 dB gives 0.1 and 0 dB gives 1.
    return std::pow(10.0, decibels / 20.0);
}
