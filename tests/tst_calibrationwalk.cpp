// Calibration through the real window, the game pinned to two cores beside
// two busy loops on them, the X server and the keys on the others: presses
// sent 40 ms after each beat give an offset of 40 ms, and presses 250 ms
// early one of -250 ms, to within 3 ms, as the X server's own stamps of
// the keys give them; presses spread evenly over 80 ms either side of the
// beats are refused. After "Use this offset" at 40, a song played 40 ms
// late reads 0 ms on the results screen, to within 3 ms.

#include "BusyMachine.h"
#include "Calibration.h"
#include "CalibrationScreen.h"
#include "GameProcess.h"
#include "OptionsScreen.h"
#include "PinnedCores.h"
#include "PlayerStrokes.h"
#include "ResultsReading.h"
#include "ScreenText.h"
#include "Screens.h"
#include "XKeyWatcher.h"
#include "XKeyboard.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

using namespace Screens;

namespace {

const int BusyLoops = 2;
const double ToleranceMs = 3.0;
const double PressHeldMs = 80.0;
const int LoneNotes = 12;
const int LoneNoteBpm = 120;
const int SettleMs = 300;
const QSize ScreenSize(1280, 800);

const PinnedCores& cores()
{
    static const PinnedCores ofThisMachine = PinnedCores::ofThisMachine(PinnedCores::FirstTwo);
    return ofThisMachine;
}

const ScreenText& lineText()
{
    static const ScreenText text(QFont("Sans", 30, 75, false));
    return text;
}

QPoint outcomeValue(int line)
{
    return QPoint(CalibrationScreen::valueLeft(WindowSize), CalibrationScreen::baseline(line, WindowSize));
}

bool showsCalibrationOutcome(const QImage& shot)
{
    const QString label = QStringLiteral("Timing");
    return lineText().shows(shot, label, QPoint(CalibrationScreen::labelRight(WindowSize) - lineText().width(label),
                                                CalibrationScreen::baseline(0, WindowSize)));
}

// A line of the outcome written in the middle.
bool showsCentred(const QImage& shot, const QString& text, int line)
{
    return lineText().shows(shot, text, QPoint(WindowSize.width() / 2 - lineText().width(text) / 2,
                                               CalibrationScreen::baseline(line, WindowSize)));
}

// The Return that starts the beat, then a press on each beat, `late` ms
// after it.
QList<XKeyboard::Stroke> calibrationSchedule(const QVector<double>& late)
{
    QList<XKeyboard::Stroke> schedule{ { 0.0, "Return", true }, { 0.0, "Return", false } };
    for (int beat = 0; beat < late.size(); ++beat) {
        const double at = (Calibration::LeadInBeats + beat) * Calibration::BeatMs + late.at(beat);
        schedule << XKeyboard::Stroke{ at, "1", true } << XKeyboard::Stroke{ at + PressHeldMs, "1", false };
    }
    return schedule;
}

// Each press's distance from its beat by the server's stamps, counted from
// the Return.
QVector<double> stampedDistances(const QList<XKeyWatcher::Key>& keys)
{
    QVector<double> distances;
    qint64 returnAt = -1;
    for (const XKeyWatcher::Key& key : keys) {
        if (!key.down)
            continue;
        if (key.name == "Return" && returnAt < 0)
            returnAt = qint64(key.stamp);
        else if (key.name == "1" && returnAt >= 0)
            distances << double(qint64(key.stamp) - returnAt)
                    - (Calibration::LeadInBeats + distances.size()) * Calibration::BeatMs;
    }
    return distances;
}

double meanOf(const QVector<double>& values)
{
    double sum = 0;
    for (double value : values)
        sum += value;
    return values.isEmpty() ? 0 : sum / values.size();
}

} // namespace

class TestCalibrationWalk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pressesGiveTheirOffset_data();
    void pressesGiveTheirOffset();
    void widePressesAreRefused();
    void offsetUsedReadsZeroInASong();

private:
    // The game pinned and loaded, at the calibration's row of the options.
    bool startAtCalibrate(GameProcess& game);
    // Calibrates with presses `late` after their beats; the outcome's
    // screenshot, and the presses' distances by the stamps.
    bool calibrate(GameProcess& game, const QVector<double>& late, QImage* outcome, QVector<double>* stamped);

    QString window;
};

void TestCalibrationWalk::initTestCase()
{
    qInfo("the game on cores %s, the X server and the keys on %s", qPrintable(PinnedCores::list(cores().game)),
          qPrintable(PinnedCores::list(cores().others)));
}

bool TestCalibrationWalk::startAtCalibrate(GameProcess& game)
{
    game.setEnvironment("LP_NUM_THREADS", QString::number(PinnedCores::GameCores));
    if (!startAtTheMainMenu(game, &window, "taskset", cores().gameArguments()))
        return false;
    game.keys(window, { "Down", "Down", "Return" });
    if (!waitForScreen(game, window, "options", showsOptions))
        return false;
    // The Timing page, its second line.
    game.keys(window, { "Right", "Down", "Down" });
    QTest::qWait(SettleMs);
    return true;
}

bool TestCalibrationWalk::calibrate(GameProcess& game, const QVector<double>& late, QImage* outcome,
                                    QVector<double>* stamped)
{
    XKeyWatcher watcher(window.toULong());
    XKeyboard keyboard;
    if (!watcher.isOpen() || !keyboard.isOpen())
        return false;
    keyboard.play(calibrationSchedule(late));
    if (!waitForScreen(game, window, "the calibration's outcome", showsCalibrationOutcome, outcome))
        return false;
    *stamped = stampedDistances(watcher.take());
    return stamped->size() == late.size();
}

