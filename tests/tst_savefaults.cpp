// Saving a song onto a disk that is full, or fills up half way through the
// save: the editor says "Saving failed", the song file on the disk stays
// byte for byte what it was, nothing is left beside it, and once there is
// room again the same song saves. The records and the window mode on such
// a disk stay as they were, and the results claim no record. A song in a
// folder the player cannot write is saved as the player's own copy.

#include "FileContent.h"
#include "GameFolders.h"
#include "GameReplay.h"
#include "Records.h"
#include "MainMenu.h"
#include "BGSpinner.h"
#include "ResultsScreen.h"
#include "SongEditor.h"
#include "Song.h"
#include "TestSupport.h"
#include "WindowMode.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const DiskOptions = "size=64k";
const qint64 FillChunk = 4096;
const QByteArray OldSong = "NAME Old\nBPM 100\nDIFFICULTY EASY\n0\n1\n";
const QString SongName = "old.song";
const QString FillerName = "filler";

// A small memory file system mounted over a folder for the life of the
// test, unmounted however the test ends.
class SmallDisk
{
public:
    explicit SmallDisk(const QString& path)
        : path(path.toLocal8Bit())
    {
        mounted = mount("tmpfs", this->path.constData(), "tmpfs", 0, DiskOptions) == 0;
        if (!mounted)
            error = QString::fromLocal8Bit(strerror(errno));
    }
    ~SmallDisk()
    {
        if (mounted)
            umount2(path.constData(), MNT_DETACH);
    }

    QByteArray path;
    bool mounted = false;
    QString error;
};

// A small disk mounted over the folder `dir`, as CI runs the tests, as root;
// the test skips with the reason where none can be mounted.
#define MOUNT_SMALL_DISK_OR_SKIP(disk, dir) \
    if (geteuid() != 0) \
        QSKIP("mounting a small disk needs root"); \
    SmallDisk disk((dir).path()); \
    if (!disk.mounted) \
    QSKIP(qPrintable("this machine does not let the test mount a small disk: " + disk.error))

// Writes a filler file until the disk takes no more, then gives back
// `room` bytes of it.
bool fillDisk(const QString& path, qint64 room)
{
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray chunk(FillChunk, 'x');
    while (filler.write(chunk) == chunk.size()) {
    }
    filler.close();
    return room == 0 || filler.resize(filler.size() - room);
}

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void recordsOnAFullDiskStayAsTheyWere_data();
    void recordsOnAFullDiskStayAsTheyWere();
    void windowModeOnAFullDiskStaysAsItWas();
    void songInAFolderThePlayerCannotWriteGoesToTheirCopy();

private:
    Honkarama* window = nullptr;
};

void TestSaveFaults::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
    window->hide();
}

void TestSaveFaults::cleanupTestCase()
{
    delete window;
    Records::setForThisRun(Records());
}

void TestSaveFaults::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addColumn<int>("slotCount");
    QTest::newRow("full disk") << qint64(0) << 4;
    // The new song is several times larger than the room left.
    QTest::newRow("disk filling up during the save") << 2 * FillChunk << 20000;
}

void TestSaveFaults::fullDiskKeepsTheOldFile()
{
    QFETCH(qint64, room);
    QFETCH(int, slotCount);
    QTemporaryDir dir;
    MOUNT_SMALL_DISK_OR_SKIP(disk, dir);

    const QString path = dir.filePath(SongName);
    QVERIFY(writeFile(path, OldSong));
    Song song;
    QVERIFY(song.loadFile(path));
    song.notes = QVector<int>();
    for (int slot = 0; slot < slotCount; ++slot)
        song.notes << slot % 2;
    QVERIFY(fillDisk(dir.filePath(FillerName), room));

    SongEditor editor;
    editor.setSong(&song);
    ConsoleRecorder console;
    pressKey(&editor, Qt::Key_S);
    QCOMPARE(editor.message, QString("Saving failed"));
    QVERIFY2(console.lines().join('\n').contains("'" + path + "'"), qPrintable(console.lines().join('\n')));
    QCOMPARE(readFile(path), OldSong);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({ FillerName, SongName }));

    // With room again, the song in memory saves as it stands.
    QVERIFY(QFile::remove(dir.filePath(FillerName)));
    pressKey(&editor, Qt::Key_S);
    QCOMPARE(editor.message, QString("Song saved"));
    Song saved;
    QVERIFY(saved.loadFile(path));
    QCOMPARE(saved.notes, song.notes);
}

void TestSaveFaults::recordsOnAFullDiskStayAsTheyWere_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addColumn<QString>("line");
    // No room even for the lock.
    QTest::newRow("full disk") << qint64(0)
                               << "Records file '@' cannot be locked (No space left on device); this result is not entered";
    // Room for the lock and a quarter of the new file.
    QTest::newRow("4 KB left") << FillChunk
                               << "Records file '@' cannot be written (No space left on device); this result is not "
                                  "entered, and the file stays as it was";
}

