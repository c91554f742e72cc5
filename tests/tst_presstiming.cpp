// Presses through the real window, timed by the X server itself. The game
// runs pinned to two cores, as on a small machine, quiet or beside two busy
// loops on those same cores; the X server and the keys are sent from the
// other cores. A second client of the server watches the keys the game's
// window gets and reads their stamps, so the timing each play should show
// is counted from the server's own times, the Return that starts the song
// included, not from the clock that sent the keys.
//
// - Lone notes at 120 BPM, every key on its beat and every key 30 ms late:
//   every note struck, and the results' mean within 3 ms of what the
//   stamps give, its spread at most 3 ms.
// - Every shipped song with every key a third of a beat early, and again a
//   third of a beat late, beside the busy loops: every note struck.
// - The fastest shipped song on the beat, in a window and fullscreen on a
//   screen of 1920 x 1080 with a window manager: every note struck.

#include "BusyMachine.h"
#include "GameProcess.h"
#include "PinnedCores.h"
#include "PlayerStrokes.h"
#include "ResultsReading.h"
#include "Screens.h"
#include "SongChecks.h"
#include "WindowManager.h"
#include "XKeyWatcher.h"
#include "XKeyboard.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cmath>

namespace {

using namespace ResultsReading;
using namespace Screens;

const QSize ScreenSize(1920, 1080);
const int BusyLoops = 2;
// Lone notes a second apart at 120 BPM, after two rests.
const int LoneNotes = 20;
const int LoneNoteBpm = 120;
const double LateMs = 30.0;
const double MeanToleranceMs = 3.0;
const double MostSpreadMs = 3.0;
const double ThirdOfABeat = 1.0 / 3.0;
// The results come once the run-out is over; a little more for the
// screen to show.
const int ResultsAfterTheSongMs = 1500;
const int SettleMs = 300;
// As long as CTest gives the whole walk.
const int WalkTimeoutMs = 40 * 60 * 1000;

using Cores = PinnedCores;

const Cores& cores()
{
    static const Cores ofThisMachine = Cores::ofThisMachine(Cores::LastTwo);
    return ofThisMachine;
}

QByteArray loneNotesSong()
{
    return PlayerStrokes::loneNotesSong("Timing Walk", LoneNotes, LoneNoteBpm);
}

// What a play came to: the results as the screen shows them, and the
// timing the server's stamps give the same keys.
struct Play
{
    QString notesStruck;
    qint64 failedBeats = -1;
    TimingRead shown;
    double stampedMeanMs = 0.0;
    double stampedSpreadMs = 0.0;
    int stampedPresses = 0;

    QString describe() const
    {
        return QString("notes struck %1, failed beats %2, the screen's timing %3 ms, \u00b1%4 ms%5; "
                       "the stamps' %6 ms, \u00b1%7 ms over %8 presses")
            .arg(notesStruck).arg(failedBeats).arg(shown.meanMs).arg(shown.spreadMs)
            .arg(shown.read ? "" : " (unread)").arg(stampedMeanMs, 0, 'f', 2).arg(stampedSpreadMs, 0, 'f', 2)
            .arg(stampedPresses);
    }
};

// The distance of each press from its note's beat, counted from the
// Return on the server's clock, as the game should count it.
bool timeByStamps(const QList<XKeyWatcher::Key>& keys, const Song& song, QList<PlayerStrokes::Stroke> strokes,
                  Play* play)
{
    std::stable_sort(strokes.begin(), strokes.end(), [](const PlayerStrokes::Stroke& a, const PlayerStrokes::Stroke& b) {
        return a.downAt < b.downAt;
    });
    // The Return and the play keys; the window's F11 is none of the song's.
    const QStringList played{ "Return", "1", "2", "3", "4" };
    QList<XKeyWatcher::Key> presses;
    for (const XKeyWatcher::Key& key : keys) {
        if (key.down && played.contains(key.name))
            presses << key;
    }
    if (presses.isEmpty() || presses.first().name != "Return" || presses.size() != strokes.size() + 1)
        return false;
    const qint64 returnAt = qint64(presses.first().stamp);
    QVector<double> distances;
    for (int i = 0; i < strokes.size(); ++i) {
        const XKeyWatcher::Key& press = presses.at(i + 1);
        if (press.name != QString::number(strokes.at(i).note))
            return false;
        const double beatAt = PlayerStrokes::msAtBeat(song, strokes.at(i).firstSlot);
        distances << double(qint64(press.stamp) - returnAt) - beatAt;
    }
    double sum = 0;
    for (double distance : distances)
        sum += distance;
    play->stampedMeanMs = sum / distances.size();
    double squares = 0;
    for (double distance : distances)
        squares += (distance - play->stampedMeanMs) * (distance - play->stampedMeanMs);
    play->stampedSpreadMs = std::sqrt(squares / distances.size());
    play->stampedPresses = distances.size();
    return true;
}

} // namespace

