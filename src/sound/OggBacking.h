#ifndef OGGBACKING_H
#define OGGBACKING_H

#include "BackingSource.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>

struct OggVorbis_File;
namespace RubberBand {
class RubberBandStretcher;
}

// A recorded backing, an Ogg Vorbis file held in memory and decoded as it
// plays: each frame of the mix takes the recording at the song's moment,
// between two of the file's frames where it falls between them. So the
// recording follows the song wherever it goes, at the file's own rate
// whatever the mixer's, and catches up with the song's clock by playing a
// little faster or slower, never by a jump that would click.
//
// A song practised slower plays the recording slower with its pitch kept:
// the recording, read as at full speed, goes through a time stretcher, and
// each frame of the mix takes the stretched recording at the song's
// moment, in the same way. So a slower recording follows the song as the
// recording at full speed does, and is the same recording, slower.
class OggBacking : public BackingSource
{
public:
    ~OggBacking() override;

    // The backing of `bytes`, a whole Ogg Vorbis file; nullptr, with `why`
    // a few words, where it cannot be decoded.
    static std::unique_ptr<OggBacking> open(const QByteArray& bytes, QString* why);

    int fileRate() const { return rate; }
    qint64 fileFrames() const { return length; }

    // The speed of the song the backing plays for next, in percent of its
    // tempo; set up here, on the game's thread, while no mixer plays it, so
    // that the mixer's thread never allocates for it.
    void setSpeed(int speedPercent);
    int speedPercent() const { return percent; }

    void jumpTo(double ms) override;
    void silence() override;
    void render(const BufferSpan& span, float* out) override;

private:
    // The decoded frames kept: half a second at most rates, ahead of the
    // moment played and a little behind it.
    static constexpr int KeptDecoded = 32768;

    // Frames of two channels kept in order from the frame `from` on, the
    // oldest making room for the newest.
    struct Kept
    {
        QVector<float> frames;
        qint64 from = 0;
        int count = 0;

        qint64 end() const { return from + count; }
        void startAt(qint64 frame)
        {
            from = frame;
            count = 0;
        }
        const float* at(qint64 frame) const { return frames.constData() + (frame - from) * Channels; }
        // Where `added` frames after the last go; no more than all there is
        // room for.
        float* append(int added);
    };

    OggBacking();
    // The recording from the song's moment `fromMs` on, a frame every
    // `stepMs`, added to `out`.
    void addRecording(double fromMs, double stepMs, int frames, float* out);
    void addStretched(const BufferSpan& span, float* out);
    // The stretched frame `frame`, of two channels, counted from the
    // moment the stretcher last started at.
    const float* stretchedAt(qint64 frame);
    void startStretching(double ms);
    // A jump while the stretched recording plays: what it would have
    // played next fades out under the new moment, as the stretcher's
    // sound at the new moment cannot take up the old one's wave.
    void jumpStretched(double ms);
    float stretchedFrame(double at, int channel);
    void stretchMore();
    double stretchedFrameMs() const;
    // The decoder reads the file from memory through these.
    static size_t readBytes(void* into, size_t size, size_t count, void* backing);
    static int seekBytes(void* backing, std::int64_t offset, int whence);
    static long tellBytes(void* backing);
    // The file's frame `frame`, of two channels; silence outside the file.
    const float* frameAt(qint64 frame);
    void decodeFrom(qint64 frame);
    void decodeMore();

    QByteArray bytes;
    qint64 readAt = 0;
    std::unique_ptr<OggVorbis_File> file;
    int rate = 0;
    int fileChannels = 0;
    qint64 length = 0;
    // The file's frames decoded.
    Kept decoded;
    // Whether the file has no more frames after those kept.
    bool ended = false;
    const float silent[Channels] = { 0.0f, 0.0f };

    int percent = 100;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher;
    // The song's moment of the stretched frame 0, and the next moment of
    // the recording the stretcher is given.
    double stretchedFromMs = 0.0;
    double fedMs = 0.0;
    // Stretched frames still to be dropped: the stretcher's own delay.
    int toDrop = 0;
    Kept stretched;
    // Whether the stretched recording is being heard: from its first
    // render to a pause or a new play.
    bool sounding = false;
    double nextMs = 0.0;
    double lastStepMs = 0.0;
    // The frames of the mix after a jump that fade in, and what fades out
    // under them.
    QVector<float> fadingOut;
    int fadedFrames = 0;
    // What goes in and comes out of the stretcher, a channel at a time.
    QVector<float> fed;
    QVector<float> feedLeft;
    QVector<float> feedRight;
};

#endif
