// How the player left the window, kept for the next start: read strictly,
// the default window for a file that is missing or cannot be trusted, and
// written whole.

#include "FileContent.h"
#include "TestSupport.h"
#include "WindowMode.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The '@' stands for the path, which differs from run to run and is filled in by readsTheFile().
const QString DamagedLine = QStringLiteral("Window mode file '@' cannot be read; starting in a window of 1024 x 640");

// Written by hand rather than by save(), so that the reader is tested against the format itself.
// Most faulty rows start from this good text and spoil one thing.
QByteArray modeFile(const QByteArray& mode, int width, int height)
{
    return "{\"mode\": \"" + mode + "\", \"version\": 1, \"windowWidth\": " + QByteArray::number(width)
        + ", \"windowHeight\": " + QByteArray::number(height) + "}";
}

} // namespace

// Lets a WindowMode be a column of a test table; it has to come before the first use of the type
// there.
Q_DECLARE_METATYPE(WindowMode)

class TestWindowMode : public QObject
{
    Q_OBJECT
private slots:
    void readsTheFile_data();
    void readsTheFile();
    void writesWhatItReadsBack_data();
    void writesWhatItReadsBack();
    void bothModesOnTheCommandLineAreRefused();
    void keepsToTheScreens_data();
    void keepsToTheScreens();
};

void TestWindowMode::readsTheFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<WindowMode>("expected");
    QTest::addColumn<bool>("damaged");

    // The default mode, expected wherever the file is missing or refused.
    const WindowMode window;
    // Empty content means that no file is made at all, which is no damage and prints nothing.
    QTest::newRow("no file") << QByteArray() << window << false;
    QTest::newRow("fullscreen") << modeFile("fullscreen", 1280, 800) << WindowMode(WindowMode::FullScreen, { 1280, 800 })
                                << false;
    QTest::newRow("maximized") << modeFile("maximized", 1600, 900) << WindowMode(WindowMode::Maximized, { 1600, 900 })
                               << false;
    // The limits themselves are still allowed; the rows below go one under, 639 wide and 399 high,
    // each with the other side good.
    QTest::newRow("the smallest window") << modeFile("window", 640, 400) << WindowMode(WindowMode::Window, { 640, 400 })
                                         << false;

    // A single blank, because an empty array already stands for no file.
    QTest::newRow("empty") << QByteArray(" ") << window << true;
    QTest::newRow("not JSON") << QByteArray("mode=fullscreen\n") << window << true;
    // 30 bytes end inside the word "version": the mode can be read by then, but must not be used.
    QTest::newRow("cut short") << modeFile("fullscreen", 1280, 800).left(30) << window << true;
    QTest::newRow("an unknown mode") << modeFile("tiny", 1280, 800) << window << true;
    QTest::newRow("narrower than the smallest window") << modeFile("window", 639, 800) << window << true;
    // The window's size is checked in fullscreen too, and a bad one costs the mode as well.
    QTest::newRow("lower than the smallest window") << modeFile("fullscreen", 1280, 399) << window << true;
    // Above 32767, the largest side a file may hold.
    QTest::newRow("larger than any display") << modeFile("window", 40000, 800) << window << true;
    QTest::newRow("a size not whole") << QByteArray(modeFile("window", 1280, 800)).replace("1280", "1280.5") << window
                                      << true;
    QTest::newRow("another version") << QByteArray(modeFile("window", 1280, 800)).replace("\"version\": 1", "\"version\": 2")
                                     << window << true;
    // The text has one opening brace, so this adds one key. A key the reader does not know refuses
    // the file, even with all the others good.
    QTest::newRow("a value more") << QByteArray(modeFile("window", 1280, 800)).replace("{", "{\"x\": 1, ") << window
                                  << true;
}

void TestWindowMode::readsTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(WindowMode, expected);
    QFETCH(bool, damaged);
    QTemporaryDir folder;
    const QString path = WindowMode::fileIn(folder.path());
    if (!file.isEmpty())
        QVERIFY(writeFile(path, file));

    // Has to exist before the file is read, or the line would be missed.
    ConsoleRecorder recorder;
    const WindowMode mode = WindowMode::fromFile(path);
    QCOMPARE(mode.kind(), expected.kind());
    QCOMPARE(mode.windowSize(), expected.windowSize());
    // One line for a damaged file, and silence for a good or a missing one.
    QCOMPARE(ConsoleRecorder::lines(), damaged ? QStringList{ QString(DamagedLine).replace('@', path) } : QStringList());
    // A damaged file stays as it was until the game writes how it was left.
    QCOMPARE(readFile(path), file);
}