class TestPressTiming : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void lonePressesReadTheirTrueTiming_data();
    void lonePressesReadTheirTrueTiming();
    void everyShippedSongStrikesEarlyAndLate_data();
    void everyShippedSongStrikesEarlyAndLate();
    void fastestSongOnTheBeat_data();
    void fastestSongOnTheBeat();

private:
    // Starts the game, pinned, in `directory`, and walks it to the song
    // list.
    bool startAtTheSongList(GameProcess& game);
    // From the song list with the song highlighted: Return and the strokes,
    // then the results, read. `fullScreen` plays the song fullscreen.
    bool play(GameProcess& game, const Song& song, const QList<PlayerStrokes::Stroke>& strokes, Play* result,
              bool fullScreen = false);

    WindowManager windowManager;
    QString window;
};

void TestPressTiming::initTestCase()
{
    QVERIFY(windowManager.start());
    qInfo("the game on cores %s, the X server and the keys on %s", qPrintable(Cores::list(cores().game)),
          qPrintable(Cores::list(cores().others)));
}

bool TestPressTiming::startAtTheSongList(GameProcess& game)
{
    game.setEnvironment("LP_NUM_THREADS", QString::number(Cores::GameCores));
    if (!startAtTheMainMenu(game, &window, "taskset", cores().gameArguments()))
        return false;
    game.keys(window, { "Return" });
    if (!waitForScreen(game, window, "song list", showsSongSelection))
        return false;
    QTest::qWait(SettleMs);
    return true;
}

bool TestPressTiming::play(GameProcess& game, const Song& song, const QList<PlayerStrokes::Stroke>& strokes,
                           Play* result, bool fullScreen)
{
    if (fullScreen) {
        game.keys(window, { "F11" });
        QTest::qWait(1000);
    }
    XKeyWatcher watcher(window.toULong());
    XKeyboard keyboard;
    if (!watcher.isOpen() || !keyboard.isOpen())
        return false;
    keyboard.play(PlayerStrokes::keySchedule(song, strokes));
    if (fullScreen) {
        // The window comes back for its results to be read.
        const double songMs = PlayerStrokes::msAtBeat(song, song.notes.size() + Game::RunOutBeats);
        const double sentMs = PlayerStrokes::msAtBeat(song, strokes.last().upAt);
        QTest::qWait(int(songMs - sentMs) + ResultsAfterTheSongMs);
        game.keys(window, { "F11" });
        QTest::qWait(1000);
    }
    QImage shot;
    if (!waitForScreen(game, window, "results of " + song.name, showsResults, &shot))
        return false;
    result->notesStruck = readNotesStruck(shot, SongChecks::playedNotes(song.notes).size());
    result->failedBeats = readNumber(shot, FailedBeats);
    result->shown = readTiming(shot);
    const bool timed = timeByStamps(watcher.take(), song, strokes, result);
    qInfo("%s: %s", qPrintable(song.name), qPrintable(result->describe()));
    game.keys(window, { "Return" });
    return timed && waitForScreen(game, window, "song list after " + song.name, showsSongSelection);
}

void TestPressTiming::lonePressesReadTheirTrueTiming_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<double>("lateMs");
    QTest::newRow("quiet, on the beat") << false << 0.0;
    QTest::newRow("quiet, 30 ms late") << false << LateMs;
    QTest::newRow("busy, on the beat") << true << 0.0;
    QTest::newRow("busy, 30 ms late") << true << LateMs;
}

