#ifndef BACKINGMIXER_H
#define BACKINGMIXER_H

#include "BackingSource.h"
#include "KeyClock.h"
#include "SongClock.h"

#include <SDL_stdinc.h>
#include <atomic>
#include <mutex>
#include <vector>

// Plays the band behind the horn into the mixer, in time with the song's
// clock, the clock the player's keys are judged by.
//
// Every buffer is mixed a buffer's length before it is heard: a sound card
// plays out the buffer before it first. So the mixer's thread takes the
// moment the watch stamped at the start of the mix, adds a buffer, asks
// the song's clock where the song stands then, and renders the band from
// that moment of the song, every sound at its own frame of the buffer.
//
// From one buffer to the next the band runs on by the frames it played.
// Should that part from where the clock puts the song (the sound card's
// clock is not the machine's, and a busy machine mixes a buffer late or
// early), the band catches up a little in every buffer, playing up to an
// eighth faster or slower, once the two lie more than DriftBoundMs apart;
// beyond JumpBoundMs it goes to the song's moment at once. However long
// the song, the band stays with it.
//
// When the song has just started or resumed, the band starts from the very
// moment it did, and catches up from there: no buffer can be heard before
// it is mixed, and the first sound of the band is the song's first, not
// one a buffer or two after it.
//
// A band that stops, at a pause, at the song's end or when the player
// leaves, falls silent over 10 ms (FadeFrames): cut off at once it would
// click.
class BackingMixer
{
public:
    // The backing is heard within this of the song's moment, unless it has
    // fallen further behind than a buffer can make up.
    static constexpr double DriftBoundMs = 3.0;
    static constexpr double JumpBoundMs = 60.0;
    // The most a buffer plays faster or slower to catch up.
    static constexpr double MostEase = 1.0 / 8.0;
    static constexpr int MixRate = 44100;
    static constexpr int FadeFrames = MixRate / 100;

    // Where the song stands, as the band reads it on the mixer's thread:
    // the song's clock, read on the key clock, whose time the game's clock
    // gives; and how long a slot lasts.
    struct Clock
    {
        SongClock song;
        KeyClock keys;
        double msPerSlot = 0.0;

        double songMsAt(double gameMs) const { return song.positionAt(keys.at(gameMs)) * msPerSlot; }
        // Where the song stood when the clock last started or resumed.
        double runsFromMs() const { return song.positionAt(song.runningSince()) * msPerSlot; }
    };

    static BackingMixer& ofTheMixer();

    // `band` and `countIn` sound from the next mix on, following `clock`;
    // the band at `bandGain` of its loudness, the count-in at its own. The
    // mixer does not own them. Either may be nullptr.
    void play(BackingSource* band, float bandGain, BackingSource* countIn, const Clock& clock);
    // The song's clock after a pause, a resume, or a new lesson of the key
    // clock; a paused clock silences the band until it runs again.
    void follow(const Clock& clock);
    // Stops the band that plays `band` (nothing if another plays): once
    // this returns, the mixer's thread no longer touches either source.
    void drop(const BackingSource* band);

    // For the benchmark: the mixer's thread's time spent rendering the
    // band, and the buffers it rendered, since the start of the run.
    double renderedCpuMs() const { return renderNanoseconds / 1e6; }
    quint64 renderedBuffers() const { return buffers; }
    // For tests: the song's moment, in ms, at which the band rendered the
    // first frame of the last buffer; and how often it went to the song's
    // moment at once.
    double lastBufferMs() const { return lastFromMs; }
    quint64 jumps() const { return jumpCount; }

private:
    // Frames rendered at a time; a larger buffer is rendered in pieces.
    static constexpr int PieceFrames = 4096;
    static_assert(FadeFrames <= PieceFrames, "a fade is rendered in one piece");

    BackingMixer();
    static void mixInto(Uint8* stream, int bytes, double startedMs);
    void mix(Uint8* stream, int bytes, double startedMs);
    Clock readClock();
    // Where the band starts when the song has started or resumed: at the
    // moment it did, unless that lies too far behind.
    static double justRunning(double targetMs, double runsFromMs);
    // The step of the buffer's frames that brings the band toward the
    // song's moment `targetMs`, from a frame's `frameMs` of the song.
    double stepToward(double targetMs, int frames, double frameMs);
    // Renders `frames` of the band into the scratch frames, mixed at their
    // gains, from the song's moment `fromMs` on.
    void renderBand(int frames, double fromMs, double stepMs);
    // Adds the scratch frames to `stream`, fading out over them where
    // `fading`.
    void addBand(Sint16* stream, int frames, bool fading);
    // The band's last FadeFrames, fading out, kept to be mixed into the
    // next buffer once it has stopped.
    void keepTail();
    void mixTail(Sint16* stream, int frames);

    // Held by the mixer's thread while it renders, and by the game while it
    // hands over a band or takes it back.
    std::mutex playing;
    BackingSource* band = nullptr;
    BackingSource* countIn = nullptr;
    float bandGain = 1.0f;
    bool started = false;
    bool wasPaused = false;
    double nextMs = 0.0;

    // The clock, copied in and out under a lock of its own that neither
    // side holds for longer than the copy.
    std::atomic_flag clockTaken = ATOMIC_FLAG_INIT;
    Clock clock;

    std::vector<float> bandFrames;
    std::vector<float> countInFrames;
    std::vector<float> tail;
    int tailLeft = 0;
    int tailAt = 0;
    std::atomic<qint64> renderNanoseconds{ 0 };
    std::atomic<quint64> buffers{ 0 };
    std::atomic<double> lastFromMs{ 0.0 };
    std::atomic<quint64> jumpCount{ 0 };
};

#endif
