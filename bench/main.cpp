// What every screen of the game costs, beside the same screen drawn the
// straightforward way. Run from the repository root under Xvfb:
//
//   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x800x24"
//       build/bench/honkarama_bench [--seconds S] [--frames N] [--screen NAME]
//       [--drawing game|straightforward] [--size WxH | --fullscreen]
//
// Two measures for each screen, in one run:
//  - shown: the screen repainted every 20 ms and swapped onto the window as
//    the game does it, for S seconds in all (6 by default): frames shown
//    each second, and the CPU seconds the whole process took each second,
//    the software renderer's threads included;
//  - timed: N frames (300 by default) drawn one at a time, each timed from
//    the start of paintGL to glFinish: median and 95th percentile of the
//    wall time, and CPU time per frame.
// The screens take turns in rounds, so that a slow moment of the machine
// falls on all of them alike. --screen and --drawing measure only the
// screens whose names, and drawings, start with the given words (for a
// profiler to watch them). Absolute figures
// vary from machine to machine; the ratios to the straightforward drawing
// are the figures to compare.
//
// The window is 1024 × 640 pixels unless --size gives another size, or
// --fullscreen shows it fullscreen (which takes a window manager on the
// display, such as openbox). The straightforward drawings are made for a
// window of 1024 × 640 only and are left out at any other size.

#include "BGSpinner.h"
#include "BenchWindow.h"
#include "BusyFrame.h"
#include "Game.h"
#include "MainMenu.h"
#include "ReferenceEditorFrame.h"
#include "QuietStdout.h"
#include "ReferenceGameFrame.h"
#include "ResultsScreen.h"
#include "SDLSupport.h"
#include "Settings.h"
#include "Song.h"
#include "SongLibrary.h"
#include "SongEditor.h"
#include "SongSelect.h"
#include "StraightforwardScreens.h"
#include "TitleScreen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// The size the straightforward drawings are made for.
const QSize WindowSize(1024, 640);
const int FullScreenSettleMs = 1000;
const int DefaultFrames = 300;
const double DefaultSeconds = 6.0;
const int Rounds = 3;
const int WarmUpFrames = 3;
const int LongListSongs = 200;
const double EditorPosition = 20.0;
const char* const EditorMessage = "Song saved";
// The game repaints every 20 ms.
const int FrameIntervalMs = 20;
// A song the editor can play back for longer than the whole run.
const int PlayBackBeats = 400;
const int PlayBackBpm = 160;
const int ResultsScore = 36819;
const int ResultsStreak = 59;
const double ResultsEarlyBeats = 0.05;

struct Scenario
{
    const char* screen;
    const char* drawing;
    SceneBase* scene;
    // What repaints the window while the screen is shown: the scene's own
    // timer where it has one that only repaints, the benchmark's otherwise.
    QTimer* repaint;
    std::vector<BenchWindow::Sample> samples = {};
    BenchWindow::Pace pace = { 0, 0, 0 };
};


void fillLongSongList()
{
    SongLibrary& library = SongLibrary::ofThisRun();
    library.follow(GameFolders::ofThisRun());
    const int shipped = library.size();
    for (int i = 0; library.size() < LongListSongs; ++i) {
        Song copy = shipped > 0 ? library.at(i % shipped) : BusyFrame::song();
        copy.name += QStringLiteral(" %1").arg(i + 2);
        library.add(copy);
    }
}

// The results of a play of the busiest song, every line of them written,
// a new best score among them.
ResultsScreen::Play resultsOf(const Song& song)
{
    ResultsScreen::Play play;
    play.song = &song;
    play.score = ResultsScore;
    play.longestStreak = ResultsStreak;
    play.tally = PlayTally(song);
    for (int slot = 0; slot < song.notes.size(); slot += 2)
        play.tally.countHit(slot, slot - ResultsEarlyBeats);
    play.tally.countFailedBeat();
    play.best = Records::Best{ ResultsScore, ResultsStreak };
    play.recordsKept = true;
    play.newBestScore = true;
    return play;
}

Song playBackSong()
{
    Song song = BusyFrame::song();
    song.bpm = PlayBackBpm;
    song.notes.clear();
    for (int beat = 0; beat < PlayBackBeats; ++beat)
        song.notes.append(beat / 2 % Song::Insane + 1);
    return song;
}

// Starts a scene as the window would and stops its repaint timer until its
// screen is measured.
template <typename Scene>
Scene* started(BenchWindow& window, Scene* scene)
{
    window.showScene(scene);
    scene->start();
    scene->timer.stop();
    return scene;
}

void pressKey(SceneBase* scene, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    scene->keyPressEvent(&press);
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * (values.size() - 1) + 0.5));
    return values.at(index);
}

