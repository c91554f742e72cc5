// Fullscreen as a desktop runs it: the real program on a display with a
// window manager, F11 and Alt+Enter typed through the X server. The window
// takes the screen's size and comes back to its own, the screen under it
// goes on as it was, and the game starts again the way it was left.

#include "FileContent.h"
#include "GameProcess.h"
#include "Screens.h"
#include "WindowManager.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QSize ScreenSize(1920, 1080);
// Where the picture lies on the whole screen: 1024 x 640's shape, centred.
const QRect PictureOnScreen(96, 0, 1728, 1080);
const int SizeTimeoutMs = 10000;
const QByteArray TinySong = "NAME Tiny Tune\nBPM 120\nDIFFICULTY EASY\n0\n1\n0\n";
const QString ModeFile = QStringLiteral("player-config/honkarama/window.json");
// "Press any key" on the whole screen: the title's prompt area, scaled.
const QRect PromptOnScreen(96 + 250 * 1728 / 1024, 410 * 1080 / 640, 524 * 1728 / 1024, 45 * 1080 / 640);
const QString DamagedLine = QStringLiteral("Window mode file '%1' cannot be read; starting in a window of 1024 x 640");

QSize sizeOf(const QString& window)
{
    const QString geometry = GameProcess::run({ "getwindowgeometry", window }).section("Geometry: ", 1).trimmed();
    return QSize(geometry.section('x', 0, 0).toInt(), geometry.section('x', 1).toInt());
}

bool waitForSize(const QString& window, QSize size)
{
    QElapsedTimer waited;
    waited.start();
    while (sizeOf(window) != size && waited.elapsed() < SizeTimeoutMs)
        QTest::qWait(Screens::PollMs);
    return sizeOf(window) == size;
}

int pixelsNotBlack(const QImage& shot, const QRect& picture)
{
    int found = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            if (!picture.contains(x, y) && (row[x] & 0xffffff) != 0)
                ++found;
        }
    }
    return found;
}

// Polls the fullscreen window until it shows the screen's picture between
// black bars, the picture brought back to 1024 x 640 to be told apart.
bool waitForFullScreen(const QString& window, const QString& name, bool (*shows)(const QImage&))
{
    QImage shot;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < Screens::ScreenTimeoutMs) {
        shot = Screens::screenshot(window);
        if (shot.size() == ScreenSize && pixelsNotBlack(shot, PictureOnScreen) == 0
            && shows(shot.copy(PictureOnScreen).scaled(Screens::WindowSize, Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation)))
            return true;
        QTest::qWait(Screens::PollMs);
    }
    const QString saved = QDir::temp().filePath("honkarama-fullscreen.png");
    shot.save(saved);
    qWarning("the %s did not show fullscreen; the last screenshot is %s", qPrintable(name), qPrintable(saved));
    return false;
}

// Leaves the game from the title screen: any key, then "Exit", which is
// Up from "Start Game".
bool quitFromTitle(GameProcess& game, const QString& window)
{
    game.keys(window, { "space" });
    QTest::qWait(500);
    game.keys(window, { "Up", "Return" });
    return game.waitForFinished() && game.exitCode() == 0;
}

} // namespace

Q_DECLARE_METATYPE(QSize)

using namespace Screens;

class TestFullScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void switchesAndComesBack_data();
    void switchesAndComesBack();
    void startsTheWayItWasLeft();
    void startsAsTheFileAndOptionsSay_data();
    void startsAsTheFileAndOptionsSay();
    void highDensityDisplayGetsEveryPixel();

private:
    WindowManager windowManager;
};

void TestFullScreen::initTestCase()
{
    QVERIFY(windowManager.start());
}

void TestFullScreen::switchesAndComesBack_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("F11") << "F11";
    QTest::newRow("Alt+Enter") << "alt+Return";
    QTest::newRow("Alt+Enter on the keypad") << "alt+KP_Enter";
}

// On the title screen, where any other key leads on to the menu.
void TestFullScreen::switchesAndComesBack()
{
    QFETCH(QString, key);
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "tiny.song", TinySong } }));
    GameProcess game(dir.path());
    QVERIFY(game.start());
    const QString window = game.waitForWindow();
    QVERIFY(!window.isEmpty());
    QVERIFY(waitForScreen(game, window, "title screen", showsTitleScreen));

    game.keys(window, { key });
    QVERIFY(waitForSize(window, ScreenSize));
    QVERIFY(waitForFullScreen(window, "title screen", showsTitleScreen));
    game.keys(window, { key });
    QVERIFY(waitForSize(window, WindowSize));
    QVERIFY(waitForScreen(game, window, "title screen after fullscreen", showsTitleScreen));
    QVERIFY(quitFromTitle(game, window));
}

