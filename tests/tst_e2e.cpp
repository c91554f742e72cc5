// The real program played from start to end as a player would: keys typed
// through the X server, the screens read back from it, the console and the
// saved song checked afterwards.

#include "FileContent.h"
#include "GameProcess.h"
#include "Screens.h"

#include <QFile>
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
const QList<int> Notes = { 0, 1, 0, 2, 2, 0, 1, 1, 0, 2, 2, 0, 1, 1, 0, 0, 0 };
const int MissedSlot = 1;
const double PressAfterBeat = 0.15;
const double ReleaseAfterFirstBeat = 1.5;
const int LeadInBeats = 10;
const QString SongFile = "quick.song";

QByteArray songText(const QList<int>& notes)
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
// first beat and up half way through its last slot, and the missed note's
// key is never pressed.
void TestEndToEnd::playTheSong()
{
    QStringList script{ "windowfocus", "--sync", window, "keydown", "--delay", "0", "Return",
                        "keyup", "--delay", "0", "Return" };
    double now = 0.0;
    auto at = [&](double ms, const QString& action, int note) {
        script << "sleep" << QString::number(qMax(0.0, ms - now) / 1000.0, 'f', 3)
               << action << "--delay" << "0" << QString::number(note);
        now = ms;
    };
    for (int slot = 1; slot < Notes.size(); ++slot) {
        const int note = Notes.at(slot);
        if (note == 0 || Notes.at(slot - 1) == note || slot == MissedSlot)
            continue;
        at(slotMs(slot + PressAfterBeat), "keydown", note);
        at(slotMs(slot + ReleaseAfterFirstBeat), "keyup", note);
    }
    GameProcess::run(script);
}

void TestEndToEnd::playsASongThenEditsAndSavesIt()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { SongFile, songText(Notes) } }));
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
    // menu back.
    QVERIFY(waitForScreen("results of the game", showsResults));
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen("main menu after the game", showsMainMenu));
    game->keys(window, { "Down", "Return" });
    QVERIFY(waitForScreen("song selection for the editor", showsSongSelection));
    game->keys(window, { "Return" });
    QVERIFY(waitForScreen("editor", showsEditor));
    // Slot 0 gets note 1, and the song is saved.
    game->keys(window, { "1", "s" });
    QVERIFY(waitForScreen("editor's saved message", showsSavedMessage));
    game->keys(window, { "Escape" });
    QVERIFY(waitForScreen("main menu after the editor", showsMainMenu));
    game->keys(window, { "Up", "Return" });

    QVERIFY(game->waitForFinished());
    QVERIFY(!game->crashed());
    QCOMPARE(game->exitCode(), 0);
    const QStringList expectedConsole{ "Loading song cache", "Song  \"Quick Test\"  loaded", "failed beat" };
    const QStringList console = game->console();
    QVERIFY2(console == expectedConsole, qPrintable(console.join('\n')));
    // The score stood with at least three digits after the hits.
    QVERIFY2(scoreWidth > MinimumScoreWidth, qPrintable(QString("score %1 px wide").arg(scoreWidth)));
    const QList<QByteArray> frames = game->standardOutput().split('\n');
    QVERIFY(frames.size() > 1);
    // Every frame reports no OpenGL error.
    const QSet<QByteArray> frameLines(frames.begin(), frames.end() - 1);
    QCOMPARE(frameLines, QSet<QByteArray>{ "derp: 0" });

    QList<int> edited = Notes;
    edited[0] = 1;
    QCOMPARE(readFile(dir.filePath("songs/" + SongFile)), songText(edited));
    game = nullptr;
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestEndToEnd)
#include "tst_e2e.moc"
