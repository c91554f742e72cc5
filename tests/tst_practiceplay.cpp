// Practices played through the real window, their keys through the X
// server while busy loops load the machine: a song of 200 BPM at half
// speed with every key on the beats of 100 BPM; a song from bar 16, where
// a note held over the bar's first slot is not judged; and a loop of bars
// 8 to 11 played twice, which goes on until the player quits it from the
// pause menu. No practice is entered in the records, nor in the timing of
// the last plays, nor in the list of songs played.

#include "BusyMachine.h"
#include "FieldScene.h"
#include "Game.h"
#include "GameProcess.h"
#include "PlayerStrokes.h"
#include "ResultsReading.h"
#include "ResultsScreen.h"
#include "ScreenText.h"
#include "Screens.h"
#include "XKeyboard.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using namespace ResultsReading;
using namespace Screens;

const int BusyLoops = 2;

// All of them EASY, found in the list by their names.
const char* const HalfSpeedName = "Half Speed";
const int HalfSpeedBpm = 200;
const QVector<int> HalfSpeedNotes{ 0, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0 };

const char* const LoopName = "Loop Walk";
const int LoopBpm = 200;
// Bars 8 to 11 are slots 28 to 43: six notes there, one of them held.
const QVector<int> LoopNotes = [] {
    QVector<int> notes(48, 0);
    for (int slot : { 2, 20, 28, 30, 32, 33, 36, 40, 42, 46 })
        notes[slot] = 1;
    return notes;
}();
const int LoopFirstBar = 8;
const int LoopLastBar = 11;

const char* const SixteenName = "Sixteen Bars";
const int SixteenBpm = 120;
// Bar 16 starts at slot 60; the note of slots 58 to 61 is held over it.
const QVector<int> SixteenNotes = [] {
    QVector<int> notes(72, 0);
    for (int slot : { 2, 10, 40, 58, 59, 60, 61, 63, 65, 66, 68 })
        notes[slot] = 1;
    return notes;
}();
const int SixteenStartBar = 16;
const int SixteenStartSlot = 60;

// Keys down this far after their beats, in beats: the results tell how far
// in the player's milliseconds, twice as many at half speed as in the
// song's.
const double LateBeats = 0.35;

// A practice's results: the figures, and what was practised in place of
// the records; a loop's over its passes.
const int PracticeLineCount = 7;
enum PracticeLine { PDifficulty, PScore, PStreak, PNotesStruck, PFailedBeats, PTiming, Described };

QPoint practiceValueOrigin(PracticeLine line)
{
    return QPoint(ResultsScreen::valueLeft(WindowSize), ResultsScreen::baseline(line, PracticeLineCount, WindowSize));
}

bool showsCentred(const QImage& shot, const ScreenText& text, const QString& line, int baseline)
{
    return text.shows(shot, line, QPoint(WindowSize.width() / 2 - text.width(line) / 2, baseline));
}

QString expectedLine;

bool showsPracticeResults(const QImage& shot)
{
    return allOf(shot, TitleBarCorners, isTitleBarOrange)
        && showsCentred(shot, lineText(), expectedLine, ResultsScreen::baseline(Described, PracticeLineCount, WindowSize));
}

bool showsLoopResults(const QImage& shot)
{
    return allOf(shot, TitleBarCorners, isTitleBarOrange)
        && showsCentred(shot, lineText(), expectedLine, ResultsScreen::loopLineBaseline(WindowSize));
}

bool showsPauseMenu(const QImage& shot)
{
    const ScreenText large(QFont("Sans", 60, 75, false));
    return showsCentred(shot, large, "Paused", Game::PausedBaseline);
}

// The strokes of every note from `firstSlot` on, before `endSlot`, late by
// LateBeats, on a clock of `bpm` whose count-in starts at `startsAt`, from
// `passMs` after the Return that starts the practice.
QList<XKeyboard::Stroke> strokesFrom(const QVector<int>& notes, int firstSlot, int endSlot, double startsAt, int bpm,
                                     double passMs = 0.0)
{
    const double beatMs = 60000.0 / bpm;
    QList<XKeyboard::Stroke> schedule;
    for (const PlayerStrokes::Stroke& stroke : PlayerStrokes::strokesAt(notes, LateBeats)) {
        if (stroke.firstSlot < firstSlot || stroke.firstSlot >= endSlot)
            continue;
        schedule << XKeyboard::Stroke{ passMs + (stroke.downAt - startsAt) * beatMs, "1", true }
                 << XKeyboard::Stroke{ passMs + (stroke.upAt - startsAt) * beatMs, "1", false };
    }
    return schedule;
}

int notesFrom(const QVector<int>& notes, int firstSlot, int endSlot)
{
    int count = 0;
    for (const SongChecks::PlayedNote& played : SongChecks::playedNotes(notes))
        count += played.firstSlot >= firstSlot && played.firstSlot < endSlot ? 1 : 0;
    return count;
}

