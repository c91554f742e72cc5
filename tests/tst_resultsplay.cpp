// The results of real plays, read back from the real window: one game,
// started from a folder laid out like the repository root, plays one song
// several times through the X server's keyboard while busy loops load the
// machine. Each play's results must be what its keys make of it: every
// note struck, a note missed, keys a known number of milliseconds late; a
// better play must set a new best, a worse one must leave the record; and
// a song quit with Escape and Y must show no results and enter nothing.

#include "BusyMachine.h"
#include "FileContent.h"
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

const int BusyLoops = 2;
// Two easy songs are listed first, so the song played is the third, two
// steps down the list.
const QString SongFile = QStringLiteral("results.song");
const char* const SongName = "Results Walk";
// Six notes at 120 beats a minute, two of them held, each struck from half
// a beat before its beat to half a beat after.
const QVector<int> Notes{ 0, 0, 1, 0, 2, 2, 0, 1, 0, 2, 0, 1, 1, 1, 0, 2, 0, 0, 0 };
const int Bpm = 120;
// The lone note left unplayed in the play with a miss: three notes struck
// before it, two after.
const int MissedSlot = 9;
// Keys that go down this late after their note's beat, in the middle of
// the late half beat that takes them at 120 beats a minute. The game's
// clock starts when the Return that starts it has made its way through a
// busy machine, and each key comes as late as that machine makes it: the
// mean moves by as much as a key's effect may, but stays late, and far
// from the beat.
const double LateMs = 125.0;
const double MeanToleranceMs = PlayerStrokes::KeyToleranceMs;
// The worse play strikes only the first notes.
const int NotesOfTheWorsePlay = 2;
// The quit play quits in the middle of the song.
const double QuitAtBeat = 8.3;
const QString RecordsFile = QStringLiteral("player-data/honkarama/records.json");

// The figures of a results screen, as read from its picture.
struct Results
{
    qint64 score = -1;
    qint64 streak = -1;
    QString notesStruck;
    qint64 failedBeats = -1;
    qint64 meanMs = 0; // signed, positive late
    bool timingRead = false;
    qint64 bestScore = -1;
    bool newBestScore = false;
    qint64 bestStreak = -1;
    bool newBestStreak = false;

    QString describe() const
    {
        return QString("score %1, streak %2, notes struck %3, failed beats %4, timing %5 ms%6, "
                       "best score %7%8, best streak %9%10")
            .arg(score).arg(streak).arg(notesStruck).arg(failedBeats).arg(meanMs)
            .arg(timingRead ? "" : " (unread)").arg(bestScore).arg(newBestScore ? " (new)" : "")
            .arg(bestStreak).arg(newBestStreak ? " (new)" : "");
    }
};

// A best with its mark: the number, and whether "New best …!" follows it.
qint64 readBest(const QImage& shot, Line line, const QString& mark, bool* marked)
{
    const qint64 value = lineText().readNumber(shot, valueOrigin(line));
    *marked = lineText().shows(shot, QString("%1  %2").arg(value).arg(mark), valueOrigin(line));
    return value;
}

Results readResults(const QImage& shot)
{
    Results results;
    results.score = readNumber(shot, Score);
    results.streak = readNumber(shot, Streak);
    results.notesStruck = readNotesStruck(shot, SongChecks::playedNotes(Notes).size());
    results.failedBeats = readNumber(shot, FailedBeats);
    const TimingRead timing = readTiming(shot);
    results.timingRead = timing.read;
    results.meanMs = timing.meanMs;
    results.bestScore = readBest(shot, BestScore, "New best score!", &results.newBestScore);
    results.bestStreak = readBest(shot, BestStreak, "New best streak!", &results.newBestStreak);
    return results;
}

// Whether the results screen is the one of this song, with the records.
bool showsTheSongsResults(const QImage& shot)
{
    const ScreenText title(QFont("Sans", 40, 75, false));
    const QString name = QString::fromLatin1(SongName);
    const QPoint titleAt(int(Screens::WindowSize.width() / 2.0 - title.width(name) / 2.0), title.lineHeight());
    if (!title.shows(shot, name, titleAt))
        return false;
    for (int line = Difficulty; line < LineCount; ++line) {
        const QString& label = LineLabels.at(line);
        const QPoint at(ResultsScreen::labelRight(Screens::WindowSize) - lineText().width(label),
                        ResultsScreen::baseline(line, LineCount, Screens::WindowSize));
        if (!lineText().shows(shot, label, at))
            return false;
    }
    return lineText().shows(shot, "MEDIUM", valueOrigin(Difficulty));
}

