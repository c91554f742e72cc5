// The song file: reading every kind of line, the messages for bad files,
// and writing a song so that it reads back the same and never gets lost.

#include "FileContent.h"
#include "Song.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// The same song as demoSong() builds, in the exact bytes a save must produce. The two have to
// change together, or writesTheExactFormat() fails.
const QByteArray DemoFile = "NAME Demo Song\nBPM 120\nDIFFICULTY MEDIUM\n0\n1\n1\n0\n2\n";

// Returns the full path of the new file. A fixture that can't be written ends the whole run
// through qFatal, since no check after it would mean anything.
QString writeFile(const QTemporaryDir& dir, const QByteArray& content, const QString& name = "test.song")
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the fixture");
    return path;
}

Song demoSong(const QString& fileName)
{
    Song song;
    song.fileName = fileName;
    song.name = "Demo Song";
    song.bpm = 120;
    song.difficulty = Song::Medium;
    song.notes = { 0, 1, 1, 0, 2 };
    return song;
}

} // namespace

class TestSong : public QObject
{
    Q_OBJECT
private slots:
    void readsLines_data();
    void readsLines();
    void reportsSyntaxErrors_data();
    void reportsSyntaxErrors();
    void reportsMissingFile();
    void newSongSavesAndReadsBack();
    void writesTheExactFormat();
    void roundTripsEveryField_data();
    void roundTripsEveryField();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void refusesToSaveInPlaceInAReadOnlyFolder();
    void leavesOutAFileLargerThanASong();
};

void TestSong::readsLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bpm");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<QVector<int>>("notes");

    // A fresh record has the name "", 120 BPM and EASY.
    QTest::newRow("the writer's format") << DemoFile << "Demo Song" << 120 << 2 << QVector<int>{ 0, 1, 1, 0, 2 };
    // A song without any note line loads as a single rest, so the list of notes is not empty after
    // this load.
    QTest::newRow("empty file") << QByteArray() << "" << 120 << 1 << QVector<int>{ 0 };
    QTest::newRow("empty first line") << QByteArray("\nNAME X\n1\n") << "" << 120 << 1 << QVector<int>{ 0 };
    // The notes 1 and 2 come after the empty line and are not read, which again leaves the single
    // rest.
    QTest::newRow("empty line ends the song")
        << QByteArray("NAME X\nBPM 90\n\n1\n2\n") << "X" << 90 << 1 << QVector<int>{ 0 };
    // A bad tempo is no syntax error: the load succeeds, with 0 in place of the default 120.
    QTest::newRow("tempo not a number") << QByteArray("BPM fast\n1\n") << "" << 0 << 1 << QVector<int>{ 1 };
    QTest::newRow("tempo with a further word") << QByteArray("BPM 120 fast\n1\n") << "" << 120 << 1 << QVector<int>{ 1 };
    // The second space leaves an empty word where the tempo is expected, and that reads as 0 just
    // as "fast" does.
    QTest::newRow("two spaces before the tempo") << QByteArray("BPM  120\n1\n") << "" << 0 << 1 << QVector<int>{ 1 };
    // A single word that is no number still takes up a slot, so the notes after it keep their
    // place in time. With a second word, as in "TEMPO 120", the line is a syntax error instead.
    QTest::newRow("a word is a rest") << QByteArray("1\nhonk\n1\n") << "" << 120 << 1 << QVector<int>{ 1, 0, 1 };
    QTest::newRow("NAME alone is a rest") << QByteArray("NAME\n1\n") << "" << 120 << 1 << QVector<int>{ 0, 1 };
    // The space makes the difference from the row above: this line is a keyword with an empty
    // value and replaces "Old", and it adds no rest.
    QTest::newRow("NAME and a space is an empty name")
        << QByteArray("NAME Old\nNAME \n1\n") << "" << 120 << 1 << QVector<int>{ 1 };
    // Only the one space after NAME is taken away: of the three in front, two stay in the name.
    QTest::newRow("name keeps every space")
        << QByteArray("NAME   Two  spaces  \n3\n") << "  Two  spaces  " << 120 << 1 << QVector<int>{ 3 };
    QTest::newRow("CRLF line ends") << QByteArray("NAME Demo Song\r\nBPM 120\r\nDIFFICULTY MEDIUM\r\n0\r\n1\r\n1\r\n0\r\n2\r\n")
                                    << "Demo Song" << 120 << 2 << QVector<int>{ 0, 1, 1, 0, 2 };
    // Keywords take up no slot, wherever they stand: the notes close up to 1, 2, 4, and the later
    // tempo replaces 100.
    QTest::newRow("keywords after notes, last one wins")
        << QByteArray("1\nBPM 100\n2\nBPM 140\nDIFFICULTY INSANE\n4\n") << "" << 140 << 4 << QVector<int>{ 1, 2, 4 };
    QTest::newRow("no line end at the end") << QByteArray("DIFFICULTY HARD\n3\n3") << "" << 120 << 3 << QVector<int>{ 3, 3 };
    // The song is EASY, yet notes 2 and 3 load: the reader does not hold notes against the
    // difficulty.
    QTest::newRow("a carriage return at the very end") << QByteArray("2\n3\r") << "" << 120 << 1 << QVector<int>{ 2, 3 };

    // The file is read 16384 bytes at a time: here the first read ends
    // between a carriage return and its line feed, and later reads in the
    // middle of lines.
    QByteArray longSong = "NAME Long\r\n";
    QVector<int> longNotes;
    for (int slot = 0; slot < 12000; ++slot) {
        longNotes << slot % 5;
        longSong += QByteArray::number(slot % 5) + "\r\n";
    }
    QCOMPARE(longSong.at(16383), '\r');
    QTest::newRow("longer than one read") << longSong << "Long" << 120 << 1 << longNotes;
}

