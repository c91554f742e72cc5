#include "MixWatch.h"

#include "GameClock.h"

#include <SDL_mixer.h>
#include <chrono>
#include <thread>
#include <time.h>

namespace {

const double MsPerSecond = 1000.0;
const double MsPerNanosecond = 1e-6;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * MsPerSecond + double(now.tv_nsec) * MsPerNanosecond;
}

} // namespace

bool MixWatch::Mix::sounded(int channel) const
{
    return channel >= 0 && channel < WatchedChannels && (channels >> channel) & 1;
}

MixWatch& MixWatch::ofTheMixer()
{
    static MixWatch watch;
    return watch;
}

double MixWatch::nowMs()
{
    return GameClock::nowMs();
}

void MixWatch::install()
{
    // Both calls wait for a mix under way: from here on the audio thread
    // leaves the watch alone until it is hooked in again.
    Mix_HookMusic(nullptr, nullptr);
    Mix_SetPostMix(nullptr, nullptr);
    int frequency = 0;
    Uint16 format = 0;
    int outputChannels = 0;
    if (Mix_QuerySpec(&frequency, &format, &outputChannels) != 0)
        bytesPerFrame = outputChannels * int(SDL_AUDIO_BITSIZE(format)) / 8;
    current = Mix();
    mixesSeen = 0;
    written = taken = overwritten = 0;
    dropped = 0;
    firstFrames = 0;
    // The end of a mix is hooked first, and keeps only a mix whose
    // beginning it saw.
    Mix_SetPostMix(endMix, this);
    Mix_HookMusic(beginMix, this);
}

int MixWatch::firstMixFrames(int timeoutMs) const
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (firstFrames == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return firstFrames;
}

QVector<MixWatch::Mix> MixWatch::takeMixes()
{
    // Allocated before the ring is held, so the copy is all the audio
    // thread can meet.
    QVector<Mix> mixes(KeptMixes);
    while (ringTaken.test_and_set(std::memory_order_acquire))
        std::this_thread::yield();
    if (written - taken > quint64(KeptMixes)) {
        overwritten += written - taken - KeptMixes;
        taken = written - KeptMixes;
    }
    const int count = int(written - taken);
    for (int i = 0; i < count; ++i)
        mixes[i] = ring[(taken + quint64(i)) % KeptMixes];
    taken = written;
    ringTaken.clear(std::memory_order_release);
    mixes.resize(count);
    return mixes;
}

quint64 MixWatch::lostMixes() const
{
    return overwritten + dropped;
}

void MixWatch::setMusic(Music newMusic)
{
    music = newMusic;
}

void SDLCALL MixWatch::beginMix(void* watch, Uint8* stream, int bytes)
{
    auto* mixer = static_cast<MixWatch*>(watch);
    mixer->begin(bytes);
    if (const Music playing = mixer->music)
        playing(stream, bytes, mixer->current.startedMs);
}

void SDLCALL MixWatch::endMix(void* watch, Uint8* /*stream*/, int /*bytes*/)
{
    static_cast<MixWatch*>(watch)->end();
}

// The channels playing now. Every clip of the game loops, so a channel that
// plays when the mix begins and no longer when it ends is one whose fade
// ran out before its turn in the mix: it did not sound.
quint64 MixWatch::soundingChannels()
{
    // Mix_AllocateChannels(-1) only reads the count, as Mix_Playing only
    // reads a channel; neither allocates.
    const int count = qMin(Mix_AllocateChannels(-1), WatchedChannels);
    quint64 sounding = 0;
    for (int channel = 0; channel < count; ++channel) {
        if (Mix_Playing(channel))
            sounding |= quint64(1) << channel;
    }
    return sounding;
}

void MixWatch::begin(int bytes)
{
    current.startedMs = nowMs();
    cpuAtStartMs = threadCpuMs();
    current.frames = bytes / bytesPerFrame;
    current.channels = soundingChannels();
}

void MixWatch::end()
{
    if (current.frames == 0)
        return;
    current.channels &= soundingChannels();
    current.cpuMs = threadCpuMs() - cpuAtStartMs;
    current.endedMs = nowMs();
    current.number = mixesSeen++;
    if (firstFrames == 0)
        firstFrames = current.frames;
    keep(current);
    current = Mix();
}

void MixWatch::keep(const Mix& mix)
{
    if (ringTaken.test_and_set(std::memory_order_acquire)) {
        ++dropped;
        return;
    }
    ring[written % KeptMixes] = mix;
    ++written;
    ringTaken.clear(std::memory_order_release);
}
