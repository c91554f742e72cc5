// How scenes take over from each other, and where the menus draw what.

#include "BGSpinner.h"
#include "FileContent.h"
#include "Game.h"
#include "GameFolders.h"
#include "LeftOutView.h"
#include "MainMenu.h"
#include "SDLSupport.h"
#include "SceneBase.h"
#include "Song.h"
#include "SongEditor.h"
#include "SongLibrary.h"
#include "SongListState.h"
#include "SongSelect.h"
#include "TestSupport.h"
#include "TitleScreen.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A scene that writes down what happens to it.
class RecordingScene : public SceneBase
{
public:
    // The scene borrows the log and adds to it even from its destructor, so the list must outlive
    // the scene. The tests pass the fixture's member rather than a local, because the last scene
    // set in a test is deleted only when a later setScene() replaces it.
    RecordingScene(const QString& name, QStringList* log, SceneBase* next = nullptr)
        : name(name)
        , log(log)
        , next(next)
    {
    }
    ~RecordingScene() override { *log << name + " deleted"; }
    // Writing down whether a host is set lets a test see that the window gives the scene its host
    // before it calls start().
    void start() override { *log << name + " started" + (host ? " with host" : ""); }
    void stop() override { *log << name + " stopped"; }
    void keyPressEvent(QKeyEvent* event) override
    {
        *log << name + " key " + QString::number(event->key()) + (event->isAutoRepeat() ? " repeat" : "");
        // The handover happens inside this scene's own key handler, and setScene() deletes the
        // scene that is running. So the pointer is copied to a local and next is cleared first,
        // and nothing here touches a member once setScene() has returned.
        if (next) {
            SceneBase* following = next;
            next = nullptr;
            host->setScene(following);
        }
    }
    void keyReleaseEvent(QKeyEvent* event) override { *log << name + " release " + QString::number(event->key()); }

    QString name;
    QStringList* log;
    // The scene to hand over to at the first key press, or null to stay. It is used once.
    SceneBase* next;
};

const QColor TextRed(167, 19, 19);

// Allows less than 12 of difference in each channel, to take in slightly blended pixels: red 156
// to 178, green and blue 8 to 30. The black of a text shadow fails on red.
bool isTextRed(QRgb pixel)
{
    return qAbs(qRed(pixel) - TextRed.red()) < 12 && qAbs(qGreen(pixel) - TextRed.green()) < 12
        && qAbs(qBlue(pixel) - TextRed.blue()) < 12;
}

// The lowest row in [top, bottom) holding text-red pixels, or -1.
int lowestRedRow(const QImage& frame, int top, int bottom)
{
    // Goes from the bottom up, so the first match is already the lowest row. As bottom itself is
    // left out, a search up to 446 can answer 445 at most.
    for (int y = bottom - 1; y >= top; --y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (isTextRed(frame.pixel(x, y)))
                return y;
        }
    }
    return -1;
}

// Builds a song in memory without writing a file. The difficulty is part of the file name, so two
// songs of one name stay apart: "Third" as EASY gets songs/third-1.song, which
// startGameHighlightsTheSongPlayedLast() relies on.
Song makeSong(const QString& name, int difficulty = Song::Easy)
{
    Song song;
    song.name = name;
    song.difficulty = difficulty;
    // One real note among the rests is enough for a game's list to offer the song; a song without
    // notes counts as unplayable.
    song.notes = { 0, 1, 0 };
    song.fileName = "songs/" + Song::fileStemFor(name) + QString("-%1.song").arg(difficulty);
    return song;
}

// Reads the list as the player sees it. A place counts only the rows shown, and shownRow() turns
// it into the row number that rowText() expects, so a search or another order is reflected in the
// result.
QStringList shownNames(const SongSelect* selection)
{
    QStringList names;
    for (int place = 0; place < selection->shownCount(); ++place)
        names << selection->rowText(selection->shownRow(place));
    return names;
}

} // namespace

