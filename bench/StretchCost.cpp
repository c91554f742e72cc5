// What slowing a recording with its pitch kept costs the mixer's thread,
// with each of the two time-stretching libraries Debian has: SoundTouch
// and Rubber Band (its faster and its finer engine). A recording of a
// steady 440 Hz tone (left) and a click every 500 ms (right), at the
// mixer's rate, is stretched the way a backing is in a game: buffers of
// 256 frames at 44100 Hz, the input fed on demand a piece at a time. Each
// speed is run twice: steady, and with the tempo eased an eighth up and
// down every 10 buffers, as the band does when it catches up with the
// song's clock. Prints one table in Markdown:
//
//   honkarama_stretch_cost [--seconds 20]
//   honkarama_stretch_cost --calibrate
//
// run pinned to two cores (bench/stretch-cost does). The columns:
//  - CPU: the thread's CPU time per buffer, the mean and the largest of any
//    buffer, steady; and the mean's share of a buffer's length;
//  - allocations and locks: calls to malloc and pthread_mutex_lock inside
//    the feeding and render calls after the first second, steady, and
//    eased with a new start every 2 s (the mixer's thread may make none);
//  - latency: what the library reports (input frames before its first
//    output, or output frames to discard after a padded start);
//  - a new start's buffer: the largest CPU time of a buffer that starts
//    the stretcher again, fed its start and its delay dropped;
//  - click: how late each click is heard, in real ms, against the moment
//    the song's clock puts it at (each output frame a tempo's worth of
//    song after the one before): the mean, half the spread (largest
//    minus smallest), the clicks heard of those played (more: a click
//    heard twice), steady; and the whole spread, eased through the
//    stretcher's own tempo;
//  - pitch: the tone's frequency in the steady output, from its zero
//    crossings;
//  - ease step: the largest sample-to-sample step of the eased output's
//    tone against the largest the tone itself has (1.0: no click), the
//    buffers that start again left out;
//  - memory: heap bytes the stretcher holds once set up.
//
// --calibrate prints, for the stretcher the game uses, how early a click
// comes out at each practice speed, in frames of the mix: clicks at
// irregular moments, each placed where it first reaches a sixth of its
// peak, where it is heard to start.
// OggBacking's EarlyFrames holds these figures.

#include <rubberband/RubberBandStretcher.h>
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <memory>
#include <pthread.h>
#include <string>
#include <time.h>
#include <vector>

// Counting what the stretchers allocate and lock: the executable's own
// malloc and pthread_mutex_lock come before the C library's.
namespace {
std::atomic<bool> counting{ false };
std::atomic<long> mallocs{ 0 };
std::atomic<long> locks{ 0 };
} // namespace

extern "C" void* __libc_malloc(size_t);
extern "C" void* malloc(size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        ++mallocs;
    return __libc_malloc(size);
}

extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static Lock real = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (counting.load(std::memory_order_relaxed))
        ++locks;
    return real(mutex);
}