QList<PlayerStrokes::Stroke> allStrokes()
{
    return PlayerStrokes::strokesFor(Notes, 0.0);
}

QList<PlayerStrokes::Stroke> withoutSlot(QList<PlayerStrokes::Stroke> strokes, int slot)
{
    strokes.erase(std::remove_if(strokes.begin(), strokes.end(),
                                 [slot](const PlayerStrokes::Stroke& stroke) { return stroke.firstSlot == slot; }),
                  strokes.end());
    return strokes;
}

// Every key down `lateMs` after its note's first beat.
QList<PlayerStrokes::Stroke> lateBy(QList<PlayerStrokes::Stroke> strokes, const Song& song, double lateMs)
{
    for (PlayerStrokes::Stroke& stroke : strokes)
        stroke.downAt = stroke.firstSlot + lateMs / PlayerStrokes::beatMs(song);
    return strokes;
}

QStringList endLines(GameProcess& game)
{
    return game.console().filter(QRegularExpression("^Score "));
}

} // namespace

using namespace Screens;

class TestResultsPlay : public QObject
{
    Q_OBJECT
private slots:
    void resultsOfRealPlays();

private:
    // From the song list, with the song highlighted: Return, then the
    // strokes. True once the song's results show, read into `results`,
    // with the score the rules give for the strokes.
    bool play(const QList<PlayerStrokes::Stroke>& strokes, Results* results, const QString& name);
    bool openSongList(const QString& name);

    GameProcess* game = nullptr;
    QString window;
    Song song;
    QImage lastShot;
};

bool TestResultsPlay::play(const QList<PlayerStrokes::Stroke>& strokes, Results* results, const QString& name)
{
    XKeyboard keyboard;
    if (!keyboard.isOpen())
        return false;
    keyboard.play(PlayerStrokes::keySchedule(song, strokes));
    if (!waitForScreen(*game, window, "results of " + name, showsResults, &lastShot))
        return false;
    const QString saved = QDir::temp().filePath(QString("honkarama-results-%1.png").arg(QString(name).replace(' ', '-')));
    lastShot.save(saved);
    *results = readResults(lastShot);
    qInfo("%s: %s (%s)", qPrintable(name), qPrintable(results->describe()), qPrintable(saved));
    const PlayerStrokes::ScoreBand band = PlayerStrokes::scoreBandFor(song, strokes);
    return showsTheSongsResults(lastShot) && results->score >= band.lowest && results->score <= band.highest;
}

// Waits for the song list and for its picture to settle.
bool TestResultsPlay::openSongList(const QString& name)
{
    if (!waitForScreen(*game, window, name, showsSongSelection, &lastShot))
        return false;
    QTest::qWait(200);
    lastShot = screenshot(window);
    return true;
}

