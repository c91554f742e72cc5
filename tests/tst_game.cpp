// The play scene, replayed against a clock the test sets: keys judged at
// the moments their stamps give, the flashes, the pause menu and its
// count-in, the restart, and when the song is over. The rules themselves are judged without a window
// (tst_judge).

#include "BGSpinner.h"
#include "ControlChange.h"
#include "Game.h"
#include "GameClock.h"
#include "HitErrorMeter.h"
#include "MainMenu.h"
#include "GameFolders.h"
#include "MixWatch.h"
#include "Records.h"
#include "PracticeScreen.h"
#include "ResultsScreen.h"
#include "SongLibrary.h"
#include "SongSelect.h"
#include "TimingChart.h"
#include "Song.h"
#include "GameReplay.h"
#include "ScreenText.h"
#include "TestSupport.h"

#include <QPointer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A script that strikes a lone note of key 1 just after each beat.
QString strikes(const QVector<int>& beats)
{
    QStringList steps;
    for (int beat : beats)
        steps << QString("@%1.1 +1 -1").arg(beat);
    return steps.join(' ');
}

} // namespace

class TestGame : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void keysAreJudgedWhenTheyWentDown_data();
    void keysAreJudgedWhenTheyWentDown();
    void autoRepeatedPressesAreIgnored();
    void struckNoteSoundsInTheNextMix();
    void leadInTakesTenBeats();
    void leadInStartsWithTheKeyThatChoseTheSong();
    void tenthHitRaisesTheMultiplier();
    void flashesShareOneTimer();
    void framesShowTheFlashesAndThePrompt_data();
    void framesShowTheFlashesAndThePrompt();
    void hitErrorMeterMarksEachHit();
    void countInShowsTheBeatsBeforeTheSong();
    void pauseMenuKeys_data();
    void pauseMenuKeys();
    void practiceFromThePauseMenu_data();
    void practiceFromThePauseMenu();
    void resumeCountsInAndRunsOnWhereItPaused();
    void windowLosingTheKeyboardPauses();
    void heldNoteThroughAPause_data();
    void heldNoteThroughAPause();
    void restartStartsTheLeadInAgain();
    void quittingEntersNoRecord_data();
    void quittingEntersNoRecord();
    void endsAfterTheRunOut_data();
    void endsAfterTheRunOut();
    void hostileTempos_data();
    void hostileTempos();

private:
    Honkarama* window = nullptr;
};

void TestGame::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
    // Ticks repaint nothing while the window is hidden, so replays run fast.
    window->hide();
}

void TestGame::cleanupTestCase()
{
    delete window;
}

// Keys stamped by the window system, each coming some time after it went
// down: every press is judged where the song stood at its stamp, the
// song's clock counted from the stamp of the key that chose it.
void TestGame::keysAreJudgedWhenTheyWentDown_data()
{
    QTest::addColumn<int>("fromBeatMs");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("frozen");

    QTest::newRow("on the beat, at once") << 0 << 0 << false;
    QTest::newRow("on the beat, behind a slow frame") << 0 << 64 << false;
    QTest::newRow("30 ms early, between two ticks") << -30 << 15 << false;
    QTest::newRow("37 ms late, 90 ms on the way") << 37 << 90 << false;
    // The game stood still while the key went down: no tick decided
    // anything before the key was read.
    QTest::newRow("on the beat, the game frozen for 250 ms") << 0 << 250 << true;
    QTest::newRow("100 ms late, the game frozen for 700 ms") << 100 << 700 << true;
}

void TestGame::keysAreJudgedWhenTheyWentDown()
{
    QFETCH(int, fromBeatMs);
    QFETCH(int, delayMs);
    QFETCH(bool, frozen);

    const int beatMs = 500;
    Song song = songOf(restsWith(12, { { 2, 1 }, { 4, 1 }, { 6, 1 } }));
    // The key that chose the song went down 300 ms before the game started.
    const qint64 chosenAt = Replay::StartMs - 300;
    Replay replay(window, &song, Settings::ofThisRun(), double(chosenAt));
    QVERIFY(qAbs(replay.game->position - (-Game::LeadInBeats + 300.0 / beatMs)) < 1e-9);
    for (int slot : { 2, 4, 6 }) {
        const qint64 down = chosenAt + (Game::LeadInBeats + slot) * beatMs + fromBeatMs;
        if (frozen) {
            replay.runUntil(down);
            replay.now = down + delayMs;
        } else {
            replay.runUntil(down + delayMs);
        }
        stampedKey(replay.game, QEvent::KeyPress, Qt::Key_1, ulong(down));
        stampedKey(replay.game, QEvent::KeyRelease, Qt::Key_1, ulong(down));
    }
    replay.runTo(song.notes.size() + 1);

    const PlayTally& tally = replay.game->judge().tally;
    QCOMPARE(tally.notesStruck(), 3);
    QCOMPARE(tally.failedBeats(), 0);
    QCOMPARE(tally.meanMs(), double(fromBeatMs));
    QCOMPARE(tally.spreadMs(), 0.0);
}