// All the tests share one window, and the song library and list state belong to the whole run as
// well. init() puts these back to a known start, so a test may change them freely without cleaning
// up.
class TestScenes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls this before each test function, and once more for each row of its data.
    void init();
    void setSceneStopsDeletesThenStarts();
    void keysReachTheCurrentSceneOnly();
    void titleScreenAnyKeyOpensMenuWithItsSpinner_data();
    void titleScreenAnyKeyOpensMenuWithItsSpinner();
    void menuCyclesThroughItsItems_data();
    void menuCyclesThroughItsItems();
    void menuOpensSongSelectionForGameOrEditor_data();
    void menuOpensSongSelectionForGameOrEditor();
    void menuExitEndsTheEventLoopWithZero();
    void swayOffset_data();
    void swayOffset();
    void songSelectionWrapsAndChooses();
    void songSelectionEscapeThrowsThePreparedSceneAway();
    void songSelectionFindsSongsByTyping_data();
    void songSelectionFindsSongsByTyping();
    void songSelectionEscapeClearsTheSearchThenLeaves();
    void songSelectionOrdersKeepTheHighlight();
    void songSelectionLeavesOutWhatAGameCannotPlay();
    void startGameHighlightsTheSongPlayedLast();
    void emptyLibraryOffersNothing();
    void titleScreenLayout();
    void menuLayout();
    void spinnerTurnsAndRestartsWithoutAnExtraTick();

private:
    Honkarama* window = nullptr;
    // A member rather than a local, since a RecordingScene still writes to it when it is deleted
    // after its test has ended.
    QStringList log;
};

void TestScenes::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
}

void TestScenes::cleanupTestCase()
{
    delete window;
}

void TestScenes::init()
{
    // Forgets the chosen order and the song played last, which would otherwise carry over from an
    // earlier test and move the highlight or reorder the rows.
    SongListState::setForThisRun(SongListState());
    // Many tests count on exactly these three EASY songs in this order, for instance when Up from
    // the first row must land on index 2.
    SongLibrary::ofThisRun().setSongs({ makeSong("First"), makeSong("Second"), makeSong("Third") });
    // Setting a new scene also makes the window drop whatever scene the previous test left behind.
    window->setScene(new TitleScreen(new BGSpinner));
}

void TestScenes::setSceneStopsDeletesThenStarts()
{
    // Clears away entries from scenes of earlier tests, including a deletion logged when init()
    // replaced the last one.
    log.clear();
    window->setScene(new RecordingScene("a", &log));
    window->setScene(new RecordingScene("b", &log));
    // The old scene must be stopped and gone before the new one starts. There is no "b deleted"
    // yet, because b is still the window's scene.
    QCOMPARE(log, (QStringList{ "a started with host", "a stopped", "a deleted", "b started with host" }));
}

void TestScenes::keysReachTheCurrentSceneOnly()
{
    RecordingScene* second = new RecordingScene("second", &log);
    window->setScene(new RecordingScene("first", &log, second));
    // Drops "first started with host", so that the comparison begins with the keys.
    log.clear();

    QTest::keyPress(window, Qt::Key_A);
    QTest::keyClick(window, Qt::Key_B);
    // Built by hand because the last argument marks the press as an auto-repeat. sendEvent()
    // delivers it before returning, so the event may live on the stack.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(window, &repeat);
    // The numbers are Qt's key codes: A is 65, B is 66 and C is 67. The press of A reaches the
    // first scene alone, although the second is current by the time the press has been handled.
    QCOMPARE(log, (QStringList{ "first key 65", "first stopped", "first deleted", "second started with host",
                                "second key 66", "second release 66", "second key 67 repeat" }));
}

void TestScenes::titleScreenAnyKeyOpensMenuWithItsSpinner_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("autoRepeat");
    QTest::newRow("letter") << int(Qt::Key_A) << false;
    QTest::newRow("shift") << int(Qt::Key_Shift) << false;
    QTest::newRow("auto-repeat") << int(Qt::Key_Space) << true;
}

void TestScenes::titleScreenAnyKeyOpensMenuWithItsSpinner()
{
    QFETCH(int, key);
    QFETCH(bool, autoRepeat);
    TitleScreen* title = qobject_cast<TitleScreen*>(window->currentScene);
    QVERIFY(title);
    BGSpinner* spinner = title->spinner;
    // An angle unlike the starting 0 shows later that the menu took over this very spinner without
    // resetting it.
    spinner->angle = -12.5;
    QVERIFY(window->noise->channel != -1);
    // Kept to compare after the switch: the same channel means the noise plays on from title to
    // menu.
    const int noiseChannel = window->noise->channel;

    // A release alone must not leave the title screen, only a press may.
    releaseKey(window, key);
    QCOMPARE(window->currentScene, title);
    // The press replaces the title screen, so title must not be used from here on. The spinner
    // outlives it, now held by the menu.
    pressKey(window, key, autoRepeat);
    MainMenu* menu = qobject_cast<MainMenu*>(window->currentScene);
    QVERIFY(menu);
    QCOMPARE(menu->spinner, spinner);
    QCOMPARE(spinner->angle, -12.5);
    QCOMPARE(menu->selected, 0);
    QCOMPARE(window->noise->channel, noiseChannel);
}

