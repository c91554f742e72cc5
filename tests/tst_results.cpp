// The results of a play: what the game counts as it judges (notes struck,
// failed beats, the timing of the hits), the screen that shows them when
// the song has run out, and where its keys lead.

#include "BGSpinner.h"
#include "GameReplay.h"
#include "MainMenu.h"
#include "ResultsScreen.h"
#include "SDLSupport.h"
#include "ScreenText.h"
#include "Settings.h"
#include "SongSelect.h"
#include "TestSupport.h"
#include "TimingChart.h"

#include <QPointer>
#include <QtTest>
#include <cmath>
#include <numeric>

namespace {

// Lone notes of lane 1 in slots 2, 4 and 6; the two before slots 4 and 6
// differ, so those can be struck from half a beat before their beat.
const QVector<int> ThreeLoneNotes{ 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0 };
const QStringList Labels{ "Difficulty", "Score", "Longest streak", "Notes struck", "Failed beats", "Timing",
                          "Best score", "Best streak" };

ResultsScreen::Play playOf(Song* song, int score, int streak, std::optional<Records::Best> best, bool newScore,
                           bool newStreak, const QList<double>& hitsAt)
{
    ResultsScreen::Play play;
    play.song = song;
    play.score = score;
    play.longestStreak = streak;
    play.tally = PlayTally(*song);
    for (double at : hitsAt)
        play.tally.countHit(int(std::floor(at + 0.5)), at);
    play.best = best;
    play.newBestScore = newScore;
    play.newBestStreak = newStreak;
    return play;
}

} // namespace

class TestResults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void talliesAPlay_data();
    void talliesAPlay();
    void timesAPressWhereTheSongStoodAsItCame();
    void showsTheResults_data();
    void showsTheResults();
    void chartsTheTiming();
    void keysLeadOn_data();
    void keysLeadOn();
    void rPractisesAgainAsSetUp();
    void aSongRunOutShowsItsResults();

private:
    // Frames are drawn in a window that stays on screen; replays run in
    // one that is hidden, where their ticks repaint nothing.
    Honkarama* window = nullptr;
    Honkarama* replayWindow = nullptr;
};

void TestResults::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
    replayWindow = openGameWindow();
    QVERIFY(replayWindow);
    replayWindow->hide();
}

void TestResults::cleanupTestCase()
{
    delete window;
    delete replayWindow;
}

void TestResults::cleanup()
{
    SongLibrary::ofThisRun().clear();
    Records::setForThisRun(Records());
}

void TestResults::talliesAPlay_data()
{
    QTest::addColumn<QVector<int>>("notes");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("inputOffsetMs");
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("noteCount");
    QTest::addColumn<int>("struck");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("hits");
    QTest::addColumn<double>("meanMs");
    QTest::addColumn<double>("spreadMs");

    // A beat lasts 500 ms at 120 beats a minute.
    QTest::newRow("every note struck, late, early and late")
        << ThreeLoneNotes << 1 << 0 << "@2.1 +1 -1 @3.8 +1 -1 @6.2 +1 -1" << 3 << 3 << 0 << 3
        << (50.0 - 100.0 + 100.0) / 3 << 84.984;
    QTest::newRow("a missed note fails its beat and stays unstruck")
        << ThreeLoneNotes << 1 << 0 << "@2.1 +1 -1 @6.1 +1 -1" << 3 << 2 << 1 << 2 << 50.0 << 0.0;
    QTest::newRow("nothing struck") << ThreeLoneNotes << 1 << 0 << "" << 3 << 0 << 3 << 0 << 0.0 << 0.0;
    // A held note is one note; struck again inside its window, it is still
    // one note struck, and both presses are timed.
    QTest::newRow("a held note struck twice counts once")
        << QVector<int>{ 0, 0, 1, 1, 1, 0, 0, 0, 0 } << 1 << 0 << "@2.1 +1 -1 @2.3 +1" << 1 << 1 << 0 << 2 << 100.0
        << 50.0;
    // Taken up in the late half of its first slot, the held note is struck
    // 350 ms after its first beat, not 150 ms before the next one.
    QTest::newRow("a held note taken up late is late for its first beat")
        << QVector<int>{ 0, 0, 1, 1, 0, 0, 0, 0 } << 1 << 0 << "@2.7 +1" << 1 << 1 << 1 << 1 << 350.0 << 0.0;
    QTest::newRow("notes and keys of two lanes")
        << QVector<int>{ 0, 0, 1, 2, 0, 2, 2, 0, 0, 0 } << 2 << 0 << "@2.1 +1 @2.9 +2 -1 @4 -2 @5.05 +2" << 3 << 3
        << 0 << 3 << (50.0 - 50.0 + 25.0) / 3 << 42.492;
    // The game neither draws nor takes a note beyond the song's lanes.
    QTest::newRow("a note beyond the lanes is not one of the song's")
        << QVector<int>{ 0, 0, 1, 0, 3, 0, 0, 0 } << 2 << 0 << "@2.1 +1 -1" << 1 << 1 << 1 << 1 << 50.0 << 0.0;
    // With an offset of 100 ms, the press at 2.3 is judged at 2.1: timed
    // as the game judged it, 50 ms late.
    QTest::newRow("the input offset")
        << ThreeLoneNotes << 1 << 100 << "@2.3 +1 -1" << 3 << 1 << 2 << 1 << 50.0 << 0.0;
}

