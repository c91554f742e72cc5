// Where the game finds its files: the working folder that holds the game's
// files, or an installed game's own folder; the player's songs, records and
// settings in every run; and where an edited song is saved.

#include "DataFiles.h"
#include "FileContent.h"
#include "GameFolders.h"
#include "Song.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
    QString shipped = installed + "/shipped-songs/";
    QString player = root.filePath("home/honkarama");
    GameFolders folders = GameFolders::installed(installed, player, root.filePath("config/honkarama"));

    bool addShipped(const QString& name, const QByteArray& content = ShippedSong)
    {
        return QDir().mkpath(shipped) && writeFile(shipped + name, content);
    }
    bool addOwn(const QString& name)
    {
        return QDir().mkpath(player + "/songs") && writeFile(player + "/songs/" + name, ShippedSong);
    }
};

// Makes `folder` hold the given files in its data/ folder, an empty data/
// for none.
bool holdDataFiles(const QString& folder, const QStringList& names)
{
    if (!QDir().mkpath(folder + "/data"))
        return false;
    for (const QString& name : names) {
        if (!writeFile(folder + "/data/" + name, "made up"))
            return false;
    }
    return true;
}

} // namespace

class TestFolders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void gameFilesComeFromTheGamesOwnFolder_data();
    void gameFilesComeFromTheGamesOwnFolder();
    void workingFolderAsAlways();
    void installedGameReadsItsOwnFolder();
    void playersSongsJoinTheShippedOnes_data();
    void playersSongsJoinTheShippedOnes();
    void savePaths_data();
    void savePaths();
    void editedShippedSongBecomesThePlayersCopy();
    void playersFolderThatCannotBeMadeFailsTheSave();
    void playersFolderLinkedToTheInstalledOneSavesNoShippedSong();
    void everyRunHasThePlayersFiles();
    void newSongFileNames_data();
    void newSongFileNames();
    void newSongNeverReplacesAFile();

private:
    QTemporaryDir playerHome;
};

