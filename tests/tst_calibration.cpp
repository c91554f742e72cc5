// Calibration: each press measured from its nearest beat, a slip left out,
// a spread too wide refused; the offset found makes a play with the same
// timing read 0 ms; and the last five plays ask for a calibration when
// they keep running late or early.

#include "Calibration.h"
#include "CalibrationScreen.h"
#include "FileContent.h"
#include "GameFolders.h"
#include "GameReplay.h"
#include "OptionsScreen.h"
#include "ResultsScreen.h"
#include "TestSupport.h"
#include "TimingHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

const double BeatMs = Calibration::BeatMs;

// Sixteen presses, each `late` ms after its beat, from beat 0 on, for a
// calibration started at 0.
QVector<double> pressTimes(const QVector<double>& late)
{
    // Times count from a start of 0, so a caller whose calibration starts later adds that start
    // itself. The length of `late` decides how many presses there are, one on each beat in turn.
    QVector<double> times;
    for (int beat = 0; beat < late.size(); ++beat)
        times << (Calibration::LeadInBeats + beat) * BeatMs + late.at(beat);
    return times;
}

// With all distances equal the mean is `late` itself and the spread is nil, so no press has a
// reason to be left out.
QVector<double> sixteen(double late)
{
    return QVector<double>(Calibration::PressesNeeded, late);
}

} // namespace

class TestCalibration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs a test once for each row of the function of the same name ending in _data, so
    // the two must keep the same column names and types.
    void measuresEachPressFromItsNearestBeat_data();
    void measuresEachPressFromItsNearestBeat();
    void leavesOutASlipAndRefusesAWideSpread_data();
    void leavesOutASlipAndRefusesAWideSpread();
    void offsetFoundReadsZeroInAPlay();
    void lastFivePlaysAskForACalibration_data();
    void lastFivePlaysAskForACalibration();
    void resultsAskAfterFiveLatePlays();

private:
    // One window serves all the tests, opened in initTestCase and deleted in cleanupTestCase; each
    // test finds it with the scene the last one left.
    Honkarama* window = nullptr;
    QTemporaryDir playerData;
};

void TestCalibration::initTestCase()
{
    // Set before the window opens, so that whatever looks up XDG_DATA_HOME from then on finds the
    // temporary folder and not the data of the person running the tests.
    qputenv("XDG_DATA_HOME", playerData.path().toLocal8Bit());
    window = openGameWindow();
    QVERIFY(window);
}

void TestCalibration::cleanupTestCase()
{
    // Deleted while `playerData` still exists, as the folder goes only with the test object. A
    // window that never opened is null, and deleting null does nothing.
    delete window;
}

// Offsets across the whole range of the setting come out as they went in:
// a press belongs to the beat nearest to it, whichever side it lies on.
void TestCalibration::measuresEachPressFromItsNearestBeat_data()
{
    QTest::addColumn<double>("late");
    QTest::newRow("40 ms late") << 40.0;
    QTest::newRow("250 ms early") << -250.0;
    QTest::newRow("on the beat") << 0.0;
    QTest::newRow("299 ms late") << 299.0;
    QTest::newRow("299 ms early") << -299.0;
}

void TestCalibration::measuresEachPressFromItsNearestBeat()
{
    QFETCH(double, late);
    Calibration calibration;
    // Started at 1000 and not at 0, so that a distance worked out without taking off the start
    // would show in the mean.
    calibration.start(1000.0);
    // Presses in the lead-in count for nothing.
    calibration.press(1000.0 + BeatMs);
    calibration.press(1000.0 + 3 * BeatMs + 100);
    QCOMPARE(calibration.presses(), 0);
    // For 299 ms early the first press comes 299 ms before the lead-in is over, and still has to
    // count, as the beat nearest to it is beat 0.
    for (double at : pressTimes(sixteen(late)))
        calibration.press(1000.0 + at);
    // One press more than needed, dead on a beat. Were it counted, the 299 ms row would have a
    // mean of 4784 / 17, about 281, or a press left out.
    calibration.press(1000.0 + 30 * BeatMs);
    QCOMPARE(calibration.presses(), Calibration::PressesNeeded);
    const Calibration::Outcome outcome = calibration.outcome();
    QVERIFY2(qAbs(outcome.meanMs - late) < 1e-6, qPrintable(QString::number(outcome.meanMs)));
    // The offset has the sign of the distance: late presses give a positive offset, early ones a
    // negative one.
    QCOMPARE(outcome.offsetMs, int(late));
    QCOMPARE(outcome.leftOut, 0);
    QVERIFY(outcome.trusted);
}

