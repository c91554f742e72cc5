// The game as a player installs it: cmake --install into a folder of the
// test's own, the install moved somewhere else, and the installed program
// started from yet another folder, with songs of the player's own; and an
// install into the player's own data folder, installed again over the
// player's edits.

#include "FileContent.h"
#include "GameProcess.h"
#include "Records.h"
#include "Screens.h"
#include "Song.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString SourceDir = QStringLiteral(HONKARAMA_SOURCE_DIR);
const QString InstalledProgram = QStringLiteral("/bin/honkarama");
const QString InstalledSongs = QStringLiteral("/share/honkarama/shipped-songs/");
const int InstallTimeoutMs = 120000;
const int ConsoleTimeoutMs = 10000;

const QByteArray OwnSong = "NAME My Own Tune\nBPM 100\nDIFFICULTY HARD\n0\n1\n2\n3\n";
const QString OwnSongFile = QStringLiteral("my-own-tune.song");

// Every file below `root`, relative to it, sorted.
QStringList filesBelow(const QString& root)
{
    QStringList files;
    QDirIterator entries(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext())
        files << QDir(root).relativeFilePath(entries.next());
    files.sort();
    return files;
}

QStringList shippedSongFiles()
{
    return QDir(SourceDir + "/songs").entryList({ "*.song" }, QDir::Files, QDir::Name);
}

// The shipped songs and their backings.
QStringList shippedFiles()
{
    return QDir(SourceDir + "/songs").entryList({ "*.song", "*.mid" }, QDir::Files, QDir::Name);
}

// What an install holds: the game, its data and songs, and what the
// desktop needs to show it in its menus.
QStringList expectedInstall()
{
    QStringList files{ "bin/honkarama",
                       "bin/honkarama-import",
                       "share/applications/org.honkarama.Honkarama.desktop",
                       "share/metainfo/org.honkarama.Honkarama.metainfo.xml",
                       "share/man/man6/honkarama.6.gz" };
    for (int size : { 48, 128, 256 })
        files << QString("share/icons/hicolor/%1x%1/apps/honkarama.png").arg(size);
    for (const QString& name : QDir(SourceDir + "/data").entryList(QDir::Files)) {
        if (!name.startsWith("icon-"))
            files << "share/honkarama/data/" + name;
    }
    for (const QString& name : shippedFiles())
        files << "share/honkarama/shipped-songs/" + name;
    files.sort();
    return files;
}

QString loadedLine(const QString& name)
{
    return QString("Song  \"%1\"  loaded").arg(name);
}


class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void installsEveryFile();
    void answersOnTheConsole_data();
    void answersOnTheConsole();
    void movedInstallPlaysFromAnotherFolder();
    void installIntoThePlayersDataFolderKeepsTheirEdits();
    void keepsThePlayersRecordsOnThePlayersKeys();

private:
    // From the title screen, "Song Editor" on the first song of the list,
    // note 1 set or cleared on beat 0 and the song saved; back to the menu
    // and "Exit".
    void editFirstSongAndExit(GameProcess& game, const QString& window);
    // From the main menu, "Start Game" on the last song of the list, the
    // key `key` struck all through the song, until its results show; then
    // back to the menu.
    void playLastSong(GameProcess& game, const QString& window, const QString& key, const QStringList& moves);

    QTemporaryDir root;
    QString prefix;
};

// Installs this build into `prefix` as a player does.
bool installInto(const QString& prefix)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(HONKARAMA_CMAKE, { "--install", HONKARAMA_BINARY_DIR, "--prefix", prefix });
    const bool installed = install.waitForFinished(InstallTimeoutMs) && install.exitStatus() == QProcess::NormalExit
        && install.exitCode() == 0;
    if (!installed)
        qWarning("cmake --install failed: %s", install.readAll().constData());
    return installed;
}

// The one song file of `folder`.
QString onlySongIn(const QString& folder)
{
    const QStringList songs = QDir(folder).entryList({ "*.song" }, QDir::Files);
    return songs.size() == 1 ? songs.at(0) : QString();
}

// Whether the song of `edited` is the one of `original` with beat 0 alone
// changed, as the editor's note 1 on beat 0 changes it.
bool differsOnBeatZeroAlone(const QString& original, const QString& edited)
{
    Song before, after;
    return before.loadFile(original) && after.loadFile(edited) && after.name == before.name
        && after.notes.mid(1) == before.notes.mid(1) && after.notes.value(0) == (before.notes.value(0) == 1 ? 0 : 1);
}

} // namespace

