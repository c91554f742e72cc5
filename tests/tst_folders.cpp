// Where the game finds its files: the working folder as always, or an
// installed game's own folder together with the player's songs; and where
// an edited song is saved.

#include "FileContent.h"
#include "GameFolders.h"
#include "Song.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray ShippedSong = "NAME Shipped\nBPM 100\nDIFFICULTY EASY\n0\n1\n0\n";

// The song files of a folder in the order its listing gives them.
QStringList listing(const QString& folder)
{
    QStringList paths;
    QDirIterator entries(folder);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (path.endsWith(".song"))
            paths << path;
    }
    return paths;
}

// An installed game's share/honkarama and a player's data folder, both
// empty until a test puts files in them.
struct InstalledGame
{
    QTemporaryDir root;
    QString installed = root.filePath("share/honkarama");
    QString player = root.filePath("home/honkarama");
    GameFolders folders = GameFolders::installed(installed, player);

    bool addShipped(const QString& name, const QByteArray& content = ShippedSong)
    {
        return QDir().mkpath(installed + "/songs") && writeFile(installed + "/songs/" + name, content);
    }
    bool addOwn(const QString& name)
    {
        return QDir().mkpath(player + "/songs") && writeFile(player + "/songs/" + name, ShippedSong);
    }
};

} // namespace

class TestFolders : public QObject
{
    Q_OBJECT
private slots:
    void workingFolderAsAlways();
    void installedGameReadsItsOwnFolder();
    void playersSongsJoinTheShippedOnes_data();
    void playersSongsJoinTheShippedOnes();
    void savePaths_data();
    void savePaths();
    void editedShippedSongBecomesThePlayersCopy();
    void playersFolderThatCannotBeMadeFailsTheSave();
    void newSongFileNames_data();
    void newSongFileNames();
    void newSongNeverReplacesAFile();
    void recordsAndSettingsBelongToAnInstalledGame();
};

// Run from the repository root, or by an executable that was never
// installed, the game reads data/ and songs/ by their relative paths and
// no folder of the player's.
void TestFolders::workingFolderAsAlways()
{
    const GameFolders here = GameFolders::ofThisRun();
    QVERIFY(here.runsFromWorkingFolder());
    QCOMPARE(here.dataFile("grass.png"), QString("data/grass.png"));
    QCOMPARE(here.shippedSongsFolder(), QString("songs/"));
    QCOMPARE(here.playerSongsFolder(), QString());
    QCOMPARE(here.songFiles(), listing("songs/"));
    QCOMPARE(here.savePath("songs/ode-to-joy.song"), QString("songs/ode-to-joy.song"));

    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    const bool keepsToWorkingFolder = GameFolders::ofThisRun().runsFromWorkingFolder();
    QDir::setCurrent(previous);
    QVERIFY(keepsToWorkingFolder);
}

void TestFolders::installedGameReadsItsOwnFolder()
{
    InstalledGame game;
    QVERIFY(!game.folders.runsFromWorkingFolder());
    QCOMPARE(game.folders.dataFile("noise.wav"), game.installed + "/data/noise.wav");
    QCOMPARE(game.folders.shippedSongsFolder(), game.installed + "/songs/");
    QCOMPARE(game.folders.playerSongsFolder(), game.player + "/songs/");
}

void TestFolders::playersSongsJoinTheShippedOnes_data()
{
    QTest::addColumn<QStringList>("shipped");
    QTest::addColumn<QStringList>("own");
    QTest::newRow("no songs of the player's") << QStringList{ "a.song", "b.song", "c.song" } << QStringList();
    QTest::newRow("the player's own after the shipped ones") << QStringList{ "a.song", "b.song" }
                                                             << QStringList{ "x.song", "y.song" };
    QTest::newRow("a player's song in place of the shipped one")
        << QStringList{ "a.song", "b.song", "c.song", "d.song" } << QStringList{ "c.song", "x.song", "a.song" };
    QTest::newRow("only the player's songs") << QStringList() << QStringList{ "x.song", "y.song" };
}

