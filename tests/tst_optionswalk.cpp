// The options screen through the real window, its keys typed through the
// X server: the lanes bound to D, F, J and K there, an INSANE song played
// on them to every note struck; after a restart D still strikes lane 1 and
// 1 no longer does; settings.ini keeps the player's own lines byte for
// byte around the new ones; and a setting refused at start-up is marked.

#include "FileContent.h"
#include "GameProcess.h"
#include "OptionsScreen.h"
#include "PlayerStrokes.h"
#include "ResultsReading.h"
#include "ScreenText.h"
#include "Screens.h"
#include "SongChecks.h"
#include "XKeyboard.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Screens;

namespace {

const QStringList HomeRow{ "d", "f", "j", "k" };
// The player's lines, the new ones going between them, before the section.
const QByteArray PlayersLines = "# my own keys, below\nvolume=3\n";
const QByteArray PlayersSection = "[mine]\nvolume=4\n";
const QByteArray HomeRowLines = "key1=D\nkey2=F\nkey3=J\nkey4=K\n";
const int SettleMs = 300;

// Four lanes, lone notes and a held one, every lane struck.
QByteArray insaneSong()
{
    return PlayerStrokes::songText("Home Row", 120, "INSANE",
                                   { 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 1, 2, 3, 4, 0, 4, 4, 4, 0, 3, 0, 2, 0, 1, 0, 0, 0 });
}

// Two lone notes of lane 1.
QByteArray laneOneSong()
{
    return PlayerStrokes::songText("Lane One", 120, "EASY", { 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 });
}

// The mark of a refused setting beside row `row` of the options screen.
bool showsRefusedMark(const QImage& shot, int row)
{
    const ScreenText mark(QFont("Sans", OptionsScreen::RowPointSize, 75, false), qRgb(255, 214, 0));
    return mark.shows(shot, QString::fromLatin1(OptionsScreen::RefusedMark),
                      QPoint(OptionsScreen::markLeft(), OptionsScreen::rowBaseline(row)));
}

} // namespace

class TestOptionsWalk : public QObject
{
    Q_OBJECT
private slots:
    void homeRowKeysPlayAndLast();
    void refusedOffsetIsMarked_data();
    void refusedOffsetIsMarked();

private:
    bool startAtTheMenu(GameProcess& game);
    // From the main menu into the song list and the song, its results read.
    bool playTheSong(GameProcess& game, const Song& song, const QList<PlayerStrokes::Stroke>& strokes,
                     const QStringList& noteKeys, QImage* results);
    QString window;
};

bool TestOptionsWalk::startAtTheMenu(GameProcess& game)
{
    return startAtTheMainMenu(game, &window);
}

bool TestOptionsWalk::playTheSong(GameProcess& game, const Song& song, const QList<PlayerStrokes::Stroke>& strokes,
                                  const QStringList& noteKeys, QImage* results)
{
    game.keys(window, { "Return" });
    if (!waitForScreen(game, window, "song list", showsSongSelection))
        return false;
    QTest::qWait(SettleMs);
    XKeyboard keyboard;
    if (!keyboard.isOpen())
        return false;
    keyboard.play(PlayerStrokes::keySchedule(song, strokes, noteKeys));
    return waitForScreen(game, window, "results of " + song.name, showsResults, results);
}

