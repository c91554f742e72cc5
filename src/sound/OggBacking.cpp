#include "OggBacking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vorbis/vorbisfile.h>

namespace {

const double MsPerSecond = 1000.0;
// Frames asked of the decoder at a time.
const int DecodedAtOnce = 4096;
// A moment this far past the frames kept is gone to by a seek rather than
// by decoding everything before it.
const int SeekAhead = 16384;
const int LowestRate = 8000;
const int HighestRate = 192000;

} // namespace

OggBacking::~OggBacking()
{
    if (file)
        ov_clear(file.get());
}

size_t OggBacking::readBytes(void* into, size_t size, size_t count, void* backing)
{
    auto* ogg = static_cast<OggBacking*>(backing);
    const qint64 wanted = qint64(size) * qint64(count);
    const qint64 given = std::max<qint64>(0, std::min(ogg->bytes.size() - ogg->readAt, wanted));
    std::memcpy(into, ogg->bytes.constData() + ogg->readAt, size_t(given));
    ogg->readAt += given;
    return size ? size_t(given) / size : 0;
}

int OggBacking::seekBytes(void* backing, std::int64_t offset, int whence)
{
    auto* ogg = static_cast<OggBacking*>(backing);
    qint64 to = offset;
    if (whence == SEEK_CUR)
        to += ogg->readAt;
    else if (whence == SEEK_END)
        to += ogg->bytes.size();
    if (to < 0 || to > ogg->bytes.size())
        return -1;
    ogg->readAt = to;
    return 0;
}

long OggBacking::tellBytes(void* backing)
{
    return long(static_cast<OggBacking*>(backing)->readAt);
}

std::unique_ptr<OggBacking> OggBacking::open(const QByteArray& bytes, QString* why)
{
    std::unique_ptr<OggBacking> ogg(new OggBacking);
    ogg->bytes = bytes;
    ogg->file.reset(new OggVorbis_File);
    const ov_callbacks callbacks{ readBytes, seekBytes, nullptr, tellBytes };
    const int opened = ov_open_callbacks(ogg.get(), ogg->file.get(), nullptr, 0, callbacks);
    if (opened != 0) {
        ogg->file.reset();
        *why = opened == OV_ENOTVORBIS ? QStringLiteral("is not an Ogg Vorbis file")
                                       : QStringLiteral("is an Ogg Vorbis file that cannot be decoded");
        return nullptr;
    }
    const vorbis_info* info = ov_info(ogg->file.get(), -1);
    ogg->length = ov_pcm_total(ogg->file.get(), -1);
    if (!info || info->rate < LowestRate || info->rate > HighestRate || info->channels < 1 || ogg->length < 0) {
        *why = QStringLiteral("is an Ogg Vorbis file of no rate or length a backing can have");
        return nullptr;
    }
    ogg->rate = int(info->rate);
    ogg->fileChannels = info->channels;
    // The first frames must decode, or nothing will.
    float** pcm = nullptr;
    int section = 0;
    if (ogg->length > 0 && ov_read_float(ogg->file.get(), &pcm, 1, &section) <= 0) {
        *why = QStringLiteral("is a damaged Ogg Vorbis file");
        return nullptr;
    }
    ogg->kept.resize(KeptFrames * Channels);
    ogg->decodeFrom(0);
    return ogg;
}

void OggBacking::jumpTo(double)
{
    // The frames are looked for where the song goes, whether kept or not.
}

void OggBacking::silence()
{
}

void OggBacking::render(const BufferSpan& span, float* out)
{
    const double framesPerMs = rate / MsPerSecond;
    for (int frame = 0; frame < span.frames; ++frame) {
        const double at = (span.fromMs + frame * span.stepMs) * framesPerMs;
        const double before = std::floor(at);
        const float weight = float(at - before);
        // Copied before the next frame is looked for: decoding it can move
        // the kept frames.
        float first[Channels];
        std::copy_n(frameAt(qint64(before)), Channels, first);
        const float* second = frameAt(qint64(before) + 1);
        for (int channel = 0; channel < Channels; ++channel)
            out[frame * Channels + channel] += first[channel] + weight * (second[channel] - first[channel]);
    }
}

const float* OggBacking::frameAt(qint64 frame)
{
    if (frame < 0 || frame >= length)
        return silent;
    if (frame < keptFrom || frame > keptFrom + keptCount + SeekAhead)
        decodeFrom(frame);
    while (frame >= keptFrom + keptCount && !ended)
        decodeMore();
    if (frame >= keptFrom + keptCount)
        return silent;
    return kept.constData() + (frame - keptFrom) * Channels;
}

void OggBacking::decodeFrom(qint64 frame)
{
    keptFrom = frame;
    keptCount = 0;
    ended = ov_pcm_seek(file.get(), frame) != 0;
}

void OggBacking::decodeMore()
{
    float** pcm = nullptr;
    int section = 0;
    const long got = ov_read_float(file.get(), &pcm, DecodedAtOnce, &section);
    if (got == OV_HOLE)
        return;
    if (got <= 0) {
        ended = true;
        return;
    }
    const int count = int(got);
    // The oldest frames make room; what is kept stays in order.
    const int overflow = keptCount + count - KeptFrames;
    if (overflow > 0) {
        std::memmove(kept.data(), kept.constData() + overflow * Channels,
                     size_t(keptCount - overflow) * Channels * sizeof(float));
        keptFrom += overflow;
        keptCount -= overflow;
    }
    float* into = kept.data() + keptCount * Channels;
    const int right = std::min(1, fileChannels - 1);
    for (int i = 0; i < count; ++i) {
        into[i * Channels] = pcm[0][i];
        into[i * Channels + 1] = pcm[right][i];
    }
    keptCount += count;
}
