// The real program played from start to end as a player would, started as
// scripts/play starts it, from a folder laid out like the repository root,
// with the README's sample settings in the player's config folder: keys
// typed through the X server, the screens read back from it, the console,
// the records and the saved songs checked afterwards.

#include "FileContent.h"
#include "GameProcess.h"
#include "PlayerStrokes.h"
#include "Records.h"
#include "ScreenText.h"
#include "Screens.h"
#include "SongListReading.h"
#include "Song.h"
#include "SongChecks.h"
#include "XKeyboard.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A short MEDIUM song. The player misses the lone note in slot 1 on
// purpose and strikes every held note after it. Each held note follows a
// rest that follows another note, so its key counts from half a beat
// before its first beat to half a beat after: a full beat of leeway for
// keys typed through the X server on a busy machine. The key goes down a
// little after the beat, since a busy game notices a key late and judges
// it by where the song stood at its last tick, earlier still. The rests at
// the end keep the last note out of the last two slots, where letting a
// held note go counts as a miss.
const int Bpm = 150;
const QVector<int> Notes = { 0, 1, 0, 2, 2, 0, 1, 1, 0, 2, 2, 0, 1, 1, 0, 0, 0 };
const int MissedSlot = 1;
const double PressAfterBeat = 0.15;
const double ReleaseAfterFirstBeat = 1.5;
const int LeadInBeats = 10;
const QString SongFile = "quick.song";
// The README's sample settings put notes 1 and 2 on D and F. The missed
// note is pressed on 1, note 1's key without them, which then blows
// nothing.
const QStringList PlayerKeys = { "d", "f" };
const QString KeyWithoutSettings = "1";

// The notes of the song, each held note counted once.
int noteCount(const QVector<int>& notes)
{
    int count = 0;
    for (int slot = 0; slot < notes.size(); ++slot)
        count += notes.at(slot) != 0 && (slot == 0 || notes.at(slot - 1) != notes.at(slot));
    return count;
}

// The settings the README shows for playing on D F J K, as a player copies
// them into the settings file.
QByteArray readmeSampleSettings()
{
    QByteArray sample;
    for (const QByteArray& line : readFile(HONKARAMA_SOURCE_DIR "/README.md").split('\n')) {
        if (line == "    key1=D" || (!sample.isEmpty() && line.startsWith("    ")))
            sample += line.mid(4) + '\n';
        else if (!sample.isEmpty())
            break;
    }
    return sample;
}

QByteArray songText(const QVector<int>& notes)
{
    QByteArray text = "NAME Quick Test\nBPM " + QByteArray::number(Bpm) + "\nDIFFICULTY MEDIUM\n";
    for (int note : notes)
        text += QByteArray::number(note) + '\n';
    return text;
}

double beatMs()
{
    return 60000.0 / Bpm;
}

// The song written in the editor: eight beats with a held note, then the
// four from beat 1 pasted twice at beat 8, then the new song's own rests.
const QString NewSongName = QStringLiteral("Test Polka");
const QString NewSongFile = QStringLiteral("test-polka.song");
const QVector<int> NewSongNotes = { 0, 1, 1, 0, 2, 0, 1, 0, 1, 1, 0, 2, 1, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0 };
const QByteArray NewSongText = "NAME Test Polka\nBPM 90\nDIFFICULTY MEDIUM\n0\n1\n1\n0\n2\n0\n1\n0\n1\n1\n0\n2\n1\n1\n"
                               "0\n2\n0\n0\n0\n0\n0\n0\n0\n0\n";
// The library it joins: one song of each difficulty around its own.
const QMap<QString, QByteArray> LibraryAround = {
    { "easy.song", "NAME Easy Tune\nBPM 100\nDIFFICULTY EASY\n0\n1\n0\n" },
    { "medium.song", "NAME Medium Tune\nBPM 100\nDIFFICULTY MEDIUM\n0\n2\n0\n" },
    { "hard.song", "NAME Hard Tune\nBPM 100\nDIFFICULTY HARD\n0\n3\n0\n" },
};
// Where the game writes its streak.
const QFont StatusFont("Sans", 30, 75, false);
const int StatusMargin = 10;
const double ReadStatusAfterEnd = 2.0;