QStringList repeated(const QString& key, int times)
{
    QStringList keys;
    for (int i = 0; i < times; ++i)
        keys << key;
    return keys;
}

} // namespace

class TestPracticePlay : public QObject
{
    Q_OBJECT
private slots:
    void practicesThroughTheWindow();

private:
    // The song `name`, found in the song list, set up with F2 and `keys`.
    bool setUp(const QStringList& keys, const QString& name);
    bool playAndRead(const QList<XKeyboard::Stroke>& strokes, bool (*shows)(const QImage&), const QString& name);
    void checkNothingKept();

    GameProcess* game = nullptr;
    QString window;
    QString dir;
    QImage lastShot;
};

bool TestPracticePlay::setUp(const QStringList& keys, const QString& name)
{
    // Found by the first word of its name.
    QTest::qWait(200);
    QStringList typed;
    for (const QChar letter : name.section(' ', 0, 0).toLower())
        typed << QString(letter);
    game->keys(window, typed);
    QTest::qWait(300);
    game->keys(window, { "F2" });
    QTest::qWait(300);
    game->keys(window, keys);
    QTest::qWait(300);
    lastShot = screenshot(window);
    lastShot.save(QDir::temp().filePath("honkarama-practice-set-up-" + QString(name).replace(' ', '-') + ".png"));
    const ScreenText title(QFont("Sans", 40, 75, false));
    const QString text = "Practice: " + name;
    return title.shows(lastShot, text, QPoint(int(WindowSize.width() / 2.0 - title.width(text) / 2.0), title.lineHeight()));
}

// Return, then the strokes; true once the results show.
bool TestPracticePlay::playAndRead(const QList<XKeyboard::Stroke>& strokes, bool (*shows)(const QImage&),
                                   const QString& name)
{
    XKeyboard keyboard;
    if (!keyboard.isOpen())
        return false;
    QList<XKeyboard::Stroke> schedule{ { 0.0, "Return", true }, { 0.0, "Return", false } };
    schedule << strokes;
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const XKeyboard::Stroke& a, const XKeyboard::Stroke& b) { return a.atMs < b.atMs; });
    keyboard.play(schedule);
    if (!waitForScreen(*game, window, name, shows, &lastShot))
        return false;
    QTest::qWait(300);
    lastShot = screenshot(window);
    lastShot.save(QDir::temp().filePath("honkarama-" + QString(name).replace(' ', '-') + ".png"));
    return true;
}

void TestPracticePlay::checkNothingKept()
{
    for (const char* file : { "records.json", "timing.json", "song-list.json" })
        QVERIFY2(!QFile::exists(dir + "/player-data/honkarama/" + file), file);
    QVERIFY(game->console().filter(QRegularExpression("^Score ")).isEmpty());
}