void TestGame::autoRepeatedPressesAreIgnored()
{
    Song song = songOf(restsWith(16, { { 10, 1 } }));
    Replay replay(window, &song);
    replay.play("@10.2 r+1");
    QCOMPARE(replay.game->judge().combo, 0);
    QCOMPARE(replay.sounding(), 0);
    replay.play("+1");
    QCOMPARE(replay.game->judge().combo, 1);
    QCOMPARE(replay.sounding(), 1);
}

// The horn does not wait for the game's tick: the first buffer the mixer
// starts after the key has been handled already holds the note.
void TestGame::struckNoteSoundsInTheNextMix()
{
    Song song = songOf(restsWith(16, { { 10, 1 } }));
    Replay replay(window, &song);
    replay.runTo(10.1);
    MixWatch& watch = MixWatch::ofTheMixer();
    watch.takeMixes();
    const double pressed = GameClock::nowMs();
    pressKey(replay.game, Qt::Key_1);
    const double handled = GameClock::nowMs();
    const int channel = replay.game->vuvuzela.samples[0]->channel;
    QVERIFY(channel != -1);
    QTest::qWait(100);
    const QVector<MixWatch::Mix> mixes = watch.takeMixes();
    const auto next = std::find_if(mixes.cbegin(), mixes.cend(),
                                   [&](const MixWatch::Mix& mix) { return mix.startedMs >= handled; });
    QVERIFY(next != mixes.cend());
    QVERIFY(next->sounded(channel));
    for (const MixWatch::Mix& mix : mixes) {
        if (mix.endedMs < pressed)
            QVERIFY(!mix.sounded(channel));
    }
}

void TestGame::leadInTakesTenBeats()
{
    Song song = songOf(restsWith(20, { { 1, 1 } }));
    Replay replay(window, &song);
    QCOMPARE(replay.game->position, -10.0);
    replay.tick();
    QVERIFY(qAbs(replay.game->position - -9.96) < 1e-9);
    for (int tick = 1; tick < 250; ++tick)
        replay.tick();
    // Five seconds after the start the first slot reaches the line.
    QVERIFY(qAbs(replay.game->position) < 1e-9);
}

// The song list hands the game the stamp of its Return: a Return that
// went down 200 ms before the game got to it starts the lead-in 200 ms
// earlier, once earlier keys have taught the key clock.
void TestGame::leadInStartsWithTheKeyThatChoseTheSong()
{
    SongLibrary::ofThisRun().setSongs({ songOf(restsWith(20, { { 12, 1 } })) });
    window->setScene(new SongSelect(new Game, new BGSpinner));
    const auto stampNow = [] { return ulong(std::floor(GameClock::nowMs())); };
    stampedKey(window->currentScene, QEvent::KeyPress, Qt::Key_Down, stampNow());
    stampedKey(window->currentScene, QEvent::KeyRelease, Qt::Key_Down, stampNow());
    const ulong returnDown = stampNow() - 200;
    stampedKey(window->currentScene, QEvent::KeyPress, Qt::Key_Return, returnDown);
    Game* game = qobject_cast<Game*>(window->currentScene);
    QVERIFY(game);
    // The machine may take a few milliseconds more between the readings
    // of its clock.
    const double sinceReturn = (game->position + Game::LeadInBeats) * 500;
    QVERIFY2(sinceReturn >= 199 && sinceReturn < 230, qPrintable(QString::number(sinceReturn)));
    window->setScene(new MainMenu(new BGSpinner));
    SongLibrary::ofThisRun().clear();
}