// Counted as the game judges: every hit the score counts, every failed
// beat the console reports.
void TestResults::talliesAPlay()
{
    QFETCH(QVector<int>, notes);
    QFETCH(int, difficulty);
    QFETCH(int, inputOffsetMs);
    QFETCH(QString, script);
    QFETCH(double, meanMs);
    QFETCH(double, spreadMs);

    Song song = songOf(notes, difficulty);
    ConsoleRecorder console;
    Replay replay(replayWindow, &song, Settings::fromValues({ { "inputOffsetMs", QString::number(inputOffsetMs) } }));
    replay.play(script);
    replay.runTo(notes.size() + 1);
    const PlayTally& tally = replay.game->judge().tally;

    QTEST(tally.notes(), "noteCount");
    QTEST(tally.notesStruck(), "struck");
    QTEST(tally.failedBeats(), "failed");
    QCOMPARE(tally.failedBeats(), console.count("failed beat"));
    QTEST(tally.hits(), "hits");
    QVERIFY2(qAbs(tally.meanMs() - meanMs) < 0.01, qPrintable(QString::number(tally.meanMs())));
    QVERIFY2(qAbs(tally.spreadMs() - spreadMs) < 0.01, qPrintable(QString::number(tally.spreadMs())));
}

// A press comes between two ticks: 15 ms after the tick, without a stamp,
// it is judged and timed where the song stood as it came, not where the
// tick left it.
void TestResults::timesAPressWhereTheSongStoodAsItCame()
{
    Song song = songOf(ThreeLoneNotes);
    Replay replay(replayWindow, &song);
    replay.runTo(2.04);
    replay.now += 15;
    pressKey(replay.game, Qt::Key_1);
    QCOMPARE(replay.game->judge().combo, 1);
    QVERIFY2(qAbs(replay.game->judge().tally.meanMs() - (20.0 + 15.0)) < 0.01,
             qPrintable(QString::number(replay.game->judge().tally.meanMs())));
}

void TestResults::showsTheResults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("records");
    QTest::addColumn<bool>("newScore");
    QTest::addColumn<bool>("newStreak");
    QTest::addColumn<QList<double>>("hitsAt");
    QTest::addColumn<QStringList>("values");

    // A beat lasts 500 ms: hits 40 and 60 ms late, a mean of 50 spread
    // by 10; hits 50, 75 and 25 ms early, a mean of 50 spread by 20.4.
    QTest::newRow("a new best score and streak")
        << "Ode to Joy" << "kept" << true << true << QList<double>{ 2.08, 4.12 }
        << QStringList{ "MEDIUM", "4321", "17", "2 of 3", "1", "50 ms late, \u00b110 ms", "4321  New best score!",
                        "17  New best streak!" };
    QTest::newRow("below the best, early")
        << "Ode to Joy" << "kept" << false << false << QList<double>{ 1.9, 3.85, 5.95 }
        << QStringList{ "MEDIUM", "4321", "17", "3 of 3", "1", "50 ms early, \u00b120 ms", "9000", "30" };
    QTest::newRow("on the beat, a new streak only")
        << "Ode to Joy" << "kept" << false << true << QList<double>{ 1.99, 4.01 }
        << QStringList{ "MEDIUM", "4321", "17", "2 of 3", "1", "on the beat, \u00b15 ms", "9000",
                        "17  New best streak!" };
    QTest::newRow("no records kept, nothing struck")
        << "Ode to Joy" << "none" << false << false << QList<double>{}
        << QStringList{ "MEDIUM", "4321", "17", "0 of 3", "1", "no notes struck", "No records are kept in this game" };
    QTest::newRow("the records could not take the play")
        << "Ode to Joy" << "not entered" << false << false << QList<double>{ 2.0 }
        << QStringList{ "MEDIUM", "4321", "17", "1 of 3", "1", "on the beat, \u00b10 ms", "This play is not in the records" };
    QTest::newRow("a name too long for the bar")
        << QString("A Very Long Song Name That Goes On And On Past The Edges") << "kept" << false << false
        << QList<double>{ 2.0 }
        << QStringList{ "MEDIUM", "4321", "17", "1 of 3", "1", "on the beat, \u00b10 ms", "9000", "30" };
}