void TestPracticePlay::practicesThroughTheWindow()
{
    QTemporaryDir temporary;
    dir = temporary.path();
    QVERIFY(prepareGameDirectory(dir, { { "a.song", PlayerStrokes::songText(HalfSpeedName, HalfSpeedBpm, "EASY", HalfSpeedNotes) },
                                        { "b.song", PlayerStrokes::songText(LoopName, LoopBpm, "EASY", LoopNotes) },
                                        { "c.song", PlayerStrokes::songText(SixteenName, SixteenBpm, "EASY", SixteenNotes) } }));
    BusyMachine busy(BusyLoops);
    GameProcess process(dir);
    game = &process;
    QVERIFY(startAtTheMainMenu(*game, &window));
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen(*game, window, "song list", showsSongSelection, &lastShot));

    // Half speed, every key on the beats of 100 BPM: every note struck,
    // the timing twice the song's milliseconds.
    QVERIFY(setUp(repeated("Left", 10), HalfSpeedName));
    expectedLine = "Practice at 50 %";
    const SongBeat fastBeat(HalfSpeedBpm);
    QVERIFY(playAndRead(strokesFrom(HalfSpeedNotes, 0, HalfSpeedNotes.size(), -fastBeat.leadInSlots(), HalfSpeedBpm / 2),
                        showsPracticeResults, "practice at half speed"));
    const int halfSpeedNotes = SongChecks::playedNotes(HalfSpeedNotes).size();
    QVERIFY(lineText().shows(lastShot, QString("%1 of %1").arg(halfSpeedNotes), practiceValueOrigin(PNotesStruck)));
    QCOMPARE(lineText().readNumber(lastShot, practiceValueOrigin(PFailedBeats)), qint64(0));
    const TimingRead timing = readTiming(lastShot, practiceValueOrigin(PTiming));
    const double lateMs = LateBeats * 60000.0 / (HalfSpeedBpm / 2);
    QVERIFY2(timing.read && qAbs(timing.meanMs - lateMs) < lateMs / 4,
             qPrintable(QString("%1 ms late, %2 expected").arg(timing.meanMs).arg(lateMs)));
    checkNothingKept();

    // From bar 16: the count-in's four beats before slot 60, the note held
    // over it passed by, the first note judged the first to start from
    // there.
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen(*game, window, "song list after half speed", showsSongSelection, &lastShot));
    QVERIFY(setUp(QStringList{ "Down" } + repeated("Right", SixteenStartBar - 1), SixteenName));
    expectedLine = QString("Practice at 100 %, from bar %1").arg(SixteenStartBar);
    const double countInAt = SixteenStartSlot - SongBeat::CountInBeats;
    // The held note's key too, on the bar's first slot: it strikes nothing.
    QList<XKeyboard::Stroke> sixteen = strokesFrom(SixteenNotes, SixteenStartSlot, SixteenNotes.size(), countInAt, SixteenBpm);
    const double barMs = (SixteenStartSlot - countInAt + 0.05) * 60000.0 / SixteenBpm;
    sixteen << XKeyboard::Stroke{ barMs, "1", true } << XKeyboard::Stroke{ barMs + 300, "1", false };
    QVERIFY(playAndRead(sixteen, showsPracticeResults, "practice from bar 16"));
    const int fromBar = notesFrom(SixteenNotes, SixteenStartSlot, SixteenNotes.size());
    QCOMPARE(fromBar, 3);
    QVERIFY2(lineText().shows(lastShot, QString("%1 of %1").arg(fromBar), practiceValueOrigin(PNotesStruck)),
             "the notes from bar 16 on, all struck");
    QCOMPARE(lineText().readNumber(lastShot, practiceValueOrigin(PFailedBeats)), qint64(0));
    QCOMPARE(lineText().readNumber(lastShot, practiceValueOrigin(PStreak)), qint64(fromBar));
    checkNothingKept();

    // Bars 8 to 11 looped, every note struck in two passes; then, in the
    // third pass, after the song would have ended unlooped, the pause
    // menu, where the loop ends with "Quit to the song list".
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen(*game, window, "song list after bar 16", showsSongSelection, &lastShot));
    QVERIFY(setUp(QStringList{ "Down" } + repeated("Right", LoopFirstBar - 1) + QStringList{ "Down", "Right", "Down" }
                      + repeated("Right", LoopLastBar - LoopFirstBar),
                  LoopName));
    expectedLine = QString("Practice at 100 %, bars %1 to %2 looped").arg(LoopFirstBar).arg(LoopLastBar);
    const int loopStart = (LoopFirstBar - 1) * 4;
    const int loopEnd = LoopLastBar * 4;
    const double loopCountIn = loopStart - SongBeat::CountInBeats;
    const double passMs = (loopEnd - loopCountIn) * 60000.0 / LoopBpm;
    // Unlooped, the song would end with its run-out this long after the
    // Return.
    const double unloopedEndMs = (LoopNotes.size() + SongPlay::RunOutBeats - loopCountIn) * 60000.0 / LoopBpm;
    const double pauseMs = 2 * passMs + passMs / 2;
    QVERIFY(pauseMs > unloopedEndMs + 1000);
    QList<XKeyboard::Stroke> loop = strokesFrom(LoopNotes, loopStart, loopEnd, loopCountIn, LoopBpm);
    loop << strokesFrom(LoopNotes, loopStart, loopEnd, loopCountIn, LoopBpm, passMs);
    loop << XKeyboard::Stroke{ pauseMs, "Escape", true } << XKeyboard::Stroke{ pauseMs + 50, "Escape", false };
    QVERIFY(playAndRead(loop, showsPauseMenu, "a loop paused in its third pass"));
    game->keys(window, { "Down", "Down", "Down", "Return" });
    QVERIFY(waitForScreen(*game, window, "the loop's passes", showsLoopResults, &lastShot));
    QTest::qWait(300);
    lastShot = screenshot(window);
    lastShot.save(QDir::temp().filePath("honkarama-loop-passes.png"));
    const int loopNotes = notesFrom(LoopNotes, loopStart, loopEnd);
    QCOMPARE(loopNotes, 6);
    const ScreenText passText(FieldScene::textFont(20));
    for (int pass = 1; pass <= 2; ++pass) {
        const QPoint origin(ResultsScreen::PassMargin, ResultsScreen::passBaseline(pass - 1, WindowSize));
        const QString before = QString("Pass %1: ").arg(pass);
        const qint64 score = passText.readNumber(lastShot, origin, before);
        const QString line = before + QString("%1 points, %2 of %2 struck, 0 failed, ").arg(score).arg(loopNotes);
        QVERIFY2(score > 0 && passText.shows(lastShot, line, origin), qPrintable(line));
    }
    // The third pass was cut short: not listed.
    QVERIFY(!passText.shows(lastShot, "Pass 3: ", QPoint(ResultsScreen::PassMargin, ResultsScreen::passBaseline(2, WindowSize))));
    checkNothingKept();

    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen(*game, window, "main menu after the practices", showsMainMenu));
    game->keys(window, { "Up", "Return" });
    QVERIFY(game->waitForFinished());
    QCOMPARE(game->exitCode(), 0);
    game = nullptr;
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestPracticePlay)
#include "tst_practiceplay.moc"
