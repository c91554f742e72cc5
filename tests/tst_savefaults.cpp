// Saving a song onto a disk that is full, or fills up half way through the
// save: the editor says "Saving failed", the song file on the disk stays
// byte for byte what it was, nothing is left beside it, and once there is
// room again the same song saves.

#include "FileContent.h"
#include "SongEditor.h"
#include "Song.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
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
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
};

void TestSaveFaults::initTestCase()
{
    QVERIFY(openAudioOnce());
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
    if (geteuid() != 0)
        QSKIP("mounting a small disk needs root");
    QTemporaryDir dir;
    SmallDisk disk(dir.path());
    if (!disk.mounted)
        QSKIP(qPrintable("this machine does not let the test mount a small disk: " + disk.error));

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

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