void TestScenes::menuCyclesThroughItsItems_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("selected");
    QTest::newRow("down") << QList<int>{ Qt::Key_Down } << 1;
    // Four items have the indices 0 to 3, so four steps down from 0 go 1, 2, 3 and back to 0.
    QTest::newRow("down from Exit wraps") << QList<int>{ Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down } << 0;
    QTest::newRow("up from Start Game wraps") << QList<int>{ Qt::Key_Up } << 3;
    // From 0 the first Up wraps to 3, the second goes to 2, and Down returns to 3.
    QTest::newRow("up and down") << QList<int>{ Qt::Key_Up, Qt::Key_Up, Qt::Key_Down } << 3;
    // Only the Down counts, giving 1. Qt::Key_Enter is the key on the number pad and differs from
    // Qt::Key_Return, which the other menu tests use to choose.
    QTest::newRow("other keys change nothing")
        << QList<int>{ Qt::Key_Down, Qt::Key_Escape, Qt::Key_Enter, Qt::Key_A, Qt::Key_1 } << 1;
}

void TestScenes::menuCyclesThroughItsItems()
{
    QFETCH(QList<int>, keys);
    window->setScene(new MainMenu(new BGSpinner));
    SceneBase* menu = window->currentScene;
    // Up is sent as an auto-repeat and Down as a fresh press, so the rows also cover moving
    // through the menu with a key held down.
    for (int key : keys)
        pressKey(window, key, key == Qt::Key_Up);
    QCOMPARE(window->currentScene, menu);
    QTEST(static_cast<MainMenu*>(menu)->selected, "selected");
}

void TestScenes::menuOpensSongSelectionForGameOrEditor_data()
{
    QTest::addColumn<int>("downs");
    QTest::addColumn<QString>("sceneClass");
    QTest::addColumn<QString>("firstSong");
    QTest::newRow("Start Game") << 0 << "Game" << "First";
    QTest::newRow("Song Editor") << 1 << "SongEditor" << "New song";
}

