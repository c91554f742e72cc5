// Whole songs played through the real program as a player plays them: keys
// go down and up through the X server, which repeats a held key as it does
// for every player, while busy loops keep the machine loaded. Every note
// must count once, a held note must stay held however long its key is
// down, and the score must be what the rules give for the keys' timing,
// also where the player switches fullscreen on and off in the middle of
// the song.

#include "BusyMachine.h"
#include "FileContent.h"
#include "Game.h"
#include "GameProcess.h"
#include "PlayerStrokes.h"
#include "ScreenText.h"
#include "Screens.h"
#include "Song.h"
#include "SongChecks.h"
#include "WindowManager.h"
#include "XKeyboard.h"

#include <QFile>
#include <QTemporaryDir>
#include <QScopedPointer>
#include <QtTest>
#include <cmath>

using namespace PlayerStrokes;

namespace {

const int BusyLoops = 2;
// Once the song is over, its score and streak stand through the run-out.
const double ReadStatusAfterEnd = 2.0;
// Where the game writes its streak, from the window's left edge.
const int StatusMargin = 10;
const QString SongFileName = QStringLiteral("song.song");
const QString SaintsFile = QStringLiteral("songs/when-the-saints-go-marching-in.song");
// The keys of a switch of fullscreen are typed this far apart.
const double SwitchKeyGapMs = 30.0;

// Fullscreen switched on and off at the given beats, with F11 and
// Alt+Enter by turns.
QList<XKeyboard::Stroke> switchSchedule(const Song& song, const QList<double>& beats)
{
    QList<XKeyboard::Stroke> schedule;
    for (int i = 0; i < beats.size(); ++i) {
        const double at = msAtBeat(song, beats.at(i));
        const QStringList keys = i % 2 == 0 ? QStringList{ "F11" } : QStringList{ "Alt_L", "Return" };
        for (int k = 0; k < keys.size(); ++k)
            schedule << XKeyboard::Stroke{ at + k * SwitchKeyGapMs, keys.at(k), true };
        for (int k = keys.size() - 1; k >= 0; --k)
            schedule << XKeyboard::Stroke{ at + (2 * keys.size() - 1 - k) * SwitchKeyGapMs, keys.at(k), false };
    }
    return schedule;
}

// The notes' keys as the player strikes them, and the switches of
// fullscreen among them.
QList<XKeyboard::Stroke> keyScheduleWithSwitches(const Song& song, const QList<Stroke>& strokes,
                                                 const QList<double>& switchesAt)
{
    QList<XKeyboard::Stroke> schedule = keySchedule(song, strokes) + switchSchedule(song, switchesAt);
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const XKeyboard::Stroke& a, const XKeyboard::Stroke& b) { return a.atMs < b.atMs; });
    return schedule;
}

// Two rests, then the given notes each held over `length` slots with a
// rest after each, then the rests a song ends with.
QVector<int> heldNotes(const QVector<int>& notes, int length)
{
    QVector<int> song{ 0, 0 };
    for (int note : notes) {
        for (int slot = 0; slot < length; ++slot)
            song << note;
        song << 0;
    }
    return song << 0 << 0 << 0;
}

} // namespace

using namespace Screens;

class TestRealPlay : public QObject
{
    Q_OBJECT
private slots:
    void holdsEveryNoteToItsEnd_data();
    void holdsEveryNoteToItsEnd();
};