void TestGame::tenthHitRaisesTheMultiplier()
{
    QMap<int, int> placed;
    for (int hit = 0; hit < 12; ++hit)
        placed[2 + 2 * hit] = 1;
    Song song = songOf(restsWith(30, placed));
    Replay replay(window, &song);
    for (int hit = 0; hit < 9; ++hit)
        replay.play(QString("@%1 +1 -1").arg(2 + 2 * hit + 0.1));
    QCOMPARE(replay.game->judge().score, 900);
    QCOMPARE(replay.game->judge().factor(), 1);
    QVERIFY(!replay.game->factorRaised);

    replay.play("@20.1 +1");
    QCOMPARE(replay.game->judge().combo, 10);
    QCOMPARE(replay.game->judge().factor(), 2);
    QCOMPARE(replay.game->judge().score, 1100);
    // The large multiplier shows for 1000 ms of the song's clock.
    QVERIFY(replay.game->factorRaised);
    replay.tickFor(999);
    QVERIFY(replay.game->factorRaised);
    replay.tick(1);
    QVERIFY(!replay.game->factorRaised);
}

void TestGame::flashesShareOneTimer()
{
    // Ten hits raise the multiplier; 525 ms later the unplayed note 2
    // breaks the streak. The multiplier's timer, due first, ends both.
    Song song = songOf(restsWith(30, { { 2, 1 }, { 4, 1 }, { 6, 1 }, { 8, 1 }, { 10, 1 }, { 12, 1 }, { 14, 1 },
                                       { 16, 1 }, { 18, 1 }, { 20, 1 }, { 21, 2 } }),
                       2);
    Replay replay(window, &song);
    replay.play(strikes({ 2, 4, 6, 8, 10, 12, 14, 16, 18 }) + " @20.45 +1 -1");
    QVERIFY(replay.game->factorRaised);
    QVERIFY(!replay.game->missed);
    replay.tickFor(999);
    QVERIFY(replay.game->missed);
    QVERIFY(replay.game->factorRaised);
    replay.tick(1);
    QVERIFY(!replay.game->missed);
    QVERIFY(!replay.game->factorRaised);
}

void TestGame::framesShowTheFlashesAndThePrompt_data()
{
    QTest::addColumn<bool>("missed");
    QTest::addColumn<bool>("factorRaised");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("fewerFlashes");
    QTest::addColumn<QString>("flash");
    QTest::newRow("no flash") << false << false << false << false << QString();
    QTest::newRow("MISSED") << true << false << false << false << QString("MISSED");
    QTest::newRow("the large multiplier") << false << true << false << false << QString("2x");
    QTest::newRow("MISSED wins over the multiplier") << true << true << false << false << QString("MISSED");
    QTest::newRow("the pause menu veils the frame") << false << false << true << false << QString();
    QTest::newRow("fewer flashes: a missed beat flashes nothing") << true << false << false << true << QString();
    QTest::newRow("fewer flashes: nor does the multiplier") << false << true << false << true << QString();
}