void TestCalibration::leavesOutASlipAndRefusesAWideSpread_data()
{
    QTest::addColumn<QVector<double>>("distances");
    QTest::addColumn<int>("leftOut");
    QTest::addColumn<double>("meanMs");
    QTest::addColumn<bool>("trusted");

    // Distances of 30, 32, 34, 36 and 38 ms over and over, the sixteenth being 30 again: close
    // together, but not all alike, so leaving out the wrong press would move the mean.
    QVector<double> steady;
    for (int i = 0; i < Calibration::PressesNeeded; ++i)
        steady << 30.0 + (i % 5) * 2.0;
    // The first press is left out of this sum because the slip below takes its place: 510 / 15 =
    // 34 ms.
    double steadyMean = 0;
    for (double d : steady.mid(1))
        steadyMean += d;
    steadyMean /= steady.size() - 1;

    QVector<double> oneSlip = steady;
    oneSlip[0] = 230.0;
    QTest::newRow("one press 200 ms off: the other fifteen") << oneSlip << 1 << steadyMean << true;

    // From -80 to 80 in steps of about 10.7 ms. No press is expected to be left out, so the
    // refusal has to come from the spread and not from the number of slips.
    QVector<double> even;
    for (int i = 0; i < Calibration::PressesNeeded; ++i)
        even << -80.0 + 160.0 * i / (Calibration::PressesNeeded - 1);
    QTest::newRow("spread evenly over 80 ms either side: too wide") << even << 0 << 0.0 << false;

    // The slips replace 36, 34 and 32 ms, and lie on both sides of the rest. What is kept adds up
    // to 438 over 13 presses, about 33.7 ms.
    QVector<double> threeSlips = steady;
    threeSlips[3] = -200.0;
    threeSlips[7] = 250.0;
    threeSlips[11] = 180.0;
    QVector<double> fourSlips = threeSlips;
    // The fourth slip replaces the 30 ms of the first press, so the expected mean takes that out
    // of the sum for three: 408 / 12 = 34 ms. The mean is right even here; only the trust is
    // refused.
    fourSlips[0] = 280.0;
    double threeMean = 0;
    int kept = 0;
    for (int i = 0; i < steady.size(); ++i) {
        if (i != 3 && i != 7 && i != 11) {
            threeMean += steady.at(i);
            ++kept;
        }
    }
    QTest::newRow("three left out: trusted") << threeSlips << 3 << threeMean / kept << true;
    QTest::newRow("four left out: too many") << fourSlips << 4 << (threeMean - steady.at(0)) / (kept - 1) << false;

    // Eight presses at -250 and eight at 250 have their median at 0, with each press 250 ms away
    // from it. With none kept, the mean must still be 0: a division by no presses would give NaN,
    // which fails the comparison.
    QVector<double> heaps;
    for (int i = 0; i < Calibration::PressesNeeded; ++i)
        heaps << (i % 2 ? 250.0 : -250.0);
    QTest::newRow("two heaps, nothing near their median") << heaps << 16 << 0.0 << false;
}

void TestCalibration::leavesOutASlipAndRefusesAWideSpread()
{
    QFETCH(QVector<double>, distances);
    QFETCH(double, meanMs);
    // The distances go straight in, without a clock or beats, so these rows test only the choice
    // of presses and the verdict.
    const Calibration::Outcome outcome = Calibration::outcomeOf(distances);
    QTEST(outcome.leftOut, "leftOut");
    QVERIFY2(qAbs(outcome.meanMs - meanMs) < 1e-6, qPrintable(QString::number(outcome.meanMs)));
    QTEST(outcome.trusted, "trusted");
}

