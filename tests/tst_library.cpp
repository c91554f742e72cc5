// The song library: which files of songs/ it reads, its order, how it
// follows its folders while the game runs, and the files it leaves out.

#include "FileContent.h"
#include "GameFolders.h"
#include "Song.h"
#include "SongLibrary.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Files written this long ago no longer look as if they might still be
// changing, and are read again only where they changed.
const int SettledMs = 2100;
const char* const ForTheEditor = "(the song is offered to the editor only, where it can be mended)";

QByteArray songText(const QString& name, const char* difficulty, int bpm = 120)
{
    return QString("NAME %1\nBPM %2\nDIFFICULTY %3\n0\n1\n").arg(name).arg(bpm).arg(difficulty).toUtf8();
}

void writeSong(const QString& path, const QString& name, const char* difficulty)
{
    if (!writeFile(path, songText(name, difficulty)))
        qFatal("cannot write the fixture");
}

// The order in which the directory lists its song files.
QStringList listingOrder()
{
    QStringList paths;
    QDirIterator entries("songs/");
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (path.endsWith(".song"))
            paths << path;
    }
    return paths;
}

QStringList cachedNames()
{
    QStringList names;
    for (const Song* song : SongLibrary::ofThisRun().songs())
        names << song->name;
    return names;
}

void follow()
{
    SongLibrary::ofThisRun().follow(GameFolders::ofThisRun());
}

} // namespace

class TestLibrary : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ordersByDifficultyKeepingListingOrder_data();
    void ordersByDifficultyKeepingListingOrder();
    void readsOnlySongFilesDirectlyInside();
    void emptyOrMissingFolder();
    void largeLibraryAsReadOneByOne();
    void followsItsFoldersReadingOnlyWhatChanged();
    void aSongTheEditorHoldsIsNotReadAgain();
    void aSongSavedUnderANewFileKeepsItsPlace();
    void filesLeftOutWithWhy_data();
    void filesLeftOutWithWhy();

private:
    QTemporaryDir dir;
    QString previousDirectory;
};

void TestLibrary::init()
{
    SongLibrary::ofThisRun().clear();
    previousDirectory = QDir::currentPath();
    QVERIFY(QDir(dir.path()).mkpath("songs"));
    QVERIFY(QDir::setCurrent(dir.path()));
}

void TestLibrary::cleanup()
{
    QDir::setCurrent(previousDirectory);
    QDir(dir.filePath("songs")).removeRecursively();
    QDir(GameFolders::playerSongsFolderOfThisUser()).removeRecursively();
    SongLibrary::ofThisRun().clear();
}

void TestLibrary::ordersByDifficultyKeepingListingOrder_data()
{
    QTest::addColumn<QStringList>("difficulties");
    QTest::newRow("two of one level around another") << QStringList{ "MEDIUM", "EASY", "MEDIUM" };
    QTest::newRow("descending") << QStringList{ "INSANE", "HARD", "MEDIUM", "EASY" };
    QTest::newRow("mixed") << QStringList{ "HARD", "EASY", "INSANE", "EASY", "HARD", "MEDIUM", "EASY" };
}

void TestLibrary::ordersByDifficultyKeepingListingOrder()
{
    QFETCH(QStringList, difficulties);
    for (int i = 0; i < difficulties.size(); ++i)
        writeSong(QString("songs/s%1.song").arg(i), QString("s%1").arg(i), qPrintable(difficulties.at(i)));

    // The expected order: by difficulty, ties in the directory's own order.
    QStringList expected;
    for (const char* level : { "EASY", "MEDIUM", "HARD", "INSANE" }) {
        for (const QString& path : listingOrder()) {
            const int index = QFileInfo(path).baseName().mid(1).toInt();
            if (difficulties.at(index) == level)
                expected << QFileInfo(path).baseName();
        }
    }

    ConsoleRecorder console;
    follow();
    QCOMPARE(cachedNames(), expected);
    QCOMPARE(console.lines().first(), QString("Loading song cache"));
    QCOMPARE(console.lines().size(), 1 + difficulties.size());
    QVERIFY(console.lines().contains("Song  \"s0\"  loaded"));
}

