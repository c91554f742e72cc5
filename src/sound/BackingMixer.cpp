/*
 * Mixes the band and the count-in into the mixer's stream, each buffer rendered from the song's
 * moment at which it will be heard. The game's thread hands sources over, takes them back and
 * renews the clock, while the mixer's thread renders in mix(). The sources and the playing state
 * lie under one mutex, the clock under a spin flag of its own. nextMs, the song's moment of the
 * next frame to render, carries the band from buffer to buffer. A band taken back leaves its fade
 * in the tail, which the following mixes play out.
 */
#include "BackingMixer.h"

#include "MixWatch.h"

#include <algorithm>
#include <cmath>
#include <time.h>

namespace {

const double MsPerSecond = 1000.0;
const double FrameMs = MsPerSecond / BackingMixer::MixRate;
const float FullScale = 32767.0f;
const int Channels = BackingSource::Channels;

qint64 threadNanoseconds()
{
    // Counts only the time this thread ran, so a mix that was preempted does not look dearer than
    // it was.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

BackingMixer& BackingMixer::ofTheMixer()
{
    // Never deleted: the mixer's thread mixes the band in until the very
    // end of the run.
    static BackingMixer* mixer = [] {
        // A mix that comes in as soon as the hook is set waits in ofTheMixer() until this
        // initialiser has returned.
        auto* made = new BackingMixer;
        MixWatch::ofTheMixer().setMusic(&BackingMixer::mixInto);
        return made;
    }();
    return *mixer;
}

BackingMixer::BackingMixer()
    : bandFrames(PieceFrames * Channels)
    , countInFrames(PieceFrames * Channels)
    , tail(FadeFrames * Channels)
{
}

void BackingMixer::play(BackingSource* newBand, float gain, BackingSource* newCountIn, const Clock& newClock)
{
    // The clock goes in before the band: once the mutex is free, the next mix may start the new
    // band and must find its clock there.
    follow(newClock);
    std::lock_guard<std::mutex> hold(playing);
    band = newBand;
    countIn = newCountIn;
    bandGain = gain;
    // Makes the next mix that is not paused send both sources to the song's moment.
    started = false;
    wasPaused = false;
}

void BackingMixer::follow(const Clock& newClock)
{
    // Spinning is enough here, as whoever holds the flag only copies a Clock.
    while (clockTaken.test_and_set(std::memory_order_acquire)) {
    }
    clock = newClock;
    clockTaken.clear(std::memory_order_release);
}

void BackingMixer::drop(const BackingSource* stopped)
{
    std::lock_guard<std::mutex> hold(playing);
    if (band != stopped)
        return;
    // Has to come before the pointers are cleared, since the tail is rendered from both sources.
    keepTail();
    band = nullptr;
    countIn = nullptr;
}

// On the game's thread, while the mixer's waits: what the band would have
// played next, fading out.
void BackingMixer::keepTail()
{
    tailLeft = 0;
    tailAt = 0;
    // A band not yet started has sounded nothing, and a paused one was faded out by mix() already.
    if (!started || wasPaused)
        return;
    renderBand(FadeFrames, nextMs, FrameMs * readClock().song.speed());
    for (int frame = 0; frame < FadeFrames; ++frame) {
        const float fade = 1.0f - float(frame) / FadeFrames;
        for (int channel = 0; channel < Channels; ++channel) {
            const int i = frame * Channels + channel;
            // The gain goes in now, so a play() that follows with another gain leaves the tail as
            // it was.
            tail[i] = fade * (bandGain * bandFrames[i] + countInFrames[i]);
        }
    }
    tailLeft = FadeFrames;
}

void BackingMixer::mixTail(Sint16* stream, int frames)
{
    // A tail may last over several buffers: its 441 frames go out as 256 and then 185 where a
    // buffer holds 256.
    const int count = std::min(frames, tailLeft) * Channels;
    for (int i = 0; i < count; ++i)
        stream[i] = Sint16(std::clamp(float(stream[i]) + FullScale * tail[tailAt * Channels + i], -FullScale - 1.0f, FullScale));
    tailAt += count / Channels;
    tailLeft -= count / Channels;
}

BackingMixer::Clock BackingMixer::readClock()
{
    while (clockTaken.test_and_set(std::memory_order_acquire)) {
    }
    const Clock now = clock;
    clockTaken.clear(std::memory_order_release);
    return now;
}

void BackingMixer::mixInto(Uint8* stream, int bytes, double startedMs)
{
    ofTheMixer().mix(stream, bytes, startedMs);
}

void BackingMixer::mix(Uint8* stream, int bytes, double startedMs)
{
    std::lock_guard<std::mutex> hold(playing);
    const int frames = bytes / int(Channels * sizeof(Sint16));
    auto* samples = reinterpret_cast<Sint16*>(stream);
    // Comes before the check for a band, because a dropped band leaves its tail behind with both
    // pointers null.
    mixTail(samples, frames);
    if (!band && !countIn)
        return;
    const Clock now = readClock();
    // A song practised slower plays fewer of its milliseconds in a frame:
    // every sound still starts at its moment of the song and plays at its
    // own pitch.
    const double frameMs = FrameMs * now.song.speed();
    if (now.song.isPaused()) {
        // Only the first buffer of a pause gets here. The fade shortens to the buffer's length
        // where that is less than FadeFrames.
        if (!wasPaused && started) {
            const int fading = std::min(frames, int(FadeFrames));
            renderBand(fading, nextMs, frameMs);
            addBand(samples, fading, true);
            for (BackingSource* source : { band, countIn }) {
                if (source)
                    source->silence();
            }
        }
        wasPaused = true;
        return;
    }

    // The buffer's length is added in real time, so it takes FrameMs and not the step at the
    // song's speed; songMsAt() brings in the speed.
    const double heardAt = startedMs + frames * FrameMs;
    const double targetMs = now.songMsAt(heardAt);
    double stepMs = frameMs;
    if (!started || wasPaused || std::abs(targetMs - nextMs) > JumpBoundMs) {
        const double runsFrom = now.runsFromMs();
        nextMs = !started || wasPaused ? justRunning(targetMs, runsFrom) : targetMs;
        for (BackingSource* source : { band, countIn }) {
            if (source)
                source->jumpTo(nextMs);
        }
        // A band set back to the moment the song started is still behind the target, so it begins
        // to catch up in this very buffer.
        stepMs = stepToward(targetMs, frames, frameMs);
        started = true;
        wasPaused = false;
        ++jumpCount;
    } else {
        stepMs = stepToward(targetMs, frames, frameMs);
    }

    const qint64 cpuBefore = threadNanoseconds();
    lastFromMs = nextMs;
    for (int done = 0; done < frames; done += PieceFrames) {
        const int piece = std::min(PieceFrames, frames - done);
        renderBand(piece, nextMs, stepMs);
        addBand(samples + done * Channels, piece, false);
        // Moves on by the eased step, so what this buffer caught up is kept for the next.
        nextMs += piece * stepMs;
    }
    renderNanoseconds += threadNanoseconds() - cpuBefore;
    ++buffers;
}

double BackingMixer::justRunning(double targetMs, double runsFromMs)
{
    // With the song running from 1000 ms, a target of 1012 starts the band at 1000, but a target
    // of 1100 lies over JumpBoundMs away and is taken itself.
    return targetMs - runsFromMs >= 0.0 && targetMs - runsFromMs <= JumpBoundMs ? runsFromMs : targetMs;
}

double BackingMixer::stepToward(double targetMs, int frames, double frameMs)
{
    const double behind = targetMs - nextMs;
    if (std::abs(behind) <= DriftBoundMs || frames <= 0)
        return frameMs;
    // The whole way in this buffer where an eighth of it is enough.
    const double wanted = frameMs + behind / frames;
    // At full speed 441 frames last 10 ms. A band 4 ms behind would need 14 ms of song in them,
    // but is held to 11.25, and so ends the buffer 2.75 ms behind, within DriftBoundMs.
    return std::clamp(wanted, frameMs * (1.0 - MostEase), frameMs * (1.0 + MostEase));
}

void BackingMixer::renderBand(int frames, double fromMs, double stepMs)
{
    const int samples = frames * Channels;
    // Sources add to what they are given, so the scratch must be cleared first. The two stay apart
    // because only the band takes bandGain.
    std::fill(bandFrames.begin(), bandFrames.begin() + samples, 0.0f);
    std::fill(countInFrames.begin(), countInFrames.begin() + samples, 0.0f);
    BufferSpan span;
    span.fromMs = fromMs;
    span.stepMs = stepMs;
    span.frames = frames;
    if (band)
        band->render(span, bandFrames.data());
    if (countIn)
        countIn->render(span, countInFrames.data());
}

void BackingMixer::addBand(Sint16* stream, int frames, bool fading)
{
    for (int frame = 0; frame < frames; ++frame) {
        const float fade = fading ? 1.0f - float(frame) / frames : 1.0f;
        for (int channel = 0; channel < Channels; ++channel) {
            const int i = frame * Channels + channel;
            const float mixed = float(stream[i]) + fade * FullScale * (bandGain * bandFrames[i] + countInFrames[i]);
            // Without the clamp, a loud sum would not fit a Sint16.
            stream[i] = Sint16(std::clamp(mixed, -FullScale - 1.0f, FullScale));
        }
    }
}