void measure(BenchWindow& window, std::vector<Scenario>& scenarios, int frames, double seconds)
{
    QuietStdout quiet;
    const int msPerRound = int(seconds * 1000 / Rounds);
    const int framesPerRound = std::max(1, frames / Rounds);
    for (int round = 0; round < Rounds; ++round) {
        for (Scenario& scenario : scenarios) {
            window.showScene(scenario.scene);
            if (msPerRound > 0) {
                scenario.repaint->start(FrameIntervalMs);
                const BenchWindow::Pace pace = window.play(msPerRound);
                scenario.repaint->stop();
                scenario.pace.wallSeconds += pace.wallSeconds;
                scenario.pace.frames += pace.frames;
                scenario.pace.cpuSeconds += pace.cpuSeconds;
            }

            for (int i = 0; i < WarmUpFrames; ++i)
                window.paintTimedFrame();
            for (int i = 0; i < framesPerRound; ++i)
                scenario.samples.push_back(window.paintTimedFrame());
        }
    }
}

struct Figures
{
    double framesPerSecond;
    double cores;
    size_t frames;
    double median;
    double p95;
    double cpuPerFrame;
};

Figures figuresOf(const Scenario& scenario)
{
    std::vector<double> times;
    double cpu = 0;
    for (const BenchWindow::Sample& sample : scenario.samples) {
        times.push_back(sample.wallMs);
        cpu += sample.cpuMs;
    }
    const BenchWindow::Pace& pace = scenario.pace;
    const double seconds = pace.wallSeconds > 0 ? pace.wallSeconds : 1.0;
    return { pace.frames / seconds, pace.cpuSeconds / seconds, times.size(),
             percentile(times, 0.5), percentile(times, 0.95), cpu / times.size() };
}

// The straightforward drawing of the scenario's screen, if there is one.
const Scenario* referenceOf(const Scenario& scenario, const std::vector<Scenario>& scenarios)
{
    for (const Scenario& candidate : scenarios) {
        if (strcmp(candidate.drawing, "straightforward") == 0 && strcmp(candidate.screen, scenario.screen) == 0)
            return &candidate;
    }
    return nullptr;
}

void printTable(const std::vector<Scenario>& scenarios)
{
    printf("| %-24s | %-15s | %8s | %5s | %6s | %9s | %8s | %12s | %15s | %12s |\n", "screen", "drawing",
           "frames/s", "cores", "frames", "median ms", "p95 ms", "CPU ms/frame", "median / straight", "CPU / straight");
    printf("|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", "--------------------------", "-----------------", "---------:",
           "------:", "-------:", "----------:", "---------:", "-------------:", "------------------:",
           "---------------:");
    for (const Scenario& scenario : scenarios) {
        const Figures figures = figuresOf(scenario);
        const Scenario* reference = referenceOf(scenario, scenarios);
        char medianRatio[16] = "";
        char cpuRatio[16] = "";
        if (reference) {
            const Figures yardstick = figuresOf(*reference);
            snprintf(medianRatio, sizeof medianRatio, "%.2f", figures.median / yardstick.median);
            snprintf(cpuRatio, sizeof cpuRatio, "%.2f", figures.cpuPerFrame / yardstick.cpuPerFrame);
        }
        printf("| %-24s | %-15s | %8.1f | %5.2f | %6zu | %9.2f | %8.2f | %12.2f | %17s | %14s |\n", scenario.screen,
               scenario.drawing, figures.framesPerSecond, figures.cores, figures.frames, figures.median,
               figures.p95, figures.cpuPerFrame, medianRatio, cpuRatio);
    }
}

struct Options
{
    int frames = DefaultFrames;
    double seconds = DefaultSeconds;
    QString screen;
    QString drawing;
    QSize size = QSize(1024, 640);
    bool fullScreen = false;
};

QSize sizeFrom(const QString& text)
{
    const QStringList sides = text.split(QLatin1Char('x'));
    return sides.size() == 2 ? QSize(sides.at(0).toInt(), sides.at(1).toInt()) : QSize();
}

