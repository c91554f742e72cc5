#ifndef MIXRECORDING_H
#define MIXRECORDING_H

// What the mixer played, heard as a player hears it: SDL's disk driver
// writes every buffer it mixes to a file, and the mixer watch stamps every
// buffer on the game's clock. Since the disk driver does not keep to wall
// time, a frame of the file is placed in time by its buffer's stamp, not
// by its count: a buffer is heard a buffer's length after its mix began,
// as a sound card plays out the one before it first.

#include "MixWatch.h"
#include "SDLSupport.h"

#include <QFile>
#include <QVector>
#include <QtGlobal>
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

class MixRecording
{
public:
    static constexpr int Rate = 44100;

    // Opens the mixer on the disk driver, writing to `path`; near wall
    // time for the buffer size, as the driver sleeps a buffer's length
    // between two.
    bool open(const QString& path, int bufferFrames)
    {
        file = path;
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(path));
        opened = initializeSDLAudio(bufferFrames);
        return opened;
    }

    // Takes the stamps the watch has kept: often enough that none is lost
    // (the watch keeps six seconds of the smallest buffers).
    void collect()
    {
        mixes += MixWatch::ofTheMixer().takeMixes();
    }

    // Closes the mixer and reads what it wrote. False where the file does
    // not hold the buffers stamped. A buffer whose stamp the watch lost
    // (it missed the ring while the test read it) has none.
    bool close()
    {
        collect();
        if (opened)
            Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        opened = false;
        QFile raw(file);
        if (mixes.isEmpty() || !raw.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = raw.readAll();
        const auto* samples = reinterpret_cast<const qint16*>(bytes.constData());
        const int frames = bytes.size() / 4;
        left.resize(frames);
        right.resize(frames);
        for (int i = 0; i < frames; ++i) {
            left[i] = samples[2 * i] / 32768.0f;
            right[i] = samples[2 * i + 1] / 32768.0f;
        }
        bufferFrames = mixes.first().frames;
        for (const MixWatch::Mix& mix : mixes) {
            if (mix.frames != bufferFrames)
                return false;
        }
        // The buffers the device mixed before the watch was hooked in open
        // the file unstamped.
        firstStampedFrame = frames - qint64(mixes.last().number + 1) * bufferFrames;
        return firstStampedFrame >= 0 && firstStampedFrame % bufferFrames == 0;
    }

    double bufferMs() const { return bufferFrames * 1000.0 / Rate; }

    // Whether frame `frame` of the file has a stamp.
    bool stamped(qint64 frame) const { return mixOf(frame) != nullptr; }

    // The moment frame `frame` of the file was heard, on the game's clock.
    double heardAt(qint64 frame) const
    {
        const MixWatch::Mix* mix = mixOf(frame);
        const qint64 inBuffer = frame - firstFrameOf(*mix);
        return mix->startedMs + bufferMs() + inBuffer * 1000.0 / Rate;
    }

    // The file's frame where `mix` begins.
    qint64 firstFrameOf(const MixWatch::Mix& mix) const
    {
        return firstStampedFrame + qint64(mix.number) * bufferFrames;
    }

    // The first frame heard at or after `gameMs`, or the file's end.
    qint64 frameHeardAt(double gameMs) const
    {
        for (const MixWatch::Mix& mix : mixes) {
            const double start = mix.startedMs + bufferMs();
            const double end = start + bufferMs();
            if (gameMs < end) {
                const double inBuffer = std::max(0.0, gameMs - start) * Rate / 1000.0;
                return firstFrameOf(mix) + qint64(std::ceil(inBuffer));
            }
        }
        return left.size();
    }

    // The frames where `signal` rises out of quiet, below a third of
    // `threshold` for `quietFrames`, to reach `threshold` within as many
    // frames: the first frame of the rise.
    static QVector<qint64> onsets(const QVector<float>& signal, float threshold, int quietFrames)
    {
        QVector<qint64> found;
        const float quietLevel = threshold / 3;
        int quiet = quietFrames;
        for (int i = 0; i < signal.size(); ++i) {
            if (std::abs(signal.at(i)) < quietLevel) {
                ++quiet;
                continue;
            }
            if (quiet >= quietFrames) {
                for (int j = i; j < std::min<int>(signal.size(), i + quietFrames); ++j) {
                    if (std::abs(signal.at(j)) >= threshold) {
                        found << i;
                        break;
                    }
                }
            }
            quiet = 0;
        }
        return found;
    }

    // Left minus right: what was panned hard left alone.
    QVector<float> leftAlone() const
    {
        QVector<float> difference(left.size());
        for (int i = 0; i < left.size(); ++i)
            difference[i] = left.at(i) - right.at(i);
        return difference;
    }

    QVector<MixWatch::Mix> mixes;
    QVector<float> left;
    QVector<float> right;
    int bufferFrames = 0;
    qint64 firstStampedFrame = 0;

private:
    const MixWatch::Mix* mixOf(qint64 frame) const
    {
        if (frame < firstStampedFrame || bufferFrames == 0)
            return nullptr;
        const quint64 number = quint64((frame - firstStampedFrame) / bufferFrames);
        const auto found = std::lower_bound(mixes.cbegin(), mixes.cend(), number,
                                            [](const MixWatch::Mix& mix, quint64 wanted) { return mix.number < wanted; });
        return found != mixes.cend() && found->number == number ? &*found : nullptr;
    }

    QString file;
    bool opened = false;
};

#endif