void TestLibrary::readsOnlySongFilesDirectlyInside()
{
    QVERIFY(QDir().mkpath("songs/sub"));
    QVERIFY(QDir().mkpath("songs/folder.song"));
    writeSong("songs/sub/nested.song", "nested", "EASY");
    writeSong("songs/upper.SONG", "upper", "EASY");
    writeSong("songs/notes.txt", "text", "EASY");
    writeSong("songs/good.song", "good", "HARD");
    writeSong("songs/another.song", "another", "EASY");
    QVERIFY(writeFile("songs/broken.song", "NAME Broken\nDIFFICULTY hard\n1\n"));

    ConsoleRecorder console;
    follow();
    // A song whose difficulty is no word of the four is the editor's to
    // mend; a folder is no song.
    QCOMPARE(cachedNames(), (QStringList{ "another", "Broken", "good" }));
    QVERIFY(console.lines().contains("Difficulty is not EASY, MEDIUM, HARD or INSANE in  \"songs/broken.song\" on line  2 "
                                     "(the song is offered to the editor only, where it can be mended)"));
    QVERIFY(console.lines().contains("Failed to open file 'songs/folder.song' (is a directory)"));
}

void TestLibrary::emptyOrMissingFolder()
{
    ConsoleRecorder console;
    follow();
    QVERIFY(SongLibrary::ofThisRun().isEmpty());
    QCOMPARE(console.lines(), QStringList{ "Loading song cache" });

    QVERIFY(QDir("songs").removeRecursively());
    follow();
    QVERIFY(SongLibrary::ofThisRun().isEmpty());
    SongLibrary::ofThisRun().refresh();
    QCOMPARE(console.lines(), (QStringList{ "Loading song cache", "Loading song cache" }));
}

// A library large enough to be read on several threads tells the console
// and keeps exactly what reading its files one by one, in the folder's
// order, would: the same lines in the same order, the same songs.
void TestLibrary::largeLibraryAsReadOneByOne()
{
    const char* const levels[] = { "HARD", "EASY", "INSANE", "MEDIUM", "EASY" };
    for (int i = 0; i < 300; ++i) {
        const QString path = QString("songs/s%1.song").arg(i, 3, 10, QChar('0'));
        if (i % 97 == 50) {
            // A folder of that name does not open as a song.
            QVERIFY(QDir().mkpath(path));
        } else if (i % 29 == 7) {
            QVERIFY(writeFile(path, QString("NAME Bad %1\nBPM 120\n%2\n1\n").arg(i).arg(i % 2 ? "DIFFICULTY hard" : "9").toUtf8()));
        } else {
            writeSong(path, QString("s%1").arg(i), levels[i % 5]);
        }
    }

    QStringList expectedLines{ "Loading song cache" };
    QList<Song> expectedSongs;
    {
        ConsoleRecorder console;
        for (const QString& path : GameFolders::ofThisRun().songFiles()) {
            Song song;
            if (song.loadFile(path)) {
                qDebug() << "Song " << song.name << " loaded";
                expectedSongs << song;
            }
        }
        expectedLines += console.lines();
    }
    std::stable_sort(expectedSongs.begin(), expectedSongs.end(),
                     [](const Song& one, const Song& other) { return one.difficulty < other.difficulty; });
    QStringList expectedNames;
    for (const Song& song : qAsConst(expectedSongs))
        expectedNames << song.name;

    ConsoleRecorder console;
    follow();
    QCOMPARE(console.lines(), expectedLines);
    QCOMPARE(cachedNames(), expectedNames);
    // The folders and the files with a note line of 9 are left out; those
    // whose difficulty is no word of the four are the editor's to mend.
    QCOMPARE(cachedNames().size(), 300 - 3 - 5);
    for (int i = 0; i < expectedSongs.size(); ++i) {
        QCOMPARE(SongLibrary::ofThisRun().at(i).fileName, expectedSongs.at(i).fileName);
        QCOMPARE(SongLibrary::ofThisRun().at(i).notes, expectedSongs.at(i).notes);
    }
}