void TestSong::readsLines()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = writeFile(dir, content);

    Song song;
    QVERIFY(song.loadFile(path));
    QTEST(song.name, "name");
    QTEST(song.bpm, "bpm");
    QTEST(song.difficulty, "difficulty");
    QTEST(song.notes, "notes");
    QCOMPARE(song.fileName, path);
}

void TestSong::reportsSyntaxErrors_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    // The notes of the lines before the bad one, which stay in the song after the failed load.
    QTest::addColumn<QVector<int>>("notesBefore");

    QTest::newRow("note above 4") << QByteArray("1\n2\n5\n1\n") << 3 << QVector<int>{ 1, 2 };
    QTest::newRow("note below 0") << QByteArray("0\n-1\n") << 2 << QVector<int>{ 0 };
    QTest::newRow("note with a trailing space") << QByteArray("1\n1 \n") << 2 << QVector<int>{ 1 };
    QTest::newRow("unknown keyword") << QByteArray("TEMPO 120\n") << 1 << QVector<int>{};
    QTest::newRow("keyword in lower case") << QByteArray("1\nname Demo\n") << 2 << QVector<int>{ 1 };
}

void TestSong::reportsSyntaxErrors()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QTemporaryDir dir;
    const QString path = writeFile(dir, content);

    ConsoleRecorder console;
    Song song;
    // A marker: a load that fails on a syntax error must leave the file name as it was, though the
    // notes are already replaced.
    song.fileName = "before";
    QVERIFY(!song.loadFile(path));
    // The message is compared whole, including the two spaces after "in" and after "line". Lines
    // are counted from 1.
    QCOMPARE(console.lines(), QStringList{ QString("Syntax error in  \"%1\" on line  %2").arg(path).arg(line) });
    QTEST(song.notes, "notesBefore");
    QCOMPARE(song.fileName, QString("before"));
}

void TestSong::reportsMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing.song");
    ConsoleRecorder console;
    Song song;
    // Notes from before the load, to show that they are cleared even when the file can't be
    // opened.
    song.notes = { 1, 2 };
    QVERIFY(!song.loadFile(path));
    QCOMPARE(console.lines(), QStringList{ QString("Failed to open file '%1' (No such file or directory)").arg(path) });
    QVERIFY(song.notes.isEmpty());
    QVERIFY(song.fileName.isEmpty());
}

void TestSong::newSongSavesAndReadsBack()
{
    QTemporaryDir dir;
    Song song;
    song.fileName = dir.filePath("new.song");
    QVERIFY(song.saveFile());

    Song loaded;
    QVERIFY(loaded.loadFile(song.fileName));
    QCOMPARE(loaded.bpm, song.bpm);
    QCOMPARE(loaded.difficulty, song.difficulty);
    // Compared with a plain rest and not with song.notes, because a file without notes also reads
    // back as one rest.
    QCOMPARE(loaded.notes, QVector<int>{ 0 });
}

void TestSong::writesTheExactFormat()
{
    QTemporaryDir dir;
    // The old file is longer than the new one, so a save that wrote over it without cutting it off
    // would leave old notes at the end.
    const QString path = writeFile(dir, "NAME Something longer\nBPM 60\nDIFFICULTY EASY\n0\n1\n1\n1\n1\n1\n1\n1\n1\n1\n");
    Song song = demoSong(path);
    QVERIFY(song.saveFile());
    QCOMPARE(readFile(path), DemoFile);
}

void TestSong::roundTripsEveryField_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bpm");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<QVector<int>>("notes");

    QTest::newRow("plain") << "Demo" << 120 << 1 << QVector<int>{ 0, 1, 1, 0 };
    QTest::newRow("spaces in the name") << " lead  and trail " << 95 << 3 << QVector<int>{ 0, 3, 2, 1 };
    QTest::newRow("every note, every difficulty") << "All" << 300 << 4 << QVector<int>{ 4, 3, 2, 1, 0, 4 };
    // A tempo that makes no musical sense is neither corrected nor refused, on saving or on
    // loading.
    QTest::newRow("odd tempo") << "Odd" << -7 << 2 << QVector<int>{ 2 };
}

