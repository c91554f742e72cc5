// The pause menu and the restart through the real window, the keys going
// through the X server while busy loops load the machine: Escape in a song
// shows the pause menu and stands the song still; Escape there counts in,
// 3, 2, 1, the song still, and the song then runs on from exactly where it
// paused, its notes struck on their beats; another window taking the
// keyboard shows the pause menu; Restart there starts the lead-in again,
// the score 0; the song played to its end, R on its results plays it
// again; and Y at the pause menu quits to the main menu, nothing entered
// in the records.

#include "BusyMachine.h"
#include "FileContent.h"
#include "FieldScene.h"
#include "Game.h"
#include "GameClock.h"
#include "GameFolders.h"
#include "GameProcess.h"
#include "MainMenu.h"
#include "Records.h"
#include "ResultsScreen.h"
#include "ScreenText.h"
#include "Screens.h"
#include "Song.h"
#include "TestSupport.h"
#include "XKeyboard.h"

#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <memory>
#include <thread>

namespace {

const int BusyLoops = 2;
const int Bpm = 120;
const double BeatMs = 60000.0 / Bpm;
// Lone notes of lane 1, a beat long, every other beat: eight seconds.
const QVector<int> Notes{ 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0 };
const QVector<int> NoteSlots{ 2, 4, 6, 8, 10, 12 };
const double HeldMs = 100.0;
// Escape a quarter past beat 5, between two notes.
const double PauseAtSlot = 5.25;
const int PausedForMs = 1000;
const int SongTimeoutMs = 30000;

// Focuses an X window, as a window manager does when the player clicks it.
void focus(WId window)
{
    QProcess::execute("xdotool", { "windowfocus", "--sync", QString::number(window) });
}

void stroke(const QString& key)
{
    XKeyboard keyboard;
    keyboard.press(key);
    keyboard.release(key);
}

// The key of lane 1 on each of `noteSlots`, on its beat as the song's clock
// stands now, from a thread of its own.
std::thread strikeOnTheBeat(const Game& game, const Honkarama& window, const QVector<int>& noteSlots)
{
    const double now = window.keyClock.at(GameClock::nowMs());
    const double position = game.play->positionAt(now);
    QList<XKeyboard::Stroke> strokes;
    for (int slot : noteSlots) {
        const double at = (slot - position) * BeatMs;
        strokes << XKeyboard::Stroke{ at, "1", true } << XKeyboard::Stroke{ at + HeldMs, "1", false };
    }
    return std::thread([strokes] {
        XKeyboard keyboard;
        keyboard.play(strokes);
    });
}

// Whether the shot shows the pause menu: "Paused" over the entries, each
// where the menu writes it.
bool showsPauseMenu(const QImage& shot)
{
    const ScreenText title(FieldScene::textFont(60));
    const ScreenText entry(FieldScene::textFont(36));
    const int width = Screens::WindowSize.width();
    if (!title.shows(shot, "Paused", QPoint(width / 2 - title.width("Paused") / 2, Game::PausedBaseline)))
        return false;
    for (Game::PauseEntry shown : { Game::Resume, Game::Restart, Game::QuitToSongList, Game::QuitToMainMenu }) {
        const QString text = Game::pauseEntryText(shown);
        if (!entry.shows(shot, text, QPoint(Game::pauseEntryLeft(shown), Game::pauseEntryBaseline(int(shown)))))
            return false;
    }
    return true;
}

// The score the game writes in the top right corner, -1 for none.
qint64 scoreShown(const QImage& shot)
{
    const ScreenText status(FieldScene::textFont(30));
    return status.readNumber(shot, QPoint(Screens::WindowSize.width() - status.width("000000000"), status.lineHeight()));
}

QImage shotOf(const Honkarama& window, const QString& saveAs)
{
    const QImage shot = Screens::screenshot(QString::number(window.winId()));
    shot.save(QDir::temp().filePath(saveAs));
    return shot;
}

} // namespace

class TestPauseWalk : public QObject
{
    Q_OBJECT
private slots:
    void pauseResumeRestartAndPlayAgain();
};