void TestFolders::playersSongsJoinTheShippedOnes()
{
    QFETCH(QStringList, shipped);
    QFETCH(QStringList, own);
    InstalledGame game;
    for (const QString& name : shipped)
        QVERIFY(game.addShipped(name));
    for (const QString& name : own)
        QVERIFY(game.addOwn(name));
    // Not songs of the library: another suffix, and a sub-folder.
    QVERIFY(game.addOwn("notes.txt"));
    QVERIFY(QDir().mkpath(game.player + "/songs/more/"));
    QVERIFY(writeFile(game.player + "/songs/more/deep.song", ShippedSong));

    // The shipped listing with the player's files of the same name in their
    // places, then the player's other files in their listing's order.
    QStringList expected;
    for (const QString& path : listing(game.folders.shippedSongsFolder())) {
        const QString name = QFileInfo(path).fileName();
        expected << (own.contains(name) ? game.folders.playerSongsFolder() + name : path);
    }
    for (const QString& path : listing(game.folders.playerSongsFolder())) {
        if (!shipped.contains(QFileInfo(path).fileName()))
            expected << path;
    }
    QCOMPARE(expected.size(), (QSet<QString>(shipped.begin(), shipped.end()) + QSet<QString>(own.begin(), own.end())).size());
    QCOMPARE(game.folders.songFiles(), expected);
}

void TestFolders::savePaths_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("song");
    QTest::addColumn<QString>("saved");
    QTest::newRow("shipped song of an installed game") << true << "@share/songs/a.song" << "@home/songs/a.song";
    QTest::newRow("shipped song named by a longer path") << true << "@share/songs/../songs/a.song" << "@home/songs/a.song";
    QTest::newRow("the player's own song") << true << "@home/songs/a.song" << "@home/songs/a.song";
    QTest::newRow("a song elsewhere") << true << "@elsewhere/a.song" << "@elsewhere/a.song";
    QTest::newRow("the working folder's song") << false << "songs/a.song" << "songs/a.song";
}

void TestFolders::savePaths()
{
    QFETCH(bool, installed);
    QFETCH(QString, song);
    QFETCH(QString, saved);
    InstalledGame game;
    const auto expand = [&](QString path) {
        return path.replace("@share", game.installed).replace("@home", game.player).replace("@elsewhere", game.root.path());
    };
    const GameFolders folders = installed ? game.folders : GameFolders::workingFolder();
    QCOMPARE(folders.savePath(expand(song)), expand(saved));
}

// The first save of a shipped song makes the player's songs folder and
// writes the player's copy; later saves go to that copy. The installed
// file stays as it came, and the copy takes its place in the next run's
// library.
void TestFolders::editedShippedSongBecomesThePlayersCopy()
{
    InstalledGame game;
    QVERIFY(game.addShipped("tune.song"));
    const QString shippedPath = game.installed + "/songs/tune.song";
    Song song;
    QVERIFY(song.loadFile(shippedPath));

    song.notes[0] = 1;
    QVERIFY(song.saveEdited(game.folders));
    const QString ownPath = game.player + "/songs/tune.song";
    QCOMPARE(song.fileName, ownPath);
    QCOMPARE(readFile(ownPath), QByteArray("NAME Shipped\nBPM 100\nDIFFICULTY EASY\n1\n1\n0\n"));

    song.notes[2] = 1;
    QVERIFY(song.saveEdited(game.folders));
    QCOMPARE(readFile(ownPath), QByteArray("NAME Shipped\nBPM 100\nDIFFICULTY EASY\n1\n1\n1\n"));
    QCOMPARE(readFile(shippedPath), ShippedSong);
    QCOMPARE(game.folders.songFiles(), QStringList{ ownPath });
}