void TestGame::framesShowTheFlashesAndThePrompt()
{
    QFETCH(bool, missed);
    QFETCH(bool, factorRaised);
    QFETCH(bool, paused);
    QFETCH(bool, fewerFlashes);
    QFETCH(QString, flash);

    // A window of its own that stays on screen: the replays' window is
    // hidden so that their ticks draw nothing.
    std::unique_ptr<Honkarama> shown(openGameWindow());
    QVERIFY(shown);
    Song song = songOf(restsWith(40, {}));
    Game* game = new Game;
    game->setSong(&song);
    game->settings.setFewerFlashes(fewerFlashes);
    shown->setScene(game);
    game->timer.stop();
    // The rays stand still, so frames differ only where the state does.
    game->spinner.timer.stop();
    game->position = 2.0;
    game->judge().combo = 12;
    game->judge().score = 4321;
    game->missed = missed;
    game->factorRaised = factorRaised;
    // The game draws in the viewport the menus leave: the whole window.
    shown->makeCurrent();
    glViewport(0, 0, shown->width(), shown->height());
    const QImage plain = renderFrame(shown.get());
    game->paused = paused;
    const QImage frame = renderFrame(shown.get());

    const QSize size = frame.size();
    const ScreenText status(FieldScene::textFont(30));
    const int h = status.lineHeight();
    const ScreenText large(FieldScene::textFont(60));
    const int flashBaseline = 100;
    const QStringList flashes{ "MISSED", "2x" };
    for (const QString& text : flashes) {
        const QPoint at(size.width() / 2 - large.width(text) / 2, flashBaseline);
        QCOMPARE(large.shows(frame, text, at), text == flash);
    }
    if (!paused) {
        QVERIFY(status.shows(frame, "12 hit", QPoint(10, h)));
        QVERIFY(status.shows(frame, "2x", QPoint(10, 2 * h + 10)));
        QCOMPARE(status.readNumber(frame, QPoint(size.width() - status.width("000000000"), h)), qint64(4321));
        return;
    }

    // Over everything, a black veil at alpha 200 lets 55 of 255 of the
    // frame through, status texts included; the menu stands on it, the
    // entry that cannot be taken in grey, F5 beside Restart.
    QVERIFY(large.shows(frame, "Paused", QPoint(size.width() / 2 - large.width("Paused") / 2, Game::PausedBaseline)));
    const ScreenText entryText(FieldScene::textFont(36));
    const ScreenText greyed(FieldScene::textFont(36), qRgb(120, 120, 120));
    for (int i = 0; i < Game::pauseEntries().size(); ++i) {
        const Game::PauseEntry entry = Game::pauseEntries().at(i);
        const QString text = Game::pauseEntryText(entry);
        const QPoint at(Game::pauseEntryLeft(entry), Game::pauseEntryBaseline(i));
        QVERIFY2((game->canChoose(entry) ? entryText : greyed).shows(frame, text, at), qPrintable(text));
    }
    const QString restart = Game::pauseEntryText(Game::Restart);
    QVERIFY(ScreenText(FieldScene::textFont(24))
                .shows(frame, "F5", QPoint(Game::pauseEntryLeft(Game::Restart) + entryText.width(restart) + 30,
                                           Game::pauseEntryBaseline(1))));
    QVERIFY(!status.shows(frame, "12 hit", QPoint(10, h)));
    for (const QPoint& point : { QPoint(5, 630), QPoint(512, 600), QPoint(1018, 300), QPoint(150, 300) }) {
        const QRgb under = plain.pixel(point);
        const QRgb veiled = frame.pixel(point);
        const auto throughVeil = [](int veiledChannel, int underChannel) {
            return qAbs(veiledChannel - underChannel * 55 / 255) <= 1;
        };
        QVERIFY2(throughVeil(qRed(veiled), qRed(under)) && throughVeil(qGreen(veiled), qGreen(under))
                     && throughVeil(qBlue(veiled), qBlue(under)),
                 qPrintable(QString("(%1, %2): %3 under the veil, %4 without")
                                .arg(point.x()).arg(point.y()).arg(veiled, 0, 16).arg(under, 0, 16)));
    }
}

// With the meter asked for, each hit leaves a tick under the strike line,
// in the colour of its closeness, where its distance from the beat puts
// it; without, the field is drawn as ever.
void TestGame::hitErrorMeterMarksEachHit()
{
    std::unique_ptr<Honkarama> shown(openGameWindow());
    QVERIFY(shown);
    Song song = songOf(restsWith(40, { { 2, 1 }, { 4, 1 } }));
    QImage frames[2];
    for (const bool meter : { false, true }) {
        Game* game = new Game;
        game->setSong(&song);
        game->settings = Settings::fromValues({ { "hitErrorMeter", meter ? "on" : "off" } });
        shown->setScene(game);
        game->timer.stop();
        game->spinner.timer.stop();
        game->position = 5.0;
        // 30 ms early, then 10 ms late: 500 ms a beat.
        game->judge().tally.countHit(2, 2 - 30.0 / 500);
        game->judge().tally.countHit(4, 4 + 10.0 / 500);
        shown->makeCurrent();
        glViewport(0, 0, shown->width(), shown->height());
        frames[meter] = renderFrame(shown.get());
    }
    frames[1].save(QDir::temp().filePath("honkarama-hit-error-meter.png"));
    const QSize size = frames[0].size();
    const int middle = int(HitErrorMeter::bar(size).center().y());
    const int newest = int(HitErrorMeter::xOf(size, 10, 250));
    const int older = int(HitErrorMeter::xOf(size, -30, 250));
    QCOMPARE(QColor(frames[1].pixel(newest, middle)), TimingChart::closenessColour(PlayTally::Close));
    QVERIFY(frames[0].pixel(newest, middle) != frames[1].pixel(newest, middle));
    QVERIFY(frames[0].pixel(older, middle) != frames[1].pixel(older, middle));
    // Beside the bar the two frames are alike.
    QCOMPARE(frames[1].copy(0, 0, size.width(), middle - 30), frames[0].copy(0, 0, size.width(), middle - 30));
}