// A look at the folders reads the files added or changed, and nothing
// else; a song whose file changed is read into the same record, which
// moves to its new difficulty's place; a song whose file is gone leaves
// the library but stays where a scene may still hold it.
void TestLibrary::followsItsFoldersReadingOnlyWhatChanged()
{
    for (int i = 0; i < 100; ++i)
        writeSong(QString("songs/s%1.song").arg(i, 3, 10, QChar('0')), QString("s%1").arg(i), i % 2 ? "HARD" : "EASY");
    writeSong("songs/changing.song", "Changing", "EASY");
    writeSong("songs/leaving.song", "Leaving", "MEDIUM");
    follow();
    SongLibrary& library = SongLibrary::ofThisRun();
    QCOMPARE(library.size(), 102);
    Song* changing = library.songOfFile("changing.song");
    Song* leaving = library.songOfFile("leaving.song");
    QVERIFY(changing && leaving);
    QTest::qWait(SettledMs);

    ConsoleRecorder console;
    library.refresh();
    QCOMPARE(console.lines(), QStringList());

    writeSong("songs/new.song", "New", "MEDIUM");
    QVERIFY(writeFile("songs/changing.song", songText("Changed", "INSANE", 90)));
    QVERIFY(QFile::remove("songs/leaving.song"));
    library.refresh();
    QStringList lines = console.lines();
    lines.sort();
    QCOMPARE(lines, (QStringList{ "Song  \"Changed\"  loaded", "Song  \"Leaving\"  removed: its file is gone",
                                  "Song  \"New\"  loaded" }));
    QCOMPARE(library.size(), 102);
    QCOMPARE(library.songOfFile("changing.song"), changing);
    QCOMPARE(changing->bpm, 90);
    QCOMPARE(library.indexOf(changing), library.size() - 1);
    QCOMPARE(library.indexOf(leaving), -1);
    QCOMPARE(leaving->name, QString("Leaving"));
    // Among the songs of its difficulty: after the EASY ones.
    QCOMPARE(library.indexOf(library.songOfFile("new.song")), 50);

    // The files just written are looked at once more, and told only where
    // they changed.
    console.lines().clear();
    library.refresh();
    QCOMPARE(console.lines(), QStringList());
}

// While the editor holds a song, a change to its file waits.
void TestLibrary::aSongTheEditorHoldsIsNotReadAgain()
{
    writeSong("songs/held.song", "Held", "EASY");
    follow();
    SongLibrary& library = SongLibrary::ofThisRun();
    Song* held = library.songOfFile("held.song");
    QVERIFY(held);
    held->name = "Edited, not saved";
    library.hold(held);
    QVERIFY(writeFile("songs/held.song", songText("Changed on the disk", "EASY")));
    library.refresh();
    QCOMPARE(held->name, QString("Edited, not saved"));
    QCOMPARE(library.indexOf(held), 0);

    library.letGo(held);
    library.refresh();
    QCOMPARE(held->name, QString("Changed on the disk"));
    QCOMPARE(library.size(), 1);
}