void TestResults::showsTheResults()
{
    QFETCH(QString, name);
    QFETCH(QString, records);
    QFETCH(bool, newScore);
    QFETCH(bool, newStreak);
    QFETCH(QList<double>, hitsAt);
    QFETCH(QStringList, values);

    Song song = songOf(ThreeLoneNotes, Song::Medium);
    song.name = name;
    song.notes[4] = 2;
    const Records::Best best = newScore ? Records::Best{ 4321, newStreak ? 17 : 30 } : Records::Best{ 9000, newStreak ? 17 : 30 };
    const bool entered = records == "kept";
    ResultsScreen::Play play = playOf(&song, 4321, 17, entered ? std::optional<Records::Best>(best) : std::nullopt,
                                      newScore, newStreak, hitsAt);
    play.recordsKept = records != "none";
    play.tally.countFailedBeat();
    ResultsScreen* results = new ResultsScreen(play, new BGSpinner);
    window->setScene(results);
    results->spinner->timer.stop();
    const QImage frame = renderFrame(window);
    const QSize size = frame.size();

    // The song's name in the title bar, as the song list writes its title.
    const ScreenText title(QFont("Sans", 40, 75, false));
    const int barHeight = title.lineHeight() + 20;
    const bool fits = title.width(name) <= size.width() - 40;
    if (fits)
        QVERIFY(title.shows(frame, name, QPoint(int(size.width() / 2.0 - title.width(name) / 2.0), title.lineHeight())));
    for (int y = 0; y < barHeight; ++y) {
        for (int x : { 0, 1, 2, size.width() - 3, size.width() - 2, size.width() - 1 })
            QVERIFY2(!title.isTextColour(frame.pixel(x, y)), "the title runs off the window");
    }

    // Every line: its label ending where the values begin, in the game's
    // status size; a line without a label in the middle.
    const ScreenText text(FieldScene::textFont(30));
    const int lineCount = values.size();
    for (int i = 0; i < lineCount; ++i) {
        const int y = ResultsScreen::baseline(i, lineCount, size);
        const QString& value = values.at(i);
        if (!entered && i == lineCount - 1) {
            QVERIFY2(text.shows(frame, value, QPoint(size.width() / 2 - text.width(value) / 2, y)), qPrintable(value));
            continue;
        }
        const QString& label = Labels.at(i);
        QVERIFY2(text.shows(frame, label, QPoint(ResultsScreen::labelRight(size) - text.width(label), y)),
                 qPrintable(label));
        const QPoint valueAt(ResultsScreen::valueLeft(size), y);
        QVERIFY2(text.shows(frame, value, valueAt), qPrintable(label + ": " + value));
        if (i >= 6 && !value.contains("New best"))
            QVERIFY(!text.shows(frame, value + (i == 6 ? "  New best score!" : "  New best streak!"), valueAt));
    }
    // The lines keep clear of the bars.
    QVERIFY(ResultsScreen::baseline(0, lineCount, size) - text.lineHeight() > barHeight);
    QVERIFY(ResultsScreen::baseline(lineCount - 1, lineCount, size) < size.height() - text.lineHeight() - 20);

    // The keys in a bar along the bottom, as the song list writes a record.
    const QString keys = "Return: songs   R, F5: again   Esc: menu";
    QVERIFY(text.shows(frame, keys, QPoint(int(size.width() / 2.0 - text.width(keys) / 2.0), size.height() - 20)));
    window->setScene(new MainMenu(new BGSpinner));
}