void TestScenes::menuOpensSongSelectionForGameOrEditor()
{
    QFETCH(int, downs);
    QFETCH(QString, sceneClass);
    window->setScene(new MainMenu(new BGSpinner));
    for (int i = 0; i < downs; ++i)
        pressKey(window, Qt::Key_Down);
    pressKey(window, Qt::Key_Return);

    SongSelect* selection = qobject_cast<SongSelect*>(window->currentScene);
    QVERIFY(selection);
    QCOMPARE(QString(selection->scene->metaObject()->className()), sceneClass);
    // The scene is prepared but not started: it has no host and its position is still 0 while the
    // selection is on screen.
    QVERIFY(selection->scene->host == nullptr);
    QCOMPARE(selection->scene->position, 0.0);
    QVERIFY(selection->spinner->timer.isActive());

    // The editor's list alone begins with a new song, which joins the
    // library, among the EASY songs, as it is chosen.
    FieldScene* scene = selection->scene;
    pressKey(window, Qt::Key_Return);
    QCOMPARE(window->currentScene, scene);
    QTEST(scene->song->name, "firstSong");
    const bool newSong = sceneClass == "SongEditor";
    QCOMPARE(SongLibrary::ofThisRun().size(), newSong ? 4 : 3);
    // The new song is EASY like the three others and lands behind them at index 3. In a game, the
    // first library song is chosen, at index 0.
    QCOMPARE(SongLibrary::ofThisRun().indexOf(scene->song), newSong ? 3 : 0);
    if (newSong) {
        QCOMPARE(scene->song->bpm, 120);
        QCOMPARE(scene->song->difficulty, 1);
        // Sixteen beats with a single note on beat 4, counted from 0.
        QCOMPARE(scene->song->notes, (QVector<int>{ 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
        QVERIFY(scene->song->fileName.isEmpty());
    }
}

void TestScenes::menuExitEndsTheEventLoopWithZero()
{
    window->setScene(new MainMenu(new BGSpinner));
    SceneBase* menu = window->currentScene;
    // exec() blocks until the loop ends, and a quit before it starts would have no effect. The
    // zero timer therefore presses the keys from inside the running loop: Up wraps from the first
    // item to Exit, and Return chooses it.
    QTimer::singleShot(0, this, [this] {
        pressKey(window, Qt::Key_Up);
        pressKey(window, Qt::Key_Return);
    });
    QCOMPARE(QApplication::exec(), 0);
    // Exit ends the loop but leaves the menu as the current scene.
    QCOMPARE(window->currentScene, menu);
}

void TestScenes::swayOffset_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<double>("offset");
    QTest::newRow("start") << qint64(0) << 0.0;
    QTest::newRow("quarter") << qint64(250) << 62.5;
    // The curve is a parabola, not a sine: halfway to the peak it has three quarters of the
    // height, 0.75 * 62.5 = 46.875. With t in seconds, the first half second fits 1000 * t * (0.5
    // - t).
    QTest::newRow("eighth") << qint64(125) << 46.875;
    QTest::newRow("half") << qint64(500) << 0.0;
    QTest::newRow("three quarters") << qint64(750) << -62.5;
    QTest::newRow("next second") << qint64(1250) << 62.5;
    // The sway repeats each 1000 ms, and 3600750 leaves a remainder of 750, so the result equals
    // that of the "three quarters" row.
    QTest::newRow("long after") << qint64(3600750) << -62.5;
}

void TestScenes::swayOffset()
{
    QFETCH(qint64, elapsed);
    // Qt compares doubles with a relative tolerance, which shrinks to nothing at 0.0, so the zero
    // rows must match exactly.
    QTEST(MainMenu::swayOffset(elapsed), "offset");
}

void TestScenes::songSelectionWrapsAndChooses()
{
    Game* game = new Game;
    // A QPointer turns null when its object is deleted, which is how the test sees below that the
    // spinner is gone.
    QPointer<BGSpinner> spinner = new BGSpinner;
    window->setScene(new SongSelect(game, spinner));
    QVERIFY(window->noise->channel != -1);

    pressKey(window, Qt::Key_Up);
    QCOMPARE(static_cast<SongSelect*>(window->currentScene)->selected, 2);
    pressKey(window, Qt::Key_Down);
    QCOMPARE(static_cast<SongSelect*>(window->currentScene)->selected, 0);
    // From index 0 this highlights the second song, the one expected in the game.
    pressKey(window, Qt::Key_Down);
    pressKey(window, Qt::Key_Enter);
    pressKey(window, Qt::Key_Return);

    QCOMPARE(window->currentScene, game);
    // Compares addresses: the game must play the library's own song, not a copy.
    QCOMPARE(game->song, &SongLibrary::ofThisRun().at(1));
    // The lead-in has only just begun, at the Return.
    QVERIFY(game->position >= -10.0 && game->position < -9.9);
    // Entering the game ends what the menus share: the spinner is deleted and the noise has no
    // channel any more.
    QVERIFY(spinner.isNull());
    QCOMPARE(window->noise->channel, -1);
}

void TestScenes::songSelectionEscapeThrowsThePreparedSceneAway()
{
    // The selection owns the scene prepared for it. Leaving without a choice must delete that
    // scene, and the QPointer shows this by turning null.
    QPointer<SongEditor> editor = new SongEditor;
    BGSpinner* spinner = new BGSpinner;
    window->setScene(new SongSelect(editor, spinner));
    const int noiseChannel = window->noise->channel;
    pressKey(window, Qt::Key_Down);
    pressKey(window, Qt::Key_Escape);

    MainMenu* menu = qobject_cast<MainMenu*>(window->currentScene);
    QVERIFY(menu);
    QVERIFY(editor.isNull());
    // Going back hands the same spinner to the menu, and the noise keeps its channel, unlike when
    // a song is chosen.
    QCOMPARE(menu->spinner, spinner);
    QCOMPARE(menu->selected, 0);
    QCOMPARE(window->noise->channel, noiseChannel);
}

void TestScenes::songSelectionFindsSongsByTyping_data()
{
    QTest::addColumn<bool>("editor");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("highlighted");

    const QStringList all = { "Ode to Joy", "Joyful Noise", "Greensleeves", "Frere Jacques" };
    const QStringList joy = { "Ode to Joy", "Joyful Noise" };
    QTest::newRow("part of names") << false << "J, O, Y" << joy << "Ode to Joy";
    QTest::newRow("any case") << false << "Shift+J, Shift+O, Y" << joy << "Ode to Joy";
    // The typed text is "o j", found across the words of "Ode to Joy" but not in "Joyful Noise".
    QTest::newRow("spaces and the middle of a name") << false << "O, Space, J" << QStringList{ "Ode to Joy" } << "Ode to Joy";
    QTest::newRow("Backspace takes one back") << false << "J, O, Y, X, Backspace" << joy << "Ode to Joy";
    // Down highlights "Joyful Noise", which the J still matches. The highlight follows that song,
    // so it is there when the full list returns.
    QTest::newRow("Backspace to nothing shows all") << false << "Down, J, Backspace" << all << "Joyful Noise";
    // All four names hold an "e", so nothing is filtered out and the highlight stays on the third
    // song.
    QTest::newRow("the highlighted song stays while shown") << false << "Down, Down, E" << all << "Greensleeves";
    // "Greensleeves" has no "jo" and disappears, so the highlight falls back to the first song
    // still shown.
    QTest::newRow("else the first song shown") << false << "Down, Down, J, O" << joy << "Ode to Joy";
    QTest::newRow("Down on the shown songs") << false << "J, O, Down" << joy << "Joyful Noise";
    QTest::newRow("Down from the last shown") << false << "J, O, Down, Down" << joy << "Ode to Joy";
    QTest::newRow("Up from the first shown") << false << "J, O, Up" << joy << "Joyful Noise";
    // With nothing shown, Down has nowhere to go. The empty name tells the test that Return must
    // choose nothing.
    QTest::newRow("no match") << false << "Z, Z, Down" << QStringList() << "";
    QTest::newRow("a match again") << false << "Z, Backspace, Shift+Q" << QStringList{ "Frere Jacques" } << "Frere Jacques";
    QTest::newRow("commands are not typed") << false << "Ctrl+J, Alt+O" << all << "Ode to Joy";
    // "New song" holds an "n" too but is left out of the results, so Return chooses "Joyful Noise"
    // instead of adding a song.
    QTest::newRow("the editor's new song is no match")
        << true << "N" << QStringList{ "Joyful Noise", "Greensleeves" } << "Joyful Noise";
}

// Typing keeps the songs whose names hold what was typed, in the library's
// order; Up, Down and Return work on those.
void TestScenes::songSelectionFindsSongsByTyping()
{
    QFETCH(bool, editor);
    QFETCH(QString, keys);
    QFETCH(QStringList, shown);
    QFETCH(QString, highlighted);
    SongLibrary::ofThisRun().setSongs({ makeSong("Ode to Joy"), makeSong("Joyful Noise"), makeSong("Greensleeves"), makeSong("Frere Jacques") });
    // The cast gives both branches of the conditional a common type, which Game* and SongEditor*
    // lack on their own.
    FieldScene* scene = editor ? static_cast<FieldScene*>(new SongEditor) : new Game;
    window->setScene(new SongSelect(scene, new BGSpinner,
                                    editor ? SongSelect::NewSongAndLibrarySongs : SongSelect::LibrarySongs));
    auto* selection = static_cast<SongSelect*>(window->currentScene);
    pressKeys(window, keys);

    QCOMPARE(shownNames(selection), shown);
    pressKey(window, Qt::Key_Return);
    if (highlighted.isEmpty()) {
        QCOMPARE(window->currentScene, selection);
    } else {
        QCOMPARE(window->currentScene, scene);
        QCOMPARE(scene->song->name, highlighted);
        // Still four songs: choosing a found song in the editor must not add a new one.
        QCOMPARE(SongLibrary::ofThisRun().size(), 4);
    }
}

void TestScenes::songSelectionEscapeClearsTheSearchThenLeaves()
{
    Game* game = new Game;
    window->setScene(new SongSelect(game, new BGSpinner));
    auto* selection = static_cast<SongSelect*>(window->currentScene);
    // "th" is found in "Third" alone, and Down on a list of one stays where it is.
    pressKeys(window, "T, H, Down");
    QCOMPARE(selection->shownCount(), 1);
    QCOMPARE(selection->search, QString("th"));

    pressKey(window, Qt::Key_Escape);
    QCOMPARE(window->currentScene, selection);
    QVERIFY(selection->search.isEmpty());
    QCOMPARE(selection->shownCount(), 3);
    // Clearing the search keeps the highlight on the song found, now the last of three.
    QCOMPARE(selection->rowText(selection->selected), QString("Third"));
    QVERIFY(window->noise->channel != -1);

    pressKey(window, Qt::Key_Escape);
    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));
}

