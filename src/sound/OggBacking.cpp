#include "OggBacking.h"

#include "BackingMixer.h"
#include "SongClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <rubberband/RubberBandStretcher.h>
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

// The recording goes into the stretcher at the mixer's rate, this many
// frames at a time.
const int StretchedAtOnce = 128;
// The stretched frames kept: more than a piece of the mix at any speed,
// with what the stretcher gives at once on top.
const int KeptStretched = 16384;
// A moment this far past the stretched frames kept is gone to by starting
// the stretcher there.
const int StretchAhead = 8192;
const double MixFrameMs = MsPerSecond / BackingMixer::MixRate;

// The stretcher for slowing a recording with its pitch kept: the finer
// engine, whose clicks stay on their moments, in its shorter window, the
// cheaper and quicker to start; on the mixer's thread alone.
const RubberBand::RubberBandStretcher::Options StretcherOptions = RubberBand::RubberBandStretcher::OptionProcessRealTime
    | RubberBand::RubberBandStretcher::OptionEngineFiner | RubberBand::RubberBandStretcher::OptionWindowShort
    | RubberBand::RubberBandStretcher::OptionThreadingNever;

// How early the stretcher's clicks come out, in frames of the mix, at the
// practice speeds from 50 % in steps of 5 % (bench/stretch-cost
// --calibrate measures them): the first of its frames are dropped that
// much later, so that a beat of the recording is heard on its moment.
const int EarlyFrames[] = { 296, 183, 183, 132, 99, 48, 37, -57, 6, 0, 0 };
const int EarlySlowest = 50;
const int EarlyStep = 5;

// Between two of the speeds measured, in proportion.
int earlyFramesAt(int percent)
{
    const int steps = int(sizeof(EarlyFrames) / sizeof(EarlyFrames[0])) - 1;
    const double step = std::clamp(double(percent - EarlySlowest) / EarlyStep, 0.0, double(steps));
    const int below = std::min(int(step), steps - 1);
    return int(std::lround(EarlyFrames[below] + (step - below) * (EarlyFrames[below + 1] - EarlyFrames[below])));
}

} // namespace

OggBacking::OggBacking() = default;

float* OggBacking::Kept::append(int added)
{
    const int overflow = count + added - frames.size() / Channels;
    if (overflow > 0) {
        std::memmove(frames.data(), frames.constData() + overflow * Channels, size_t(count - overflow) * Channels * sizeof(float));
        from += overflow;
        count -= overflow;
    }
    float* into = frames.data() + count * Channels;
    count += added;
    return into;
}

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
    ogg->decoded.frames.resize(KeptDecoded * Channels);
    ogg->decodeFrom(0);
    return ogg;
}

void OggBacking::setSpeed(int speedPercent)
{
    percent = std::clamp(speedPercent, 1, int(SongClock::FullSpeed));
    if (percent == SongClock::FullSpeed) {
        stretcher.reset();
        return;
    }
    const double timeRatio = double(SongClock::FullSpeed) / percent;
    if (!stretcher)
        stretcher.reset(new RubberBand::RubberBandStretcher(size_t(BackingMixer::MixRate), Channels, StretcherOptions, timeRatio));
    stretcher->setTimeRatio(timeRatio);
    stretcher->setMaxProcessSize(StretchedAtOnce);
    stretched.frames.resize(KeptStretched * Channels);
    fed.resize(StretchedAtOnce * Channels);
    // Whatever the stretcher gives at once fits these.
    feedLeft.resize(KeptStretched);
    feedRight.resize(KeptStretched);
    fadingOut.resize(BackingMixer::FadeFrames * Channels);
    sounding = false;
    jumpStretched(0.0);
}

void OggBacking::jumpTo(double ms)
{
    // At full speed the frames are looked for where the song goes, whether
    // kept or not; the stretcher starts again from where the song goes, so
    // that nothing of where it was is heard.
    if (stretcher)
        jumpStretched(ms);
}

void OggBacking::silence()
{
    // The mixer fades the band out; nothing of it is heard on a resume.
    sounding = false;
}

void OggBacking::render(const BufferSpan& span, float* out)
{
    if (stretcher)
        addStretched(span, out);
    else
        addRecording(span.fromMs, span.stepMs, span.frames, out);
}