// Milliseconds from the start of the game until slot `slot` reaches the
// strike line.
double slotMs(double slot)
{
    return (slot + LeadInBeats) * beatMs();
}

} // namespace

using namespace Screens;

class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void playsASongThenEditsAndSavesIt();
    void writesANewSongThenPlaysIt();

private:
    bool waitForScreen(const QString& name, bool (*shows)(const QImage&));
    void playTheSong();

    GameProcess* game = nullptr;
    QString window;
    QImage lastShot;
};

bool TestEndToEnd::waitForScreen(const QString& name, bool (*shows)(const QImage&))
{
    return Screens::waitForScreen(*game, window, name, shows, &lastShot);
}

// One xdotool run types the whole song, so its own clock times the keys:
// Return starts the game, each held note's key goes down just after its
// first beat and up half way through its last slot; the missed note's key
// is 1, which the settings took away from it.
void TestEndToEnd::playTheSong()
{
    QStringList script{ "windowfocus", "--sync", window, "keydown", "--delay", "0", "Return",
                        "keyup", "--delay", "0", "Return" };
    double now = 0.0;
    auto at = [&](double ms, const QString& action, const QString& key) {
        script << "sleep" << QString::number(qMax(0.0, ms - now) / 1000.0, 'f', 3)
               << action << "--delay" << "0" << key;
        now = ms;
    };
    for (int slot = 1; slot < Notes.size(); ++slot) {
        const int note = Notes.at(slot);
        if (note == 0 || Notes.at(slot - 1) == note)
            continue;
        const QString key = slot == MissedSlot ? KeyWithoutSettings : PlayerKeys.at(note - 1);
        at(slotMs(slot + PressAfterBeat), "keydown", key);
        at(slotMs(slot + ReleaseAfterFirstBeat), "keyup", key);
    }
    GameProcess::run(script);
}

