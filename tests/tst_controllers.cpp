// Game controllers, played in the real window: SDL's virtual controllers
// exist only inside the process that attaches them, so this test runs the
// window and its scenes itself and plugs its controllers in here, where
// the game's own controller thread reads them as it reads any other.
//
// A pad walks the title, the main menu and the song list with its d-pad
// and A, plays a song to every note struck, its buttons going down on the
// beats as the keyboard walks' keys do, and the results come back as
// tight as the keys'; a pad unplugged in a song pauses it, and the
// keyboard plays on; a joystick SDL does not know plays with its first
// four buttons; and a button given another lane on the options screen
// strikes that lane in a game started anew, which reads the lanes back
// from the player's controllers file.

#include "BGSpinner.h"
#include "BusyMachine.h"
#include "ControllerMappings.h"
#include "Game.h"
#include "GameClock.h"
#include "GameFolders.h"
#include "MainMenu.h"
#include "OptionsScreen.h"
#include "PinnedCores.h"
#include "PlayerStrokes.h"
#include "ResultsScreen.h"
#include "SongLibrary.h"
#include "SongEditor.h"
#include "SongSelect.h"
#include "TestSupport.h"
#include "TitleScreen.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <SDL.h>
#include <cmath>
#include <ctime>
#include <thread>

namespace {

const char* const PadName = "Test Pad";
const char* const JoystickName = "Test Joystick";
const char* const RestartedVariable = "HONKARAMA_CONTROLLERS_RESTARTED";
// Six notes on two lanes at 120 beats a minute, two of them held.
const QVector<int> PadNotes{ 0, 0, 1, 0, 2, 2, 0, 1, 0, 2, 0, 1, 1, 1, 0, 2, 0, 0, 0 };
const char* const PadSongName = "Pad Walk";
// A note on each lane, then one the fifth button cannot strike.
const QVector<int> JoystickNotes{ 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 1, 0, 0 };
const char* const JoystickSongName = "Joystick Walk";
const char* const EditorSongName = "Editor Walk";
// As the results screen gives it, for presses on the beats of a quiet
// machine.
const double LargestSpreadMs = 3.0;
const int TapMs = 40;
const int SceneWaitMs = 5000;
const int SongWaitMs = 60000;

QString libraryName(const char* name)
{
    return QString::fromLatin1(name);
}

Song listedSong(const char* name, const QVector<int>& notes, int difficulty)
{
    Song song = songOf(notes, difficulty);
    song.name = libraryName(name);
    return song;
}

// A controller plugged in by the test. Its buttons go down and up from any
// thread: SDL locks its joysticks around each.
class VirtualController
{
public:
    static VirtualController* pad()
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = PadName;
        return attach(desc);
    }

    static VirtualController* joystick(int buttons, int hats)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
        desc.nbuttons = Uint16(buttons);
        desc.nhats = Uint16(hats);
        desc.name = JoystickName;
        return attach(desc);
    }

    ~VirtualController() { unplug(); }

    void set(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0); }
    void setHat(Uint8 value) { SDL_JoystickSetVirtualHat(joystick_, 0, value); }

    void unplug()
    {
        if (!joystick_)
            return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (SDL_JoystickGetDeviceInstanceID(index) == id)
                SDL_JoystickDetachVirtual(index);
        }
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
    }

private:
    static VirtualController* attach(const SDL_VirtualJoystickDesc& desc)
    {
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        SDL_Joystick* joystick = index < 0 ? nullptr : SDL_JoystickOpen(index);
        if (!joystick) {
            qWarning("No virtual controller: %s", SDL_GetError());
            return nullptr;
        }
        auto* controller = new VirtualController;
        controller->joystick_ = joystick;
        return controller;
    }

    SDL_Joystick* joystick_ = nullptr;
};

// A button going down or coming up at a moment of the game's clock.
struct Push
{
    double atMs;
    int button;
    bool down;
};