void OggBacking::addRecording(double fromMs, double stepMs, int frames, float* out)
{
    const double framesPerMs = rate / MsPerSecond;
    for (int frame = 0; frame < frames; ++frame) {
        const double at = (fromMs + frame * stepMs) * framesPerMs;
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
    if (frame < decoded.from || frame > decoded.end() + SeekAhead)
        decodeFrom(frame);
    while (frame >= decoded.end() && !ended)
        decodeMore();
    if (frame >= decoded.end())
        return silent;
    return decoded.at(frame);
}

void OggBacking::decodeFrom(qint64 frame)
{
    decoded.startAt(frame);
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
    float* into = decoded.append(count);
    const int right = std::min(1, fileChannels - 1);
    for (int i = 0; i < count; ++i) {
        into[i * Channels] = pcm[0][i];
        into[i * Channels + 1] = pcm[right][i];
    }
}

double OggBacking::stretchedFrameMs() const
{
    return MixFrameMs * percent / SongClock::FullSpeed;
}

void OggBacking::addStretched(const BufferSpan& span, float* out)
{
    const double frameMs = stretchedFrameMs();
    const double firstAt = (span.fromMs - stretchedFromMs) / frameMs;
    if (firstAt < stretched.from || firstAt > stretched.end() + StretchAhead)
        jumpStretched(span.fromMs);
    for (int frame = 0; frame < span.frames; ++frame) {
        const double at = (span.fromMs + frame * span.stepMs - stretchedFromMs) / frameMs;
        float mixed[Channels];
        for (int channel = 0; channel < Channels; ++channel)
            mixed[channel] = stretchedFrame(at, channel);
        if (fadedFrames < BackingMixer::FadeFrames) {
            const float fadeIn = float(fadedFrames) / BackingMixer::FadeFrames;
            for (int channel = 0; channel < Channels; ++channel)
                mixed[channel] = fadeIn * mixed[channel] + fadingOut.at(fadedFrames * Channels + channel);
            ++fadedFrames;
        }
        for (int channel = 0; channel < Channels; ++channel)
            out[frame * Channels + channel] += mixed[channel];
    }
    sounding = true;
    nextMs = span.endMs();
    lastStepMs = span.stepMs;
}

// The stretched recording at `at`, a frame of the stretcher's counted from
// where it started, between two of its frames where it falls between them.
float OggBacking::stretchedFrame(double at, int channel)
{
    const double before = std::floor(at);
    const float weight = float(at - before);
    // Read before the next frame is looked for: stretching more can move
    // the kept frames.
    const float first = stretchedAt(qint64(before))[channel];
    const float second = stretchedAt(qint64(before) + 1)[channel];
    return first + weight * (second - first);
}

// From silence, at a start or a resume, the new moment fades in as well:
// the stretcher starts at once at full loudness, where the recording may
// be in the middle of a sound.
void OggBacking::jumpStretched(double ms)
{
    const double frameMs = stretchedFrameMs();
    for (int frame = 0; frame < BackingMixer::FadeFrames; ++frame) {
        const float fadeOut = 1.0f - float(frame) / BackingMixer::FadeFrames;
        const double at = (nextMs + frame * lastStepMs - stretchedFromMs) / frameMs;
        for (int channel = 0; channel < Channels; ++channel)
            fadingOut[frame * Channels + channel] = sounding ? fadeOut * stretchedFrame(at, channel) : 0.0f;
    }
    fadedFrames = 0;
    startStretching(ms);
}

const float* OggBacking::stretchedAt(qint64 frame)
{
    if (frame < stretched.from)
        return silent;
    while (frame >= stretched.end())
        stretchMore();
    return stretched.at(frame);
}

// The stretcher begins with its own delay: given the recording from a
// little before `ms` on, it is heard from `ms` once its first frames are
// dropped (fewer where its clicks come out early).
void OggBacking::startStretching(double ms)
{
    stretcher->reset();
    stretchedFromMs = ms;
    stretched.startAt(0);
    fedMs = ms - double(stretcher->getPreferredStartPad()) * MixFrameMs;
    toDrop = std::max(0, int(stretcher->getStartDelay()) - earlyFramesAt(percent));
}

void OggBacking::stretchMore()
{
    std::fill(fed.begin(), fed.end(), 0.0f);
    addRecording(fedMs, MixFrameMs, StretchedAtOnce, fed.data());
    fedMs += StretchedAtOnce * MixFrameMs;
    float* left = feedLeft.data();
    float* right = feedRight.data();
    for (int i = 0; i < StretchedAtOnce; ++i) {
        left[i] = fed.at(i * Channels);
        right[i] = fed.at(i * Channels + 1);
    }
    const float* const input[Channels] = { left, right };
    stretcher->process(input, StretchedAtOnce, false);

    const int given = std::min(std::max(0, stretcher->available()), int(KeptStretched));
    float* const output[Channels] = { left, right };
    const int got = int(stretcher->retrieve(output, size_t(given)));
    const int dropped = std::min(got, toDrop);
    toDrop -= dropped;
    const int kept = got - dropped;
    float* into = stretched.append(kept);
    for (int i = 0; i < kept; ++i) {
        into[i * Channels] = left[dropped + i];
        into[i * Channels + 1] = right[dropped + i];
    }
}