// Tab goes through the orders and Shift+Tab back, the highlight staying
// on its song; a search keeps to the order shown; the order is the run's.
void TestScenes::songSelectionOrdersKeepTheHighlight()
{
    // The two songs called "Ode to Joy" can only be told apart by their place in the library, so
    // the test compares song addresses as well as names.
    SongLibrary::ofThisRun().setSongs({ makeSong("Ode to Joy"), makeSong("Greensleeves"), makeSong("Ode to Joy", Song::Hard),
                                        makeSong("Frere Jacques", Song::Insane) });
    window->setScene(new SongSelect(new Game, new BGSpinner));
    auto* selection = static_cast<SongSelect*>(window->currentScene);
    pressKey(window, Qt::Key_Down);
    QCOMPARE(selection->highlightedSong(), &SongLibrary::ofThisRun().at(1));

    pressKey(window, Qt::Key_Tab);
    QCOMPARE(selection->order(), SongListState::ByName);
    QCOMPARE(SongListState::ofThisRun().order(), SongListState::ByName);
    QCOMPARE(shownNames(selection), (QStringList{ "Frere Jacques", "Greensleeves", "Ode to Joy", "Ode to Joy" }));
    QCOMPARE(selection->highlightedSong(), &SongLibrary::ofThisRun().at(1));
    // "Greensleeves" is second in both orders, so its index stays 1.
    QCOMPARE(selection->selected, 1);

    // "od" leaves the two "Ode to Joy" songs. "Greensleeves" is filtered out, the highlight goes
    // to the EASY one, and Down moves it to the HARD one at library index 2.
    pressKeys(window, "O, D, Down");
    QCOMPARE(shownNames(selection), (QStringList{ "Ode to Joy", "Ode to Joy" }));
    QCOMPARE(selection->highlightedSong(), &SongLibrary::ofThisRun().at(2));
    // Qt reports Shift+Tab as a key of its own, Key_Backtab.
    pressKey(window, Qt::Key_Backtab);
    QCOMPARE(selection->order(), SongListState::ByDifficulty);
    QCOMPARE(selection->highlightedSong(), &SongLibrary::ofThisRun().at(2));
    // As many Tabs as there are orders make a full round and must end at the order they began
    // with.
    for (int order = 0; order < SongListState::OrderCount; ++order)
        pressKey(window, Qt::Key_Tab);
    QCOMPARE(selection->order(), SongListState::ByDifficulty);
    QCOMPARE(shownNames(selection), (QStringList{ "Ode to Joy", "Ode to Joy" }));

    // The next visit opens in the order last chosen.
    pressKey(window, Qt::Key_Tab);
    // This replaces the previous selection, so the old pointer must not be used after it. The new
    // one takes its order from the run's shared state.
    window->setScene(new SongSelect(new Game, new BGSpinner));
    QCOMPARE(static_cast<SongSelect*>(window->currentScene)->order(), SongListState::ByName);
}