// On the calibration screen, presses 40 ms after their beats, with an
// offset of 100 ms set already: the offset found is 40, "Use this offset"
// sets it, and a song played 40 ms late reads 0 ms.
void TestCalibration::offsetFoundReadsZeroInAPlay()
{
    Settings before;
    // An offset already set must not leak into the measurement: the result has to be 40, not 140
    // or -60.
    before.setInputOffsetMs(100);
    Settings::setForThisRun(before);
    // The screen's clock reads this variable through its address, so assigning to it is what moves
    // the screen's time.
    qint64 now = 5000;
    CalibrationScreen* screen = new CalibrationScreen;
    screen->setClock(std::unique_ptr<Stopwatch>(new ManualClock(&now)));
    screen->setStartKey(double(now));
    window->setScene(screen);
    // The screen's own timer would tick in real time; stopped, it leaves the ticks to the loop
    // below.
    screen->timer.stop();
    const qint64 start = now;
    for (double at : pressTimes(sixteen(40.0))) {
        now = start + qint64(at);
        // Called by name on the same thread, the slot runs at once, so the screen has caught up
        // with the new time before the key arrives.
        QMetaObject::invokeMethod(screen, "timeout");
        pressKey(screen, Qt::Key_2);
        releaseKey(screen, Qt::Key_2);
    }
    QVERIFY(screen->outcome);
    QCOMPARE(screen->outcome->offsetMs, 40);
    // Return below takes the choice that stands first, so this has to hold before the key is
    // pressed.
    QCOMPARE(screen->choices.first(), CalibrationScreen::UseThisOffset);
    pressKey(window, Qt::Key_Return);
    OptionsScreen* options = qobject_cast<OptionsScreen*>(window->currentScene);
    QVERIFY(options);
    QCOMPARE(options->page, OptionsScreen::TimingPage);
    QCOMPARE(Settings::ofThisRun().inputOffsetMs(), 40);
    QCOMPARE(options->valueOf(OptionsScreen::InputOffset), QString("+40 ms"));

    Song song = songOf(restsWith(20, { { 4, 1 }, { 8, 1 }, { 12, 1 } }));
    // Built after the offset was accepted, since the replay is handed the settings as they stand
    // at this moment.
    Replay replay(window, &song, Settings::ofThisRun());
    // The script counts in slots of 500 ms, so 40 ms is 0.08 of a slot and the first press comes
    // at 4.08.
    const double late = 40.0 / 500.0;
    replay.play(QString("@%1 +1 -1 @%2 +1 -1 @%3 +1 -1 @16").arg(4 + late).arg(8 + late).arg(12 + late));
    QCOMPARE(replay.game->judge().tally.hits(), 3);
    QVERIFY2(qAbs(replay.game->judge().tally.meanMs()) < 0.5, qPrintable(QString::number(replay.game->judge().tally.meanMs())));
    // These settings last for the whole run, so the defaults are put back for the tests that
    // follow.
    Settings::setForThisRun(Settings());
}