// Through the last four beats of the lead-in the field shows 4, 3, 2, 1,
// large in its middle, where the count-in is on; never before it, nor
// where it is off.
void TestGame::countInShowsTheBeatsBeforeTheSong()
{
    std::unique_ptr<Honkarama> shown(openGameWindow());
    QVERIFY(shown);
    Song song = songOf(restsWith(40, {}));
    const auto frameAt = [&](double position, bool countIn) {
        Game* game = new Game;
        game->setSong(&song);
        game->settings = Settings::fromValues({ { "countIn", countIn ? "on" : "off" } });
        shown->setScene(game);
        game->timer.stop();
        game->spinner.timer.stop();
        game->position = position;
        shown->makeCurrent();
        glViewport(0, 0, shown->width(), shown->height());
        return renderFrame(shown.get());
    };
    const QImage four = frameAt(-3.5, true);
    four.save(QDir::temp().filePath("honkarama-count-in.png"));
    const QRect middle(four.width() / 3, four.height() / 4, four.width() / 3, four.height() / 2);
    QVERIFY(four.copy(middle) != frameAt(-3.5, false).copy(middle));
    QVERIFY(four.copy(middle) != frameAt(-2.5, true).copy(middle));
    QCOMPARE(frameAt(-4.5, true).copy(middle), frameAt(-4.5, false).copy(middle));
    QCOMPARE(frameAt(0.5, true).copy(middle), frameAt(0.5, false).copy(middle));
}

// The keys of the pause menu, each from a song paused at beat 3: Up and
// Down choose; Return takes the choice; Escape resumes after a count-in; F5 restarts; Y quits;
// play keys and every other key do nothing.
void TestGame::pauseMenuKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("position");
    QTest::newRow("Escape pauses, on Resume") << "" << "Game" << true << int(Game::Resume) << 0 << 3.0;
    QTest::newRow("play keys and other keys do nothing")
        << "+1 -1 +2 +A +Space +Tab +Left +Backspace +R" << "Game" << true << int(Game::Resume) << 0 << 3.0;
    QTest::newRow("Down, Down goes to Practice") << "+Down +Down" << "Game" << true << int(Game::Practice) << 0
                                              << 3.0;
    QTest::newRow("Up from Resume goes round to the last") << "+Up" << "Game" << true << int(Game::QuitToMainMenu) << 0
                                                        << 3.0;
    QTest::newRow("Up from Practice goes back to Restart")
        << "+Down +Down +Up" << "Game" << true << int(Game::Restart) << 0 << 3.0;
    QTest::newRow("Escape resumes after a count-in") << "+Esc" << "Game" << false << int(Game::Resume) << 3 << 3.0;
    QTest::newRow("Return on Resume counts in too") << "+Return" << "Game" << false << int(Game::Resume) << 3 << 3.0;
    QTest::newRow("F5 restarts") << "+F5" << "Game" << false << int(Game::Resume) << 0
                                 << double(-Game::LeadInBeats);
    QTest::newRow("Return on Restart restarts") << "+Down +Return" << "Game" << false << int(Game::Resume) << 0
                                                << double(-Game::LeadInBeats);
    QTest::newRow("Y quits to the main menu") << "+Y" << "MainMenu" << false << 0 << 0 << 0.0;
    QTest::newRow("Return on Quit to the main menu") << "+Up +Return" << "MainMenu" << false << 0 << 0 << 0.0;
    QTest::newRow("Return on Practice sets up a practice") << "+Down +Down +Return" << "PracticeScreen" << false << 0 << 0
                                                        << 0.0;
    QTest::newRow("Return on Quit to the song list") << "+Down +Down +Down +Return" << "SongSelect" << false << 0 << 0
                                                  << 0.0;
}