namespace {

const int Rate = 44100;
const int Channels = 2;
const int BufferFrames = 256;
const int FeedFrames = 128;
const double FrameMs = 1000.0 / Rate;
const double ToneHz = 440.0;
const double ToneLevel = 0.4;
const double ClickEveryMs = 500.0;
const int ClickFrames = Rate / 200;
const double Ease = 1.0 / 8.0;
const int EaseEveryBuffers = 10;
// The eased run also starts again, as at a jump, every 2 s of output.
const int JumpEveryBuffers = 2 * Rate / BufferFrames;

long long threadNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The recording at the song's moment `ms`: the tone left, the clicks right.
void recordingAt(double ms, float* frame)
{
    frame[0] = float(ToneLevel * std::sin(2.0 * M_PI * ToneHz * ms / 1000.0));
    const double sinceClick = std::fmod(ms, ClickEveryMs);
    const double clickFrame = sinceClick / FrameMs;
    frame[1] = ms >= 0.0 && clickFrame < ClickFrames
        ? float(0.8 * std::sin(2.0 * M_PI * 2000.0 * sinceClick / 1000.0) * (1.0 - clickFrame / ClickFrames))
        : 0.0f;
}

class Stretcher
{
public:
    virtual ~Stretcher() = default;
    virtual const char* name() const = 0;
    // Song ms the stretcher must be fed before the first output frame, and
    // output frames to drop at the start.
    virtual int padFrames() const = 0;
    virtual int dropFrames() const = 0;
    virtual std::string latency() const = 0;
    virtual void setTempo(double tempo) = 0;
    // Starts again, as at a jump of the song.
    virtual void restart() = 0;
    virtual void put(const float* interleaved, int frames) = 0;
    virtual int ready() const = 0;
    virtual int take(float* interleaved, int frames) = 0;
};

class SoundTouchStretcher : public Stretcher
{
public:
    explicit SoundTouchStretcher(double tempo)
    {
        touch.setSampleRate(Rate);
        touch.setChannels(Channels);
        touch.setTempo(tempo);
    }
    const char* name() const override { return "SoundTouch 2.3"; }
    int padFrames() const override { return 0; }
    int dropFrames() const override { return 0; }
    std::string latency() const override
    {
        auto& t = const_cast<soundtouch::SoundTouch&>(touch);
        return std::to_string(t.getSetting(SETTING_INITIAL_LATENCY)) + " in";
    }
    void setTempo(double tempo) override { touch.setTempo(tempo); }
    void restart() override { touch.clear(); }
    void put(const float* interleaved, int frames) override { touch.putSamples(interleaved, uint(frames)); }
    int ready() const override { return int(touch.numSamples()); }
    int take(float* interleaved, int frames) override { return int(touch.receiveSamples(interleaved, uint(frames))); }

private:
    soundtouch::SoundTouch touch;
};

class RubberBandStretcher : public Stretcher
{
public:
    RubberBandStretcher(double tempo, bool finer, bool shortWindow)
        : finerEngine(finer)
        , shortWindow(shortWindow)
        , band(Rate, Channels,
               RubberBand::RubberBandStretcher::OptionProcessRealTime | RubberBand::RubberBandStretcher::OptionThreadingNever
                   | (finer ? RubberBand::RubberBandStretcher::OptionEngineFiner
                            : RubberBand::RubberBandStretcher::OptionEngineFaster)
                   | (shortWindow ? RubberBand::RubberBandStretcher::OptionWindowShort
                                  : RubberBand::RubberBandStretcher::OptionWindowStandard),
               1.0 / tempo)
        , left(8192)
        , right(8192)
    {
        band.setMaxProcessSize(FeedFrames);
    }
    const char* name() const override
    {
        if (!finerEngine)
            return "Rubber Band 3.1, faster (R2)";
        return shortWindow ? "Rubber Band 3.1, finer (R3), short window" : "Rubber Band 3.1, finer (R3)";
    }
    int padFrames() const override { return int(band.getPreferredStartPad()); }
    int dropFrames() const override { return int(band.getStartDelay()); }
    std::string latency() const override
    {
        return std::to_string(padFrames()) + " pad, " + std::to_string(dropFrames()) + " out";
    }
    void setTempo(double tempo) override { band.setTimeRatio(1.0 / tempo); }
    void restart() override { band.reset(); }
    void put(const float* interleaved, int frames) override
    {
        for (int i = 0; i < frames; ++i) {
            left[size_t(i)] = interleaved[i * Channels];
            right[size_t(i)] = interleaved[i * Channels + 1];
        }
        const float* channels[] = { left.data(), right.data() };
        band.process(channels, size_t(frames), false);
    }
    int ready() const override { return std::max(0, band.available()); }
    int take(float* interleaved, int frames) override
    {
        float* channels[] = { left.data(), right.data() };
        const int got = int(band.retrieve(channels, size_t(std::min(frames, ready()))));
        for (int i = 0; i < got; ++i) {
            interleaved[i * Channels] = left[size_t(i)];
            interleaved[i * Channels + 1] = right[size_t(i)];
        }
        return got;
    }

private:
    bool finerEngine;
    bool shortWindow;
    RubberBand::RubberBandStretcher band;
    std::vector<float> left;
    std::vector<float> right;
};

std::unique_ptr<Stretcher> make(int kind, double tempo)
{
    if (kind == 0)
        return std::make_unique<SoundTouchStretcher>(tempo);
    return std::make_unique<RubberBandStretcher>(tempo, kind >= 2, kind == 3);
}

struct Run
{
    double meanUs = 0.0;
    double largestUs = 0.0;
    // The largest CPU time of a buffer that starts again.
    double restartUs = 0.0;
    long allocations = 0;
    long lockCalls = 0;
    double lateMeanMs = 0.0;
    double lateSpreadMs = 0.0;
    int clicks = 0;
    int clicksPlayed = 0;
    double pitchHz = 0.0;
    double easeStep = 0.0;
    size_t heapBytes = 0;
    std::string latency;
};

Run run(int kind, double speed, bool eased, int seconds)
{
    Run result;
    const size_t heapBefore = mallinfo2().uordblks;
    std::unique_ptr<Stretcher> stretcher = make(kind, speed);
    result.latency = stretcher->latency();
    // Fed from the song's moment `fedMs` on; the output's first kept frame
    // is the song's moment 0.
    double fedMs = -stretcher->padFrames() * FrameMs;
    int toDrop = stretcher->dropFrames();
    std::vector<float> piece(FeedFrames * Channels);
    std::vector<float> buffer(BufferFrames * Channels);
    std::vector<float> out;
    std::vector<double> outMs;
    // The frames of a buffer that started again, left out of the ease step.
    std::vector<bool> afterRestart;
    double heardMs = 0.0;
    const int buffers = int(seconds * double(Rate) / BufferFrames);
    std::vector<double> cpu;
    bool setUp = false;
    for (int b = 0; b < buffers; ++b) {
        double tempo = speed;
        if (eased) {
            const int phase = (b / EaseEveryBuffers) % 4;
            tempo = speed * (phase == 1 ? 1.0 + Ease : phase == 3 ? 1.0 - Ease : 1.0);
        }
        const bool measured = b * BufferFrames > Rate;
        if (measured && !setUp) {
            result.heapBytes = mallinfo2().uordblks - heapBefore;
            setUp = true;
        }
        const long long before = threadNanoseconds();
        counting = measured;
        if (eased && b > 0 && b % JumpEveryBuffers == 0) {
            stretcher->restart();
            fedMs = heardMs - stretcher->padFrames() * FrameMs;
            toDrop = stretcher->dropFrames();
        }
        stretcher->setTempo(tempo);
        int got = 0;
        while (got < BufferFrames) {
            while (stretcher->ready() < std::min(BufferFrames - got, FeedFrames) + toDrop) {
                for (int i = 0; i < FeedFrames; ++i)
                    recordingAt(fedMs + i * FrameMs, &piece[size_t(i * Channels)]);
                fedMs += FeedFrames * FrameMs;
                stretcher->put(piece.data(), FeedFrames);
            }
            if (toDrop > 0) {
                toDrop -= stretcher->take(buffer.data(), std::min(toDrop, BufferFrames));
                continue;
            }
            got += stretcher->take(buffer.data() + got * Channels, BufferFrames - got);
        }
        counting = false;
        cpu.push_back((threadNanoseconds() - before) / 1000.0);
        if (eased && b > 0 && b % JumpEveryBuffers == 0)
            result.restartUs = std::max(result.restartUs, cpu.back());
        const bool restarted = eased && b > 0 && b % JumpEveryBuffers == 0;
        for (int i = 0; i < BufferFrames; ++i) {
            afterRestart.push_back(restarted);
            out.push_back(buffer[size_t(i * Channels)]);
            out.push_back(buffer[size_t(i * Channels + 1)]);
            outMs.push_back(heardMs);
            heardMs += tempo * FrameMs;
        }
    }
    result.allocations = mallocs.exchange(0);
    result.lockCalls = locks.exchange(0);
    const size_t skip = cpu.size() / 20;
    double sum = 0.0;
    for (size_t i = skip; i < cpu.size(); ++i) {
        sum += cpu[i];
        result.largestUs = std::max(result.largestUs, cpu[i]);
    }
    result.meanUs = sum / double(cpu.size() - skip);

    // The clicks, right: an onset after 30 ms under the threshold (a
    // stretcher smears a little of a click before it).
    const size_t frames = out.size() / Channels;
    const float threshold = 0.2f;
    const int quiet = 3 * Rate / 100;
    int quietFor = quiet;
    double lateSmallest = 1e9, lateLargest = -1e9, lateSum = 0.0;
    int clicks = 0;
    for (size_t i = 0; i < frames; ++i) {
        const float level = std::abs(out[i * Channels + 1]);
        if (level >= threshold && quietFor >= quiet && outMs[i] > 100.0) {
            const double click = std::round(outMs[i] / ClickEveryMs) * ClickEveryMs;
            const double late = (outMs[i] - click) / speed;
            lateSmallest = std::min(lateSmallest, late);
            lateLargest = std::max(lateLargest, late);
            lateSum += late;
            ++clicks;
        }
        quietFor = level < threshold ? quietFor + 1 : 0;
    }
    result.clicks = clicks;
    result.clicksPlayed = int(outMs.back() / ClickEveryMs);
    result.lateMeanMs = clicks ? lateSum / clicks : 0.0;
    result.lateSpreadMs = clicks ? lateLargest - lateSmallest : 0.0;

    // The tone, left, after the first second.
    int crossings = 0;
    float largestStep = 0.0f;
    for (size_t i = size_t(Rate) + 1; i < frames; ++i) {
        const float a = out[(i - 1) * Channels], b = out[i * Channels];
        if ((a < 0.0f) != (b < 0.0f))
            ++crossings;
        if (!afterRestart[i])
            largestStep = std::max(largestStep, std::abs(b - a));
    }
    result.pitchHz = crossings / 2.0 / (double(frames - Rate - 1) / Rate);
    result.easeStep = largestStep / (2.0 * M_PI * ToneHz / Rate * ToneLevel);
    return result;
}

// The click of the backings' test recordings: 10 ms of 2 kHz, dying away.
float calibrationClick(long frame, double periodSeconds)
{
    if (frame < 0)
        return 0.0f;
    const long click = long(double(frame) / Rate / periodSeconds);
    const long into = frame - long(std::lround(click * periodSeconds * Rate));
    const int clickFrames = Rate / 100;
    if (click == 0 || into >= clickFrames)
        return 0.0f;
    return float(0.8 * std::sin(2.0 * M_PI * 2000.0 * into / Rate) * (1.0 - double(into) / clickFrames));
}

void calibrate()
{
    const float OnsetShare = 1.0f / 6.0f;
    // Not a multiple of any of the stretcher's hops.
    const double period = 0.3137;
    const int seconds = 12;
    std::printf("| speed | early, frames | spread, ms |\n|---|---|---|\n");
    for (int percent = 50; percent < 100; percent += 5) {
        const double speed = percent / 100.0;
        RubberBandStretcher stretcher(speed, true, true);
        long fed = -stretcher.padFrames();
        int toDrop = stretcher.dropFrames();
        std::vector<float> piece(FeedFrames * Channels), taken(8192 * Channels);
        std::vector<float> out;
        while (long(out.size()) < long(Rate) * seconds) {
            for (int i = 0; i < FeedFrames; ++i) {
                piece[size_t(i * Channels)] = calibrationClick(fed + i, period);
                piece[size_t(i * Channels + 1)] = 0.0f;
            }
            fed += FeedFrames;
            stretcher.put(piece.data(), FeedFrames);
            const int got = stretcher.take(taken.data(), 8192);
            for (int i = 0; i < got; ++i) {
                if (toDrop > 0)
                    --toDrop;
                else
                    out.push_back(taken[size_t(i * Channels)]);
            }
        }
        double sum = 0.0, smallest = 1e9, largest = -1e9;
        int clicks = 0;
        for (int click = 1;; ++click) {
            const long due = long(std::lround(click * period * Rate / speed));
            const long from = due - Rate / 20, to = due + Rate / 20;
            if (to >= long(out.size()))
                break;
            float peak = 0.0f;
            for (long f = from; f < to; ++f)
                peak = std::max(peak, std::abs(out[size_t(f)]));
            long onset = from;
            while (std::abs(out[size_t(onset)]) < OnsetShare * peak)
                ++onset;
            const double early = double(due - onset);
            sum += early;
            smallest = std::min(smallest, early);
            largest = std::max(largest, early);
            ++clicks;
        }
        std::printf("| %d %% | %.0f | %.1f |\n", percent, sum / clicks, (largest - smallest) * FrameMs);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int seconds = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--calibrate") == 0) {
            calibrate();
            return 0;
        }
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
    }
    const double bufferUs = BufferFrames * 1e6 / Rate;
    std::printf("| library | speed | CPU per buffer, mean / largest (µs) | share of a buffer | allocations, locks "
                "(steady; eased) | latency (frames) | a new start's buffer (µs) | click late, mean ± spread (ms) steady; eased spread | pitch (Hz) | "
                "ease step | memory (KB) |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (int kind = 0; kind < 4; ++kind) {
        for (double speed : { 0.5, 0.75, 0.95 }) {
            const Run steady = run(kind, speed, false, seconds);
            const Run eased = run(kind, speed, true, seconds);
            std::printf("| %s | %d %% | %.1f / %.1f | %.1f %% | %ld, %ld; %ld, %ld | %s | %.0f | %+.2f ± %.2f (%d of %d); %.2f | %.1f | %.2f "
                        "| %zu |\n",
                        make(kind, speed)->name(), int(std::lround(speed * 100)), steady.meanUs, steady.largestUs,
                        100.0 * steady.meanUs / bufferUs, steady.allocations, steady.lockCalls, eased.allocations,
                        eased.lockCalls, steady.latency.c_str(), eased.restartUs, steady.lateMeanMs, steady.lateSpreadMs / 2, steady.clicks, steady.clicksPlayed,
                        eased.lateSpreadMs, steady.pitchHz, eased.easeStep, steady.heapBytes / 1024);
            std::fflush(stdout);
        }
    }
    return 0;
}