void TestRealPlay::holdsEveryNoteToItsEnd_data()
{
    QTest::addColumn<QByteArray>("songFile");
    QTest::addColumn<double>("holdPastEnd");
    // Where fullscreen is switched on or off, in beats of the song; with a
    // window manager on the display, as on a desktop, where there are any.
    QTest::addColumn<QList<double>>("switchesAt");

    // Note 1 over slots 3 to 10 at 120 BPM, its key down for 4 s: far past
    // the server's first repeat, and on past the note's end.
    QTest::newRow("one lane, a key held 4 s")
        << songText("Long Hold", 120, "EASY", { 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0 }) << 0.15
        << QList<double>();
    QTest::newRow("two lanes, each held 2.4 s")
        << songText("Two Lanes", 150, "MEDIUM", heldNotes({ 1, 2, 1, 2 }, 6)) << 0.0 << QList<double>();
    // Both switches while a note is held: the key stays down through them.
    QTest::newRow("two lanes, fullscreen on and off during held notes")
        << songText("Two Lanes", 150, "MEDIUM", heldNotes({ 1, 2, 1, 2 }, 6)) << 0.0 << QList<double>{ 5.0, 19.0 };
    QTest::newRow("three lanes, each held 2.3 s")
        << songText("Three Lanes", 180, "HARD", heldNotes({ 1, 2, 3, 2 }, 7)) << 0.0 << QList<double>();
    QTest::newRow("four lanes, each held 2.4 s")
        << songText("Four Lanes", 150, "INSANE", heldNotes({ 4, 3, 2, 1 }, 6)) << 0.0 << QList<double>();
    // The shipped song with the longest held notes, 2.8 s at most.
    QTest::newRow("When the Saints Go Marching In") << readFile(SaintsFile) << 0.0 << QList<double>();
}

void TestRealPlay::holdsEveryNoteToItsEnd()
{
    QFETCH(QByteArray, songFile);
    QFETCH(double, holdPastEnd);
    QFETCH(QList<double>, switchesAt);
    QVERIFY(!songFile.isEmpty());
    QScopedPointer<WindowManager> windowManager;
    if (!switchesAt.isEmpty()) {
        windowManager.reset(new WindowManager);
        QVERIFY(windowManager->start());
    }

    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { SongFileName, songFile } }));
    Song song;
    QVERIFY(song.loadFile(dir.filePath("songs/" + SongFileName)));
    const QList<Stroke> strokes = strokesFor(song.notes, holdPastEnd);
    const ScoreBand band = scoreBandFor(song, strokes);

    BusyMachine busy(BusyLoops);
    GameProcess game(dir.path());
    QVERIFY(game.start());
    const QString window = game.waitForWindow();
    QVERIFY(!window.isEmpty());
    XKeyboard keyboard;
    QVERIFY(keyboard.isOpen());
    QVERIFY(keyboard.repeatsHeldKeys());

    QVERIFY(waitForScreen(game, window, "title screen", showsTitleScreen));
    game.keys(window, { "space" });
    QVERIFY(waitForScreen(game, window, "main menu", showsMainMenu));
    game.keys(window, { "Return" });
    QVERIFY(waitForScreen(game, window, "song selection", showsSongSelection));

    QElapsedTimer sinceStart;
    sinceStart.start();
    keyboard.play(keyScheduleWithSwitches(song, strokes, switchesAt));
    const double readAtMs = msAtBeat(song, song.notes.size() + ReadStatusAfterEnd);
    QTest::qWait(qMax(0, int(readAtMs - sinceStart.elapsed())));
    const QImage shot = screenshot(window);
    QVERIFY(waitForScreen(game, window, "results after the song", showsResults));
    game.keys(window, { "Escape" });
    QVERIFY(waitForScreen(game, window, "main menu after the song", showsMainMenu));
    game.keys(window, { "Up", "Return" });
    QVERIFY(game.waitForFinished());
    QCOMPARE(game.exitCode(), 0);

    const ScreenText status(QFont("Sans", 30, 75, false));
    const qint64 streak = status.readNumber(shot, QPoint(StatusMargin, status.lineHeight()));
    const qint64 score = status.readNumber(
        shot, QPoint(shot.width() - status.width(QStringLiteral("000000000")), status.lineHeight()));
    const QStringList console = game.console();
    const int failedBeats = console.count(QStringLiteral("failed beat"));
    const QString saved = QDir::temp().filePath("honkarama-realplay-status.png");
    shot.save(saved);
    const QString outcome = QString("%1 failed beats, streak %2 of %3 notes, score %4 (allowed %5 to %6); "
                                   "the screen at the end: %7")
                               .arg(failedBeats).arg(streak).arg(strokes.size()).arg(score)
                               .arg(band.lowest).arg(band.highest).arg(saved);
    qInfo("%s", qPrintable(outcome));
    QVERIFY2(failedBeats == 0, qPrintable(outcome));
    QVERIFY2(streak == strokes.size(), qPrintable(outcome));
    QVERIFY2(score >= band.lowest && score <= band.highest, qPrintable(outcome));
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestRealPlay)
#include "tst_realplay.moc"