void sleepUntil(double gameMs)
{
    const double seconds = std::floor(gameMs / 1000.0);
    timespec until;
    until.tv_sec = time_t(seconds);
    until.tv_nsec = long((gameMs - seconds * 1000.0) * 1e6);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

// The player's hands: a thread of the test's that wakes at each moment and
// moves the button, while the window's thread goes on drawing. They are
// done when the test is, however it ends.
class Hands
{
public:
    Hands(VirtualController& pad, const QList<Push>& pushes)
        : thread([&pad, pushes]() {
            for (const Push& push : pushes) {
                sleepUntil(push.atMs);
                pad.set(push.button, push.down);
            }
        })
    {
    }
    ~Hands() { thread.join(); }

private:
    std::thread thread;
};

// A scene that only notes the keys it is given.
class KeyLog : public SceneBase
{
public:
    struct Key
    {
        int key;
        bool press;
        bool autoRepeat;
    };
    void keyPressEvent(QKeyEvent* event) override { keys.append({ event->key(), true, event->isAutoRepeat() }); }
    void keyReleaseEvent(QKeyEvent* event) override { keys.append({ event->key(), false, event->isAutoRepeat() }); }
    void paint(QSize) override {}
    QList<Key> keys;
};

} // namespace

class TestControllers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void theMenusWalkWithTheDPadAndA();
    void aHeldDirectionRepeatsAsAHeldKey();
    void aSongIsPlayedOnThePad_data();
    void aSongIsPlayedOnThePad();
    void theEditorSetsNotesWithTheLanes();
    void unpluggingThePadPausesTheSong();
    void anUnknownJoystickPlaysWithItsFirstFourButtons();
    void aButtonMappedAgainStrikesItsNewLaneAfterARestart();
    void theMappingIsReadBackAfterTheRestart();

private:
    template <typename Scene> Scene* waitFor();
    void tap(VirtualController& controller, int button);
    void waitForController(const char* name);
    // From the title screen to the song of `name` in a game, with A or
    // the first button, and the d-pad or the hat.
    Game* walkToSong(VirtualController& controller, const char* name, int choose,
                     const std::function<void(bool)>& down);
    // A pad plugged in, and the pad's song chosen with it.
    Game* padSongStarted();
    double gameMsOfBeat(const Game* game, double beat) const;
    QList<Push> pushesOnTheBeats(const Game* game, const QVector<int>& notes, const QVector<int>& buttonOfNote) const;

    Honkarama* window = nullptr;
    QTemporaryDir folders;
    PinnedCores cores;
    bool restarted = false;
    QScopedPointer<VirtualController> controller;
};

void TestControllers::initTestCase()
{
    restarted = qEnvironmentVariableIsSet(RestartedVariable);
    // The game on two cores, as on a small machine; the X server and the
    // busy loops where the test puts them.
    cores = PinnedCores::ofThisMachine(PinnedCores::FirstTwo);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int core : cores.game)
        CPU_SET(core, &set);
    QVERIFY(sched_setaffinity(0, sizeof(set), &set) == 0);
    qputenv("LP_NUM_THREADS", QByteArray::number(PinnedCores::GameCores));
    if (!restarted) {
        qputenv("XDG_CONFIG_HOME", folders.path().toLocal8Bit());
        QFile::remove(GameFolders::ofThisRun().controllersFile());
    }
    // As the game starts: its lanes from the player's file, then the
    // window, then the controllers.
    ControllerMappings::setForThisRun(ControllerMappings::fromFile(GameFolders::ofThisRun().controllersFile()));
    window = openGameWindow();
    QVERIFY(window);
    // The test's own hold on SDL's joysticks, to plug its controllers in.
    QVERIFY(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0);
    window->followControllers();
    SongLibrary::ofThisRun().setSongs({ songOf({ 0, 1, 0 }), listedSong(PadSongName, PadNotes, 2),
                                        listedSong(JoystickSongName, JoystickNotes, 4),
                                        listedSong(EditorSongName, { 0, 0, 0 }, 4) });
}