// The player's copy of a song, saved from the editor, takes the song's
// file's place: the next look reads nothing and keeps the song.
void TestLibrary::aSongSavedUnderANewFileKeepsItsPlace()
{
    writeSong("songs/shipped.song", "Shipped", "EASY");
    writeSong("songs/other.song", "Other", "EASY");
    follow();
    SongLibrary& library = SongLibrary::ofThisRun();
    Song* song = library.songOfFile("shipped.song");
    QVERIFY(song);
    const QString own = GameFolders::playerSongsFolderOfThisUser() + "shipped.song";
    QVERIFY(QDir().mkpath(GameFolders::playerSongsFolderOfThisUser()));
    song->name = "My own";
    song->fileName = own;
    QVERIFY(song->saveFile());
    library.fileMatches(song);

    ConsoleRecorder console;
    library.refresh();
    QCOMPARE(console.lines(), QStringList());
    QCOMPARE(library.size(), 2);
    QCOMPARE(library.songOfFile("shipped.song"), song);
    QCOMPARE(song->name, QString("My own"));
}

void TestLibrary::filesLeftOutWithWhy_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("editorOpens");
    QTest::addColumn<QString>("line");

    const QString path = "\"songs/x.song\"";
    QTest::newRow("an empty file") << QByteArray() << "no notes" << true
                                   << "No notes in  " + path + " " + ForTheEditor;
    QTest::newRow("rests only") << QByteArray("NAME Rests\nBPM 120\nDIFFICULTY EASY\n0\n0\n") << "no notes" << true
                                << "No notes in  " + path + " " + ForTheEditor;
    QTest::newRow("a tempo that is no number")
        << QByteArray("NAME Fast\nBPM fast\nDIFFICULTY EASY\n1\n") << "its tempo is not from 1 to 1000 BPM"
        << true << "Tempo is not a whole number from 1 to 1000 in  " + path + " on line  2 " + ForTheEditor;
    QTest::newRow("notes beyond the lanes")
        << QByteArray("NAME Wide\nBPM 120\nDIFFICULTY MEDIUM\n0\n1\n3\n2\n4\n") << "note 3 on beat 2 lies beyond its 2 lanes"
        << true << "Note 3 on beat 2 lies beyond the 2 lanes of MEDIUM in  " + path + " on line  6 " + ForTheEditor;
    QTest::newRow("a note beyond one lane")
        << QByteArray("DIFFICULTY EASY\n4\nBPM 60\n") << "note 4 on beat 0 lies beyond its 1 lane" << true
        << "Note 4 on beat 0 lies beyond the 1 lane of EASY in  " + path + " on line  2 " + ForTheEditor;
    QTest::newRow("a syntax error") << QByteArray("NAME Broken\nBPM 120\nWHAT 1\n1\n") << "syntax error on line 3" << false
                                    << "Syntax error in  " + path + " on line  3";
    QTest::newRow("a folder") << QByteArray("folder") << "cannot be opened (is a directory)" << false
                              << "Failed to open file 'songs/x.song' (is a directory)";
}

// Each file a game cannot play is left out of the game's list, with one
// line; those the editor opens stay in the library, for the editor to
// mend.
void TestLibrary::filesLeftOutWithWhy()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    QFETCH(bool, editorOpens);
    writeSong("songs/good.song", "Good", "EASY");
    if (content == "folder")
        QVERIFY(QDir().mkpath("songs/x.song"));
    else
        QVERIFY(writeFile("songs/x.song", content));

    ConsoleRecorder console;
    follow();
    QTEST(console.lines().filter("songs/x.song").value(0), "line");
    QCOMPARE(console.lines().filter("songs/x.song").size(), 1);
    SongLibrary& library = SongLibrary::ofThisRun();
    const QVector<SongLibrary::LeftOut> leftOut = library.leftOut();
    QCOMPARE(leftOut.size(), 1);
    QCOMPARE(leftOut.first().fileName, QString("songs/x.song"));
    QCOMPARE(leftOut.first().why, why);
    QCOMPARE(leftOut.first().song != nullptr, editorOpens);
    QCOMPARE(library.size(), editorOpens ? 2 : 1);
    QCOMPARE(library.unreadableCount(), editorOpens ? 0 : 1);
    // Told once: a look that finds the file as it was says nothing.
    QTest::qWait(SettledMs);
    console.lines().clear();
    library.refresh();
    QCOMPARE(console.lines(), QStringList());
}

QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