void TestResultsPlay::resultsOfRealPlays()
{
    QTemporaryDir dir;
    QByteArray songFile = PlayerStrokes::songText(SongName, Bpm, "MEDIUM", Notes);
    QVERIFY(prepareGameDirectory(dir.path(), { { "a-first.song", PlayerStrokes::songText("First", 100, "EASY", { 0, 1, 0, 0 }) },
                                               { "b-second.song", PlayerStrokes::songText("Second", 100, "EASY", { 0, 1, 0, 0 }) },
                                               { SongFile, songFile } }));
    QVERIFY(song.loadFile(dir.filePath("songs/" + SongFile)));
    const int noteCount = SongChecks::playedNotes(Notes).size();
    const QString records = dir.filePath(RecordsFile);

    BusyMachine busy(BusyLoops);
    GameProcess process(dir.path());
    game = &process;
    QVERIFY(game->start());
    window = game->waitForWindow();
    QVERIFY(!window.isEmpty());
    QVERIFY(waitForScreen(*game, window, "title screen", showsTitleScreen));
    game->keys(window, { "space" });
    QVERIFY(waitForScreen(*game, window, "main menu", showsMainMenu));
    game->keys(window, { "Return" });
    QVERIFY(openSongList("song list"));
    game->keys(window, { "Down", "Down" });
    QTest::qWait(200);

    // A missed note: its beat fails and the streak breaks there. The first
    // play of the song sets its first record.
    Results missed;
    QVERIFY2(play(withoutSlot(allStrokes(), MissedSlot), &missed, "a play with a missed note"),
             qPrintable(missed.describe()));
    QCOMPARE(missed.notesStruck, QString("%1 of %2").arg(noteCount - 1).arg(noteCount));
    QCOMPARE(missed.failedBeats, qint64(1));
    QCOMPARE(missed.streak, qint64(3));
    QVERIFY(missed.timingRead);
    QCOMPARE(missed.bestScore, missed.score);
    QCOMPARE(missed.bestStreak, missed.streak);
    QVERIFY(missed.newBestScore && missed.newBestStreak);

    // Return: the song list with the song highlighted, its record below;
    // Return there plays it again.
    game->keys(window, { "Return" });
    QVERIFY(openSongList("song list after the results"));
    QVERIFY2(showsRecord(lastShot, int(missed.score), int(missed.streak)), "the record line of the first play");

    // Every note struck, each key 125 ms after its beat: a better play.
    Results late;
    const QList<PlayerStrokes::Stroke> lateStrokes = lateBy(allStrokes(), song, LateMs);
    QVERIFY2(play(lateStrokes, &late, "a perfect play 125 ms late"), qPrintable(late.describe()));
    QCOMPARE(late.notesStruck, QString("%1 of %1").arg(noteCount));
    QCOMPARE(late.failedBeats, qint64(0));
    QCOMPARE(late.streak, qint64(noteCount));
    QVERIFY2(late.timingRead && late.meanMs > 0 && qAbs(late.meanMs - LateMs) < MeanToleranceMs, qPrintable(late.describe()));
    QVERIFY2(late.score > missed.score, qPrintable(late.describe()));
    QCOMPARE(late.bestScore, late.score);
    QCOMPARE(late.bestStreak, late.streak);
    QVERIFY(late.newBestScore && late.newBestStreak);
    game->keys(window, { "Return" });
    QVERIFY(openSongList("song list after the better play"));
    QVERIFY2(showsRecord(lastShot, int(late.score), int(late.streak)), "the record line of the better play");

    // A worse play: no mark, the record as it was.
    Results worse;
    QVERIFY2(play(allStrokes().mid(0, NotesOfTheWorsePlay), &worse, "a worse play"), qPrintable(worse.describe()));
    QCOMPARE(worse.notesStruck, QString("%1 of %2").arg(NotesOfTheWorsePlay).arg(noteCount));
    QVERIFY2(worse.score < late.score, qPrintable(worse.describe()));
    QCOMPARE(worse.bestScore, late.score);
    QCOMPARE(worse.bestStreak, late.streak);
    QVERIFY(!worse.newBestScore && !worse.newBestStreak);
    const QByteArray recordsAfterBest = readFile(records);
    QVERIFY(!recordsAfterBest.isEmpty());

    // Escape: the main menu, then the song list through "Start Game", on
    // the song played last.
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen(*game, window, "main menu after the results", showsMainMenu));
    game->keys(window, { "Return" });
    QVERIFY(openSongList("song list from the menu"));
    QTest::qWait(300);
    QVERIFY2(showsRecord(screenshot(window), int(late.score), int(late.streak)), "the record after the worse play");

    // Escape and Y in the middle of the song: straight to the menu, no
    // results, nothing entered.
    XKeyboard keyboard;
    QVERIFY(keyboard.isOpen());
    const double quitMs = PlayerStrokes::msAtBeat(song, QuitAtBeat);
    QList<XKeyboard::Stroke> quitting = PlayerStrokes::keySchedule(song, allStrokes().mid(0, 3));
    quitting << XKeyboard::Stroke{ quitMs, "Escape", true } << XKeyboard::Stroke{ quitMs + 50, "Escape", false }
             << XKeyboard::Stroke{ quitMs + 300, "y", true } << XKeyboard::Stroke{ quitMs + 350, "y", false };
    keyboard.play(quitting);
    QVERIFY(waitForScreen(*game, window, "main menu after quitting", showsMainMenu));
    QCOMPARE(readFile(records), recordsAfterBest);

    game->keys(window, { "Up", "Return" });
    QVERIFY(game->waitForFinished());
    QCOMPARE(game->exitCode(), 0);
    // One line for each play that went to its end.
    QCOMPARE(endLines(*game),
             (QStringList{ QString("Score %1, longest streak %2; best so far: score %1, longest streak %2")
                               .arg(missed.score).arg(missed.streak),
                           QString("Score %1, longest streak %2; best so far: score %1, longest streak %2")
                               .arg(late.score).arg(late.streak),
                           QString("Score %1, longest streak %2; best so far: score %3, longest streak %4")
                               .arg(worse.score).arg(worse.streak).arg(late.score).arg(late.streak) }));
    game = nullptr;
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestResultsPlay)
#include "tst_resultsplay.moc"