void TestControllers::cleanupTestCase()
{
    controller.reset();
    // The controllers' thread stops with the window.
    delete window;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void TestControllers::init()
{
    window->setScene(new TitleScreen(new BGSpinner));
}

void TestControllers::cleanup()
{
    controller.reset();
    QTRY_VERIFY(!window->controllers.inUse());
}

template <typename Scene> Scene* TestControllers::waitFor()
{
    if (!QTest::qWaitFor([&]() { return qobject_cast<Scene*>(window->currentScene) != nullptr; }, SceneWaitMs))
        return nullptr;
    return qobject_cast<Scene*>(window->currentScene);
}

void TestControllers::tap(VirtualController& pad, int button)
{
    pad.set(button, true);
    QTest::qWait(TapMs);
    pad.set(button, false);
    QTest::qWait(TapMs);
}

void TestControllers::waitForController(const char* name)
{
    QTRY_VERIFY(window->controllers.inUse());
    QCOMPARE(window->controllers.inUse()->name, QString::fromLatin1(name));
}

Game* TestControllers::walkToSong(VirtualController& pad, const char* name, int choose,
                                  const std::function<void(bool)>& down)
{
    tap(pad, choose);
    auto* menu = waitFor<MainMenu>();
    if (!menu)
        return nullptr;
    tap(pad, choose);
    auto* list = waitFor<SongSelect>();
    for (int step = 0; list && step < 5 && list->highlightedSong()->name != libraryName(name); ++step) {
        down(true);
        QTest::qWait(TapMs);
        down(false);
        QTest::qWait(TapMs);
    }
    if (!list || list->highlightedSong()->name != libraryName(name))
        return nullptr;
    tap(pad, choose);
    return waitFor<Game>();
}

Game* TestControllers::padSongStarted()
{
    controller.reset(VirtualController::pad());
    const bool plugged = controller && QTest::qWaitFor([&]() { return window->controllers.inUse(); }, SceneWaitMs);
    if (!plugged)
        return nullptr;
    VirtualController& pad = *controller;
    return walkToSong(pad, PadSongName, SDL_CONTROLLER_BUTTON_A, [&pad](bool down) {
        pad.set(SDL_CONTROLLER_BUTTON_DPAD_DOWN, down);
    });
}

double TestControllers::gameMsOfBeat(const Game* game, double beat) const
{
    const SongClock& clock = game->play->songClock();
    const double since = clock.runningSince();
    const double at = since + (beat - clock.positionAt(since)) * PlayerStrokes::beatMs(*game->song) / clock.speed();
    return window->keyClock.gameMsAt(at);
}

// Every note struck on its beat, held into its last slot, as the keyboard
// walks strike them.
QList<Push> TestControllers::pushesOnTheBeats(const Game* game, const QVector<int>& notes,
                                              const QVector<int>& buttonOfNote) const
{
    QList<Push> pushes;
    for (const PlayerStrokes::Stroke& stroke : PlayerStrokes::strokesAt(notes, 0.0)) {
        pushes << Push{ gameMsOfBeat(game, stroke.downAt), buttonOfNote.at(stroke.note), true }
               << Push{ gameMsOfBeat(game, stroke.upAt), buttonOfNote.at(stroke.note), false };
    }
    std::sort(pushes.begin(), pushes.end(), [](const Push& a, const Push& b) { return a.atMs < b.atMs; });
    return pushes;
}

void TestControllers::theMenusWalkWithTheDPadAndA()
{
    controller.reset(VirtualController::pad());
    QVERIFY(controller);
    waitForController(PadName);
    tap(*controller, SDL_CONTROLLER_BUTTON_A);
    auto* menu = waitFor<MainMenu>();
    QVERIFY(menu);
    tap(*controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    QCOMPARE(menu->selected, 1);
    tap(*controller, SDL_CONTROLLER_BUTTON_DPAD_UP);
    QCOMPARE(menu->selected, 0);
    tap(*controller, SDL_CONTROLLER_BUTTON_A);
    auto* list = waitFor<SongSelect>();
    QVERIFY(list);
    const Song* first = list->highlightedSong();
    tap(*controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    QVERIFY(list->highlightedSong() != first);
    tap(*controller, SDL_CONTROLLER_BUTTON_DPAD_UP);
    QCOMPARE(list->highlightedSong(), first);
    // B goes back, as Escape does.
    tap(*controller, SDL_CONTROLLER_BUTTON_B);
    QVERIFY(waitFor<MainMenu>());
}

// The d-pad held: one press, then after the delay a held key waits, its
// repeats; let go, one release. A held A is one Return, never repeated.
void TestControllers::aHeldDirectionRepeatsAsAHeldKey()
{
    controller.reset(VirtualController::pad());
    QVERIFY(controller);
    waitForController(PadName);
    auto* log = new KeyLog;
    window->setScene(log);
    controller->set(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
    QTest::qWait(Controllers::RepeatDelayMs / 2);
    QCOMPARE(log->keys.size(), 1);
    QVERIFY(log->keys.first().key == Qt::Key_Down && log->keys.first().press && !log->keys.first().autoRepeat);
    QTest::qWait(Controllers::RepeatDelayMs / 2 + 10 * Controllers::RepeatIntervalMs);
    controller->set(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
    QTRY_VERIFY(!log->keys.last().press);
    const int repeats = int(std::count_if(log->keys.begin(), log->keys.end(),
                                          [](const KeyLog::Key& key) { return key.autoRepeat; }));
    QVERIFY2(repeats >= 5, qPrintable(QString::number(repeats)));
    QCOMPARE(log->keys.last().key, int(Qt::Key_Down));

    log->keys.clear();
    controller->set(SDL_CONTROLLER_BUTTON_A, true);
    QTest::qWait(Controllers::RepeatDelayMs + 5 * Controllers::RepeatIntervalMs);
    controller->set(SDL_CONTROLLER_BUTTON_A, false);
    QTRY_COMPARE(log->keys.size(), 2);
    QVERIFY(log->keys.at(0).key == Qt::Key_Return && log->keys.at(0).press && !log->keys.at(1).press);
}

void TestControllers::aSongIsPlayedOnThePad_data()
{
    QTest::addColumn<int>("busyLoops");
    QTest::newRow("quiet") << 0;
    QTest::newRow("beside two busy loops") << 2;
}

// Each button goes down on its note's beat: the results show every note
// struck, and the spread of the hits is what the controller's thread
// adds, within a few milliseconds.
void TestControllers::aSongIsPlayedOnThePad()
{
    QFETCH(int, busyLoops);
    BusyMachine busy(busyLoops, cores.game);
    Game* game = padSongStarted();
    QVERIFY(game);
    VirtualController& pad = *controller;
    const QVector<int> buttonOfNote{ -1, SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B };
    Hands player(pad, pushesOnTheBeats(game, PadNotes, buttonOfNote));
    QVERIFY(QTest::qWaitFor([&]() { return qobject_cast<ResultsScreen*>(window->currentScene); }, SongWaitMs));
    auto* results = qobject_cast<ResultsScreen*>(window->currentScene);
    QVERIFY(results);
    const PlayTally& tally = results->play.tally;
    qInfo("%s: %d of %d notes struck, mean %+.2f ms, spread \u00b1%.2f ms", QTest::currentDataTag(),
          tally.notesStruck(), tally.notes(), tally.meanMs(), tally.spreadMs());
    QCOMPARE(tally.notesStruck(), tally.notes());
    QCOMPARE(tally.failedBeats(), 0);
    if (busyLoops == 0)
        QVERIFY2(tally.spreadMs() <= LargestSpreadMs, qPrintable(QString::number(tally.spreadMs())));
}

// The d-pad moves the cursor as the arrows do; a lane's button sets its
// note and, pressed again, takes it away, as the lane's key does.
void TestControllers::theEditorSetsNotesWithTheLanes()
{
    controller.reset(VirtualController::pad());
    QVERIFY(controller);
    waitForController(PadName);
    Song* song = nullptr;
    for (Song* listed : SongLibrary::ofThisRun().songs()) {
        if (listed->name == libraryName(EditorSongName))
            song = listed;
    }
    QVERIFY(song);
    auto* editor = new SongEditor;
    editor->setSong(song);
    window->setScene(editor);
    tap(*controller, SDL_CONTROLLER_BUTTON_DPAD_UP);
    QCOMPARE(editor->position, 1.0);
    tap(*controller, SDL_CONTROLLER_BUTTON_Y);
    tap(*controller, SDL_CONTROLLER_BUTTON_DPAD_UP);
    tap(*controller, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    QCOMPARE(song->notes, QVector<int>({ 0, 3, 3 }));
    tap(*controller, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    QCOMPARE(song->notes, QVector<int>({ 0, 3, 0 }));
}

void TestControllers::unpluggingThePadPausesTheSong()
{
    Game* game = padSongStarted();
    QVERIFY(game);
    VirtualController& pad = *controller;
    const QPointer<Game> playing(game);
    // Unplugged with a note held down.
    QVERIFY(QTest::qWaitFor([&]() { return GameClock::nowMs() >= gameMsOfBeat(game, 2.0); }, SongWaitMs));
    pad.set(SDL_CONTROLLER_BUTTON_A, true);
    QTest::qWait(TapMs);
    QCOMPARE(game->judge().tally.notesStruck(), 1);
    ConsoleRecorder console;
    controller.reset();
    QTRY_VERIFY(game->paused);
    QVERIFY(console.count(QStringLiteral("Controller unplugged: %1").arg(PadName)) == 1);
    const double pausedAt = game->position;
    QTest::qWait(200);
    QCOMPARE(game->position, pausedAt);

    // The keyboard resumes the song from the pause menu, and after the
    // count-in strikes its next note, on lane 2.
    pressKey(window, Qt::Key_Return);
    releaseKey(window, Qt::Key_Return);
    QVERIFY(!game->paused);
    // The song runs on once the count-in is over, and only then does its
    // clock tell when beat 4 comes.
    QVERIFY(QTest::qWaitFor([&]() { return !playing || game->position > pausedAt; }, SongWaitMs));
    QVERIFY(QTest::qWaitFor([&]() { return !playing || GameClock::nowMs() >= gameMsOfBeat(game, 4.0); }, SongWaitMs));
    QVERIFY(playing);
    pressKey(window, Qt::Key_2);
    QTest::qWait(TapMs);
    releaseKey(window, Qt::Key_2);
    QCOMPARE(game->judge().tally.notesStruck(), 2);
}

// Five buttons and a hat: the hat walks the lists, the first button
// chooses, the first four play lanes 1 to 4 and the fifth plays nothing.
void TestControllers::anUnknownJoystickPlaysWithItsFirstFourButtons()
{
    controller.reset(VirtualController::joystick(5, 1));
    QVERIFY(controller);
    waitForController(JoystickName);
    QVERIFY(!window->controllers.inUse()->isPad);
    VirtualController& joystick = *controller;
    Game* game = walkToSong(joystick, JoystickSongName, 0, [&joystick](bool down) {
        joystick.setHat(down ? SDL_HAT_DOWN : SDL_HAT_CENTERED);
    });
    QVERIFY(game);
    // The last note, lane 1, struck with the fifth button.
    const QVector<int> buttonOfNote{ -1, 0, 1, 2, 3 };
    QList<Push> pushes = pushesOnTheBeats(game, JoystickNotes, buttonOfNote);
    for (int i = pushes.size() - 2; i < pushes.size(); ++i)
        pushes[i].button = 4;
    Hands player(joystick, pushes);
    QVERIFY(QTest::qWaitFor([&]() { return qobject_cast<ResultsScreen*>(window->currentScene); }, SongWaitMs));
    auto* results = qobject_cast<ResultsScreen*>(window->currentScene);
    QVERIFY(results);
    QCOMPARE(results->play.tally.notes(), 5);
    QCOMPARE(results->play.tally.notesStruck(), 4);
}

// A gets lane 2 on the options screen, walked with the pad itself: the
// screen shows it and the file keeps it. The game started again, with
// nothing of this run but the player's files, plays A on lane 2.
void TestControllers::aButtonMappedAgainStrikesItsNewLaneAfterARestart()
{
    if (restarted)
        QSKIP("The game started again runs only the test of its restart");
    controller.reset(VirtualController::pad());
    QVERIFY(controller);
    waitForController(PadName);
    auto* options = new OptionsScreen(new BGSpinner, OptionsScreen::ControllerPage);
    window->setScene(options);
    QCOMPARE(options->valueOf(OptionsScreen::ControllerInUse), QString::fromLatin1(PadName));
    QCOMPARE(options->valueOf(OptionsScreen::PadLane1), QString("A, LT"));
    for (int step = 0; step < 3; ++step)
        tap(*controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    QCOMPARE(options->selectedRow(), OptionsScreen::PadLane2);
    tap(*controller, SDL_CONTROLLER_BUTTON_A);
    QCOMPARE(options->keysScreen(), ScreenKeys::OptionsNewButton);
    QCOMPARE(options->valueOf(OptionsScreen::PadLane2), QString::fromUtf8("press a button\u2026"));
    tap(*controller, SDL_CONTROLLER_BUTTON_A);
    QCOMPARE(options->keysScreen(), ScreenKeys::Options);
    QCOMPARE(options->valueOf(OptionsScreen::PadLane1), QString("LT"));
    QCOMPARE(options->valueOf(OptionsScreen::PadLane2), QString("A, B, LB"));
    QVERIFY(QFile::exists(GameFolders::ofThisRun().controllersFile()));
    // The page as the README shows it, made anew where scripts/screenshots
    // asks, else in the build tree to be looked at.
    const QString shots = qEnvironmentVariable("HONKARAMA_SCREENSHOTS", QStringLiteral(HONKARAMA_BINARY_DIR));
    QVERIFY(renderFrame(window).save(shots + QStringLiteral("/controller.png")));
    controller.reset();

    QProcess game;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(RestartedVariable), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.path());
    game.setProcessEnvironment(environment);
    game.setProcessChannelMode(QProcess::ForwardedChannels);
    game.start(QCoreApplication::applicationFilePath(), { QStringLiteral("theMappingIsReadBackAfterTheRestart") });
    QVERIFY(game.waitForFinished(SongWaitMs));
    QCOMPARE(game.exitCode(), 0);
}

// The second half of the test above, in a process of its own.
void TestControllers::theMappingIsReadBackAfterTheRestart()
{
    if (!restarted)
        QSKIP("Runs in the game started again by the test before");
    Game* game = padSongStarted();
    QVERIFY(game);
    VirtualController& pad = *controller;
    QCOMPARE(ControllerMappings::ofThisRun().laneOf(window->controllers.inUse()->guid, true, "a"), 2);
    // Lane 2's note at beat 4 struck with A, which played lane 1 before.
    const QList<Push> pushes{ { gameMsOfBeat(game, 4.0), SDL_CONTROLLER_BUTTON_A, true },
                              { gameMsOfBeat(game, 5.6), SDL_CONTROLLER_BUTTON_A, false } };
    Hands player(pad, pushes);
    QVERIFY(QTest::qWaitFor([&]() { return GameClock::nowMs() >= gameMsOfBeat(game, 6.0); }, SongWaitMs));
    QCOMPARE(game->judge().tally.notesStruck(), 1);
}

QTEST_MAIN(TestControllers)
#include "tst_controllers.moc"
