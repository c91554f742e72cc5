/*
 * Turns a Sound into a WAV file. The header comes first because it states the size of the data
 * after it, then each sample follows as a 16-bit integer. All bytes are gathered in memory before
 * the file is opened.
 */
#include "WavFile.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kBytesPerSample = 2;
constexpr double kFullScale = 32767.0;

void appendLittleEndian(QByteArray &bytes, std::uint32_t value, int byteCount)
{
    // Lowest byte first: 44100 (0xAC44) in four bytes becomes 44 AC 00 00.
    for (int i = 0; i < byteCount; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

std::int16_t toPcm(double sample)
{
    // Keeps the rounded value within 16 bits: 1.5 gives 32767, where unclamped it would not fit.
    const double clamped = std::clamp(sample, -1.0, 1.0);
    return std::int16_t(std::lround(clamped * kFullScale));
}

QByteArray header(const Sound &sound)
{
    const std::uint32_t dataBytes = std::uint32_t(sound.samples.size()) * kBytesPerSample;
    const std::uint32_t blockAlign = std::uint32_t(sound.channels) * kBytesPerSample;
    QByteArray bytes;
    bytes.append("RIFF");
    // Counts what follows this field: 4 for WAVE, 24 for the format chunk, 8 for the data chunk's
    // header, then the samples.
    appendLittleEndian(bytes, 36 + dataBytes, 4);
    bytes.append("WAVE");
    bytes.append("fmt ");
    appendLittleEndian(bytes, 16, 4);                  // size of the format chunk
    appendLittleEndian(bytes, 1, 2);                   // PCM
    appendLittleEndian(bytes, std::uint32_t(sound.channels), 2);
    appendLittleEndian(bytes, kSampleRate, 4);
    appendLittleEndian(bytes, kSampleRate * blockAlign, 4);
    appendLittleEndian(bytes, blockAlign, 2);
    appendLittleEndian(bytes, 8 * kBytesPerSample, 2); // bits per sample
    bytes.append("data");
    appendLittleEndian(bytes, dataBytes, 4);
    return bytes;
}

} // namespace

bool writeWav(const QString &path, const Sound &sound)
{
    QByteArray bytes = header(sound);
    bytes.reserve(bytes.size() + int(sound.samples.size()) * kBytesPerSample);
    for (double sample : sound.samples)
        appendLittleEndian(bytes, std::uint16_t(toPcm(sample)), kBytesPerSample);

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write also counts as failure.
    return file.write(bytes) == bytes.size();
}