void TestCalibrationWalk::pressesGiveTheirOffset_data()
{
    QTest::addColumn<double>("late");
    QTest::newRow("40 ms after each beat") << 40.0;
    QTest::newRow("250 ms before each beat") << -250.0;
}

void TestCalibrationWalk::pressesGiveTheirOffset()
{
    QFETCH(double, late);
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), {}));
    BusyMachine load(BusyLoops, cores().game);
    GameProcess game(dir.path());
    QVERIFY(startAtCalibrate(game));
    QImage outcome;
    QVector<double> stamped;
    QVERIFY(calibrate(game, QVector<double>(Calibration::PressesNeeded, late), &outcome, &stamped));
    const ResultsReading::TimingRead shown = ResultsReading::readTiming(outcome, outcomeValue(0));
    const double stampedMean = meanOf(stamped);
    const QString told = QString("shown %1 ms, \u00b1%2 ms%3; the stamps' mean %4 ms")
                             .arg(shown.meanMs).arg(shown.spreadMs).arg(shown.read ? "" : " (unread)")
                             .arg(stampedMean, 0, 'f', 2);
    qInfo("%s", qPrintable(told));
    QVERIFY2(shown.read, qPrintable(told));
    // The keys went down as sent, to within what the offset may be off by:
    // where the test may use only the game's two cores, the busy loops
    // hold the keys back by a millisecond or so.
    QVERIFY2(qAbs(stampedMean - late) <= ToleranceMs, qPrintable(told));
    QVERIFY2(qAbs(shown.meanMs - late) <= ToleranceMs, qPrintable(told));
    QVERIFY2(qAbs(shown.meanMs - stampedMean) <= ToleranceMs, qPrintable(told));
    QVERIFY(showsCentred(outcome, QString("The offset found: %1 ms").arg(shown.meanMs), 2));
}

// Sixteen presses from 80 ms early to 80 ms late: a spread of 49 ms, too
// wide to trust, and "Try again" is all the screen offers.
void TestCalibrationWalk::widePressesAreRefused()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), {}));
    BusyMachine load(BusyLoops, cores().game);
    GameProcess game(dir.path());
    QVERIFY(startAtCalibrate(game));
    QVector<double> spread;
    for (int press = 0; press < Calibration::PressesNeeded; ++press)
        spread << -80.0 + 160.0 * press / (Calibration::PressesNeeded - 1);
    QImage outcome;
    QVector<double> stamped;
    QVERIFY(calibrate(game, spread, &outcome, &stamped));
    QVERIFY(showsCentred(outcome, "Too wide to trust: a spread above 25 ms", 2));
    const QRect secondChoice(0, CalibrationScreen::baseline(5, WindowSize) - 40, WindowSize.width(), 50);
    QCOMPARE(countPixels(outcome, secondChoice, isTextRed), 0);
    // Return tries again: the beat starts anew.
    game.keys(window, { "Return" });
    QVERIFY(waitForScreen(game, window, "the calibration anew", showsCalibration));
}

void TestCalibrationWalk::offsetUsedReadsZeroInASong()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(),
                                 { { "lone.song", PlayerStrokes::loneNotesSong("Lone Notes", LoneNotes, LoneNoteBpm) } }));
    Song song;
    QVERIFY(song.loadFile(dir.filePath("songs/lone.song")));
    BusyMachine load(BusyLoops, cores().game);
    GameProcess game(dir.path());
    QVERIFY(startAtCalibrate(game));
    QImage outcome;
    QVector<double> stamped;
    QVERIFY(calibrate(game, QVector<double>(Calibration::PressesNeeded, 40.0), &outcome, &stamped));
    game.keys(window, { "Return" });
    QVERIFY(waitForScreen(game, window, "options after the calibration", showsOptions));
    QTest::qWait(SettleMs);
    const qint64 offset = lineText().readNumber(screenshot(window), QPoint(OptionsScreen::valueLeft(WindowSize),
                                                                           OptionsScreen::rowBaseline(1)), "+");
    QVERIFY2(qAbs(offset - 40) <= ToleranceMs, qPrintable(QString::number(offset)));

    game.keys(window, { "Escape" });
    QVERIFY(waitForScreen(game, window, "main menu", showsMainMenu));
    game.keys(window, { "Return" });
    QVERIFY(waitForScreen(game, window, "song list", showsSongSelection));
    QTest::qWait(SettleMs);
    XKeyboard keyboard;
    QVERIFY(keyboard.isOpen());
    keyboard.play(PlayerStrokes::keySchedule(song, PlayerStrokes::strokesAt(song.notes, 40.0 / PlayerStrokes::beatMs(song))));
    QImage results;
    QVERIFY(waitForScreen(game, window, "results", showsResults, &results));
    const ResultsReading::TimingRead timing = ResultsReading::readTiming(results);
    const QString told = QString("the offset %1 ms; the song's timing %2 ms, \u00b1%3 ms").arg(offset)
                             .arg(timing.meanMs).arg(timing.spreadMs);
    qInfo("%s", qPrintable(told));
    QVERIFY2(timing.read, qPrintable(told));
    QVERIFY2(qAbs(timing.meanMs) <= ToleranceMs, qPrintable(told));
    QCOMPARE(ResultsReading::readNotesStruck(results, LoneNotes), QString("%1 of %1").arg(LoneNotes));
}

// The test and the X server it starts keep off the game's cores.
int main(int argc, char* argv[])
{
    PinnedCores::pinThisProcess(cores().others);
    PrivateDisplay display;
    if (!display.start(ScreenSize))
        qWarning("no display of the test's own: running on the shared one");
    QApplication application(argc, argv);
    TestCalibrationWalk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calibrationwalk.moc"