// A game's list leaves out the songs it cannot play and the files it
// cannot read, and counts them; F3 shows them until F3 or Escape. The
// editor's list holds the songs it can open, marked.
void TestScenes::songSelectionLeavesOutWhatAGameCannotPlay()
{
    // The library follows the songs/ of the folder it runs in.
    QTemporaryDir dir;
    // Restores the working folder however the test ends, as a failing QVERIFY returns early. Being
    // declared after dir, it is destroyed before it, so the process has left the temporary folder
    // by the time that is removed.
    struct BackWhereItWas
    {
        const QString folder = QDir::currentPath();
        ~BackWhereItWas() { QDir::setCurrent(folder); }
    } backWhereItWas;
    QVERIFY(QDir(dir.path()).mkpath("songs") && QDir::setCurrent(dir.path()));
    // Two of the four files can be read but not played: "empty.song" has no notes, and "Wide" is
    // MEDIUM with 2 lanes but has a note 3. "Broken" cannot be read at all. The same note 3 is
    // fine in "Good", which is HARD.
    const QMap<QString, QByteArray> files{ { "good.song", "NAME Good\nBPM 120\nDIFFICULTY HARD\n0\n3\n" },
                                           { "empty.song", "" },
                                           { "wide.song", "NAME Wide\nBPM 120\nDIFFICULTY MEDIUM\n0\n3\n" },
                                           { "broken.song", "NAME Broken\nWHAT 1\n" } };
    for (auto file = files.constBegin(); file != files.constEnd(); ++file)
        QVERIFY(writeFile("songs/" + file.key(), file.value()));
    {
        ConsoleRecorder quiet;
        SongLibrary::ofThisRun().follow(GameFolders::ofThisRun());
    }

    window->setScene(new SongSelect(new Game, new BGSpinner));
    auto* forGame = static_cast<SongSelect*>(window->currentScene);
    QCOMPARE(shownNames(forGame), QStringList{ "Good" });
    // The three are the empty song, the wide one and the broken file.
    QCOMPARE(forGame->leftOutCount(), 3);
    renderFrame(window);
    pressKey(window, Qt::Key_F3);
    QVERIFY(forGame->leftOutView());
    QCOMPARE(forGame->leftOutView()->count(), 3);
    renderFrame(window);
    // The view takes the keys: no search, no leaving.
    pressKeys(window, "Down, X, Return");
    QCOMPARE(window->currentScene, forGame);
    QVERIFY(forGame->search.isEmpty());
    // Escape closes only the view here; the selection stays the current scene.
    pressKey(window, Qt::Key_Escape);
    QCOMPARE(window->currentScene, forGame);
    QVERIFY(!forGame->leftOutView());
    pressKey(window, Qt::Key_F3);
    pressKey(window, Qt::Key_F3);
    QVERIFY(!forGame->leftOutView());

    window->setScene(new SongSelect(new SongEditor, new BGSpinner, SongSelect::NewSongAndLibrarySongs));
    auto* forEditor = static_cast<SongSelect*>(window->currentScene);
    // A song without a name is shown by its file name, as with "empty.song".
    QCOMPARE(shownNames(forEditor), (QStringList{ "New song", "empty.song", "Wide", "Good" }));
    // Only the broken file is left out, since the editor can open the two unplayable songs.
    QCOMPARE(forEditor->leftOutCount(), 1);
    // Marked, the reason shortened to fit the row; the view says it whole.
    const QSize size(1024, 640);
    QCOMPARE(SongSelect::rowTextsOf(forEditor->rowSong(1), "empty.song", size).problem, QString("Unplayable: no notes"));
    // Only the beginning is compared, because how much of the reason fits depends on the width of
    // the text.
    QVERIFY(SongSelect::rowTextsOf(forEditor->rowSong(2), "Wide", size).problem.startsWith("Unplayable: note 3 on beat 1"));
    QCOMPARE(forEditor->rowSong(2)->playProblemText(), QString("note 3 on beat 1 lies beyond its 2 lanes"));
    QVERIFY(SongSelect::rowTextsOf(forEditor->rowSong(3), "Good", size).problem.isEmpty());
    pressKey(window, Qt::Key_F3);
    // The view lists three although only one file is left out of this list: the unplayable songs
    // are explained there too.
    QCOMPARE(forEditor->leftOutView()->count(), 3);
    renderFrame(window);
    // Leaves the selection while its view is still open, and before the temporary folder goes
    // away.
    window->setScene(new MainMenu(new BGSpinner));
}