// Left fullscreen, the game comes back fullscreen, and switched back it
// is a window of the size it had; left so, it comes back so.
void TestFullScreen::startsTheWayItWasLeft()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "tiny.song", TinySong } }));
    const QSize resized(1280, 800);
    {
        GameProcess game(dir.path());
        QVERIFY(game.start());
        const QString window = game.waitForWindow();
        QVERIFY(waitForSize(window, WindowSize));
        GameProcess::run({ "windowsize", "--sync", window, "1280", "800" });
        QVERIFY(waitForSize(window, resized));
        game.keys(window, { "F11" });
        QVERIFY(waitForSize(window, ScreenSize));
        QVERIFY(quitFromTitle(game, window));
    }
    {
        GameProcess game(dir.path());
        QVERIFY(game.start());
        const QString window = game.waitForWindow();
        QVERIFY(waitForSize(window, ScreenSize));
        QVERIFY(waitForFullScreen(window, "title screen", showsTitleScreen));
        game.keys(window, { "F11" });
        QVERIFY(waitForSize(window, resized));
        QVERIFY(quitFromTitle(game, window));
        QVERIFY(game.console().filter("Window mode").isEmpty());
    }
    {
        GameProcess game(dir.path());
        QVERIFY(game.start());
        const QString window = game.waitForWindow();
        QVERIFY(waitForSize(window, resized));
        QVERIFY(quitFromTitle(game, window));
    }
}

void TestFullScreen::startsAsTheFileAndOptionsSay_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("damaged");

    const QByteArray fullScreen = "{\"mode\": \"fullscreen\", \"version\": 1, \"windowWidth\": 1280, \"windowHeight\": 800}";
    const QByteArray maximized = QByteArray(fullScreen).replace("fullscreen", "maximized");
    QTest::newRow("no file: the window of 1024 x 640") << QByteArray() << QStringList() << WindowSize << false;
    QTest::newRow("a damaged file: the same, and a line on the console")
        << QByteArray("{\"mode\": \"fullscreen\"") << QStringList() << WindowSize << true;
    QTest::newRow("--fullscreen") << QByteArray() << QStringList{ "--fullscreen" } << ScreenSize << false;
    QTest::newRow("--windowed, last left fullscreen") << fullScreen << QStringList{ "--windowed" } << QSize(1280, 800)
                                                     << false;
    // The window manager leaves a maximised window its title bar.
    QTest::newRow("maximised") << maximized << QStringList() << QSize(ScreenSize.width(), 0) << false;
}

void TestFullScreen::startsAsTheFileAndOptionsSay()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, arguments);
    QFETCH(QSize, size);
    QFETCH(bool, damaged);
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "tiny.song", TinySong } }));
    const QString modeFile = dir.filePath(ModeFile);
    if (!file.isEmpty())
        QVERIFY(QDir().mkpath(QFileInfo(modeFile).absolutePath()) && writeFile(modeFile, file));

    GameProcess game(dir.path());
    QVERIFY(game.start(HONKARAMA_BINARY_DIR "/honkarama", arguments));
    const QString window = game.waitForWindow();
    QVERIFY(!window.isEmpty());
    if (size.height() > 0) {
        QVERIFY(waitForSize(window, size));
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(window).width(), size.width(), SizeTimeoutMs);
        QVERIFY(sizeOf(window).height() > WindowSize.height());
    }
    QVERIFY(quitFromTitle(game, window));
    const QStringList warnings = game.console().filter("Window mode");
    QCOMPARE(warnings, damaged ? QStringList{ DamagedLine.arg(modeFile) } : QStringList());
}

// Every pixel of the title's prompt that the text covers fully has the
// text's colour; blown up from fewer pixels, its edges would spread and
// leave fewer of them.
int pixelsOfTheFullTextColour(const QImage& shot)
{
    return countPixels(shot, PromptOnScreen, [](QRgb pixel) { return (pixel & 0xffffff) == 0xa71313; });
}

// With two pixels of the display to a pixel of the desktop, the fullscreen
// picture is the same as with one: the same size on the display, and its
// texts as sharp.
void TestFullScreen::highDensityDisplayGetsEveryPixel()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "tiny.song", TinySong } }));
    QList<int> textPixels;
    for (const char* scale : { "1", "2" }) {
        GameProcess game(dir.path());
        game.setEnvironment("QT_SCALE_FACTOR", scale);
        QVERIFY(game.start(HONKARAMA_BINARY_DIR "/honkarama", { "--fullscreen" }));
        const QString window = game.waitForWindow();
        QVERIFY(!window.isEmpty());
        QVERIFY(waitForFullScreen(window, "title screen", showsTitleScreen));
        textPixels << pixelsOfTheFullTextColour(screenshot(window));
        QVERIFY(quitFromTitle(game, window));
    }
    const QString outcome = QString("%1 pixels of the text's colour at a pixel ratio of 1, %2 at 2")
                                .arg(textPixels.at(0)).arg(textPixels.at(1));
    qInfo("%s", qPrintable(outcome));
    QVERIFY2(textPixels.at(0) > EnoughTextPixels, qPrintable(outcome));
    QVERIFY2(qAbs(textPixels.at(1) - textPixels.at(0)) < textPixels.at(0) / 10, qPrintable(outcome));
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestFullScreen, ScreenSize)
#include "tst_fullscreen.moc"
