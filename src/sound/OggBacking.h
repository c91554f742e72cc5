#ifndef OGGBACKING_H
#define OGGBACKING_H

#include "BackingSource.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <memory>

struct OggVorbis_File;

// A recorded backing, an Ogg Vorbis file held in memory and decoded as it
// plays: each frame of the mix takes the recording at the song's moment,
// between two of the file's frames where it falls between them. So the
// recording follows the song wherever it goes, at the file's own rate
// whatever the mixer's, and catches up with the song's clock by playing a
// little faster or slower, never by a jump that would click.
class OggBacking : public BackingSource
{
public:
    ~OggBacking() override;

    // The backing of `bytes`, a whole Ogg Vorbis file; nullptr, with `why`
    // a few words, where it cannot be decoded.
    static std::unique_ptr<OggBacking> open(const QByteArray& bytes, QString* why);

    int fileRate() const { return rate; }
    qint64 fileFrames() const { return length; }

    void jumpTo(double ms) override;
    void silence() override;
    void render(const BufferSpan& span, float* out) override;

private:
    // The decoded frames kept: half a second at most rates, ahead of the
    // moment played and a little behind it.
    static constexpr int KeptFrames = 32768;

    OggBacking() = default;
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
    // Frames of two channels, from the file's frame `keptFrom` on.
    QVector<float> kept;
    qint64 keptFrom = 0;
    int keptCount = 0;
    // Whether the file has no more frames after those kept.
    bool ended = false;
    const float silent[Channels] = { 0.0f, 0.0f };
};

#endif