void TestWindowMode::writesWhatItReadsBack_data()
{
    QTest::addColumn<WindowMode>("mode");
    QTest::newRow("a window") << WindowMode(WindowMode::Window, { 1280, 800 });
    // The size kept with a maximized or fullscreen mode has to survive the round trip as well.
    QTest::newRow("maximized") << WindowMode(WindowMode::Maximized, { 700, 500 });
    QTest::newRow("fullscreen") << WindowMode(WindowMode::FullScreen, { 1024, 640 });
}

void TestWindowMode::writesWhatItReadsBack()
{
    QFETCH(WindowMode, mode);
    QTemporaryDir home;
    // Into a config folder not made yet, over a damaged file the next time.
    const QString path = WindowMode::fileIn(home.filePath("config/honkarama"));
    // save() has to make both folders of the path itself.
    QVERIFY(mode.save(path));
    QVERIFY(WindowMode::fromFile(path) == mode);
    // Damage in the old file must neither stop the next save nor leak into it.
    QVERIFY(writeFile(path, "damaged"));
    QVERIFY(mode.save(path));
    QVERIFY(WindowMode::fromFile(path) == mode);
    // Hidden files count too, so nothing but the finished file may be left in the folder.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{ "window.json" });
}

// Refused on the console before any window: no display is needed.
void TestWindowMode::bothModesOnTheCommandLineAreRefused()
{
    QProcess game;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With no display to open a window on, the program can only end as expected if it checks its
    // arguments first.
    environment.remove("DISPLAY");
    game.setProcessEnvironment(environment);
    game.start(HONKARAMA_BINARY_DIR "/honkarama", { "--fullscreen", "--windowed" });
    // Also false if the program could not be started.
    QVERIFY(game.waitForFinished(10000));
    // Checked first, as an exit code means nothing after a crash.
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 2);
    // The whole of the error output, so any other message fails the test.
    QCOMPARE(QString::fromLocal8Bit(game.readAllStandardError()),
             QString("honkarama: --fullscreen and --windowed cannot both be given\n"));
}

void TestWindowMode::keepsToTheScreens_data()
{
    QTest::addColumn<WindowMode>("read");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QString>("line");
    // The largest size that passes the reader can still be far larger than a screen, so this bound
    // is needed on top of the file's own.
    QTest::newRow("the largest the file may hold") << WindowMode(WindowMode::Window, { 32767, 32767 }) << QSize(1280, 800)
                                                   << QSize(1280, 800)
                                                   << "Window mode: a window of 32767 x 32767 is larger than any screen; "
                                                      "starting with 1280 x 800";
    // Each side is bounded by itself: 3000 comes down to 1920 while 700 stays, so the proportions
    // are not kept.
    QTest::newRow("too wide only") << WindowMode(WindowMode::Maximized, { 3000, 700 }) << QSize(1920, 1080)
                                   << QSize(1920, 700)
                                   << "Window mode: a window of 3000 x 700 is larger than any screen; starting with 1920 x 700";
    // Equal is not larger: the size stays and nothing is printed.
    QTest::newRow("as large as the screen") << WindowMode(WindowMode::FullScreen, { 1280, 800 }) << QSize(1280, 800)
                                            << QSize(1280, 800) << QString();
    // A default QSize is -1 by -1. Taken as a bound it would leave no window at all, so the size
    // read is kept.
    QTest::newRow("no screen known") << WindowMode(WindowMode::Window, { 5000, 5000 }) << QSize() << QSize(5000, 5000)
                                     << QString();
}

// A window's pictures take memory in proportion to its size: no window
// opens larger than the screens the window system reports.
void TestWindowMode::keepsToTheScreens()
{
    QFETCH(WindowMode, read);
    QFETCH(QSize, screen);
    QFETCH(QSize, expected);
    QFETCH(QString, line);
    ConsoleRecorder recorder;
    const WindowMode bounded = read.boundedBy(screen);
    // Only the size is bounded; a maximized or fullscreen start stays one.
    QCOMPARE(bounded.kind(), read.kind());
    QCOMPARE(bounded.windowSize(), expected);
    // An empty line in the table means that nothing may be printed.
    QCOMPARE(ConsoleRecorder::lines(), line.isEmpty() ? QStringList() : QStringList{ line });
}

// No display is needed: the screen sizes come from the table, and the game itself runs as a
// separate process.
QTEST_GUILESS_MAIN(TestWindowMode)
#include "tst_windowmode.moc"
