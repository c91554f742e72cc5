// A tune imported into a song folder is a song like any other: the real
// game lists it, plays it through (one note struck, the others missed) to
// its results, and returns to the menu.

#include "GameProcess.h"
#include "MidiFixture.h"
#include "Song.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Importer = QStringLiteral(HONKARAMA_BINARY_DIR "/import/honkarama-import");
const QString SongName = QStringLiteral("Imported Tune");
const int QuarterBpm = 90;
const int LeadInBeats = 10;
// The game ends this many beats after the song's last slot.
const int RunOutBeats = 9;
// The lone note struck: slot 3, after a rest that follows another note, so
// its key counts from half a beat before it to half a beat after. The key
// goes down a little after the beat, since a busy game notices a key late.
const int StruckSlot = 3;
const double PressAfterBeat = 0.1;
const double ReleaseAfterBeat = 0.3;
const int FirstFrameTimeoutMs = 30000;
const int GameEndMarginMs = 4000;

// Quarter notes with rests between them, and a held note at the end.
QByteArray tune()
{
    MidiFixture midi(1);
    const int conductor = midi.addTrack("Conductor");
    midi.setTempo(conductor, QuarterBpm);
    const long Q = MidiFixture::Quarter;
    midi.addMelody(midi.addTrack("Melody"), 0,
                   { { 60, Q }, { 0, Q }, { 64, Q }, { 0, Q }, { 67, Q }, { 0, Q }, { 64, Q }, { 0, Q }, { 60, 2 * Q } });
    return midi.bytes();
}

double beatMs(const Song& song)
{
    return 60000.0 / song.bpm;
}

int noteSlots(const Song& song)
{
    return song.notes.size() - song.notes.count(0);
}

} // namespace

class TestImportPlay : public QObject
{
    Q_OBJECT
private slots:
    void importedTuneIsListedAndPlayed();
};

void TestImportPlay::importedTuneIsListedAndPlayed()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), {}));
    const QString midiPath = dir.filePath("tune.mid");
    QFile midiFile(midiPath);
    QVERIFY(midiFile.open(QIODevice::WriteOnly));
    midiFile.write(tune());
    midiFile.close();

    const QString songPath = dir.filePath("songs/tune.song");
    QProcess importer;
    importer.start(Importer, { midiPath, "--name", SongName, "--output", songPath });
    QVERIFY(importer.waitForFinished(30000));
    QCOMPARE(importer.readAllStandardError(), QByteArray());
    QCOMPARE(importer.exitCode(), 0);
    Song song;
    QVERIFY(song.loadFile(songPath));
    QCOMPARE(song.notes.at(StruckSlot - 1), 0);
    QVERIFY(song.notes.at(StruckSlot) != 0 && song.notes.at(StruckSlot - 2) != 0);
    QCOMPARE(song.notes.at(StruckSlot + 1), 0);

    GameProcess game(dir.path());
    QVERIFY(game.start());
    const QString window = game.waitForWindow();
    QVERIFY(!window.isEmpty());
    // The title screen takes keys from its first frame on.
    QElapsedTimer waited;
    waited.start();
    while (!game.standardOutput().contains("derp") && waited.elapsed() < FirstFrameTimeoutMs)
        QTest::qWait(100);
    QVERIFY(game.standardOutput().contains("derp"));

    // Title, "Start Game", the only song; then one xdotool run strikes the
    // note on its own clock, counted from the key that starts the game.
    game.keys(window, { "space", "Return" });
    const double struck = (LeadInBeats + StruckSlot) * beatMs(song);
    const QStringList script{ "windowfocus", "--sync", window,
                              "keydown", "--delay", "0", "Return", "keyup", "--delay", "0", "Return",
                              "sleep", QString::number((struck + PressAfterBeat * beatMs(song)) / 1000.0, 'f', 3),
                              "keydown", "--delay", "0", "2",
                              "sleep", QString::number((ReleaseAfterBeat - PressAfterBeat) * beatMs(song) / 1000.0, 'f', 3),
                              "keyup", "--delay", "0", "2" };
    QElapsedTimer played;
    played.start();
    GameProcess::run(script);

    // Once the song has run out, its results show: Escape goes to the main
    // menu, where Up wraps to "Exit".
    const double gameMs = (LeadInBeats + song.notes.size() + RunOutBeats) * beatMs(song);
    QTest::qWait(qMax(0, int(gameMs - played.elapsed()) + GameEndMarginMs));
    game.keys(window, { "Escape", "Up", "Return" });
    QVERIFY(game.waitForFinished());
    QVERIFY(!game.crashed());
    QCOMPARE(game.exitCode(), 0);

    // Every note slot but the struck one fails its beat, and the song's
    // end is entered in the records.
    QStringList expectedConsole = folderLines(dir.path()) << "Loading song cache" << "Song  \"" + SongName + "\"  loaded";
    for (int failed = 0; failed < noteSlots(song) - 1; ++failed)
        expectedConsole << "failed beat";
    QStringList console = game.console();
    const QStringList ends = console.filter(QRegularExpression("^Score .*; best so far: "));
    QCOMPARE(ends.size(), 1);
    console.removeOne(ends.at(0));
    QVERIFY2(console == expectedConsole, qPrintable(console.join('\n')));
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestImportPlay)
#include "tst_importplay.moc"