bool parse(const QStringList& arguments, Options& options)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--frames") && hasValue)
            options.frames = std::max(Rounds, arguments.at(++i).toInt());
        else if (argument == QLatin1String("--seconds") && hasValue)
            options.seconds = std::max(0.0, arguments.at(++i).toDouble());
        else if (argument == QLatin1String("--screen") && hasValue)
            options.screen = arguments.at(++i);
        else if (argument == QLatin1String("--drawing") && hasValue)
            options.drawing = arguments.at(++i);
        else if (argument == QLatin1String("--size") && hasValue)
            options.size = sizeFrom(arguments.at(++i));
        else if (argument == QLatin1String("--fullscreen"))
            options.fullScreen = true;
        else
            return false;
    }
    return options.size.isValid() && !options.size.isEmpty();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    Options options;
    if (!parse(application.arguments(), options)) {
        fprintf(stderr, "usage: honkarama_bench [--seconds S] [--frames N] [--screen NAME] [--drawing game|straightforward]\n"
                        "                       [--size WxH | --fullscreen]\n");
        return 2;
    }
    if (!initializeSDLAudio(Settings::DefaultAudioBufferFrames))
        return 1;
    fillLongSongList();

    BenchWindow window;
    if (options.fullScreen) {
        window.showFullScreen();
    } else {
        window.setFixedSize(options.size);
        window.show();
    }
    if (!QTest::qWaitForWindowExposed(&window) || !window.initialize())
        return 1;
    // A window manager makes the window fullscreen a moment after it shows.
    if (options.fullScreen)
        QTest::qWait(FullScreenSettleMs);
    const QSize pixels = window.size() * window.devicePixelRatioF();
    const bool straightforwardToo = pixels == WindowSize;

    QTimer benchRepaint;
    QObject::connect(&benchRepaint, &QTimer::timeout, &window, &BenchWindow::updateGL);

    Song busy = BusyFrame::song();
    Song edited = busy;
    Song playedBack = playBackSong();

    auto* title = started(window, new TitleScreen(new BGSpinner));
    auto* menu = started(window, new MainMenu(new BGSpinner));
    auto* selection = started(window, new SongSelect(new Game, new BGSpinner));
    selection->selected = LongListSongs / 2;
    auto* game = new Game;
    BusyFrame::setUp(*game, &busy);
    started(window, game);
    BusyFrame::setUp(*game, &busy); // start() rewinds to the lead-in
    auto* editor = new SongEditor;
    editor->setSong(&edited);
    started(window, editor);
    editor->position = EditorPosition;
    editor->message = QString::fromLatin1(EditorMessage);
    auto* player = new SongEditor;
    player->setSong(&playedBack);
    started(window, player);
    pressKey(player, Qt::Key_P);
    auto* results = started(window, new ResultsScreen(resultsOf(busy), new BGSpinner));

    auto* straightTitle = new StraightforwardScreens::Title;
    auto* straightMenu = new StraightforwardScreens::MainMenu;
    auto* straightList = new StraightforwardScreens::SongList;
    straightList->selected = selection->selected;
    for (BGSpinner* spinner : { &straightTitle->spinner, &straightMenu->spinner, &straightList->spinner })
        spinner->start();

    // The game's tick would play the song on; the busiest frame is held
    // still and repainted by the benchmark instead.
    std::vector<Scenario> all = {
        { "title", "game", title, &title->timer },
        { "title", "straightforward", straightTitle, &benchRepaint },
        { "main menu", "game", menu, &menu->timer },
        { "main menu", "straightforward", straightMenu, &benchRepaint },
        { "song selection (200)", "game", selection, &selection->timer },
        { "song selection (200)", "straightforward", straightList, &benchRepaint },
        { "game, busiest frame", "game", game, &benchRepaint },
        { "game, busiest frame", "straightforward", new ReferenceGameFrame(busy), &benchRepaint },
        { "editor", "game", editor, &editor->timer },
        { "editor", "straightforward",
          new ReferenceEditorFrame(edited, EditorPosition, QString::fromLatin1(EditorMessage), editor->helpLines()),
          &benchRepaint },
        { "editor, playing back", "game", player, &player->timer },
        { "results", "game", results, &results->timer },
    };
    std::vector<Scenario> scenarios;
    for (const Scenario& scenario : all) {
        if (!straightforwardToo && strcmp(scenario.drawing, "straightforward") == 0)
            continue;
        if (QString::fromLatin1(scenario.screen).startsWith(options.screen)
            && QString::fromLatin1(scenario.drawing).startsWith(options.drawing))
            scenarios.push_back(scenario);
    }
    if (scenarios.empty()) {
        fprintf(stderr, "no screen starts with \"%s\"\n", qPrintable(options.screen));
        return 2;
    }

    printf("a window of %d x %d pixels%s; %d rounds: %.1f s shown and %d frames timed per screen\n",
           pixels.width(), pixels.height(), options.fullScreen ? ", fullscreen" : "", Rounds, options.seconds,
           options.frames);
    measure(window, scenarios, options.frames, options.seconds);
    printTable(scenarios);

    pressKey(player, Qt::Key_P);
    window.currentScene = nullptr;
    for (Scenario& scenario : all)
        delete scenario.scene;
    return 0;
}