// After a song, played to its end or quit with Escape and Y, "Start Game"
// opens the list on that song.
void TestScenes::startGameHighlightsTheSongPlayedLast()
{
    window->setScene(new MainMenu(new BGSpinner));
    // The first Return opens the selection from "Start Game", two Downs reach "Third", and the
    // last Return starts it.
    pressKeys(window, "Return, Down, Down, Return");
    QVERIFY(qobject_cast<Game*>(window->currentScene));
    // Straight to the game: the window has seen Escape go down before.
    pressKeys(window->currentScene, "Escape, Y");
    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));
    pressKey(window, Qt::Key_Return);
    auto* selection = qobject_cast<SongSelect*>(window->currentScene);
    QVERIFY(selection);
    QCOMPARE(selection->rowText(selection->selected), QString("Third"));
    // The state keeps the bare file name, without the songs/ folder that makeSong() puts before
    // it.
    QCOMPARE(SongListState::ofThisRun().lastPlayedFile(), QString("third-1.song"));
    // The editor's list begins with its new song, whatever was played.
    pressKeys(window, "Escape, Down, Return");
    QCOMPARE(qobject_cast<SongSelect*>(window->currentScene)->selected, 0);
}

void TestScenes::emptyLibraryOffersNothing()
{
    SongLibrary::ofThisRun().clear();
    Game* game = new Game;
    window->setScene(new SongSelect(game, new BGSpinner));
    SceneBase* selection = window->currentScene;
    // With no rows at all, wrapping around must neither fail nor move anything, and Return must
    // not start the prepared game.
    pressKey(window, Qt::Key_Down);
    pressKey(window, Qt::Key_Up);
    pressKey(window, Qt::Key_Return);
    QCOMPARE(window->currentScene, selection);
    renderFrame(window);
    pressKey(window, Qt::Key_Escape);
    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));
}