void TestPressTiming::lonePressesReadTheirTrueTiming()
{
    QFETCH(bool, busy);
    QFETCH(double, lateMs);

    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "timing.song", loneNotesSong() } }));
    Song song;
    QVERIFY(song.loadFile(dir.filePath("songs/timing.song")));
    BusyMachine load(busy ? BusyLoops : 0, cores().game);
    GameProcess game(dir.path());
    QVERIFY(startAtTheSongList(game));

    Play result;
    const QList<PlayerStrokes::Stroke> strokes = PlayerStrokes::strokesAt(song.notes, lateMs / PlayerStrokes::beatMs(song));
    QVERIFY(play(game, song, strokes, &result));
    const QString noteCount = QString::number(LoneNotes);
    QCOMPARE(result.notesStruck, noteCount + " of " + noteCount);
    QCOMPARE(result.failedBeats, qint64(0));
    QVERIFY2(result.shown.read, qPrintable(result.describe()));
    // The keys went down where they were sent, to the millisecond.
    QVERIFY2(qAbs(result.stampedMeanMs - lateMs) <= 1.0, qPrintable(result.describe()));
    QVERIFY2(qAbs(result.shown.meanMs - result.stampedMeanMs) <= MeanToleranceMs, qPrintable(result.describe()));
    QVERIFY2(qAbs(result.shown.meanMs - lateMs) <= MeanToleranceMs, qPrintable(result.describe()));
    QVERIFY2(result.shown.spreadMs <= MostSpreadMs, qPrintable(result.describe()));
}

// Every shipped song, as its file in songs/.
QMap<QString, QByteArray> shippedSongFiles()
{
    QMap<QString, QByteArray> files;
    QDirIterator shipped(QString(HONKARAMA_SOURCE_DIR "/songs"), { "*.song" });
    while (shipped.hasNext()) {
        const QString path = shipped.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QFileInfo(path).fileName(), file.readAll());
    }
    return files;
}

void TestPressTiming::everyShippedSongStrikesEarlyAndLate_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("fromBeat");
    const QStringList files = shippedSongFiles().keys();
    QVERIFY(files.size() >= 8);
    for (const QString& file : files) {
        QTest::addRow("%s, a third of a beat early", qPrintable(file)) << file << -ThirdOfABeat;
        QTest::addRow("%s, a third of a beat late", qPrintable(file)) << file << ThirdOfABeat;
    }
}

// Beside the busy loops, the song found by its name in the song list.
void TestPressTiming::everyShippedSongStrikesEarlyAndLate()
{
    QFETCH(QString, file);
    QFETCH(double, fromBeat);

    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { file, shippedSongFiles().value(file) } }));
    Song song;
    QVERIFY(song.loadFile(dir.filePath("songs/" + file)));
    BusyMachine load(BusyLoops, cores().game);
    GameProcess game(dir.path());
    QVERIFY(startAtTheSongList(game));

    Play result;
    QVERIFY(play(game, song, PlayerStrokes::strokesAt(song.notes, fromBeat), &result));
    const QString noteCount = QString::number(SongChecks::playedNotes(song.notes).size());
    QVERIFY2(result.notesStruck == noteCount + " of " + noteCount, qPrintable(result.describe()));
    QCOMPARE(result.failedBeats, qint64(0));
}

void TestPressTiming::fastestSongOnTheBeat_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("quiet, in a window") << false << false;
    QTest::newRow("quiet, fullscreen") << false << true;
    QTest::newRow("busy, in a window") << true << false;
    QTest::newRow("busy, fullscreen") << true << true;
}

void TestPressTiming::fastestSongOnTheBeat()
{
    QFETCH(bool, busy);
    QFETCH(bool, fullScreen);

    QString fastestFile;
    int fastestBpm = 0;
    const QMap<QString, QByteArray> files = shippedSongFiles();
    for (const QString& file : files.keys()) {
        Song song;
        QVERIFY(song.loadFile(QString(HONKARAMA_SOURCE_DIR "/songs/") + file));
        if (song.bpm > fastestBpm) {
            fastestBpm = song.bpm;
            fastestFile = file;
        }
    }
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { fastestFile, files.value(fastestFile) } }));
    Song fastest;
    QVERIFY(fastest.loadFile(dir.filePath("songs/" + fastestFile)));
    BusyMachine load(busy ? BusyLoops : 0, cores().game);
    GameProcess game(dir.path());
    QVERIFY(startAtTheSongList(game));

    Play result;
    QVERIFY(play(game, fastest, PlayerStrokes::strokesAt(fastest.notes, 0.0), &result, fullScreen));
    const QString noteCount = QString::number(SongChecks::playedNotes(fastest.notes).size());
    QVERIFY2(result.notesStruck == noteCount + " of " + noteCount, qPrintable(result.describe()));
    QCOMPARE(result.failedBeats, qint64(0));
}

// The test and the X server it starts keep off the game's cores. QtTest
// gives a test function five minutes, rows and all; the shipped songs take
// a quarter of an hour in real time.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(WalkTimeoutMs));
    Cores::pinThisProcess(cores().others);
    PrivateDisplay display;
    if (!display.start(ScreenSize))
        qWarning("no display of the test's own: running on the shared one");
    QApplication application(argc, argv);
    TestPressTiming test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_presstiming.moc"