void TestPauseWalk::pauseResumeRestartAndPlayAgain()
{
    Song song;
    song.name = "Pause Walk";
    song.bpm = Bpm;
    song.difficulty = 1;
    song.notes = Notes;
    song.fileName = "songs/pause-walk.song";
    // The records of the test's own player folder, as the game reads them
    // at its start.
    const QString recordsFile = GameFolders::ofThisRun().recordsFile();
    Records::setForThisRun(Records::fromFile(recordsFile));
    std::unique_ptr<Honkarama> window(openGameWindow());
    QVERIFY(window);
    focus(window->winId());
    BusyMachine busy(BusyLoops);

    QPointer<Game> game = new Game;
    game->setSong(&song);
    window->setScene(game);
    std::thread keys = strikeOnTheBeat(*game, *window, { 2, 4 });

    // Escape between two notes: the pause menu, the song standing still.
    QTRY_VERIFY_WITH_TIMEOUT(game->position >= PauseAtSlot, SongTimeoutMs);
    stroke("Escape");
    QTRY_VERIFY(game->paused);
    keys.join();
    QCOMPARE(game->judge().tally.hits(), 2);
    const double paused = game->position;
    QVERIFY2(paused > PauseAtSlot && paused < PauseAtSlot + 0.5, qPrintable(QString::number(paused)));
    QTest::qWait(PausedForMs);
    QCOMPARE(game->position, paused);
    QVERIFY2(showsPauseMenu(shotOf(*window, "honkarama-pause-menu.png")), "no pause menu after Escape");

    // Escape at the menu: 3, 2, 1, the field still, then the song runs on
    // from the very position it paused at.
    stroke("Escape");
    QTRY_VERIFY(game->resumeCount() > 0);
    const double runsOnAt = game->play->resumeCountIn()->resumesAt();
    QVector<int> counts{ game->resumeCount() };
    bool countShot = false;
    while (game->resumeCount() > 0) {
        QCOMPARE(game->position, paused);
        if (counts.last() != game->resumeCount())
            counts << game->resumeCount();
        if (!countShot && game->resumeCount() == 2) {
            shotOf(*window, "honkarama-resume-count-in.png");
            countShot = true;
        }
        QTest::qWait(10);
    }
    QCOMPARE(counts, (QVector<int>{ 3, 2, 1 }));
    QVERIFY(!game->play->isPaused());
    QCOMPARE(game->play->songClock().runningSince(), runsOnAt);
    QCOMPARE(game->play->positionAt(runsOnAt), paused);
    // The notes after the pause on their beats: the song is where it was.
    keys = strikeOnTheBeat(*game, *window, { 6, 8 });
    QTRY_VERIFY_WITH_TIMEOUT(game->position > 8.5, SongTimeoutMs);
    keys.join();
    QCOMPARE(game->judge().tally.hits(), 4);
    QCOMPARE(game->judge().combo, 4);

    // Another window takes the keyboard: the pause menu.
    QWidget other;
    other.resize(200, 100);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    focus(other.winId());
    QTRY_VERIFY(game->paused);
    const double lostAt = game->position;
    QTest::qWait(300);
    QCOMPARE(game->position, lostAt);
    focus(window->winId());
    other.hide();
    QTest::qWait(300);
    QVERIFY(game->paused);
    QVERIFY2(showsPauseMenu(shotOf(*window, "honkarama-pause-menu-unfocused.png")),
             "no pause menu after the window lost the keyboard");

    // Restart: the lead-in again, the score 0 on the screen.
    QVERIFY(game->judge().score > 0);
    stroke("Down");
    stroke("Return");
    QTRY_VERIFY(!game->paused);
    QVERIFY(game->position < -Game::LeadInBeats + 1);
    QCOMPARE(game->judge().score, 0);
    QCOMPARE(game->judge().combo, 0);
    QVERIFY(game->backing->isPlaying());
    QTest::qWait(200);
    QCOMPARE(scoreShown(shotOf(*window, "honkarama-restarted.png")), qint64(0));

    // The whole song, to its results; R there plays it again.
    keys = strikeOnTheBeat(*game, *window, NoteSlots);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ResultsScreen*>(window->currentScene), SongTimeoutMs);
    keys.join();
    auto* results = qobject_cast<ResultsScreen*>(window->currentScene);
    QCOMPARE(results->play.tally.hits(), NoteSlots.size());
    QTRY_VERIFY(!results->play.recordsEntry);
    QTest::qWait(200);
    shotOf(*window, "honkarama-results-play-again.png");
    const QByteArray recorded = readFile(recordsFile);
    const std::optional<Records::Best> best = Records::ofThisRun().best(song);
    QVERIFY(best);
    QCOMPARE(best->score, results->play.score);
    stroke("r");
    QTRY_VERIFY(qobject_cast<Game*>(window->currentScene));
    game = qobject_cast<Game*>(window->currentScene);
    QCOMPARE(game->song, &song);
    QVERIFY(game->position < 0);

    // A note struck, then Escape and Y: the main menu, nothing entered.
    keys = strikeOnTheBeat(*game, *window, { 2 });
    QTRY_VERIFY_WITH_TIMEOUT(game->position > 2.5, SongTimeoutMs);
    keys.join();
    QCOMPARE(game->judge().tally.hits(), 1);
    stroke("Escape");
    QTRY_VERIFY(game->paused);
    stroke("y");
    QTRY_VERIFY(qobject_cast<MainMenu*>(window->currentScene));
    QTest::qWait(300);
    QCOMPARE(readFile(recordsFile), recorded);
    QCOMPARE(Records::ofThisRun().best(song)->score, best->score);
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestPauseWalk)
#include "tst_pausewalk.moc"
