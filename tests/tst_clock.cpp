// The song clock: the time it hands out tick after tick adds up to the wall
// time, so a song keeps its tempo from the first beat to the last.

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

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