void TestGame::pauseMenuKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, scene);
    Song song = songOf(restsWith(40, { { 5, 1 } }));
    song.name = "Paused song";
    SongLibrary::ofThisRun().setSongs({ song });
    Song* played = &SongLibrary::ofThisRun().at(0);
    Replay replay(window, played);
    replay.play("@3 +Esc");
    replay.tick(5000);
    replay.play(keys);
    QCOMPARE(QString(window->currentScene->metaObject()->className()), scene);
    if (auto* list = qobject_cast<SongSelect*>(window->currentScene)) {
        // The song just played is the one chosen in the list.
        QCOMPARE(list->highlightedSong(), played);
        QVERIFY(window->noise->channel != -1);
    }
    if (auto* menu = qobject_cast<MainMenu*>(window->currentScene)) {
        QCOMPARE(menu->selected, 0);
        QVERIFY(window->noise->channel != -1);
    }
    if (!replay.alive)
        return;
    QTEST(replay.game->paused, "paused");
    if (replay.game->paused)
        QTEST(int(replay.game->pauseChoice()), "chosen");
    QTEST(replay.game->resumeCount(), "count");
    QTEST(replay.game->position, "position");
    QCOMPARE(replay.game->judge().tally.hits(), 0);
    QCOMPARE(replay.sounding(), 0);
}

// Practice… at the pause menu sets up a practice of the song that starts
// two bars before the bar it paused in, at full speed, without a loop.
void TestGame::practiceFromThePauseMenu_data()
{
    QTest::addColumn<QString>("pausedAt");
    QTest::addColumn<int>("startBar");
    QTest::newRow("in bar 11") << "@41.2" << 9;
    QTest::newRow("on the first slot of bar 3") << "@8" << 1;
    QTest::newRow("in bar 2") << "@5" << 1;
    QTest::newRow("in the lead-in") << "@-3" << 1;
}

void TestGame::practiceFromThePauseMenu()
{
    QFETCH(QString, pausedAt);
    Song song = songOf(restsWith(80, { { 5, 1 }, { 50, 1 } }));
    SongLibrary::ofThisRun().setSongs({ song });
    Replay replay(window, &SongLibrary::ofThisRun().at(0));
    replay.play(pausedAt + " +Esc +Down +Down +Return");
    auto* setUp = qobject_cast<PracticeScreen*>(window->currentScene);
    QVERIFY(setUp);
    QTEST(setUp->setup.startBar, "startBar");
    QCOMPARE(setUp->setup.speedPercent, 100);
    QVERIFY(!setUp->setup.loops);
}

// Escape stops the song at the moment it went down; the key that resumes
// starts a count-in of three beats of 500 ms as the game takes it, 3, 2,
// 1, through which the field stands still and the play keys blow nothing;
// then the song runs on from exactly where it paused.
void TestGame::resumeCountsInAndRunsOnWhereItPaused()
{
    Song song = songOf(restsWith(40, { { 6, 1 } }));
    const qint64 chosenAt = Replay::StartMs;
    Replay replay(window, &song, Settings::ofThisRun(), double(chosenAt));
    const qint64 escapeDown = chosenAt + 6500; // beat 3
    replay.runUntil(escapeDown + 35);
    stampedKey(replay.game, QEvent::KeyPress, Qt::Key_Escape, ulong(escapeDown));
    QVERIFY(replay.game->paused);
    QCOMPARE(replay.game->position, 3.0);
    const qint64 resumeDown = escapeDown + 4000;
    replay.runUntil(resumeDown + 45);
    QCOMPARE(replay.game->position, 3.0);
    stampedKey(replay.game, QEvent::KeyPress, Qt::Key_Escape, ulong(resumeDown));
    QVERIFY(!replay.game->paused);
    QCOMPARE(replay.game->resumeCount(), 3);
    const qint64 runsOn = replay.now + 1500;
    QCOMPARE(replay.game->play->resumeCountIn()->resumesAt(), double(runsOn));

    QVector<int> counts;
    while (replay.now < runsOn) {
        replay.tick(qMin<qint64>(Replay::TickMs, runsOn - replay.now));
        QCOMPARE(replay.game->position, 3.0);
        if (counts.isEmpty() || counts.last() != replay.game->resumeCount())
            counts << replay.game->resumeCount();
        if (replay.now == runsOn - 300) {
            replay.play("+1");
            QCOMPARE(replay.game->activeNote, 0);
            QCOMPARE(replay.sounding(), 0);
            replay.play("-1");
        }
    }
    QCOMPARE(counts, (QVector<int>{ 3, 2, 1, 0 }));
    // The tick after the count-in: 5 ms past its end.
    replay.tick(5);
    QCOMPARE(replay.game->position, 3.0 + 5.0 / 500);
    replay.play("@6.05 +1");
    QCOMPARE(replay.game->judge().combo, 1);
}