// Installs once, then moves the whole install: the game must find its
// files from wherever its executable is.
void TestInstall::initTestCase()
{
    QVERIFY(root.isValid());
    QVERIFY(installInto(root.filePath("installed")));
    prefix = root.filePath("moved");
    QVERIFY(QDir().rename(root.filePath("installed"), prefix));
}

void TestInstall::installsEveryFile()
{
    QCOMPARE(filesBelow(prefix), expectedInstall());
    QVERIFY(QFileInfo(prefix + InstalledProgram).isExecutable());
    for (const QString& name : shippedFiles())
        QCOMPARE(readFile(prefix + InstalledSongs + name), readFile(SourceDir + "/songs/" + name));
}

void TestInstall::answersOnTheConsole_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("--version") << "--version" << QStringList{ "honkarama " HONKARAMA_VERSION };
    QTest::newRow("-v") << "-v" << QStringList{ "honkarama " HONKARAMA_VERSION };
    const QStringList help{ "Usage: ", "-h, --help", "-v, --version", "--fullscreen", "--windowed", "@songs" };
    QTest::newRow("--help") << "--help" << help;
    QTest::newRow("-h") << "-h" << help;
}

// No display is needed to ask: the answer comes before any window.
void TestInstall::answersOnTheConsole()
{
    QFETCH(QString, option);
    QFETCH(QStringList, expected);
    QTemporaryDir home;
    QProcess game;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.insert("XDG_DATA_HOME", home.path());
    game.setProcessEnvironment(environment);
    game.start(prefix + InstalledProgram, { option });
    QVERIFY(game.waitForFinished(ConsoleTimeoutMs));
    QCOMPARE(game.exitStatus(), QProcess::NormalExit);
    QCOMPARE(game.exitCode(), 0);
    const QString answer = QString::fromLocal8Bit(game.readAllStandardOutput());
    for (QString text : expected) {
        text.replace("@songs", home.path() + "/honkarama/songs");
        QVERIFY2(answer.contains(text), qPrintable(text + " not in:\n" + answer));
    }
}

void TestInstall::editFirstSongAndExit(GameProcess& game, const QString& window)
{
    QVERIFY(Screens::waitForScreen(game, window, "title screen", Screens::showsTitleScreen));
    game.keys(window, { "space" });
    QVERIFY(Screens::waitForScreen(game, window, "main menu", Screens::showsMainMenu));
    game.keys(window, { "Down", "Return" });
    QVERIFY(Screens::waitForScreen(game, window, "song selection", Screens::showsSongSelection));
    // The first song comes after "New song".
    game.keys(window, { "Down", "Return" });
    QVERIFY(Screens::waitForScreen(game, window, "editor", Screens::showsEditor));
    game.keys(window, { "1", "s" });
    QVERIFY(Screens::waitForScreen(game, window, "editor's saved message", Screens::showsSavedMessage));
    game.keys(window, { "Escape" });
    QVERIFY(Screens::waitForScreen(game, window, "main menu after the editor", Screens::showsMainMenu));
    game.keys(window, { "Up", "Return" });
    QVERIFY(game.waitForFinished());
    QVERIFY(!game.crashed());
    QCOMPARE(game.exitCode(), 0);
}