// The player's folders of this test's own, whatever the environment says.
void TestFolders::initTestCase()
{
    QVERIFY(playerHome.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(playerHome.filePath("data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(playerHome.filePath("config")));
}

// The game's own files come from the working folder only where it holds
// them all; a folder merely named data/ is not the game's.
void TestFolders::gameFilesComeFromTheGamesOwnFolder_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("fromWorkingFolder");

    QTest::newRow("never installed, started anywhere") << false << "@elsewhere" << "none" << true;
    QTest::newRow("never installed, started in a folder of the game's files") << false << "@elsewhere" << "all" << true;
    QTest::newRow("installed, started in a folder without data/") << true << "@elsewhere" << "none" << false;
    QTest::newRow("installed, started beside an empty data/") << true << "@elsewhere" << "empty" << false;
    QTest::newRow("installed, started beside a data/ that lacks a sample") << true << "@elsewhere" << "all but one" << false;
    QTest::newRow("installed, started in a folder of the game's files") << true << "@elsewhere" << "all" << true;
    QTest::newRow("installed, started in its own install") << true << "@installed" << "all" << false;
    QTest::newRow("installed, started in its own install through a link") << true << "@link" << "all" << false;
}

void TestFolders::gameFilesComeFromTheGamesOwnFolder()
{
    QFETCH(bool, installed);
    QFETCH(QString, working);
    QFETCH(QString, data);
    InstalledGame game;
    const QString elsewhere = game.root.filePath("elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    if (installed)
        QVERIFY(holdDataFiles(game.installed, DataFiles::all()));
    QVERIFY(QFile::link(game.installed, game.root.filePath("link")));
    working.replace("@elsewhere", elsewhere).replace("@installed", game.installed).replace("@link", game.root.filePath("link"));
    QStringList files = DataFiles::all();
    if (data == "all but one")
        files.removeLast();
    else if (data == "empty")
        files.clear();
    if (data != "none")
        QVERIFY(holdDataFiles(working, files));

    const GameFolders folders = GameFolders::ofRunStartedIn(working, game.installed, game.player, "config");
    QTEST(folders.runsFromWorkingFolder(), "fromWorkingFolder");
    QCOMPARE(GameFolders::holdsTheGamesFiles(working), data == "all");
}

// Run from the repository root, or by an executable that was never
// installed, the game reads data/ and songs/ by their relative paths, and
// the player's songs beside them; the working folder's songs are saved
// back to their files.
void TestFolders::workingFolderAsAlways()
{
    const QString ownSongs = playerHome.filePath("data/honkarama/songs/");
    QVERIFY(QDir().mkpath(ownSongs) && writeFile(ownSongs + "mine.song", ShippedSong));
    const GameFolders here = GameFolders::ofThisRun();
    QVERIFY(here.runsFromWorkingFolder());
    QCOMPARE(here.dataFile("grass.png"), QString("data/grass.png"));
    QCOMPARE(here.shippedSongsFolder(), QString("songs/"));
    QCOMPARE(here.playerSongsFolder(), ownSongs);
    QCOMPARE(here.songFiles(), listing("songs/") << ownSongs + "mine.song");
    QCOMPARE(here.savePath("songs/ode-to-joy.song"), QString("songs/ode-to-joy.song"));
    QCOMPARE(here.savePath(ownSongs + "mine.song"), ownSongs + "mine.song");
    QVERIFY(QFile::remove(ownSongs + "mine.song"));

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
    QCOMPARE(game.folders.shippedSongsFolder(), game.shipped);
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
    QTest::newRow("shipped song of an installed game") << true << "@share/a.song" << "@home/songs/a.song";
    QTest::newRow("shipped song named by a longer path") << true << "@share/../shipped-songs/a.song" << "@home/songs/a.song";
    QTest::newRow("the player's own song") << true << "@home/songs/a.song" << "@home/songs/a.song";
    QTest::newRow("a song elsewhere") << true << "@elsewhere/a.song" << "@elsewhere/a.song";
    QTest::newRow("the working folder's song") << false << "songs/a.song" << "songs/a.song";
    QTest::newRow("the player's own song, from the working folder") << false << "@home/songs/a.song" << "@home/songs/a.song";
}

void TestFolders::savePaths()
{
    QFETCH(bool, installed);
    QFETCH(QString, song);
    QFETCH(QString, saved);
    InstalledGame game;
    const auto expand = [&](QString path) {
        return path.replace("@share/", game.shipped).replace("@home", game.player).replace("@elsewhere", game.root.path());
    };
    const GameFolders folders = installed ? game.folders : GameFolders::workingFolder(game.player, "config");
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
    const QString shippedPath = game.shipped + "tune.song";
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
    const QString shippedPath = game.shipped + "tune.song";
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
    QCOMPARE(readFile(game.shipped + "test-polka-2.song"), ShippedSong);
    QVERIFY(!QFile::exists(game.player + "/songs/test-polka-2.song"));

    // Saved again, it keeps its file, even when renamed.
    song.name = "Other";
    song.notes[0] = 1;
    QVERIFY(song.saveEdited(game.folders));
    QCOMPARE(song.fileName, saved);
    QVERIFY(readFile(saved).startsWith("NAME Other\nBPM 120\nDIFFICULTY EASY\n1\n"));
    QCOMPARE(QDir(game.player + "/songs").entryList(QDir::Files), (QStringList{ "test-polka-3.song", "test-polka.song" }));
}

// Linked to the installed songs folder, the player's songs folder is that
// folder: a song that came with the game is listed once and not saved, so
// the next install cannot silently take the player's edit back.
void TestFolders::playersFolderLinkedToTheInstalledOneSavesNoShippedSong()
{
    InstalledGame game;
    QVERIFY(game.addShipped("tune.song"));
    QVERIFY(QDir().mkpath(game.player) && QFile::link(game.shipped, game.player + "/songs"));
    QCOMPARE(game.folders.songFiles().size(), 1);
    Song song;
    QVERIFY(song.loadFile(game.folders.songFiles().at(0)));
    song.notes[0] = 1;

    ConsoleRecorder console;
    QVERIFY(!song.saveEdited(game.folders));
    QCOMPARE(console.lines(),
             QStringList{ QString("Not saved: '%1' came with the game, and your own songs folder '%2/songs/' is the "
                                  "game's songs folder")
                              .arg(song.fileName, game.player) });
    QCOMPARE(readFile(game.shipped + "tune.song"), ShippedSong);
    QCOMPARE(game.folders.description().value(0),
             QString("Songs: %1, which is also your own songs folder %2/songs/: the songs that came with the game "
                     "are not saved")
                 .arg(game.shipped, game.player));
}

// Records and settings are the player's in every run, where the desktop
// keeps each user's files; the console names them at start-up.
void TestFolders::everyRunHasThePlayersFiles()
{
    const QString data = playerHome.filePath("data/honkarama");
    const QString config = playerHome.filePath("config/honkarama");
    const QString repository = QDir::currentPath();
    const GameFolders here = GameFolders::ofThisRun();
    QCOMPARE(here.recordsFile(), data + "/records.json");
    QCOMPARE(here.settingsFile(), config + "/settings.ini");
    QCOMPARE(here.description(), (QStringList{ "Songs: " + repository + "/songs/, and your own in " + data + "/songs/",
                                               "Records: " + data + "/records.json",
                                               "Settings: " + config + "/settings.ini" }));
    QCOMPARE(GameFolders::playerSongsFolderOfThisUser(), here.playerSongsFolder());
    QCOMPARE(GameFolders::recordsFileOfThisUser(), here.recordsFile());
    QCOMPARE(GameFolders::settingsFileOfThisUser(), here.settingsFile());

    const GameFolders installed = GameFolders::installed("/opt/share/honkarama", "/home/me/.local/share/honkarama",
                                                         "/home/me/.config/honkarama");
    QCOMPARE(installed.recordsFile(), QString("/home/me/.local/share/honkarama/records.json"));
    QCOMPARE(installed.settingsFile(), QString("/home/me/.config/honkarama/settings.ini"));
    QCOMPARE(installed.description().value(0),
             QString("Songs: /opt/share/honkarama/shipped-songs/, and your own in /home/me/.local/share/honkarama/songs/"));
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
