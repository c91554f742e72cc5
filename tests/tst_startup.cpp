// The real program starting up and ending: its console lines, its warning
// dialogs, its exit codes, and Ctrl+C and SIGTERM ending it at once.

#include "GameProcess.h"

#include <QTemporaryDir>
#include <QtTest>
#include <signal.h>

namespace {

const QByteArray TinySong = "NAME Tiny Tune\nBPM 120\nDIFFICULTY EASY\n0\n1\n0\n";

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void exitFromTheMainMenu();
    void noAudioShowsTheWarningAndFails();
    void missingDataFileShowsTheWarningAndFails_data();
    void missingDataFileShowsTheWarningAndFails();
    void aSignalEndsTheGame_data();
    void aSignalEndsTheGame();
};

void TestStartup::exitFromTheMainMenu()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "tiny.song", TinySong } }));
    GameProcess game(dir.path());
    QVERIFY(game.start());
    const QString window = game.waitForWindow();
    QVERIFY(!window.isEmpty());
    QTest::qWait(500);
    // Title screen, then the menu: Up from "Start Game" is "Exit".
    game.keys(window, { "space", "Up", "Return" });
    QVERIFY(game.waitForFinished());
    QVERIFY(!game.crashed());
    QCOMPARE(game.exitCode(), 0);
    const QStringList console = game.console();
    QCOMPARE(console.mid(0, 5), folderLines(dir.path()) << "Loading song cache" << "Song  \"Tiny Tune\"  loaded");
    QVERIFY(game.standardOutput().startsWith("derp: 0\n"));
}

void TestStartup::noAudioShowsTheWarningAndFails()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "tiny.song", TinySong } }));
    GameProcess game(dir.path());
    game.setEnvironment("SDL_AUDIODRIVER", "no-such-driver");
    QVERIFY(game.start());
    // The dialog alone, no game window, and the program waits on it.
    const QString dialog = game.waitForDialog();
    QVERIFY(!dialog.isEmpty());
    QCOMPARE(game.windows(), QStringList{ dialog });
    game.keys(dialog, { "Return" });
    QVERIFY(game.waitForFinished());
    QCOMPARE(game.exitCode(), -1);
    const QStringList console = game.console();
    QCOMPARE(console.mid(0, 5), folderLines(dir.path()) << "Loading song cache" << "Song  \"Tiny Tune\"  loaded");
    QVERIFY2(console.value(5).startsWith("Failed to initialize open SDL mixer audio:  "), qPrintable(console.join('\n')));
    QVERIFY(game.standardOutput().isEmpty());
}

void TestStartup::missingDataFileShowsTheWarningAndFails_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("menubg.png") << "menubg.png" << QStringList{ "Failed to load data/menubg.png (No such file or directory)" };
    QTest::newRow("logo.png") << "logo.png" << QStringList{ "Failed to load data/logo.png (No such file or directory)" };
    QTest::newRow("grass.png") << "grass.png" << QStringList{ "Failed to load data/grass.png (No such file or directory)" };
    QTest::newRow("shadow.png") << "shadow.png" << QStringList{ "Failed to load data/shadow.png (No such file or directory)" };
    QTest::newRow("noise.wav") << "noise.wav"
                               << QStringList{ "Mix_LoadWav:  Couldn't open data/noise.wav (No such file or directory)",
                                               "Failed to load data/noise.wav (No such file or directory)" };
}

void TestStartup::missingDataFileShowsTheWarningAndFails()
{
    QFETCH(QString, missing);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), {}));
    QVERIFY(QFile::remove(dir.filePath("data/" + missing)));

    GameProcess game(dir.path());
    QVERIFY(game.start());
    const QString dialog = game.waitForDialog();
    QVERIFY(!dialog.isEmpty());
    game.keys(dialog, { "Return" });
    QVERIFY(game.waitForFinished());
    QVERIFY(!game.crashed());
    QCOMPARE(game.exitCode(), -1);
    const QStringList console = game.console();
    QCOMPARE(console.mid(console.size() - expected.size()), expected);
}

void TestStartup::aSignalEndsTheGame_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("Ctrl+C (SIGINT)") << int(SIGINT);
}

// The game leaves both signals to the system: the process ends, killed by
// the signal, wherever it is; nothing waits for the event loop.
void TestStartup::aSignalEndsTheGame()
{
    QFETCH(int, signalNumber);
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "tiny.song", TinySong } }));
    GameProcess game(dir.path());
    // The game takes the signal's disposition from the test, which a shell
    // may have started with Ctrl+C ignored, as it starts background jobs.
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    struct sigaction before = {};
    sigaction(signalNumber, &byDefault, &before);
    const bool started = game.start();
    sigaction(signalNumber, &before, nullptr);
    QVERIFY(started);
    const QString window = game.waitForWindow();
    QVERIFY(!window.isEmpty());
    // On the menu, its noise sounding.
    game.keys(window, { "space" });
    QTest::qWait(500);
    QVERIFY(kill(pid_t(game.process.processId()), signalNumber) == 0);
    QVERIFY2(game.waitForFinished(), "the game goes on after the signal");
    QVERIFY(game.crashed());
    QCOMPARE(game.process.exitCode(), signalNumber);
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestStartup)
#include "tst_startup.moc"