void TestCalibration::lastFivePlaysAskForACalibration_data()
{
    QTest::addColumn<QList<double>>("means");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<int>("offsetNow");
    QTest::addColumn<QString>("hint");
    const QString late = "Your presses run %1 ms late: calibrate in Options";
    QTest::newRow("five plays 22 ms late") << QList<double>{ 22, 22, 22, 22, 22 } << QList<int>{ 0, 0, 0, 0, 0 } << 0
                                           << late.arg(22);
    QTest::newRow("four plays are not enough") << QList<double>{ 22, 22, 22, 22 } << QList<int>{ 0, 0, 0, 0 } << 0
                                               << QString();
    // The mean is 75 / 5 = 15 ms exactly, which still asks for nothing: the limit itself is within
    // bounds.
    QTest::newRow("within 15 ms") << QList<double>{ 15, 14, 16, 15, 15 } << QList<int>{ 0, 0, 0, 0, 0 } << 0 << QString();
    // The mean is -125 / 5 = -25 ms; the hint gives its size without the sign and says "early"
    // instead.
    QTest::newRow("early") << QList<double>{ -30, -20, -25, -25, -25 } << QList<int>{ 0, 0, 0, 0, 0 } << 0
                           << "Your presses run 25 ms early: calibrate in Options";
    // Were the first play kept, the mean would be 100 / 6, about 16.7 ms, and the hint would show.
    QTest::newRow("the oldest of six goes")
        << QList<double>{ 100, 0, 0, 0, 0, 0 } << QList<int>{ 0, 0, 0, 0, 0, 0 } << 0 << QString();
    // Calibrated since: the same presses, judged with today's offset, lie
    // on the beat.
    QTest::newRow("late plays, since calibrated") << QList<double>{ 22, 22, 22, 22, 22 } << QList<int>{ 0, 0, 0, 0, 0 }
                                                  << 22 << QString();
    // A mean of 0 judged with an offset of 30 means presses 30 ms after the beat, and with today's
    // offset of 0 they read 30 ms late.
    QTest::newRow("plays on the beat with an offset since dropped")
        << QList<double>{ 0, 0, 0, 0, 0 } << QList<int>{ 30, 30, 30, 30, 30 } << 0 << late.arg(30);
}

// Kept in the player's file across starts, the hits of every play weighed
// alike.
void TestCalibration::lastFivePlaysAskForACalibration()
{
    QFETCH(QList<double>, means);
    QFETCH(QList<int>, offsets);
    QFETCH(int, offsetNow);
    QTemporaryDir dir;
    // Neither the file nor its subfolder exists yet: the first read has to give an empty history,
    // and the first write has to make the folder.
    const QString file = dir.filePath("honkarama/timing.json");
    for (int play = 0; play < means.size(); ++play) {
        // Read afresh before each play, as a new start of the game would, so the plays pass from
        // one to the next through the file alone.
        TimingHistory history = TimingHistory::fromFile(file);
        history.add({ means.at(play), 20, offsets.at(play) });
        QVERIFY(history.write(file));
    }
    const TimingHistory read = TimingHistory::fromFile(file);
    QCOMPARE(read.plays().size(), qMin(int(means.size()), TimingHistory::PlaysKept));
    QTEST(TimingHistory::calibrateHint(read.meanJudgedWith(offsetNow)), "hint");
}

// Five songs played 30 ms late: the fifth play's results ask for a
// calibration, and a damaged timing file only starts the count anew.
void TestCalibration::resultsAskAfterFiveLatePlays()
{
    const QString file = GameFolders::ofThisRun().timingFile();
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    // This also takes the place of any plays earlier tests left in the file, so the count below
    // starts from none.
    QVERIFY(writeFile(file, "{ not json"));
    Song song = songOf(restsWith(8, { { 2, 1 }, { 4, 1 } }));
    // 30 ms is 0.06 of a slot of 500 ms, so the presses come at 2.06 and 4.06.
    const double late = 30.0 / 500.0;
    const QString script = QString("@%1 +1 -1 @%2 +1 -1").arg(2 + late).arg(4 + late);
    window->hide();
    for (int play = 1; play <= TimingHistory::PlaysKept; ++play) {
        ConsoleRecorder console;
        Replay replay(window, &song, Settings());
        replay.play(script);
        // The script ends soon after slot 4 of 8; the run goes on well past the end of the song,
        // until the results have taken the game's place.
        replay.runUntil(replay.now + 20000);
        ResultsScreen* results = qobject_cast<ResultsScreen*>(window->currentScene);
        QVERIFY(results);
        QCOMPARE(results->play.calibrateHint.isEmpty(), play < TimingHistory::PlaysKept);
        // Only the first play meets the damaged file; by the second, the first play's timing has
        // been written over it.
        if (play == 1)
            QVERIFY(console.lines().contains(QString("Timing file '%1' holds no plays; the timing of the last plays "
                                                     "starts anew").arg(file)));
    }
    QCOMPARE(qobject_cast<ResultsScreen*>(window->currentScene)->play.calibrateHint,
             QString("Your presses run 30 ms late: calibrate in Options"));
    window->show();
}

QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"
