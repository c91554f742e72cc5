// Frame times of every scene of the game, and of the busiest game frame
// drawn the straightforward way as the yardstick. Run from the repository
// root under Xvfb:
//
//   SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x800x24"
//       build/bench/honkarama_bench [frames per scene]
//
// The scenes take turns in rounds, so that a slow moment of the machine
// falls on all of them alike. Absolute times vary from machine to machine;
// the ratio to the reference is the figure to compare.

#include "BGSpinner.h"
#include "BenchWindow.h"
#include "BusyFrame.h"
#include "Game.h"
#include "MainMenu.h"
#include "ReferenceGameFrame.h"
#include "SDLSupport.h"
#include "Song.h"
#include "SongEditor.h"
#include "SongSelect.h"
#include "TitleScreen.h"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const QSize WindowSize(1024, 640);
const int DefaultFrames = 300;
const int Rounds = 10;
const int WarmUpFrames = 3;
const int LongListSongs = 200;
const double EditorPosition = 20.0;

struct Scenario
{
    const char* name;
    SceneBase* scene;
    std::vector<BenchWindow::Sample> samples;
};

// Many frames print their console line; the table should stand out.
class QuietStdout
{
public:
    QuietStdout()
    {
        fflush(stdout);
        saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietStdout()
    {
        fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }

private:
    int saved;
};

void fillLongSongList()
{
    Song::loadCache();
    const int shipped = Song::cache.size();
    for (int i = 0; Song::cache.size() < LongListSongs; ++i) {
        Song copy = shipped > 0 ? Song::cache.at(i % shipped) : BusyFrame::song();
        copy.name += QStringLiteral(" %1").arg(i + 2);
        Song::cache.append(copy);
    }
}

// Starts a scene as the window would and stops its repaint timer: the
// benchmark paints the frames itself.
template <typename Scene>
Scene* started(BenchWindow& window, Scene* scene)
{
    window.showScene(scene);
    scene->start();
    scene->timer.stop();
    return scene;
}

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * (values.size() - 1) + 0.5));
    return values.at(index);
}

void measure(BenchWindow& window, std::vector<Scenario>& scenarios, int frames)
{
    QuietStdout quiet;
    const int framesPerRound = std::max(1, frames / Rounds);
    for (int round = 0; round < Rounds; ++round) {
        for (Scenario& scenario : scenarios) {
            window.showScene(scenario.scene);
            for (int i = 0; i < WarmUpFrames; ++i)
                window.paintTimedFrame();
            for (int i = 0; i < framesPerRound; ++i)
                scenario.samples.push_back(window.paintTimedFrame());
        }
    }
}

struct Figures
{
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
    return { times.size(), percentile(times, 0.5), percentile(times, 0.95), cpu / times.size() };
}

void printTable(const std::vector<Scenario>& scenarios, const Scenario& reference)
{
    const Figures yardstick = figuresOf(reference);
    printf("| %-22s | %6s | %9s | %8s | %12s | %13s | %10s |\n", "scene", "frames", "median ms", "p95 ms",
           "CPU ms/frame", "median / ref.", "CPU / ref.");
    printf("|%s|%s|%s|%s|%s|%s|%s|\n", "------------------------", "-------:", "----------:", "---------:",
           "-------------:", "--------------:", "-----------:");
    for (const Scenario& scenario : scenarios) {
        const Figures figures = figuresOf(scenario);
        printf("| %-22s | %6zu | %9.2f | %8.2f | %12.2f | %13.2f | %10.2f |\n", scenario.name, figures.frames,
               figures.median, figures.p95, figures.cpuPerFrame, figures.median / yardstick.median,
               figures.cpuPerFrame / yardstick.cpuPerFrame);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int frames = argc > 1 ? std::max(Rounds, atoi(argv[1])) : DefaultFrames;
    if (!initializeSDLAudio())
        return 1;
    fillLongSongList();

    BenchWindow window;
    window.setFixedSize(WindowSize);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !window.initialize())
        return 1;
    // The menus set the viewport to the whole window before any game or
    // editor is shown, and those keep it.
    window.makeCurrent();
    glViewport(0, 0, WindowSize.width(), WindowSize.height());

    Song busy = BusyFrame::song();
    Song edited = busy;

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
    editor->message = QStringLiteral("Song saved");
    auto* reference = new ReferenceGameFrame(busy);

    std::vector<Scenario> scenarios = {
        { "title", title, {} },
        { "main menu", menu, {} },
        { "song selection (200)", selection, {} },
        { "game, busiest frame", game, {} },
        { "editor", editor, {} },
        { "reference game frame", reference, {} },
    };
    measure(window, scenarios, frames);
    printTable(scenarios, scenarios.back());

    window.currentScene = nullptr;
    for (Scenario& scenario : scenarios)
        delete scenario.scene;
    return 0;
}
