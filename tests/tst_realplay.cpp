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

namespace {

const int BusyLoops = 2;
// A key goes down in the middle of the time its note takes it: from half
// a beat before the note's first beat to half a beat after, or, where the
// two slots before the note are alike, from the beat itself. A press less
// than a millisecond after the beat aims at the slot after the note, so
// where the half beat before is open the key goes down a quarter of a beat
// before the beat. Either way the key may come as late or as early as a
// loaded machine makes it.
const double PressWhereEarlyHalfOpen = -0.25;
const double PressWhereEarlyHalfClosed = 0.25;
// And it comes up inside the note's last slot, where letting go costs
// nothing.
const double ReleaseInLastSlot = 0.6;
// How far a key's effect may move from its time in the schedule: the X
// server, a loaded machine and the game's 20 ms tick all stand between
// the two.
const double KeyToleranceMs = 100.0;
const double TickMs = 20.0;
const int PointsPerBeat = 100;
const int PointsPerHit = 100;
const int HitsPerFactor = 10;
// Once the song is over, its score and streak stand through the run-out.
const double ReadStatusAfterEnd = 2.0;
// Where the game writes its streak, from the window's left edge.
const int StatusMargin = 10;
const QString SongFileName = QStringLiteral("song.song");
const QString SaintsFile = QStringLiteral("songs/when-the-saints-go-marching-in.song");
// The keys of a switch of fullscreen are typed this far apart.
const double SwitchKeyGapMs = 30.0;

// A note as the player strikes it: the slots it lasts, its key, and when
// (in beats of the song) its key goes down and comes up again.
struct Stroke
{
    int firstSlot;
    int lastSlot;
    int note;
    double downAt;
    double upAt;
};

// Every note of the song, struck around its first beat and let go in its
// last slot, or `holdPastEnd` beats past its end where that is given.
QList<Stroke> strokesFor(const QList<int>& notes, double holdPastEnd)
{
    QList<Stroke> strokes;
    for (const SongChecks::PlayedNote& played : SongChecks::playedNotes(notes)) {
        const int first = played.firstSlot;
        const bool earlyHalfOpen = first >= 2 && notes.at(first - 1) != notes.at(first - 2);
        const double down = first + (earlyHalfOpen ? PressWhereEarlyHalfOpen : PressWhereEarlyHalfClosed);
        const double up = holdPastEnd > 0 ? played.lastSlot + 1 + holdPastEnd : played.lastSlot + ReleaseInLastSlot;
        strokes << Stroke{ first, played.lastSlot, played.note, down, up };
    }
    return strokes;
}

double beatMs(const Song& song)
{
    return 60000.0 / song.bpm;
}

// Milliseconds from the key that starts the game until the song stands at
// `beat`.
double msAtBeat(const Song& song, double beat)
{
    return (beat + Game::LeadInBeats) * beatMs(song);
}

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

// Return starts the game from the song selection; the notes' keys follow,
// and the switches of fullscreen.
QList<XKeyboard::Stroke> keySchedule(const Song& song, const QList<Stroke>& strokes, const QList<double>& switchesAt)
{
    QList<XKeyboard::Stroke> schedule{ { 0.0, "Return", true }, { 0.0, "Return", false } };
    for (const Stroke& stroke : strokes) {
        const QString key = QString::number(stroke.note);
        schedule << XKeyboard::Stroke{ msAtBeat(song, stroke.downAt), key, true }
                 << XKeyboard::Stroke{ msAtBeat(song, stroke.upAt), key, false };
    }
    schedule += switchSchedule(song, switchesAt);
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const XKeyboard::Stroke& a, const XKeyboard::Stroke& b) { return a.atMs < b.atMs; });
    return schedule;
}

struct ScoreBand
{
    qint64 lowest = 0;
    qint64 highest = 0;
};

// What the rules give for the strokes: each hit scores 100 points times the
// multiplier, and a note earns 100 points times the multiplier for every
// beat its key is down inside its slots. A key's time may move by the
// tolerance at either end, and every tick of a held note drops the part of
// a point it earned.
ScoreBand scoreBandFor(const Song& song, const QList<Stroke>& strokes)
{
    ScoreBand band;
    const double toleranceBeats = (KeyToleranceMs + TickMs) / beatMs(song);
    int combo = 0;
    for (const Stroke& stroke : strokes) {
        ++combo;
        const int factor = (combo + HitsPerFactor) / HitsPerFactor;
        // A note earns nothing before its first beat.
        const double heldBeats = qMin(stroke.upAt, stroke.lastSlot + 1.0) - qMax(stroke.downAt, double(stroke.firstSlot));
        const qint64 ticks = qint64(std::ceil((heldBeats * beatMs(song) + KeyToleranceMs) / TickMs)) + 1;
        const double pointsPerBeat = double(PointsPerBeat) * factor;
        band.lowest += PointsPerHit * factor + qint64(std::floor(pointsPerBeat * qMax(0.0, heldBeats - toleranceBeats)))
            - ticks;
        band.highest += PointsPerHit * factor + qint64(std::ceil(pointsPerBeat * (heldBeats + toleranceBeats)));
    }
    return band;
}

QByteArray songText(const char* name, int bpm, const char* difficulty, const QList<int>& notes)
{
    QByteArray text = QByteArray("NAME ") + name + "\nBPM " + QByteArray::number(bpm) + "\nDIFFICULTY " + difficulty
        + "\n";
    for (int note : notes)
        text += QByteArray::number(note) + '\n';
    return text;
}

// Two rests, then the given notes each held over `length` slots with a
// rest after each, then the rests a song ends with.
QList<int> heldNotes(const QList<int>& notes, int length)
{
    QList<int> song{ 0, 0 };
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
    keyboard.play(keySchedule(song, strokes, switchesAt));
    const double readAtMs = msAtBeat(song, song.notes.size() + ReadStatusAfterEnd);
    QTest::qWait(qMax(0, int(readAtMs - sinceStart.elapsed())));
    const QImage shot = screenshot(window);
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