void TestEndToEnd::playsASongThenEditsAndSavesIt()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { SongFile, songText(Notes) } }));
    const QByteArray settings = readmeSampleSettings();
    QVERIFY2(settings.startsWith("key1=D\nkey2=F\n"), settings.constData());
    QVERIFY(QDir(dir.path()).mkpath("player-config/honkarama"));
    QVERIFY(writeFile(dir.filePath("player-config/honkarama/settings.ini"), settings));
    GameProcess process(dir.path());
    game = &process;
    QVERIFY(game->start());
    window = game->waitForWindow();
    QVERIFY(!window.isEmpty());

    QVERIFY(waitForScreen("title screen", showsTitleScreen));
    game->keys(window, { "space" });
    QVERIFY(waitForScreen("main menu", showsMainMenu));
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen("song selection", showsSongSelection));

    playTheSong();
    QVERIFY(waitForScreen("game", showsGame));
    const int scoreWidth = widthOf(lastShot, ScoreArea, isTextRed);

    // The song ends by itself on its results, and Escape there brings the
    // menu back; the song list shows the song's record, which the console
    // gave at the song's end.
    QVERIFY(waitForScreen("results of the game", showsResults));
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen("main menu after the game", showsMainMenu));
    const QStringList ends = game->console().filter(QRegularExpression("^Score "));
    QCOMPARE(ends.size(), 1);
    const QRegularExpressionMatch end =
        QRegularExpression("^Score (\\d+), longest streak (\\d+); best so far: score \\1, longest streak \\2$").match(ends.at(0));
    QVERIFY2(end.hasMatch(), qPrintable(ends.at(0)));
    const int score = end.captured(1).toInt();
    const int streak = end.captured(2).toInt();
    QCOMPARE(streak, noteCount(Notes) - 1);
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen("song selection with the record", showsSongSelection));
    QTest::qWait(500);
    const QImage selection = screenshot(window);
    const QString selectionFile = QDir::temp().filePath("honkarama-e2e-selection.png");
    selection.save(selectionFile);
    QVERIFY2(showsRecord(selection, score, streak), qPrintable(ends.at(0) + " not shown; the screen: " + selectionFile));
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen("main menu after the song list", showsMainMenu));
    game->keys(window, { "Down", "Return" });
    QVERIFY(waitForScreen("song selection for the editor", showsSongSelection));
    // The song comes after "New song".
    game->keys(window, { "Down", "Return" });
    QVERIFY(waitForScreen("editor", showsEditor));
    // Slot 0 gets note 1, on the player's D, and the song is saved.
    game->keys(window, { PlayerKeys.at(0), "s" });
    QVERIFY(waitForScreen("editor's saved message", showsSavedMessage));
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen("main menu after the editor", showsMainMenu));
    game->keys(window, { "Up", "Return" });

    QVERIFY(game->waitForFinished());
    QVERIFY(!game->crashed());
    QCOMPARE(game->exitCode(), 0);
    const QStringList expectedConsole = folderLines(dir.path())
        << "Loading song cache" << "Song  \"Quick Test\"  loaded" << "failed beat" << ends.at(0);
    const QStringList console = game->console();
    QVERIFY2(console == expectedConsole, qPrintable(console.join('\n')));
    // The score stood with at least three digits after the hits.
    QVERIFY2(scoreWidth > MinimumScoreWidth, qPrintable(QString("score %1 px wide").arg(scoreWidth)));
    const QList<QByteArray> frames = game->standardOutput().split('\n');
    QVERIFY(frames.size() > 1);
    // Every frame reports no OpenGL error.
    const QSet<QByteArray> frameLines(frames.begin(), frames.end() - 1);
    QCOMPARE(frameLines, QSet<QByteArray>{ "derp: 0" });

    // The record of the song as it was played; the edit went back to the
    // song's own file, not into the player's songs folder.
    Song played;
    played.fileName = dir.filePath("songs/" + SongFile);
    played.bpm = Bpm;
    played.difficulty = Song::Medium;
    played.notes = Notes;
    const std::optional<Records::Best> best = Records::fromFile(dir.filePath("player-data/honkarama/records.json")).best(played);
    QVERIFY(best);
    QCOMPARE(QString("%1/%2").arg(best->score).arg(best->streak), QString("%1/%2").arg(score).arg(streak));
    QVector<int> edited = Notes;
    edited[0] = 1;
    QCOMPARE(readFile(dir.filePath("songs/" + SongFile)), songText(edited));
    QVERIFY(!QFileInfo::exists(dir.filePath("player-data/honkarama/songs")));
    game = nullptr;
}