// A play of known timing, read back from the frame: the lines that count
// the hits by closeness from their texts, the histogram's bars from their
// pixels, each bin as high as its share of the hits, and the mean's mark.
void TestResults::chartsTheTiming()
{
    Song song = songOf(ThreeLoneNotes);
    // Half a beat is 250 ms at 120 BPM: 25 bins of 20 ms, the first from
    // 250 ms early.
    const QList<double> distances{ 0, 0, 5, -15, 30, -45, 60, -120, 240, 20, -20, -48 };
    ResultsScreen::Play play = playOf(&song, 1200, 12, std::nullopt, false, false, {});
    for (double distance : distances)
        play.tally.countHit(2, 2 + distance / 500);
    ResultsScreen* results = new ResultsScreen(play, new BGSpinner);
    window->setScene(results);
    results->spinner->timer.stop();
    const QImage frame = renderFrame(window);
    const QSize size = frame.size();
    frame.save(QDir::temp().filePath("honkarama-results-timing.png"));

    const ScreenText text(FieldScene::textFont(TimingChart::textPointSize()));
    const QStringList lines{ "Within 20 ms: 6", "20 to 50 ms: 3", "Over 50 ms: 3" };
    for (int closeness = 0; closeness < PlayTally::ClosenessCount; ++closeness) {
        const QString& line = lines.at(closeness);
        QVERIFY2(text.shows(frame, line, TimingChart::closenessLineAt(size, PlayTally::Closeness(closeness))),
                 qPrintable(line));
    }

    QMap<int, int> perBin;
    for (double distance : distances)
        ++perBin[qBound(0, int(std::floor((distance + 250) / 20)), 24)];
    const int fullest = *std::max_element(perBin.cbegin(), perBin.cend());
    const QRgb barColour = TimingChart::barColour().rgb();
    for (int bin = 0; bin < TimingChart::Bins; ++bin) {
        const int count = perBin.value(bin);
        const QRectF full = TimingChart::bar(size, bin, fullest, fullest);
        const QRectF expected = TimingChart::bar(size, bin, count, fullest);
        const int x = int(full.left() + 2);
        // Inside the bar at its top, and just above it.
        const bool hasBar = frame.pixel(x, int(expected.top() + 2)) == barColour;
        const bool overTop = expected.top() - 3 > full.top() && frame.pixel(x, int(expected.top() - 3)) == barColour;
        QVERIFY2(hasBar == (count > 0) && !overTop,
                 qPrintable(QString("bin %1: %2 hits, bar %3, above it %4").arg(bin).arg(count).arg(hasBar).arg(overTop)));
    }

    const double mean = std::accumulate(distances.cbegin(), distances.cend(), 0.0) / distances.size();
    const double meanX = TimingChart::xOf(size, mean, 250);
    const int middle = TimingChart::histogram(size).center().y();
    QCOMPARE(frame.pixel(int(std::floor(meanX)), middle), TimingChart::meanColour().rgb());
    window->setScene(new MainMenu(new BGSpinner));
}

void TestResults::keysLeadOn_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<QString>("next");
    QTest::newRow("Return") << int(Qt::Key_Return) << false << "song selection";
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false << "main menu";
    QTest::newRow("R") << int(Qt::Key_R) << false << "the same song";
    QTest::newRow("F5") << int(Qt::Key_F5) << false << "the same song";
    QTest::newRow("R held on from the game") << int(Qt::Key_R) << true << "results";
    QTest::newRow("Return held on from the game") << int(Qt::Key_Return) << true << "results";
    QTest::newRow("Escape held on from the game") << int(Qt::Key_Escape) << true << "results";
    for (int key : { int(Qt::Key_Enter), int(Qt::Key_Space), int(Qt::Key_1), int(Qt::Key_Down), int(Qt::Key_Y) })
        QTest::newRow(qPrintable(QKeySequence(key).toString())) << key << false << "results";
}