// Started beside an empty data/, the installed game keeps to its install:
// title screen, the shipped songs and the player's own in the library; the
// first song of the list (a shipped one) edited and saved, then the game
// left from the menu. The player's copy holds the change, the installed
// file does not.
void TestInstall::movedInstallPlaysFromAnotherFolder()
{
    QTemporaryDir workingFolder, home;
    QVERIFY(QDir(workingFolder.path()).mkpath("data"));
    QVERIFY(QDir(home.path()).mkpath("honkarama/songs"));
    const QString ownSongs = home.filePath("honkarama/songs/");
    QVERIFY(writeFile(ownSongs + OwnSongFile, OwnSong));

    GameProcess game(workingFolder.path());
    game.setEnvironment("XDG_DATA_HOME", home.path());
    QVERIFY(game.start(prefix + InstalledProgram));
    const QString window = game.waitForWindow();
    QVERIFY(!window.isEmpty());
    editFirstSongAndExit(game, window);
    if (QTest::currentTestFailed())
        return;

    QStringList expectedConsole{ loadedLine("My Own Tune") };
    for (const QString& name : shippedSongFiles()) {
        Song shipped;
        QVERIFY(shipped.loadFile(SourceDir + "/songs/" + name));
        expectedConsole << loadedLine(shipped.name);
    }
    QStringList console = game.console();
    const QString playerData = home.filePath("honkarama");
    QCOMPARE(console.mid(0, 4), (QStringList{ "Songs: " + prefix + InstalledSongs + ", and your own in " + ownSongs,
                                              "Records: " + playerData + "/records.json",
                                              "Settings: " + workingFolder.filePath("player-config/honkarama/settings.ini"),
                                              "Loading song cache" }));
    console = console.mid(4);
    console.sort();
    expectedConsole.sort();
    QCOMPARE(console, expectedConsole);

    // Only the edited song joined the player's own, and it differs from the
    // shipped one on beat 0 alone.
    const QStringList saved = QDir(ownSongs).entryList(QDir::Files);
    QCOMPARE(saved.size(), 2);
    QVERIFY(saved.contains(OwnSongFile));
    const QString edited = saved.at(saved.at(0) == OwnSongFile ? 1 : 0);
    QVERIFY2(shippedSongFiles().contains(edited), qPrintable(edited));
    QCOMPARE(readFile(prefix + InstalledSongs + edited), readFile(SourceDir + "/songs/" + edited));
    QCOMPARE(readFile(ownSongs + OwnSongFile), OwnSong);
    QVERIFY(differsOnBeatZeroAlone(prefix + InstalledSongs + edited, ownSongs + edited));
}

// Installed with the prefix inside the player's own data folder (the usual
// install for one user, into ~/.local), share/honkarama/ holds both what
// was installed and the player's files. A shipped song saved in the editor
// leaves the installed file as it came, and the player's copy outlives the
// next install.
void TestInstall::installIntoThePlayersDataFolderKeepsTheirEdits()
{
    QTemporaryDir workingFolder, home;
    const QString userPrefix = home.filePath(".local");
    const QString playerSongs = userPrefix + "/share/honkarama/songs/";
    QVERIFY(installInto(userPrefix));

    GameProcess game(workingFolder.path());
    game.setEnvironment("XDG_DATA_HOME", userPrefix + "/share");
    QVERIFY(game.start(userPrefix + InstalledProgram));
    const QString window = game.waitForWindow();
    QVERIFY(!window.isEmpty());
    editFirstSongAndExit(game, window);
    if (QTest::currentTestFailed())
        return;

    const QString edited = onlySongIn(playerSongs);
    QVERIFY2(shippedSongFiles().contains(edited), qPrintable(QDir(playerSongs).entryList().join(' ')));
    const QString installedSong = userPrefix + InstalledSongs + edited;
    QCOMPARE(readFile(installedSong), readFile(SourceDir + "/songs/" + edited));
    QVERIFY(differsOnBeatZeroAlone(installedSong, playerSongs + edited));

    const QByteArray playersCopy = readFile(playerSongs + edited);
    QVERIFY(installInto(userPrefix));
    QCOMPARE(readFile(playerSongs + edited), playersCopy);
    QCOMPARE(readFile(installedSong), readFile(SourceDir + "/songs/" + edited));
}

void TestInstall::playLastSong(GameProcess& game, const QString& window, const QString& key, const QStringList& moves)
{
    game.keys(window, { "Return" });
    QVERIFY(Screens::waitForScreen(game, window, "song selection", Screens::showsSongSelection));
    game.keys(window, moves + QStringList{ "Return" });
    QVERIFY(Screens::waitForScreen(game, window, "game", Screens::showsGame));
    // A stroke every 80 ms: every note's quarter of a beat to strike it
    // sees at least one.
    QStringList strokes;
    for (int stroke = 0; stroke < 25; ++stroke)
        strokes << key;
    QElapsedTimer played;
    played.start();
    while (!Screens::showsResults(Screens::screenshot(window)) && played.elapsed() < Screens::ScreenTimeoutMs)
        game.keys(window, strokes);
    QVERIFY(Screens::waitForScreen(game, window, "results of the song", Screens::showsResults));
    game.keys(window, { "Escape" });
    QVERIFY(Screens::waitForScreen(game, window, "main menu after the song", Screens::showsMainMenu));
}