// A play that beat its record, on a disk without room for the records of
// 150 songs: the file stays byte for byte, the console says the play is
// not entered, and the results claim no record.
void TestSaveFaults::recordsOnAFullDiskStayAsTheyWere()
{
    QFETCH(qint64, room);
    QFETCH(QString, line);
    QTemporaryDir dir;
    MOUNT_SMALL_DISK_OR_SKIP(disk, dir);

    const QString path = dir.filePath("records.json");
    Song song = songOf({ 0, 0, 1, 0, 1, 0 });
    song.fileName = "songs/tune.song";
    {
        Records records = Records::fromFile(path);
        for (int i = 0; i < 150; ++i) {
            Song other = songOf({ 0, 1 });
            other.fileName = QString("songs/other-%1.song").arg(i);
            QVERIFY(records.enter(other, 1000 + i, 10));
        }
        QVERIFY(records.enter(song, 100, 1));
    }
    const QByteArray before = readFile(path);
    QVERIFY(before.size() > 15000);
    QVERIFY(QFile::remove(Records::backupOf(path)));
    QVERIFY(fillDisk(dir.filePath(FillerName), room));
    Records::setForThisRun(Records::fromFile(path));

    ConsoleRecorder console;
    Replay replay(window, &song);
    replay.play("@2.1 +1 -1 @4.1 +1 -1");
    replay.runTo(1e9);
    ResultsScreen* results = qobject_cast<ResultsScreen*>(window->currentScene);
    QVERIFY(results);
    QElapsedTimer waited;
    waited.start();
    while (results->play.recordsEntry && waited.elapsed() < 30000)
        QTest::qWait(5);
    QVERIFY(!results->play.best);
    QVERIFY(!results->play.newBestScore && !results->play.newBestStreak);
    QVERIFY(results->play.recordsKept);
    QCOMPARE(console.lines().filter("Records file"), QStringList{ line.replace('@', path) });
    QVERIFY(console.lines().contains("Score 200, longest streak 2; not entered in the records"));
    QCOMPARE(readFile(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), QStringList({ FillerName, "records.json" }));
    // What the records in memory say is what the file holds.
    QCOMPARE(Records::ofThisRun().best(song)->score, 100);
    window->setScene(new MainMenu(new BGSpinner));
    Records::setForThisRun(Records());
}

// The window mode the game ends with, on a full disk: the old file stays.
void TestSaveFaults::windowModeOnAFullDiskStaysAsItWas()
{
    QTemporaryDir dir;
    MOUNT_SMALL_DISK_OR_SKIP(disk, dir);
    const QString path = WindowMode::fileIn(dir.path());
    QVERIFY(WindowMode(WindowMode::Maximized, QSize(800, 500)).save(path));
    const QByteArray before = readFile(path);
    QVERIFY(fillDisk(dir.filePath(FillerName), 0));

    ConsoleRecorder console;
    QVERIFY(!WindowMode(WindowMode::FullScreen, QSize(1280, 800)).save(path));
    QCOMPARE(console.lines().size(), 1);
    QVERIFY2(console.lines().first().startsWith(QString("Failed to ")), qPrintable(console.lines().first()));
    QCOMPARE(readFile(path), before);
}

// The game's songs folder, here one the player cannot write, is never
// written: the song goes to the player's own copy, which takes its place,
// and the line says where.
void TestSaveFaults::songInAFolderThePlayerCannotWriteGoesToTheirCopy()
{
    QTemporaryDir dir;
    const QString songs = dir.filePath("game/songs");
    QVERIFY(QDir().mkpath(songs));
    const QString path = songs + "/old.song";
    QVERIFY(writeFile(path, OldSong));
    const QString playerData = dir.filePath("player");
    QVERIFY(QDir().mkpath(playerData));
    const GameFolders folders = GameFolders::installed(dir.filePath("elsewhere"), playerData, dir.filePath("config"));
    QVERIFY(chmod(qPrintable(dir.path()), 0755) == 0 && chmod(qPrintable(songs), 0555) == 0
            && chmod(qPrintable(playerData), 0777) == 0);

    Song song;
    QVERIFY(song.loadFile(path));
    song.notes << 1 << 1 << 0 << 2;
    ConsoleRecorder console;
    bool saved = false;
    {
        ActAsOrdinaryUser user;
        QVERIFY(user.ok());
        saved = song.saveEdited(folders);
    }
    QVERIFY(chmod(qPrintable(songs), 0755) == 0);
    QVERIFY(saved);
    const QString copy = folders.playerSongsFolder() + "old.song";
    QCOMPARE(song.fileName, copy);
    QCOMPARE(readFile(path), OldSong);
    QCOMPARE(readFile(copy), QByteArray("NAME Old\nBPM 100\nDIFFICULTY EASY\n0\n1\n1\n1\n0\n2\n"));
    QCOMPARE(console.lines(), QStringList{ QString("The folder of '%1' cannot be written (Permission denied); the song "
                                                   "is saved as your own copy '%2'")
                                               .arg(path, copy) });
    QCOMPARE(QDir(songs).entryList(QDir::Files | QDir::Hidden), QStringList{ "old.song" });
}

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
