#ifndef MIXWATCH_H
#define MIXWATCH_H

#include <QVector>
#include <SDL_stdinc.h>
#include <atomic>

// Watches the mixer at work on its own audio thread. For every buffer it
// mixes, the watch keeps when the mix began and ended on the game's clock,
// the audio thread's own CPU time from start to end, the frames mixed and
// the mixer channels that sounded in it. The game asks it how large the
// buffers really are; the mix-timing benchmark reads the rest.
//
// The audio thread never waits for the reader and never allocates: each
// mix is written into a ring of fixed size, under a lock that the reader
// holds only while it copies the ring out. A mix that finds the lock taken
// is counted as dropped and not kept. When nobody reads, the oldest mixes
// are overwritten.
class MixWatch
{
public:
    // Mixer channels 0 to 63 can be told apart; the game uses the mixer's
    // default of 8.
    static constexpr int WatchedChannels = 64;
    // Six seconds of 256-frame buffers at 44100 Hz.
    static constexpr int KeptMixes = 1024;

    struct Mix
    {
        // Counts the mixes from 0 at install(): a gap is a mix not kept.
        quint64 number = 0;
        // On the game's clock (GameClock), in milliseconds.
        double startedMs = 0;
        double endedMs = 0;
        double cpuMs = 0;
        int frames = 0;
        // Bit c is set when mixer channel c sounded in this buffer.
        quint64 channels = 0;

        bool sounded(int channel) const;
    };

    // What the music hook mixes once the watch has stamped the start of the
    // mix, on the audio thread: the band behind the horn, which renders its
    // buffer at the moment the stamp gives.
    using Music = void (*)(Uint8* stream, int bytes, double startedMs);

    // The one mixer's watch.
    static MixWatch& ofTheMixer();
    // The game's clock now, as the watch stamps the mixes.
    static double nowMs();

    // Hooks the watch into the mixer just opened (SDL_mixer's music hook,
    // which runs first in every mix, and its post-mix hook, which runs
    // last; the game plays no music of SDL_mixer's own). Forgets every mix
    // seen before.
    void install();
    // Mixes `music` into every buffer from the next on, right after the
    // stamp of its start, and on into every mixer opened later; nullptr
    // for none.
    void setMusic(Music music);
    // The frames of the first buffer mixed since install(), waiting for it
    // up to `timeoutMs`; 0 when none came in that time.
    int firstMixFrames(int timeoutMs) const;
    // The mixes since the last call (or since install()), oldest first;
    // for the GUI thread.
    QVector<Mix> takeMixes();
    // Mixes not kept since install(): overwritten before they were taken,
    // or dropped while the reader held the ring.
    quint64 lostMixes() const;

private:
    MixWatch() = default;
    static void SDLCALL beginMix(void* watch, Uint8* stream, int bytes);
    static void SDLCALL endMix(void* watch, Uint8* stream, int bytes);
    void begin(int bytes);
    void end();
    void keep(const Mix& mix);
    static quint64 soundingChannels();

    // The audio thread's own: the mix under way.
    Mix current;
    double cpuAtStartMs = 0;
    int bytesPerFrame = 1;
    quint64 mixesSeen = 0;

    std::atomic_flag ringTaken = ATOMIC_FLAG_INIT;
    Mix ring[KeptMixes];
    quint64 written = 0;
    quint64 taken = 0;
    quint64 overwritten = 0;
    std::atomic<quint64> dropped{ 0 };
    std::atomic<int> firstFrames{ 0 };
    std::atomic<Music> music{ nullptr };
};

#endif
