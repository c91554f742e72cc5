// The game's rules, replayed against a clock the test sets: when a press
// counts, what it scores, how held notes and missed beats count, the quit
// prompt, and when the song is over.

#include "Game.h"
#include "MainMenu.h"
#include "ResultsScreen.h"
#include "Song.h"
#include "GameReplay.h"
#include "ScreenText.h"
#include "TestSupport.h"

#include <QPointer>
#include <QtTest>
#include <memory>

namespace {

// `count` slots of rests with the given notes placed in them.
QVector<int> restsWith(int count, const QMap<int, int>& placed)
{
    QVector<int> notes;
    for (int slot = 0; slot < count; ++slot)
        notes << placed.value(slot, 0);
    return notes;
}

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
    void judgesPresses_data();
    void judgesPresses();
    void leadInTakesTenBeats();
    void tenthHitRaisesTheMultiplier();
    void flashesShareOneTimer();
    void framesShowTheFlashesAndThePrompt_data();
    void framesShowTheFlashesAndThePrompt();
    void quitPromptFreezesTheClock();
    void quitPromptYesLeaves();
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

void TestGame::judgesPresses_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("bpm");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("scoreMin");
    QTest::addColumn<int>("scoreMax");
    QTest::addColumn<int>("combo");
    QTest::addColumn<int>("activeNote");
    QTest::addColumn<int>("sounding");
    QTest::addColumn<int>("failedBeats");
    QTest::addColumn<bool>("missedShown");

