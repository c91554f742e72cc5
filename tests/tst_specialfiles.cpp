// Where the game expects a file, the player's or its own, a FIFO, a device
// (or a link to one) or a folder is refused at once: one line names the
// file and says what it is, and the game goes on to its title, or, for a
// picture it cannot start without, to its warning. No read waits for a
// FIFO no program writes into, nor reads a device that never ends.

#include "GameProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray TinySong = "NAME Tiny Tune\nBPM 120\nDIFFICULTY EASY\n0\n1\n1\n0\n";
// A generous limit for a busy machine: a game that blocks never gets
// there, whatever the limit.
const int TitleTimeoutMs = 60000;

// Puts what `kind` names at `path`: a FIFO, a link to a device, a folder
// or a file that is no picture.
bool place(const QString& path, const QString& kind)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    const QByteArray name = QFile::encodeName(path);
    if (kind == "FIFO")
        return mkfifo(name.constData(), 0644) == 0;
    if (kind == "link to a device")
        return symlink("/dev/zero", name.constData()) == 0;
    if (kind == "folder")
        return QDir().mkpath(path);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("not a picture at all") > 0;
}

// The frames the game drew, each a line on its standard output.
bool waitForFrames(GameProcess& game)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < TitleTimeoutMs && game.process.state() == QProcess::Running) {
        if (game.standardOutput().count("derp:") >= 3)
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace

class TestSpecialFiles : public QObject
{
    Q_OBJECT
private slots:
    void gameGoesOnPastThem_data();
    void gameGoesOnPastThem();
};

void TestSpecialFiles::gameGoesOnPastThem_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("startsUp");

    const struct
    {
        const char* where;
        const char* kind;
        const char* line;
        bool startsUp;
    } cases[] = {
        { "player-config/honkarama/settings.ini", "FIFO",
          "Settings file '@' cannot be read (is a FIFO); using the default settings", true },
        { "player-config/honkarama/settings.ini", "link to a device",
          "Settings file '@' cannot be read (is a device); using the default settings", true },
        { "player-data/honkarama/records.json", "FIFO",
          "Records file '@' is a FIFO; no records are kept in this game, and the file stays as it is", true },
        { "player-data/honkarama/records.json", "link to a device",
          "Records file '@' is a device; no records are kept in this game, and the file stays as it is", true },
        { "player-config/honkarama/window.json", "FIFO",
          "Window mode file '@' cannot be read (is a FIFO); starting in a window of 1024 x 640", true },
        { "player-config/honkarama/window.json", "link to a device",
          "Window mode file '@' cannot be read (is a device); starting in a window of 1024 x 640", true },
        { "songs/waiting.song", "FIFO", "Failed to open file 'songs/waiting.song' (is a FIFO)", true },
        { "songs/endless.song", "link to a device", "Failed to open file 'songs/endless.song' (is a device)", true },
        { "songs/x.song", "folder", "Failed to open file 'songs/x.song' (is a directory)", true },
        { "player-data/honkarama/songs/mine.song", "FIFO", "Failed to open file '@' (is a FIFO)", true },
        { "data/menubg.png", "FIFO", "Failed to load data/menubg.png (is a FIFO)", false },
        { "data/logo.png", "link to a device", "Failed to load data/logo.png (is a device)", false },
        { "data/grass.png", "damaged picture", "Failed to load data/grass.png (is not a picture)", false },
        { "data/noise.wav", "FIFO", "Failed to load data/noise.wav (is a FIFO)", false },
    };
    for (const auto& special : cases)
        QTest::addRow("%s, %s", special.where, special.kind) << special.where << special.kind << special.line << special.startsUp;
}

void TestSpecialFiles::gameGoesOnPastThem()
{
    QFETCH(QString, where);
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QFETCH(bool, startsUp);
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "tiny.song", TinySong } }));
    const QString path = dir.filePath(where);
    QVERIFY(place(path, kind));

    GameProcess game(dir.path());
    QVERIFY(game.start());
    if (startsUp) {
        // The title, drawn frame after frame.
        QVERIFY2(waitForFrames(game), qPrintable(game.console().join('\n')));
    } else {
        const QString dialog = game.waitForDialog(TitleTimeoutMs);
        QVERIFY2(!dialog.isEmpty(), qPrintable(game.console().join('\n')));
        game.keys(dialog, { "Return" });
        QVERIFY(game.waitForFinished());
        QCOMPARE(game.exitCode(), -1);
    }
    const QStringList console = game.console();
    const QString expected = QString(line).replace('@', path);
    QVERIFY2(console.count(expected) == 1, qPrintable(console.join('\n')));
    QVERIFY2(console.contains("Song  \"Tiny Tune\"  loaded"), qPrintable(console.join('\n')));
    // What stood there stays as it was.
    QVERIFY(QFileInfo(path).exists() || QFileInfo(path).isSymLink());
    QCOMPARE(QFileInfo(path).isDir(), kind == "folder");
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestSpecialFiles)
#include "tst_specialfiles.moc"
