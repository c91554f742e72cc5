// How the mixer keeps time at a given buffer size: the vuvuzela played as a
// game plays it, with SDL's dummy driver, and what the mixer watch saw of
// every buffer mixed. Prints one row of the table bench/mix-timing makes:
//
//   honkarama_mix_timing --frames 256 [--seconds 10] [--busy 2]
//
// run from the repository root (it reads data/vuvuzela*.wav). --busy
// starts that many busy loops beside it, on the cores it is allowed.
//
// The dummy driver has no sound card behind it: after mixing a buffer it
// sleeps for the buffer's length cut to whole milliseconds, so it does not
// run in wall time, and a buffer mixed late is never heard late. Underruns
// cannot be seen without a sound card. What it does show is what the
// audio thread costs and how late it wakes, which decide whether a real
// device would be fed in time:
//  - CPU: the audio thread's own CPU time from the start to the end of a
//    mix;
//  - late wake: a mix's start against the end of the one before plus the
//    driver's sleep, that is how long after its sleep the thread got a
//    core back;
//  - over a buffer: the late wakes longer than a buffer lasts. A sound
//    card that SDL keeps two buffers ahead, as its ALSA driver does, runs
//    dry at such a wake: the sound would crackle there;
//  - gap: the longest time from a mix's start to the next one's;
//  - play to mix: from a Vuvuzela::play() call to the start of the first
//    mix that holds the note's channel; the horn then lies at the start of
//    that buffer, which a device plays after it has played out the one
//    before, so the note is heard about a buffer's length after that.

#include "BusyMachine.h"
#include "MixWatch.h"
#include "SDLSupport.h"
#include "Spread.h"
#include "Vuvuzela.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int Frequency = 44100;
// As a game's tick, the mixer watch is read every 20 ms.
const int TickMs = 20;
// The notes of a song at 150 to 200 beats a minute: one struck every 300 to
// 400 ms, held, and let go 50 ms before the next (the game's fade); every
// third one struck straight over the one sounding, as a run of notes is.
const int NoteGapsMs[] = { 300, 400, 350, 300 };
const int HeldShortOfTheNextMs = 50;

struct Options
{
    int frames = 256;
    int seconds = 10;
    int busyLoops = 0;
};

struct Play
{
    double calledMs = 0;
    int channel = -1;
};

bool parse(const QStringList& arguments, Options& options)
{
    for (int i = 1; i < arguments.size(); i += 2) {
        if (i + 1 >= arguments.size())
            return false;
        bool isNumber = false;
        const int value = arguments.at(i + 1).toInt(&isNumber);
        if (!isNumber || value < 0)
            return false;
        if (arguments.at(i) == QLatin1String("--frames"))
            options.frames = value;
        else if (arguments.at(i) == QLatin1String("--seconds"))
            options.seconds = value;
        else if (arguments.at(i) == QLatin1String("--busy"))
            options.busyLoops = value;
        else
            return false;
    }
    return options.frames > 0 && options.seconds > 0;
}

// Plays the vuvuzela for the given time, reading the watch at every tick.
QVector<MixWatch::Mix> play(int seconds, std::vector<Play>& plays)
{
    Vuvuzela vuvuzela;
    MixWatch& watch = MixWatch::ofTheMixer();
    QVector<MixWatch::Mix> mixes = watch.takeMixes();
    const double endMs = MixWatch::nowMs() + seconds * 1000.0;
    double nextNoteMs = MixWatch::nowMs();
    double letGoMs = -1;
    int strokes = 0;
    while (MixWatch::nowMs() < endMs) {
        const double now = MixWatch::nowMs();
        if (letGoMs >= 0 && now >= letGoMs) {
            vuvuzela.delayedStop();
            letGoMs = -1;
        }
        if (now >= nextNoteMs) {
            const int note = strokes % Vuvuzela::NoteCount + 1;
            const int gapMs = NoteGapsMs[strokes % std::size(NoteGapsMs)];
            Play stroke;
            stroke.calledMs = MixWatch::nowMs();
            vuvuzela.play(note);
            stroke.channel = vuvuzela.samples[note - 1]->channel;
            plays.push_back(stroke);
            ++strokes;
            nextNoteMs = now + gapMs;
            letGoMs = strokes % 3 == 0 ? -1 : now + gapMs - HeldShortOfTheNextMs;
        }
        QThread::msleep(TickMs);
        mixes += watch.takeMixes();
    }
    vuvuzela.stop();
    return mixes;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    Options options;
    if (!parse(application.arguments(), options)) {
        fprintf(stderr, "usage: honkarama_mix_timing [--frames N] [--seconds S] [--busy LOOPS]\n");
        return 2;
    }
    qputenv("SDL_AUDIODRIVER", "dummy");
    if (!initializeSDLAudio(options.frames))
        return 1;
    BusyMachine busy(options.busyLoops);
    // The loops and the mixer settle.
    QThread::msleep(500);

    std::vector<Play> plays;
    const QVector<MixWatch::Mix> mixes = play(options.seconds, plays);

    const double bufferMs = options.frames * 1000.0 / Frequency;
    // SDL's dummy driver sleeps the buffer's length in whole milliseconds.
    const double driverSleepMs = options.frames * 1000 / Frequency;
    std::vector<double> cpuMs, lateMs, gapMs, playToMixMs;
    for (int i = 0; i < mixes.size(); ++i) {
        cpuMs.push_back(mixes[i].cpuMs);
        if (i > 0 && mixes[i].number == mixes[i - 1].number + 1) {
            lateMs.push_back(mixes[i].startedMs - mixes[i - 1].endedMs - driverSleepMs);
            gapMs.push_back(mixes[i].startedMs - mixes[i - 1].startedMs);
        }
    }
    for (const Play& stroke : plays) {
        for (const MixWatch::Mix& mix : mixes) {
            if (mix.startedMs >= stroke.calledMs && mix.sounded(stroke.channel)) {
                playToMixMs.push_back(mix.startedMs - stroke.calledMs);
                break;
            }
        }
    }
    const int lateOverABuffer = int(std::count_if(lateMs.begin(), lateMs.end(), [&](double late) { return late > bufferMs; }));
    const QString row = QStringLiteral("| %1 (%2 ms) | %3 | %4 | %5 | %6 | %7 | %8 | %9 | %10 of %11 |")
                            .arg(options.frames)
                            .arg(bufferMs, 0, 'f', 1)
                            .arg(options.busyLoops == 0 ? QStringLiteral("quiet")
                                                        : QStringLiteral("%1 busy loops").arg(options.busyLoops))
                            .arg(mixes.size())
                            .arg(Spread::of(cpuMs).shown(3))
                            .arg(Spread::of(lateMs).shown(2))
                            .arg(lateOverABuffer)
                            .arg(Spread::of(gapMs).max, 0, 'f', 1)
                            .arg(Spread::of(playToMixMs).shown(1))
                            .arg(playToMixMs.size())
                            .arg(plays.size());
    printf("%s\n", qPrintable(row));
    if (MixWatch::ofTheMixer().lostMixes() > 0)
        printf("(%llu mixes not kept)\n", static_cast<unsigned long long>(MixWatch::ofTheMixer().lostMixes()));
    return 0;
}