void TestFolders::playersFolderThatCannotBeMadeFailsTheSave()
{
    InstalledGame game;
    QVERIFY(game.addShipped("tune.song"));
    const QString shippedPath = game.installed + "/songs/tune.song";
    // A file stands where the player's data folder should be.
    QVERIFY(QDir().mkpath(QFileInfo(game.player).path()));
    QVERIFY(writeFile(game.player, "not a folder"));
    Song song;
    QVERIFY(song.loadFile(shippedPath));
    song.notes[0] = 1;

    ConsoleRecorder console;
    QVERIFY(!song.saveEdited(game.folders));
    QVERIFY2(console.lines().value(0).startsWith(QString("Failed to create folder '%1/songs' (").arg(game.player)),
             qPrintable(console.lines().join('\n')));
    QCOMPARE(song.fileName, shippedPath);
    QCOMPARE(readFile(shippedPath), ShippedSong);
    QCOMPARE(readFile(game.player), QByteArray("not a folder"));
}

void TestFolders::newSongFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem");
    QTest::newRow("words") << "Test Polka" << "test-polka";
    QTest::newRow("signs and spaces between") << "  Rock 'n' Roll -- No. 2!  " << "rock-n-roll-no-2";
    QTest::newRow("letters of any script") << "Über Öl, Ça Va" << "über-öl-ça-va";
    QTest::newRow("beyond the first plane") << "\U0001D11E Clef \U0001D504" << "clef-\U0001D504";
    QTest::newRow("nothing but signs") << "!!! ..." << "song";
    QTest::newRow("no way out of the folder") << "../../etc/passwd" << "etc-passwd";
}

void TestFolders::newSongFileNames()
{
    QFETCH(QString, name);
    QTEST(Song::fileStemFor(name), "stem");
}

// The song's file name is taken by a file of the player's and by a song
// that came with the game: the new song gets the next free name and the
// others stay as they are.
void TestFolders::newSongNeverReplacesAFile()
{
    InstalledGame game;
    QVERIFY(game.addOwn("test-polka.song"));
    QVERIFY(game.addShipped("test-polka-2.song"));
    Song song = Song::newSong();
    song.name = "Test Polka";
    QVERIFY(song.saveEdited(game.folders));
    const QString saved = game.player + "/songs/test-polka-3.song";
    QCOMPARE(song.fileName, saved);
    QCOMPARE(readFile(saved), QByteArray("NAME Test Polka\nBPM 120\nDIFFICULTY EASY\n0\n0\n0\n0\n1\n"
                                         "0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n"));
    QCOMPARE(readFile(game.player + "/songs/test-polka.song"), ShippedSong);
    QCOMPARE(readFile(game.installed + "/songs/test-polka-2.song"), ShippedSong);
    QVERIFY(!QFile::exists(game.player + "/songs/test-polka-2.song"));

    // Saved again, it keeps its file, even when renamed.
    song.name = "Other";
    song.notes[0] = 1;
    QVERIFY(song.saveEdited(game.folders));
    QCOMPARE(song.fileName, saved);
    QVERIFY(readFile(saved).startsWith("NAME Other\nBPM 120\nDIFFICULTY EASY\n1\n"));
    QCOMPARE(QDir(game.player + "/songs").entryList(QDir::Files), (QStringList{ "test-polka-3.song", "test-polka.song" }));
}

// A game run from a folder holding data/ has no file of the player's to
// read or write: it stays the game it always was.
void TestFolders::recordsAndSettingsBelongToAnInstalledGame()
{
    for (const GameFolders& folders : { GameFolders::ofThisRun(), GameFolders::workingFolder() }) {
        QCOMPARE(folders.recordsFile(), QString());
        QCOMPARE(folders.settingsFile(), QString());
    }
    const GameFolders installed = GameFolders::installed("/opt/share/honkarama", "/home/me/.local/share/honkarama",
                                                         "/home/me/.config/honkarama");
    QCOMPARE(installed.recordsFile(), QString("/home/me/.local/share/honkarama/records.json"));
    QCOMPARE(installed.settingsFile(), QString("/home/me/.config/honkarama/settings.ini"));
    QCOMPARE(GameFolders::installedForThisUser().settingsFile(),
             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/honkarama/settings.ini");
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