    const QVector<int> lone = restsWith(16, { { 10, 1 } });
    QTest::newRow("lone note: early press after two rests is refused")
        << lone << 1 << 120 << "@9.8 +1" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("lone note: press after the beat hits")
        << lone << 1 << 120 << "@9.8 +1 -1 @10.2 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    // At 70 BPM a beat lasts 857.14 ms, so the song clock's whole
    // milliseconds can stand a fraction of one after the beat.
    QTest::newRow("lone note: a press less than 1 ms after the beat aims at the next slot")
        << lone << 1 << 70 << "@10.0001 +1" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("lone note: a press 1 ms after the beat hits")
        << lone << 1 << 70 << "@10.0012 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    QTest::newRow("lone note: late half still open at 10.45")
        << lone << 1 << 120 << "@10.45 +1" << 100 << 100 << 1 << 1 << 1 << 0 << false;
    QTest::newRow("lone note: missed without a streak shows nothing")
        << lone << 1 << 120 << "@10.6" << 0 << 0 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("lone note: too late is refused and missed")
        << lone << 1 << 120 << "@10.55 +1 @10.7" << 0 << 0 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("a miss after a hit breaks the streak and shows MISSED")
        << restsWith(20, { { 4, 1 }, { 8, 1 } }) << 1 << 120 << "@4.1 +1 @4.4 -1 @8.7" << 100 + 30 - 15 << 100 + 30 << 0 << 0 << 0 << 1
        << true;
    QTest::newRow("early half open when the slot before differs from the one before it")
        << restsWith(16, { { 8, 1 }, { 10, 1 } }) << 1 << 120 << "@8.1 +1 -1 @9.7 +1" << 200 << 200 << 2 << 1 << 1 << 0
        << false;
    QTest::newRow("new note while holding the one before")
        << restsWith(16, { { 9, 1 }, { 10, 2 } }) << 2 << 120 << "@9.1 +1 @9.8 +2 @10.3 -1"
        << 200 << 300 << 2 << 2 << 2 << 0 << false;
    QTest::newRow("held note held to its end earns holding points")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << 120 << "@5.1 +1 @8.3"
        << 100 + 290 - 75 << 100 + 290 << 1 << 0 << 0 << 0 << false;
    // Nine hits, then the tenth on a held note: it scores 200, and each
    // beat held 200 more. The 72 ticks inside its slots hold it for 2.88
    // beats, each losing at most a point to rounding.
    QTest::newRow("holding points at the second multiplier")
        << restsWith(30, { { 2, 1 }, { 4, 1 }, { 6, 1 }, { 8, 1 }, { 10, 1 }, { 12, 1 }, { 14, 1 }, { 16, 1 },
                           { 18, 1 }, { 20, 1 }, { 21, 1 }, { 22, 1 } })
        << 1 << 120 << strikes({ 2, 4, 6, 8, 10, 12, 14, 16, 18 }) + " @20.1 +1 @23.3"
        << 900 + 200 + 576 - 72 << 900 + 200 + 576 << 10 << 0 << 0 << 0 << false;
    QTest::newRow("held note let go early fails the next half-beat")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << 120 << "@5.1 +1 @6.9 -1 @7.6"
        << 100 + 180 - 50 << 100 + 180 << 0 << 0 << 0 << 1 << true;
    QTest::newRow("another key lets a held note go, and it cannot be taken up again")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 2 << 120 << "@5.1 +1 @6.2 +2 @6.7 -2 +1 @7.6"
        << 100 + 110 - 30 << 100 + 110 << 0 << 0 << 0 << 2 << true;
    QTest::newRow("held note released in its last slot costs nothing")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << 120 << "@5.1 +1 @7.6 -1 @8.6"
        << 100 + 250 - 65 << 100 + 250 << 1 << 0 << 0 << 0 << false;
    QTest::newRow("key above the difficulty does nothing")
        << restsWith(16, { { 10, 3 } }) << 2 << 120 << "@10.1 +3" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("note above the difficulty cannot be hit")
        << restsWith(16, { { 10, 3 } }) << 2 << 120 << "@10.1 +1 @10.6" << 0 << 0 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("slot 0 can never be hit")
        << restsWith(16, { { 0, 1 } }) << 1 << 120 << "@0.2 +1" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("presses in the lead-in are silent")
        << lone << 1 << 120 << "@-5 +1 @-4" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    // In the last two slots the slot after the current one is the current
    // one itself.
    QTest::newRow("second last slot: a press before the next beat aims at its own slot")
        << restsWith(12, { { 10, 1 } }) << 1 << 120 << "@10.7 +1" << 100 << 100 << 1 << 1 << 1 << 1 << false;
    QTest::newRow("a note in the last slot is never missed")
        << restsWith(12, { { 11, 1 } }) << 1 << 120 << "@12.6" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("press in the last slot stands without sound")
        << lone << 1 << 120 << "@15.5 +1" << 0 << 0 << 0 << 1 << 0 << 1 << false;
    QTest::newRow("past the end the instrument is silenced")
        << lone << 1 << 120 << "@15.5 +1 @16.1" << 0 << 0 << 0 << 0 << 0 << 1 << false;
    QTest::newRow("auto-repeated presses are ignored")
        << lone << 1 << 120 << "@10.2 r+1" << 0 << 0 << 0 << 0 << 0 << 0 << false;
    QTest::newRow("pressing again inside the same window scores again")
        << lone << 1 << 120 << "@10.1 +1 -1 @10.2 +1" << 200 << 200 << 2 << 1 << 1 << 0 << false;
}

