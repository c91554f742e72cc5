// The song library: which files of songs/ it reads, and its order.

#include "GameFolders.h"
#include "Song.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeSong(const QString& path, const QString& name, const char* difficulty)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the fixture");
    file.write(QString("NAME %1\nBPM 120\nDIFFICULTY %2\n0\n1\n").arg(name, difficulty).toUtf8());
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
    for (const Song& song : qAsConst(Song::cache))
        names << song.name;
    return names;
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

private:
    QTemporaryDir dir;
    QString previousDirectory;
};

void TestLibrary::init()
{
    Song::cache.clear();
    previousDirectory = QDir::currentPath();
    QVERIFY(QDir(dir.path()).mkpath("songs"));
    QVERIFY(QDir::setCurrent(dir.path()));
}

void TestLibrary::cleanup()
{
    QDir::setCurrent(previousDirectory);
    QDir(dir.filePath("songs")).removeRecursively();
    Song::cache.clear();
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
    Song::loadCache();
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
    QFile broken("songs/broken.song");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("NAME Broken\nDIFFICULTY hard\n");
    broken.close();

    ConsoleRecorder console;
    Song::loadCache();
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
    Song::loadCache();
    QVERIFY(Song::cache.isEmpty());
    QCOMPARE(console.lines(), QStringList{ "Loading song cache" });

    QVERIFY(QDir("songs").removeRecursively());
    Song::loadCache();
    QVERIFY(Song::cache.isEmpty());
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
            QFile bad(path);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write(QString("NAME Bad %1\nBPM 120\n%2\n").arg(i).arg(i % 2 ? "DIFFICULTY hard" : "9").toUtf8());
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
    Song::loadCache();
    QCOMPARE(console.lines(), expectedLines);
    QCOMPARE(cachedNames(), expectedNames);
    // The folders and the files with a note line of 9 are left out; those
    // whose difficulty is no word of the four are the editor's to mend.
    QCOMPARE(cachedNames().size(), 300 - 3 - 5);
    for (int i = 0; i < expectedSongs.size(); ++i) {
        QCOMPARE(Song::cache.at(i).fileName, expectedSongs.at(i).fileName);
        QCOMPARE(Song::cache.at(i).notes, expectedSongs.at(i).notes);
    }
}

QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
