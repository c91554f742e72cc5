// The real program starting up: its console lines, its warning dialogs and
// its exit codes.

#include "GameProcess.h"

#include <QTemporaryDir>
#include <QtTest>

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

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestStartup)
#include "tst_startup.moc"
