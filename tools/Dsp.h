#pragma once

#include <vector>

class Prng;

// A second-order IIR section with the usual audio cookbook designs.
class Biquad
{
public:
    static Biquad lowPass(double frequency, double q);
    static Biquad highPass(double frequency, double q);
    static Biquad bandPass(double frequency, double q);

    double process(double input);

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);

    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// Feedback comb with a damped loop and a Schroeder all-pass: the parts of a
// small hall reverb.
class DampedComb
{
public:
    DampedComb(int delay, double feedback, double damping);
    double process(double input);

private:
    std::vector<double> line;
    int index = 0;
    double feedback, damping, filtered = 0;
};

class AllPass
{
public:
    AllPass(int delay, double gain);
    double process(double input);

private:
    std::vector<double> line;
    int index = 0;
    double gain;
};

// Every sound of the game loops, so filters run over one period as if it
// repeated for ever: a warm-up pass over the whole signal brings the filter
// to the state it would have at the start of any later period, and the
// second pass keeps that steady state. The result is exactly periodic, with
// no seam where the loop wraps.
template <typename Filter>
void filterAsLoop(std::vector<double> &signal, Filter filter, int warmUpPasses = 1)
{
    for (int pass = 0; pass < warmUpPasses; ++pass)
        for (double sample : signal)
            filter.process(sample);
    for (double &sample : signal)
        sample = filter.process(sample);
}

std::vector<double> whiteNoise(int length, Prng &random);
double rms(const std::vector<double> &signal);
double peak(const std::vector<double> &signal);
void scale(std::vector<double> &signal, double factor);
double decibelsToGain(double decibels);