// "New song" in the editor, named, its tempo and difficulty set, notes
// written, copied, pasted twice, the second paste undone and redone, the
// question on leaving answered with Esc, then saved. The file in the
// player's folder holds the song, and after a restart the song list shows
// it among the MEDIUM songs, and it plays to its end with every note hit.
void TestEndToEnd::writesANewSongThenPlaysIt()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), LibraryAround));
    Song written;
    written.name = NewSongName;
    written.bpm = 90;
    written.difficulty = Song::Medium;
    written.notes = NewSongNotes;
    QCOMPARE(SongChecks::firstUnfairNote(written), -1);
    QVERIFY(SongChecks::isFramedByRests(NewSongNotes) && SongChecks::hasHeldNote(NewSongNotes));
    {
        GameProcess process(dir.path());
        game = &process;
        QVERIFY(game->start());
        window = game->waitForWindow();
        QVERIFY(!window.isEmpty());
        QVERIFY(waitForScreen("title screen", showsTitleScreen));
        game->keys(window, { "space" });
        QVERIFY(waitForScreen("main menu", showsMainMenu));
        game->keys(window, { "Down", "Return" });
        QVERIFY(waitForScreen("song selection for the editor", showsSongSelection));
        game->keys(window, { "Return" });
        QVERIFY(waitForScreen("editor on a new song", showsEditor));

        // Its name, tempo and difficulty.
        game->keys(window, { "ctrl+e", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                             "BackSpace", "BackSpace", "shift+t", "e", "s", "t", "space", "shift+p", "o", "l", "k",
                             "a", "Down", "Next", "Next", "Next", "Down", "Right", "Return" });
        // Eight beats: note 1 held over beats 1 and 2, note 2 on beat 4 in
        // place of the new song's note 1, note 1 on beat 6.
        game->keys(window, { "Up", "1", "Up", "1", "Up", "Up", "2", "Up", "Up", "1" });
        // Beats 1 to 4 copied, pasted twice at beat 8; the second paste
        // undone and done again.
        game->keys(window, { "Home", "Up", "shift+Up", "shift+Up", "shift+Up", "ctrl+c", "Up", "Up", "Up", "Up",
                             "ctrl+v", "ctrl+v", "ctrl+z", "ctrl+y" });
        game->keys(window, { "Escape" });
        QVERIFY(waitForScreen("question on leaving", showsLeavePrompt));
        game->keys(window, { "Escape" });
        QVERIFY(waitForScreen("editor again", showsEditor));
        game->keys(window, { "s" });
        QVERIFY(waitForScreen("editor's saved message", showsSavedMessage));
        game->keys(window, { "Escape" });
        QVERIFY(waitForScreen("main menu after the editor", showsMainMenu));
        game->keys(window, { "Up", "Return" });
        QVERIFY(game->waitForFinished());
        QCOMPARE(game->exitCode(), 0);
        const QStringList console = game->console();
        QVERIFY2(console.filter("Failed").isEmpty(), qPrintable(console.join('\n')));
    }
    QCOMPARE(readFile(dir.filePath("player-data/honkarama/songs/" + NewSongFile)), NewSongText);
    QVERIFY(!QFile::exists(dir.filePath("songs/" + NewSongFile)));

    GameProcess process(dir.path());
    game = &process;
    QVERIFY(game->start());
    window = game->waitForWindow();
    QVERIFY(!window.isEmpty());
    QVERIFY(waitForScreen("title screen after the restart", showsTitleScreen));
    game->keys(window, { "space" });
    QVERIFY(waitForScreen("main menu", showsMainMenu));
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen("song selection", showsSongSelection));
    game->keys(window, { "Down", "Down" });
    QTest::qWait(500);

    // The third row, after the EASY and the MEDIUM song and before the
    // HARD one: the highlighted row sways, the others stand still.
    const QImage list = screenshot(window);
    QVERIFY(SongListReading::showsRow(list, "Medium Tune", -1));
    QVERIFY(SongListReading::showsRow(list, "Hard Tune", 1));
    const QString savedList = QDir::temp().filePath("honkarama-e2e-new-song-listed.png");
    list.save(savedList);
    QVERIFY2(SongListReading::showsRow(list, NewSongName, 0),
             qPrintable("the new song is not the third row; the screen: " + savedList));

    // Played through the X server: every note struck and held.
    const QList<PlayerStrokes::Stroke> strokes = PlayerStrokes::strokesFor(NewSongNotes);
    XKeyboard keyboard;
    QVERIFY(keyboard.isOpen());
    QElapsedTimer sinceStart;
    sinceStart.start();
    keyboard.play(PlayerStrokes::keySchedule(written, strokes));
    const double readAtMs = PlayerStrokes::msAtBeat(written, NewSongNotes.size() + ReadStatusAfterEnd);
    QTest::qWait(qMax(0, int(readAtMs - sinceStart.elapsed())));
    const QImage end = screenshot(window);
    QVERIFY(waitForScreen("results of the song", showsResults));
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen("main menu after the song", showsMainMenu));
    game->keys(window, { "Up", "Return" });
    QVERIFY(game->waitForFinished());
    QCOMPARE(game->exitCode(), 0);

    const ScreenText status(StatusFont);
    const qint64 streak = status.readNumber(end, QPoint(StatusMargin, status.lineHeight()));
    const QString savedEnd = QDir::temp().filePath("honkarama-e2e-new-song-played.png");
    end.save(savedEnd);
    QVERIFY2(streak == strokes.size(), qPrintable(QString("streak %1 of %2 notes; the screen: %3")
                                                     .arg(streak).arg(strokes.size()).arg(savedEnd)));
    QCOMPARE(game->console().count("failed beat"), 0);
    game = nullptr;
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestEndToEnd)
#include "tst_e2e.moc"