void TestSong::roundTripsEveryField()
{
    QTemporaryDir dir;
    Song song;
    song.fileName = dir.filePath("round.song");
    QFETCH(QString, name);
    QFETCH(int, bpm);
    QFETCH(int, difficulty);
    QFETCH(QVector<int>, notes);
    song.name = name;
    song.bpm = bpm;
    song.difficulty = difficulty;
    song.notes = notes;
    QVERIFY(song.saveFile());

    Song loaded;
    QVERIFY(loaded.loadFile(song.fileName));
    QCOMPARE(loaded.name, name);
    QCOMPARE(loaded.bpm, bpm);
    QCOMPARE(loaded.difficulty, difficulty);
    QCOMPARE(loaded.notes, notes);
    // The last note needs its line end too, which reading back can't show: the reader also accepts
    // a last line without one.
    QVERIFY(readFile(song.fileName).endsWith(QByteArray::number(notes.last()) + "\n"));
}

void TestSong::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<bool>("readOnlyFolder");
    // In a folder that takes new files, a read-only file could still be replaced by renaming
    // another over it. This row makes sure that the save respects the file's own mode.
    QTest::newRow("read-only file") << true << false;
    QTest::newRow("read-only file in a read-only folder") << true << true;
}

void TestSong::failedSaveKeepsTheOldFile()
{
    QFETCH(bool, readOnlyFile);
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir dir;
    const QByteArray old = "NAME Old\nBPM 100\nDIFFICULTY EASY\n0\n1\n";
    const QString path = writeFile(dir, old);
    // The modes are set for everyone, not just the owner, so that they hold for whichever user the
    // save runs as.
    chmod(qPrintable(dir.path()), readOnlyFolder ? 0555 : 0777);
    chmod(qPrintable(path), readOnlyFile ? 0444 : 0666);

    // Starts as true, so that only a save that reports failure can pass the check below.
    bool saved = true;
    ConsoleRecorder console;
    {
        // Root is not held back by permission bits, so the save must run as an ordinary user. The
        // block ends that before the folder's mode is restored and the file is read.
        ActAsOrdinaryUser user;
        QVERIFY(user.ok());
        Song song = demoSong(path);
        saved = song.saveFile();
    }
    // Restored ahead of the checks, since a failing one returns at once and QTemporaryDir could
    // not empty a read-only folder.
    chmod(qPrintable(dir.path()), 0700);
    QVERIFY(!saved);
    QVERIFY(console.lines().value(0).startsWith(QString("Failed to open file '%1' (").arg(path)));
    QCOMPARE(readFile(path), old);
    // Hidden files are listed as well, so a temporary file left behind by the failed save would
    // show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{ "test.song" });
}

// A folder that takes no new file leaves no room for the safe way of
// saving, and a song is never written in place, where a full disk or an
// interruption would cut it short: the file stays byte for byte, and the
// line says why.
void TestSong::refusesToSaveInPlaceInAReadOnlyFolder()
{
    QTemporaryDir dir;
    const QByteArray old = "NAME A Longer Old Song\nBPM 100\nDIFFICULTY EASY\n" + QByteArray("0\n1\n").repeated(20);
    const QString path = writeFile(dir, old);
    chmod(qPrintable(dir.path()), 0555);
    // The file itself can be written, so writing in place would succeed here. Only the folder's
    // mode stands in the way.
    chmod(qPrintable(path), 0666);

    bool saved = true;
    ConsoleRecorder console;
    {
        ActAsOrdinaryUser user;
        QVERIFY(user.ok());
        Song song = demoSong(path);
        saved = song.saveFile();
    }
    chmod(qPrintable(dir.path()), 0700);
    QVERIFY(!saved);
    QCOMPARE(console.lines(), QStringList{ QString("Failed to open file '%1' (Permission denied)").arg(path) });
    QCOMPARE(readFile(path), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{ "test.song" });
}

// No song takes 4 MB: a larger file is left out before it is read.
void TestSong::leavesOutAFileLargerThanASong()
{
    QTemporaryDir dir;
    // The notes alone come to 2 * 1024 * 1024 * 2 = 4194304 bytes, and the header adds to that, so
    // there is enough to cut a file of the limit and one a byte longer.
    const QByteArray largest = "NAME Large\nBPM 120\nDIFFICULTY EASY\n" + QByteArray("1\n").repeated(2 * 1024 * 1024);
    const QString path = writeFile(dir, largest.left(int(Song::LargestFile)));
    Song song;
    // A file of exactly the largest size still loads; the limit is the last size allowed.
    QVERIFY(song.loadFile(path));
    // Writes over the same file with a single byte more, so that size is all that separates the
    // load that works from the one that is refused.
    QVERIFY(writeFile(path, largest.left(int(Song::LargestFile) + 1)));
    ConsoleRecorder console;
    QVERIFY(!song.loadFile(path));
    QCOMPARE(console.lines(),
             QStringList{ QString("Song file '%1' is larger than 4 MB, the most a song file may take; left out").arg(path) });
}

QTEST_GUILESS_MAIN(TestSong)
#include "tst_song.moc"
