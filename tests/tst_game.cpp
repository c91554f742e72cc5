// The game's rules, replayed against a clock the test sets: when a press
// counts, what it scores, how held notes and missed beats count, the quit
// prompt, and when the song is over.

#include "Game.h"
#include "MainMenu.h"
#include "Song.h"
#include "GameReplay.h"
#include "TestSupport.h"

#include <QPointer>
#include <QtTest>
#include <memory>

namespace {

// `count` slots of rests with the given notes placed in them.
QList<int> restsWith(int count, const QMap<int, int>& placed)
{
    QList<int> notes;
    for (int slot = 0; slot < count; ++slot)
        notes << placed.value(slot, 0);
    return notes;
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
    void missFlashesOnlyWithAStreak();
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
    QTest::addColumn<QList<int>>("notes");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("scoreMin");
    QTest::addColumn<int>("scoreMax");
    QTest::addColumn<int>("combo");
    QTest::addColumn<int>("activeNote");
    QTest::addColumn<int>("sounding");
    QTest::addColumn<int>("failedBeats");

    const QList<int> lone = restsWith(16, { { 10, 1 } });
    QTest::newRow("lone note: early press after two rests is refused")
        << lone << 1 << "@9.8 +1" << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("lone note: press after the beat hits")
        << lone << 1 << "@9.8 +1 -1 @10.2 +1" << 100 << 100 << 1 << 1 << 1 << 0;
    QTest::newRow("lone note: a press less than 1 ms after the beat aims at the next slot")
        << lone << 1 << "@10 +1" << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("lone note: late half still open at 10.45")
        << lone << 1 << "@10.45 +1" << 100 << 100 << 1 << 1 << 1 << 0;
    QTest::newRow("lone note: missed without a streak")
        << lone << 1 << "@10.6" << 0 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("lone note: too late is refused and missed")
        << lone << 1 << "@10.55 +1 @10.7" << 0 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("early half open when the slot before differs from the one before it")
        << restsWith(16, { { 8, 1 }, { 10, 1 } }) << 1 << "@8.1 +1 -1 @9.7 +1" << 200 << 200 << 2 << 1 << 1 << 0;
    QTest::newRow("new note while holding the one before")
        << restsWith(16, { { 9, 1 }, { 10, 2 } }) << 2 << "@9.1 +1 @9.8 +2 @10.3 -1"
        << 200 << 300 << 2 << 2 << 2 << 0;
    QTest::newRow("held note held to its end earns holding points")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << "@5.1 +1 @8.3"
        << 100 + 290 - 75 << 100 + 290 << 1 << 0 << 0 << 0;
    QTest::newRow("held note let go early fails the next half-beat")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << "@5.1 +1 @6.9 -1 @7.6"
        << 100 + 180 - 50 << 100 + 180 << 0 << 0 << 0 << 1;
    QTest::newRow("another key lets a held note go, and it cannot be taken up again")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 2 << "@5.1 +1 @6.2 +2 @6.7 -2 +1 @7.6"
        << 100 + 110 - 30 << 100 + 110 << 0 << 0 << 0 << 2;
    QTest::newRow("held note released in its last slot costs nothing")
        << restsWith(16, { { 5, 1 }, { 6, 1 }, { 7, 1 } }) << 1 << "@5.1 +1 @7.6 -1 @8.6"
        << 100 + 250 - 65 << 100 + 250 << 1 << 0 << 0 << 0;
    QTest::newRow("key above the difficulty does nothing")
        << restsWith(16, { { 10, 3 } }) << 2 << "@10.1 +3" << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("note above the difficulty cannot be hit")
        << restsWith(16, { { 10, 3 } }) << 2 << "@10.1 +1 @10.6" << 0 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("slot 0 can never be hit") << restsWith(16, { { 0, 1 } }) << 1 << "@0.2 +1" << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("presses in the lead-in are silent")
        << lone << 1 << "@-5 +1 @-4" << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("press in the last slot stands without sound")
        << lone << 1 << "@15.5 +1" << 0 << 0 << 0 << 1 << 0 << 1;
    QTest::newRow("past the end the instrument is silenced")
        << lone << 1 << "@15.5 +1 @16.1" << 0 << 0 << 0 << 0 << 0 << 1;
    QTest::newRow("auto-repeated presses are ignored")
        << lone << 1 << "@10.2 r+1" << 0 << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("pressing again inside the same window scores again")
        << lone << 1 << "@10.1 +1 -1 @10.2 +1" << 200 << 200 << 2 << 1 << 1 << 0;
}

void TestGame::judgesPresses()
{
    QFETCH(QList<int>, notes);
    QFETCH(int, difficulty);
    QFETCH(QString, script);
    QFETCH(int, scoreMin);
    QFETCH(int, scoreMax);

    Song song = songOf(notes, difficulty);
    ConsoleRecorder console;
    Replay replay(window, &song);
    replay.play(script);

    QVERIFY2(replay.game->score >= scoreMin && replay.game->score <= scoreMax,
             qPrintable(QString("score %1").arg(replay.game->score)));
    QTEST(replay.game->combo, "combo");
    QTEST(replay.game->activeNote, "activeNote");
    QTEST(replay.sounding(), "sounding");
    QTEST(console.count("failed beat"), "failedBeats");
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
    QVERIFY(replay.game->factorRaised);
    QTRY_VERIFY_WITH_TIMEOUT(!replay.game->factorRaised, 3000);
}

void TestGame::missFlashesOnlyWithAStreak()
{
    Song song = songOf(restsWith(20, { { 4, 1 }, { 8, 1 } }));
    ConsoleRecorder console;
    Replay replay(window, &song);
    replay.play("@4.1 +1 @4.4 -1 @8.7");
    QCOMPARE(console.count("failed beat"), 1);
    QCOMPARE(replay.game->combo, 0);
    QVERIFY(replay.game->missed);
    QTRY_VERIFY_WITH_TIMEOUT(!replay.game->missed, 3000);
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
    QVERIFY(qobject_cast<MainMenu*>(window->currentScene));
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