// The player's keys D F J K from the settings file, a song of the
// player's own played twice to its end: first on the keys 1, which then
// blow nothing, then on D. The records file holds the better play, and the
// song selection shows it.
void TestInstall::keepsThePlayersRecordsOnThePlayersKeys()
{
    QTemporaryDir workingFolder, home, config;
    // Lone notes of lane 1 at four beats a second; the song is listed last,
    // after every shipped song of any difficulty.
    const QByteArray tune = "NAME Tiny Tune\nBPM 240\nDIFFICULTY INSANE\n0\n0\n1\n0\n1\n0\n1\n0\n1\n0\n";
    const QString songFile = home.filePath("honkarama/songs/tiny-tune.song");
    QVERIFY(QDir(home.path()).mkpath("honkarama/songs") && QDir(config.path()).mkpath("honkarama"));
    QFile song(songFile), settings(config.filePath("honkarama/settings.ini"));
    QVERIFY(song.open(QIODevice::WriteOnly) && song.write(tune) == tune.size());
    QVERIFY(settings.open(QIODevice::WriteOnly) && settings.write("key1=D\nkey2=F\nkey3=J\nkey4=K\n") > 0);
    song.close();
    settings.close();

    GameProcess game(workingFolder.path());
    game.setEnvironment("XDG_DATA_HOME", home.path());
    game.setEnvironment("XDG_CONFIG_HOME", config.path());
    QVERIFY(game.start(prefix + InstalledProgram));
    const QString window = game.waitForWindow();
    QVERIFY(!window.isEmpty());
    QVERIFY(Screens::waitForScreen(game, window, "title screen", Screens::showsTitleScreen));
    game.keys(window, { "space" });
    QVERIFY(Screens::waitForScreen(game, window, "main menu", Screens::showsMainMenu));

    // Up from the first song to the last; the list opens on it from then on,
    // the song played last.
    playLastSong(game, window, "1", { "Up" });
    const QString recordsFile = home.filePath("honkarama/records.json");
    const QByteArray afterFirst = readFile(recordsFile);
    playLastSong(game, window, "d", {});

    // The song's record, highlighted in the list.
    game.keys(window, { "Return" });
    QVERIFY(Screens::waitForScreen(game, window, "song selection", Screens::showsSongSelection));
    QTest::qWait(500);
    const QImage selection = Screens::screenshot(window);
    game.keys(window, { "Escape" });
    QVERIFY(Screens::waitForScreen(game, window, "main menu", Screens::showsMainMenu));
    game.keys(window, { "Up", "Return" });
    QVERIFY(game.waitForFinished());
    QCOMPARE(game.exitCode(), 0);

    const QStringList console = game.console();
    const QStringList ends = console.filter(QRegularExpression("^Score "));
    QCOMPARE(console.filter(QRegularExpression("^(Setting |Settings file|Records file)")), QStringList());
    QCOMPARE(ends.size(), 2);
    QCOMPARE(ends.at(0), QString("Score 0, longest streak 0; best so far: score 0, longest streak 0"));
    const QRegularExpressionMatch second =
        QRegularExpression("^Score (\\d+), longest streak (\\d+); best so far: score \\1, longest streak \\2$").match(ends.at(1));
    QVERIFY2(second.hasMatch(), qPrintable(ends.at(1)));
    const int score = second.captured(1).toInt();
    const int streak = second.captured(2).toInt();
    QVERIFY2(score >= 100 && streak >= 1, qPrintable(ends.at(1)));

    Song played;
    QVERIFY(played.loadFile(songFile));
    const QString record = QString("{\n"
                                   "    \"records\": {\n"
                                   "        \"%1\": {\n"
                                   "            \"score\": %2,\n"
                                   "            \"streak\": %3\n"
                                   "        }\n"
                                   "    },\n"
                                   "    \"version\": 1\n"
                                   "}\n");
    QCOMPARE(afterFirst, record.arg(Records::keyOf(played)).arg(0).arg(0).toUtf8());
    QCOMPARE(readFile(recordsFile), record.arg(Records::keyOf(played)).arg(score).arg(streak).toUtf8());

    const QString saved = QDir::temp().filePath("honkarama-records-selection.png");
    selection.save(saved);
    QVERIFY2(Screens::showsRecord(selection, score, streak), qPrintable(ends.at(1) + " not shown; the screen: " + saved));
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestInstall)
#include "tst_install.moc"