// Return opens the song list for a game with the song just played
// highlighted and its record below; Escape the main menu; the spinner
// goes on turning in either, and the menus' noise plays throughout. R (or
// F5) plays the same song again at once, the menus' noise silent.
void TestResults::keysLeadOn()
{
    QFETCH(int, key);
    QFETCH(bool, autoRepeat);
    QFETCH(QString, next);

    QTemporaryDir home;
    QList<Song> songs;
    for (const char* name : { "First", "Second", "Third" }) {
        Song song = songOf(ThreeLoneNotes);
        song.name = name;
        song.fileName = QString("songs/%1.song").arg(name);
        songs << song;
    }
    SongLibrary::ofThisRun().setSongs(songs);
    Records records = Records::fromFile(home.filePath("records.json"));
    records.enter(SongLibrary::ofThisRun().at(2), 300, 3);
    Records::setForThisRun(records);

    QPointer<BGSpinner> spinner = new BGSpinner;
    ResultsScreen::Play play = playOf(&SongLibrary::ofThisRun().at(2), 300, 3, Records::Best{ 300, 3 }, true, true, {});
    window->setScene(new ResultsScreen(play, spinner));
    QVERIFY(window->noise->channel != -1);
    SceneBase* results = window->currentScene;
    pressKey(window, key, autoRepeat);
    releaseKey(window, key);

    if (next == "results") {
        QCOMPARE(window->currentScene, results);
    } else if (next == "the same song") {
        Game* game = qobject_cast<Game*>(window->currentScene);
        QVERIFY(game);
        QCOMPARE(game->song, &SongLibrary::ofThisRun().at(2));
        QVERIFY(game->position < 0);
        QCOMPARE(game->judge().score, 0);
        QVERIFY(spinner.isNull());
        QCOMPARE(window->noise->channel, -1);
    } else if (next == "song selection") {
        SongSelect* selection = qobject_cast<SongSelect*>(window->currentScene);
        QVERIFY(selection);
        QCOMPARE(selection->selected, 2);
        QCOMPARE(selection->recordLine, QString("Best: 300 points, streak 3"));
        QVERIFY(qobject_cast<Game*>(selection->scene));
        QCOMPARE(selection->spinner, spinner.data());
        // Return there plays the same song again.
        pressKey(window, Qt::Key_Return);
        releaseKey(window, Qt::Key_Return);
        Game* game = qobject_cast<Game*>(window->currentScene);
        QVERIFY(game);
        QCOMPARE(game->song, &SongLibrary::ofThisRun().at(2));
        QVERIFY(spinner.isNull());
    } else {
        MainMenu* menu = qobject_cast<MainMenu*>(window->currentScene);
        QVERIFY(menu);
        QCOMPARE(menu->spinner, spinner.data());
        QVERIFY(window->noise->channel != -1);
    }
    window->setScene(new MainMenu(new BGSpinner));
}

// R on a practice's results practises the song again, as it was set up:
// its speed, its start bar, its loop.
void TestResults::rPractisesAgainAsSetUp()
{
    Song song = songOf(ThreeLoneNotes);
    SongLibrary::ofThisRun().setSongs({ song });
    PracticeSetup setup;
    setup.speedPercent = 75;
    setup.startBar = 2;
    setup.loops = true;
    setup.loopLastBar = 3;
    ResultsScreen::Play play = playOf(&SongLibrary::ofThisRun().at(0), 300, 3, std::nullopt, false, false, {});
    play.practice = setup;
    window->setScene(new ResultsScreen(play, new BGSpinner));
    pressKey(window, Qt::Key_R);
    releaseKey(window, Qt::Key_R);
    Game* game = qobject_cast<Game*>(window->currentScene);
    QVERIFY(game);
    QVERIFY(game->practice == setup);
    QCOMPARE(game->play->practice().speedPercent, 75);
    QCOMPARE(game->play->startSlot(), 4.0);
    QCOMPARE(game->play->songClock().speedPercent(), 75);
    window->setScene(new MainMenu(new BGSpinner));
}

// When the run-out ends the game is gone and its results are up: the
// score and streak it showed, and what it counted.
void TestResults::aSongRunOutShowsItsResults()
{
    Song song = songOf(ThreeLoneNotes);
    Replay replay(replayWindow, &song);
    replay.play("@2.1 +1 -1 @6.1 +1 -1");
    replay.runTo(song.notes.size() + Game::RunOutBeats - 0.01);
    QVERIFY(replay.alive);
    const int score = replay.game->judge().score;
    replay.tick();
    QVERIFY(replay.alive.isNull());

    ResultsScreen* results = qobject_cast<ResultsScreen*>(replayWindow->currentScene);
    QVERIFY(results);
    QCOMPARE(results->play.song, &song);
    QCOMPARE(results->play.score, score);
    QCOMPARE(results->play.longestStreak, 1);
    QCOMPARE(results->play.tally.notesStruck(), 2);
    QCOMPARE(results->play.tally.failedBeats(), 1);
    // This run keeps no records.
    QVERIFY(!results->play.best);
    QVERIFY(replayWindow->noise->channel != -1);
    replayWindow->setScene(new MainMenu(new BGSpinner));
}

QTEST_MAIN(TestResults)
#include "tst_results.moc"