// The window that loses the keyboard pauses the song at once, and shows
// the pause menu, as Escape does.
void TestGame::windowLosingTheKeyboardPauses()
{
    Song song = songOf(restsWith(40, {}));
    Replay replay(window, &song);
    replay.runTo(3.0);
    QEvent deactivated(QEvent::ActivationChange);
    QVERIFY(!window->isActiveWindow());
    QCoreApplication::sendEvent(window, &deactivated);
    QVERIFY(replay.game->paused);
    QCOMPARE(replay.game->pauseChoice(), Game::Resume);
    replay.tick(3000);
    QCOMPARE(replay.game->position, 3.0);
    // In the menu it stays as it is.
    replay.play("+Down");
    QCoreApplication::sendEvent(window, &deactivated);
    QCOMPARE(replay.game->pauseChoice(), Game::Restart);
}

// A note held at the pause falls silent with the song and sounds again as
// it runs on; its key let go meanwhile ends it there, unless it goes down
// again in the count-in. Keys let go in another window come up unseen, so
// the window losing the keyboard lets the note go.
void TestGame::heldNoteThroughAPause_data()
{
    QTest::addColumn<QString>("inPause");
    QTest::addColumn<bool>("deactivated");
    QTest::addColumn<QString>("inCountIn");
    QTest::addColumn<bool>("heldOn");
    QTest::addColumn<bool>("onPad");
    QTest::newRow("held through") << "" << false << "" << true << false;
    QTest::newRow("let go in the pause") << "-1" << false << "" << false << false;
    QTest::newRow("let go, taken up again in the count-in") << "-1" << false << "+1" << true << false;
    QTest::newRow("the window lost the keyboard") << "" << true << "" << false << false;
    QTest::newRow("the window lost the keyboard, the key taken up again") << "" << true << "+1" << true << false;
    // A pad's A, lane 1, held as the key is.
    QTest::newRow("a pad's button held through") << "" << false << "" << true << true;
    QTest::newRow("a pad's button let go in the pause") << "-1" << false << "" << false << true;
    QTest::newRow("a pad's button let go, taken up again in the count-in") << "-1" << false << "+1" << true << true;
}

// Plays `script` as the replay does, key 1 going down and up as a pad's A
// where `onPad`.
static void playOn(Replay& replay, const QString& script, bool onPad)
{
    for (const QString& step : script.split(' ', Qt::SkipEmptyParts)) {
        if (!onPad || (step != "+1" && step != "-1")) {
            replay.play(step);
            continue;
        }
        ControlChange change;
        change.controller = { 0, QStringLiteral("030000005e0400008e02000010010000"), QStringLiteral("Test Pad"), true };
        change.control = QStringLiteral("a");
        change.down = step.startsWith('+');
        change.atMs = double(replay.now);
        replay.game->takesControl(change);
    }
}

void TestGame::heldNoteThroughAPause()
{
    QFETCH(QString, inPause);
    QFETCH(bool, deactivated);
    QFETCH(QString, inCountIn);
    QFETCH(bool, heldOn);
    QFETCH(bool, onPad);
    Song song = songOf(restsWith(20, { { 5, 1 }, { 6, 1 }, { 7, 1 }, { 8, 1 }, { 9, 1 } }));
    Replay replay(window, &song);
    playOn(replay, "@5.1 +1 @6.5", onPad);
    if (deactivated) {
        QEvent lost(QEvent::ActivationChange);
        QCoreApplication::sendEvent(window, &lost);
    } else {
        replay.play("+Esc");
    }
    QVERIFY(replay.game->paused);
    QCOMPARE(replay.sounding(), 0);
    replay.tick(1000);
    playOn(replay, inPause + " +Esc", onPad);
    replay.tick(500);
    playOn(replay, inCountIn, onPad);
    QCOMPARE(replay.sounding(), 0);
    // Paused at 6.5, the song runs on 1250 ms after the resume.
    replay.tickFor(760);
    QVERIFY(replay.game->position > 6.5);
    QCOMPARE(replay.sounding(), heldOn ? 1 : 0);
    playOn(replay, "@9.9 -1 @11", onPad);
    QCOMPARE(replay.game->judge().combo, heldOn ? 1 : 0);
    QCOMPARE(replay.game->judge().tally.failedBeats() > 0, !heldOn);
}

