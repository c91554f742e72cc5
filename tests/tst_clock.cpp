// The clocks of a play: the stopwatch's time handed out tick after tick
// adds up to the wall time, so a song keeps its tempo from the first beat
// to the last; the key clock reads when each key went down from its stamp;
// the song clock stands still while paused and falls on whole beats
// exactly.

#include "KeyClock.h"
#include "SongClock.h"
#include "Stopwatch.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

namespace {

const int Ticks = 100;
// Ticks that end between two milliseconds, as the game's timer ticks do.
const unsigned long TickMicroseconds = 1500;

} // namespace

class TestClock : public QObject
{
    Q_OBJECT
private slots:
    void restartsAddUpToTheWallTime();
    void keysAreTimedByTheirStamps_data();
    void keysAreTimedByTheirStamps();
    void songClockPausesAndFallsOnBeats();
};

void TestClock::restartsAddUpToTheWallTime()
{
    Stopwatch clock;
    clock.start();
    QElapsedTimer wall;
    wall.start();
    qint64 handedOut = 0;
    qint64 wallBefore = 0;
    qint64 wallAfter = 0;
    for (int tick = 0; tick < Ticks; ++tick) {
        QThread::usleep(TickMicroseconds);
        wallBefore = wall.elapsed();
        handedOut += clock.restart();
        wallAfter = wall.elapsed();
    }
    // Only the part of a millisecond since the last whole one is still on
    // the clock.
    QVERIFY2(handedOut >= wallBefore - 1 && handedOut <= wallAfter + 1,
             qPrintable(QString("the clock handed out %1 ms of %2 ms").arg(handedOut).arg(wallBefore)));
}

// Keys as (stamp, arrival on the game's clock), and the key clock's times
// for the last one: when it went down, and when it arrived.
void TestClock::keysAreTimedByTheirStamps_data()
{
    QTest::addColumn<QList<QPair<quint64, double>>>("keys");
    QTest::addColumn<double>("at");
    QTest::addColumn<double>("arrivedAt");

    using Keys = QList<QPair<quint64, double>>;
    // The game's clock runs 4000.4 ms ahead of the window system's.
    QTest::newRow("the first key: the clocks differ by its own delay") << Keys{ { 1000, 5010.4 } } << 1000.0 << 1000.0;
    QTest::newRow("a quicker key teaches a closer difference")
        << Keys{ { 1000, 5010.4 }, { 1500, 5500.9 } } << 1500.0 << 1500.0;
    QTest::newRow("a key read behind a slow frame keeps its stamp")
        << Keys{ { 1000, 5010.4 }, { 1500, 5500.9 }, { 2000, 6064.9 } } << 2000.0 << 2064.0;
    QTest::newRow("a key read behind a frozen game keeps its stamp")
        << Keys{ { 1000, 5010.4 }, { 1500, 5500.9 }, { 2000, 6400.9 } } << 2000.0 << 2400.0;
    QTest::newRow("a stamp older than a key can wait is not trusted")
        << Keys{ { 1000, 5010.4 }, { 1500, 5500.9 }, { 2000, 7100.9 } } << 3100.0 << 3100.0;
    QTest::newRow("a key without a stamp is taken as it arrived")
        << Keys{ { 1000, 5010.4 }, { 0, 6400.9 } } << 2390.5 << 2390.5;
    QTest::newRow("the window system's 32 bits of milliseconds run over")
        << Keys{ { 0xffffff00u, 5000.0 }, { 0x100u, 5512.0 } } << double(0x100000100ull) << double(0x100000100ull);
    // Before any stamp the key clock is the game's clock.
    QTest::newRow("no stamp ever") << Keys{ { 0, 812.25 } } << 812.25 << 812.25;
}

void TestClock::keysAreTimedByTheirStamps()
{
    using Keys = QList<QPair<quint64, double>>;
    QFETCH(Keys, keys);
    QFETCH(double, at);
    QFETCH(double, arrivedAt);

    KeyClock clock;
    KeyTime last;
    for (const auto& key : keys)
        last = clock.take(key.first, key.second);
    QCOMPARE(last.at, at);
    QVERIFY2(qAbs(last.arrivedAt - arrivedAt) < 1e-6, qPrintable(QString::number(last.arrivedAt, 'f', 6)));
    QVERIFY(last.delayMs() >= 0);
}

void TestClock::songClockPausesAndFallsOnBeats()
{
    // At 120 BPM, from ten beats before slot 0 at 10,000 ms.
    SongClock clock(120, -10);
    clock.start(10000);
    QCOMPARE(clock.positionAt(10000), -10.0);
    QCOMPARE(clock.positionAt(15000), 0.0);
    QCOMPARE(clock.positionAt(18500), 7.0);

    clock.pause(18750);
    QVERIFY(clock.isPaused());
    QCOMPARE(clock.positionAt(30000), 7.5);
    // A key stamped before the pause still stands where it went down.
    QCOMPARE(clock.positionAt(18500), 7.0);
    clock.pause(25000);
    clock.resume(21750);
    QVERIFY(!clock.isPaused());
    QCOMPARE(clock.positionAt(21750), 7.5);
    QCOMPARE(clock.positionAt(22000), 8.0);
    // At 600 BPM a beat is 100 ms: every whole one falls exactly.
    SongClock fast(600, -10);
    fast.start(123456);
    for (int beat = 0; beat < 2000; ++beat)
        QCOMPARE(fast.positionAt(123456 + 1000 + 100 * beat), double(beat));
    // The same song at 80 %: a beat of 625 ms, every whole one exact.
    SongClock slower(120, -10, 80);
    QCOMPARE(slower.speed(), 0.8);
    slower.start(10000);
    QCOMPARE(slower.positionAt(13125), -5.0);
    for (int beat = 0; beat < 2000; ++beat)
        QCOMPARE(slower.positionAt(16250 + 625 * beat), double(beat));
}

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