void TestScenes::titleScreenLayout()
{
    // A solid logo shows exactly where the logo is drawn.
    QImage solid(64, 64, QImage::Format_ARGB32);
    solid.fill(QColor(255, 0, 255));
    const GLuint logo = window->logoTexture;
    // Creating a texture needs the window's OpenGL context to be the current one.
    window->makeCurrent();
    window->logoTexture = window->bindTexture(solid, GL_TEXTURE_2D, GL_RGBA);
    const QImage frame = renderFrame(window);
    // Put back before the first check, since a failing check returns from the test and would leave
    // the solid logo to the tests that follow.
    window->logoTexture = logo;

    // Starts as a null rectangle and grows by each matching pixel, ending as the smallest
    // rectangle around them all. The match is exact, so a blended edge would make it smaller.
    QRect logoArea;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (frame.pixel(x, y) == qRgb(255, 0, 255))
                logoArea |= QRect(x, y, 1, 1);
        }
    }
    // Both corners are included: 512 pixels wide and 213 high.
    QCOMPARE(logoArea, QRect(QPoint(256, 213), QPoint(767, 425)));

    // "Press any key": red with a black shadow, its baseline at y 446.
    const int baseline = 446;
    // The search ends before row 446, so the lowest letter row must be 444 or 445.
    QVERIFY(lowestRedRow(frame, 430, baseline) >= baseline - 2);
    const int stemTop = 410;
    bool shadowFound = false;
    // Looks along one row through the letters for a red pixel with a dark one 3 to the right and 3
    // below. Stopping 3 short of the edge keeps x + 3 inside the image.
    for (int x = 0; x < frame.width() - 3 && !shadowFound; ++x) {
        shadowFound = isTextRed(frame.pixel(x, stemTop)) && qGray(frame.pixel(x + 3, stemTop + 3)) < 20
            && !isTextRed(frame.pixel(x + 3, stemTop + 3));
    }
    QVERIFY(shadowFound);
    // The prompt has letters with descenders ("y"), nothing else below.
    QCOMPARE(lowestRedRow(frame, 470, 640), -1);
}

void TestScenes::menuLayout()
{
    window->setScene(new MainMenu(new BGSpinner));
    const QImage frame = renderFrame(window);
    // "Start Game" has no descenders: its lowest red row sits on its
    // baseline at 313.
    const int lowest = lowestRedRow(frame, 250, 318);
    QVERIFY2(lowest >= 311 && lowest <= 313, qPrintable(QString::number(lowest)));
    // "Exit", also without descenders, two lines of font height + 10 lower.
    const int lineStep = QFontMetrics(QFont("Sans", 40, 75, false), &window->overlay).height() + 10;
    // Starts 20 rows below the baseline of the line between, to skip its descenders, and ends just
    // after the baseline expected for "Exit".
    const int exitLowest = lowestRedRow(frame, 313 + lineStep + 20, 313 + 2 * lineStep + 1);
    QVERIFY2(exitLowest >= 311 + 2 * lineStep && exitLowest <= 313 + 2 * lineStep, qPrintable(QString::number(exitLowest)));
}

void TestScenes::spinnerTurnsAndRestartsWithoutAnExtraTick()
{
    BGSpinner spinner;
    QCOMPARE(spinner.angle, 0.0);
    spinner.start();
    // Shorter than the 25 ms interval, so the second start() comes before a tick is due. The angle
    // must still be 0 right after it.
    QTest::qWait(20);
    spinner.start();
    QCOMPARE(spinner.angle, 0.0);
    // Waits for the angle to fall, as the spinner turns towards negative values, and allows a full
    // second for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(spinner.angle <= -0.5, 1000);
    spinner.stop();
    // stop() leaves the timer running, so a stopped spinner goes on turning.
    QVERIFY(spinner.timer.isActive());
    QCOMPARE(spinner.timer.interval(), 25);
}

// Supplies main() with the application object that the window needs. The moc file is included
// below because a class with Q_OBJECT is declared in this source file rather than in a header.
QTEST_MAIN(TestScenes)
#include "tst_scenes.moc"
