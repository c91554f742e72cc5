// Every shipped song can be cleared: a player who strikes each note just
// after its beat and holds it to its last slot never misses a beat.

#include "GameReplay.h"
#include "ResultsScreen.h"
#include "SongChecks.h"

#include <QDir>
#include <QtTest>

namespace {

// In slots, as are the positions below.
const double StrikeAfterBeat = 0.1;
const double ReleaseInLastSlot = 0.6;

// One key going down or up, at a position counted in slots from the start of the song.
struct Stroke
{
    double position;
    int note;
    bool press;
};

// A note held over slots first..last is struck just after its first beat
// and let go inside its last slot.
QList<Stroke> perfectStrokes(const QVector<int>& notes)
{
    // A note held over slots 4 to 6 goes down at 4.1 and up at 6.6; one of a single slot 4 goes up
    // at 4.6.
    QList<Stroke> strokes;
    for (const SongChecks::PlayedNote& played : SongChecks::playedNotes(notes)) {
        strokes << Stroke{ played.firstSlot + StrikeAfterBeat, played.note, true }
                << Stroke{ played.lastSlot + ReleaseInLastSlot, played.note, false };
    }
    // The replay is run forward from stroke to stroke, so they must be in order of time. A note
    // ending in slot 4 is let go at 4.6, before the next is struck at 5.1.
    std::stable_sort(strokes.begin(), strokes.end(),
                     [](const Stroke& a, const Stroke& b) { return a.position < b.position; });
    return strokes;
}

} // namespace

class TestSongPlaythrough : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void perfectPlayerClearsTheSong_data();
    void perfectPlayerClearsTheSong();

private:
    // Opened once and shared by the rows; null until then, so deleting it is harmless if it never
    // opened.
    Honkarama* window = nullptr;
};

void TestSongPlaythrough::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
    window->hide();
}

void TestSongPlaythrough::cleanupTestCase()
{
    delete window;
}

void TestSongPlaythrough::perfectPlayerClearsTheSong_data()
{
    QTest::addColumn<QString>("path");
    // The path is relative, so the test has to run from the folder that holds "songs".
    for (const QString& file : QDir("songs").entryList({ "*.song" }, QDir::Files))
        QTest::newRow(qPrintable(file)) << "songs/" + file;
}

void TestSongPlaythrough::perfectPlayerClearsTheSong()
{
    QFETCH(QString, path);
    Song song;
    QVERIFY(song.loadFile(path));
    const QList<Stroke> strokes = perfectStrokes(song.notes);

    ConsoleRecorder console;
    Replay replay(window, &song);
    int hits = 0;
    for (const Stroke& stroke : strokes) {
        replay.runTo(stroke.position);
        if (stroke.press) {
            pressKey(replay.game, Qt::Key_0 + stroke.note);
            // Counts 1 only if the strike made this very note the active one.
            hits += replay.game->activeNote == stroke.note;
        } else {
            releaseKey(replay.game, Qt::Key_0 + stroke.note);
        }
    }
    // Every note gave two strokes, so half of them are presses.
    QCOMPARE(hits, strokes.size() / 2);
    // These look into the game, so they come before the run to the end, after which it is gone.
    QCOMPARE(replay.game->judge().combo, hits);
    QVERIFY(replay.game->judge().factor() > 1);
    // A position far past the end of the song.
    replay.runTo(1e9);
    QVERIFY(replay.alive.isNull());
    const ResultsScreen* results = qobject_cast<ResultsScreen*>(window->currentScene);
    QVERIFY(results);
    QCOMPARE(console.count("failed beat"), 0);
    QCOMPARE(results->play.tally.notesStruck(), results->play.tally.notes());
    QCOMPARE(results->play.tally.notes(), hits);
}

QTEST_MAIN(TestSongPlaythrough)
#include "tst_songplaythrough.moc"