void TestGame::judgesPresses()
{
    QFETCH(QVector<int>, notes);
    QFETCH(int, difficulty);
    QFETCH(int, bpm);
    QFETCH(QString, script);
    QFETCH(int, scoreMin);
    QFETCH(int, scoreMax);

    Song song = songOf(notes, difficulty, bpm);
    ConsoleRecorder console;
    Replay replay(window, &song);
    replay.play(script);

    QVERIFY2(replay.game->score >= scoreMin && replay.game->score <= scoreMax,
             qPrintable(QString("score %1").arg(replay.game->score)));
    QTEST(replay.game->combo, "combo");
    QTEST(replay.game->activeNote, "activeNote");
    QTEST(replay.sounding(), "sounding");
    QTEST(console.count("failed beat"), "failedBeats");
    QTEST(replay.game->missed, "missedShown");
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

void TestGame::tenthHitRaisesTheMultiplier()
{
    QMap<int, int> placed;
    for (int hit = 0; hit < 12; ++hit)
        placed[2 + 2 * hit] = 1;
    Song song = songOf(restsWith(30, placed));
    Replay replay(window, &song);
    for (int hit = 0; hit < 9; ++hit)
        replay.play(QString("@%1 +1 -1").arg(2 + 2 * hit + 0.1));
    QCOMPARE(replay.game->score, 900);
    QCOMPARE(replay.game->factor(), 1);
    QVERIFY(!replay.game->factorRaised);

    replay.play("@20.1 +1");
    QCOMPARE(replay.game->combo, 10);
    QCOMPARE(replay.game->factor(), 2);
    QCOMPARE(replay.game->score, 1100);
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
    QTest::addColumn<bool>("quitPrompt");
    QTest::addColumn<QString>("flash");
    QTest::newRow("no flash") << false << false << false << QString();
    QTest::newRow("MISSED") << true << false << false << QString("MISSED");
    QTest::newRow("the large multiplier") << false << true << false << QString("2x");
    QTest::newRow("MISSED wins over the multiplier") << true << true << false << QString("MISSED");
    QTest::newRow("the quit prompt veils the frame") << false << false << true << QString();
}

void TestGame::framesShowTheFlashesAndThePrompt()
{
    QFETCH(bool, missed);
    QFETCH(bool, factorRaised);
    QFETCH(bool, quitPrompt);
    QFETCH(QString, flash);

    // A window of its own that stays on screen: the replays' window is
    // hidden so that their ticks draw nothing.
    std::unique_ptr<Honkarama> shown(openGameWindow());
    QVERIFY(shown);
    Song song = songOf(restsWith(40, {}));
    Game* game = new Game;
    game->setSong(&song);
    shown->setScene(game);
    game->timer.stop();
    // The rays stand still, so frames differ only where the state does.
    game->spinner.timer.stop();
    game->position = 2.0;
    game->combo = 12;
    game->score = 4321;
    game->missed = missed;
    game->factorRaised = factorRaised;
    // The game draws in the viewport the menus leave: the whole window.
    shown->makeCurrent();
    glViewport(0, 0, shown->width(), shown->height());
    const QImage plain = renderFrame(shown.get());
    game->quitPrompt = quitPrompt;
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
    if (!quitPrompt) {
        QVERIFY(status.shows(frame, "12 hit", QPoint(10, h)));
        QVERIFY(status.shows(frame, "2x", QPoint(10, 2 * h + 10)));
        QCOMPARE(status.readNumber(frame, QPoint(size.width() - status.width("000000000"), h)), qint64(4321));
        return;
    }

    // Over everything, a black veil at alpha 200 lets 55 of 255 of the
    // frame through, status texts included; the prompt stands on it.
    const QString prompt = "Really Quit? (y)";
    QVERIFY(large.shows(frame, prompt, QPoint(size.width() / 2 - large.width(prompt) / 2,
                                              size.height() / 2 - large.lineHeight() / 2)));
    QVERIFY(!status.shows(frame, "12 hit", QPoint(10, h)));
    for (const QPoint& point : { QPoint(5, 630), QPoint(512, 600), QPoint(1018, 300), QPoint(300, 200) }) {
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

void TestGame::quitPromptFreezesTheClock()
{
    Song song = songOf(restsWith(40, {}));
    Replay replay(window, &song);
    replay.play("@3 +Esc");
    QVERIFY(replay.game->quitPrompt);
    replay.tick(5000);
    QCOMPARE(replay.game->position, 3.0);

    // Any key but Y resumes where the song stood.
    replay.play("+A");
    QVERIFY(!replay.game->quitPrompt);
    replay.tick();
    QVERIFY(qAbs(replay.game->position - 3.04) < 1e-9);

    replay.play("+Esc +Esc");
    QVERIFY(!replay.game->quitPrompt);
    replay.play("+Esc");
    replay.tick(700);
    replay.play("-1 +1");
    QVERIFY(!replay.game->quitPrompt);
    QCOMPARE(replay.game->activeNote, 0);
    QVERIFY(qAbs(replay.game->position - 3.04) < 1e-9);
}

void TestGame::quitPromptYesLeaves()
{
    Song song = songOf(restsWith(40, {}));
    Replay replay(window, &song);
    replay.play("@3 +Esc +Y");
    QVERIFY(replay.alive.isNull());
    MainMenu* menu = qobject_cast<MainMenu*>(window->currentScene);
    QVERIFY(menu);
    QCOMPARE(menu->selected, 0);
    QVERIFY(window->noise->channel != -1);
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
    for (int tick = 0; tick < 50 && replay.alive; ++tick) {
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
