#pragma once

#include <QString>
#include <vector>

// Sound as the generator builds it: interleaved frames of floating point
// samples in -1..1, at the game's mixing rate.
struct Sound
{
    int channels = 1;
    std::vector<double> samples;

    int frameCount() const { return int(samples.size()) / channels; }
};

constexpr int kSampleRate = 44100;

// Writes 16-bit PCM little-endian RIFF/WAVE; false if the file cannot be written.
bool writeWav(const QString &path, const Sound &sound);