// F5 in a song plays it again from its lead-in at once: score, streak and
// notes struck from nothing, the band from the start, and the notes judged
// as in a first play.
void TestGame::restartStartsTheLeadInAgain()
{
    Song song = songOf(restsWith(40, { { 2, 1 }, { 4, 1 }, { 6, 1 } }));
    const qint64 chosenAt = Replay::StartMs;
    Replay replay(window, &song, Settings::ofThisRun(), double(chosenAt));
    replay.play(strikes({ 2, 4 }) + " @5 +1");
    QCOMPARE(replay.game->judge().combo, 2);
    QVERIFY(replay.game->judge().score > 0);
    const qint64 restartDown = replay.now - 10;
    stampedKey(replay.game, QEvent::KeyPress, Qt::Key_F5, ulong(restartDown));
    QCOMPARE(replay.game->position, -Game::LeadInBeats + 10.0 / 500);
    QCOMPARE(replay.game->judge().score, 0);
    QCOMPARE(replay.game->judge().combo, 0);
    QCOMPARE(replay.game->judge().tally.hits(), 0);
    QCOMPARE(replay.game->activeNote, 0);
    QCOMPARE(replay.sounding(), 0);
    QVERIFY(replay.game->backing->isPlaying());
    QCOMPARE(replay.game->play->songClock().runningSince(), double(restartDown));
    // The key still held from before blows nothing; the notes count anew.
    replay.play("-1 " + strikes({ 2, 4, 6 }));
    QCOMPARE(replay.game->judge().combo, 3);
    QCOMPARE(replay.game->judge().score, 300);
}

// A song left from the pause menu, either way, is not entered in the
// records; only a song played to its end is.
void TestGame::quittingEntersNoRecord_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("Y") << "+Y";
    QTest::newRow("Quit to the main menu") << "+Up +Return";
    QTest::newRow("Quit to the song list") << "+Down +Down +Return";
}

void TestGame::quittingEntersNoRecord()
{
    QFETCH(QString, keys);
    Song song = songOf(restsWith(20, { { 2, 1 }, { 4, 1 } }));
    song.fileName = QString("songs/quit-%1.song").arg(QTest::currentDataTag()).replace(' ', '-');
    Replay replay(window, &song);
    replay.play(strikes({ 2, 4 }) + " +Esc " + keys);
    QVERIFY(replay.alive.isNull());
    // An entry would be written on a thread of its own: time enough for it.
    QTest::qWait(300);
    QVERIFY(!Records::ofThisRun().best(song));
    QVERIFY(!Records::fromFile(GameFolders::ofThisRun().recordsFile()).best(song));
}

void TestGame::endsAfterTheRunOut_data()
{
    QTest::addColumn<qint64>("lastTickMs");
    QTest::newRow("regular ticks") << qint64(Replay::TickMs);
    QTest::newRow("one late tick steps over the last run-out beat") << qint64(1600);
}

void TestGame::endsAfterTheRunOut()
{
    QFETCH(qint64, lastTickMs);
    Song song = songOf(restsWith(100, {}));
    Replay replay(window, &song);
    replay.runTo(108.9);
    QVERIFY(!replay.alive.isNull());
    double before = replay.game->position;
    while (replay.alive) {
        before = replay.game->position;
        replay.tick(lastTickMs);
    }
    const double ended = before + lastTickMs / 500.0;
    QVERIFY(ended >= 109);
    if (lastTickMs == Replay::TickMs)
        QVERIFY(ended < 110);
    QVERIFY(qobject_cast<ResultsScreen*>(window->currentScene));
}

void TestGame::hostileTempos_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<bool>("ends");
    QTest::newRow("standing still") << 0 << false;
    QTest::newRow("backwards") << -120 << false;
    QTest::newRow("the largest tempo") << 2147483647 << true;
}

void TestGame::hostileTempos()
{
    QFETCH(int, bpm);
    QFETCH(bool, ends);
    Song song = songOf(restsWith(3, { { 1, 1 } }), 4, bpm);
    Replay replay(window, &song);
    // The lead-in of any tempo lasts four beats of 60 beats a minute at
    // most.
    for (int tick = 0; tick < 300 && replay.alive; ++tick) {
        replay.play("+1 +2 -1 -2");
        replay.tick();
    }
    QCOMPARE(replay.alive.isNull(), ends);
    if (!ends) {
        // Such a song can always be quit.
        replay.play("+Esc +Y");
        QVERIFY(replay.alive.isNull());
    }
}

QTEST_MAIN(TestGame)
#include "tst_game.moc"