void TestOptionsWalk::homeRowKeysPlayAndLast()
{
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "home-row.song", insaneSong() } }));
    const QString settings = dir.filePath("player-config/honkarama/settings.ini");
    QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
    QVERIFY(writeFile(settings, PlayersLines + PlayersSection));
    Song song;
    QVERIFY(song.loadFile(dir.filePath("songs/home-row.song")));

    {
        GameProcess game(dir.path());
        QVERIFY(startAtTheMenu(game));
        game.keys(window, { "Down", "Down", "Return" });
        QVERIFY(waitForScreen(game, window, "options", showsOptions));
        for (const QString& key : HomeRow)
            game.keys(window, { "Down", "Return", key });
        QTest::qWait(SettleMs);
        QCOMPARE(readFile(settings), PlayersLines + HomeRowLines + PlayersSection);
        game.keys(window, { "Escape" });
        QVERIFY(waitForScreen(game, window, "main menu after the options", showsMainMenu));

        QImage results;
        QVERIFY(playTheSong(game, song, PlayerStrokes::strokesFor(song.notes), HomeRow, &results));
        const int notes = SongChecks::playedNotes(song.notes).size();
        QCOMPARE(ResultsReading::readNotesStruck(results, notes), QString("%1 of %1").arg(notes));
        QCOMPARE(ResultsReading::readNumber(results, ResultsReading::FailedBeats), qint64(0));
        game.keys(window, { "Escape" });
        QVERIFY(waitForScreen(game, window, "main menu after the song", showsMainMenu));
        game.keys(window, { "Up", "Return" });
        QVERIFY(game.waitForFinished());
        QCOMPARE(game.exitCode(), 0);
    }

    // The next start reads the keys back: of two notes of lane 1, the one
    // struck with 1 fails, the one struck with D is struck.
    QVERIFY(writeFile(dir.filePath("songs/home-row.song"), laneOneSong()));
    Song laneOne;
    QVERIFY(laneOne.loadFile(dir.filePath("songs/home-row.song")));
    GameProcess again(dir.path());
    QVERIFY(startAtTheMenu(again));
    const QList<PlayerStrokes::Stroke> strokes = PlayerStrokes::strokesFor(laneOne.notes);
    QCOMPARE(strokes.size(), 2);
    const auto at = [&](double beat) { return PlayerStrokes::msAtBeat(laneOne, beat); };
    const QList<XKeyboard::Stroke> schedule{ { 0.0, "Return", true },
                                             { 0.0, "Return", false },
                                             { at(strokes.at(0).downAt), "1", true },
                                             { at(strokes.at(0).upAt), "1", false },
                                             { at(strokes.at(1).downAt), "d", true },
                                             { at(strokes.at(1).upAt), "d", false } };
    again.keys(window, { "Return" });
    QVERIFY(waitForScreen(again, window, "song list after the restart", showsSongSelection));
    // Return, from the schedule, plays the song.
    QTest::qWait(SettleMs);
    XKeyboard keyboard;
    QVERIFY(keyboard.isOpen());
    keyboard.play(schedule);
    QImage results;
    QVERIFY(waitForScreen(again, window, "results after the restart", showsResults, &results));
    QCOMPARE(ResultsReading::readNotesStruck(results, 2), QString("1 of 2"));
    QCOMPARE(ResultsReading::readNumber(results, ResultsReading::FailedBeats), qint64(1));
    QCOMPARE(readFile(settings), PlayersLines + HomeRowLines + PlayersSection);
}

// Marked beside its row, and only where it was refused.
void TestOptionsWalk::refusedOffsetIsMarked_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("marked");
    QTest::newRow("an offset out of range") << QByteArray("inputOffsetMs=500\n") << true;
    QTest::newRow("an offset in range") << QByteArray("inputOffsetMs=50\n") << false;
}

void TestOptionsWalk::refusedOffsetIsMarked()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, marked);
    QTemporaryDir dir;
    QVERIFY(prepareGameDirectory(dir.path(), { { "lane-one.song", laneOneSong() } }));
    const QString settings = dir.filePath("player-config/honkarama/settings.ini");
    QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
    QVERIFY(writeFile(settings, file));
    GameProcess game(dir.path());
    QVERIFY(startAtTheMenu(game));
    game.keys(window, { "Down", "Down", "Return" });
    QVERIFY(waitForScreen(game, window, "options", showsOptions));
    game.keys(window, { "Right", "Down" });
    QTest::qWait(SettleMs);
    QCOMPARE(showsRefusedMark(screenshot(window), 1), marked);
    const bool toldOnTheConsole = game.console().contains(
        "Setting inputOffsetMs \"500\": not a whole number of milliseconds from -300 to 300; using 0");
    QCOMPARE(toldOnTheConsole, marked);
}

HONKARAMA_TEST_MAIN_ON_OWN_DISPLAY(TestOptionsWalk)
#include "tst_optionswalk.moc"
