// The player's records: the best score and the longest streak of every
// song played to its end, kept in one file that a damaged copy never
// replaces and that two games finishing at once both enter their results
// into, and the line the song selection shows for the highlighted song.
//
// Run as `tst_records --another-game SONG SCORE STREAK`, the program is
// another game instead: see playAsAnotherGame().

#include "BGSpinner.h"
#include "FileContent.h"
#include "GameFolders.h"
#include "GameReplay.h"
#include "MainMenu.h"
#include "Records.h"
#include "RecordsFile.h"
#include "ResultsScreen.h"
#include "ScreenText.h"
#include "SongListLayout.h"
#include "SongSelect.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString RecordsFile = QStringLiteral("honkarama/records.json");
const char* const AnotherGameOption = "--another-game";
const int ConcurrentRounds = 100;
const int ProcessTimeoutMs = 30000;
const int LargeFileRecords = 100000;
const int LargeFileRounds = 3;
// Each entry into a large file waits for those before it.
const int LargeFileTimeoutMs = 120000;

// Lone notes of lane 1 in slots 2, 4 and 6 of eight, at 120 beats a minute.
Song tune(const QString& fileName = QStringLiteral("songs/tune.song"))
{
    Song song = songOf({ 0, 0, 1, 0, 1, 0, 1, 0 });
    song.fileName = fileName;
    return song;
}

// The pixels above `bottom`, outside `skipped`, in which two frames differ.
int differencesAbove(const QImage& one, const QImage& other, int bottom, const QRegion& skipped)
{
    int differences = 0;
    for (int y = 0; y < bottom; ++y) {
        for (int x = 0; x < one.width(); ++x)
            differences += !skipped.contains(QPoint(x, y)) && one.pixel(x, y) != other.pixel(x, y);
    }
    return differences;
}

QString bestOf(const Records& records, const Song& song)
{
    const std::optional<Records::Best> best = records.best(song);
    return best ? QString("%1/%2").arg(best->score).arg(best->streak) : QString("none");
}

// The console lines of a game's end.
QStringList endLines()
{
    return ConsoleRecorder::lines().filter(QRegularExpression("^Score "));
}

// The file system's number for the file: a file written anew through a
// file beside it gets another.
ino_t fileNumber(const QString& path)
{
    struct stat status;
    return stat(qPrintable(path), &status) == 0 ? status.st_ino : 0;
}

// Other games, as processes of their own, each entering the play given
// on its command line: for every records file named on its input, it
// reads the file as a game does at its start and says "ready"; when "go"
// comes, it enters the play and says "entered" (or "not entered").
int playAsAnotherGame(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const Song song = tune(arguments.at(2));
    QTextStream in(stdin);
    QTextStream out(stdout);
    for (QString path = in.readLine(); !path.isNull(); path = in.readLine()) {
        Records records = Records::fromFile(path);
        out << "ready" << Qt::endl;
        if (in.readLine() != QLatin1String("go"))
            return 1;
        const bool entered = records.enter(song, arguments.at(3).toInt(), arguments.at(4).toInt()).has_value();
        out << (entered ? "entered" : "not entered") << Qt::endl;
    }
    return 0;
}

// Sends another game a line at once, not when the test next waits on it.
void tell(QProcess& game, const QByteArray& line)
{
    game.write(line + '\n');
    game.waitForBytesWritten(ProcessTimeoutMs);
}

// The next line another game says, without its line end.
QByteArray nextLineOf(QProcess& game, int timeoutMs = ProcessTimeoutMs)
{
    while (!game.canReadLine() && game.waitForReadyRead(timeoutMs)) {
    }
    return game.readLine().trimmed();
}


// The other games, each entering the play given on its command line.
bool startOtherGames(QProcess* games, const QList<QStringList>& plays)
{
    for (int game = 0; game < plays.size(); ++game) {
        games[game].start(QCoreApplication::applicationFilePath(), QStringList{ AnotherGameOption } + plays.at(game));
        if (!games[game].waitForStarted(ProcessTimeoutMs))
            return false;
    }
    return true;
}

// The player the test acts as cannot write the timing of the play into
// the test's own player folder either; that line is not the records'.
QStringList withoutTheTimingFile(const QStringList& lines)
{
    const QString file = GameFolders::ofThisRun().timingFile();
    const QString folder = QFileInfo(file).path();
    QStringList kept;
    for (const QString& line : lines) {
        if (!line.contains("'" + file + "'") && !line.contains("'" + folder + "'"))
            kept << line;
    }
    return kept;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void selectionShowsTheHighlightedSongsRecord();
    void keepsTheBestOfEveryPlay();
    void songsAreKnownByFileNameAndNotes_data();
    void songsAreKnownByFileNameAndNotes();
    void anotherGamesRecordsStay();
    void gamesFinishingAtOnceKeepBothRecords_data();
    void gamesFinishingAtOnceKeepBothRecords();
    void damagedFileIsLeftAlone_data();
    void damagedFileIsLeftAlone();
    void gameEntersOnlyASongPlayedToItsEnd();
    void folderThePlayerCannotWriteEntersNothing();
    void backupHoldsTheFileBeforeTheLastWrite();
    void damagedFileComesBackFromItsBackup_data();
    void damagedFileComesBackFromItsBackup();
    void lockThatIsNoFileEntersNothing_data();
    void lockThatIsNoFileEntersNothing();
    void threeGamesFinishingAtOnceOnALargeFile();
    void fileAboveTheBoundIsKeptInMemoryOnly();

private:
    // Plays `song` from the start through `script`, then to its end, and
    // gives the results it showed there.
    ResultsScreen::Play playToEnd(Song* song, const QString& script);
    Honkarama* window = nullptr;
};

void TestRecords::initTestCase()
{
    window = openGameWindow();
    QVERIFY(window);
}

void TestRecords::cleanupTestCase()
{
    delete window;
}

void TestRecords::cleanup()
{
    Records::setForThisRun(Records());
    SongLibrary::ofThisRun().clear();
}

ResultsScreen::Play TestRecords::playToEnd(Song* song, const QString& script)
{
    // Ticks repaint nothing while the window is hidden, so replays run fast.
    window->hide();
    Replay replay(window, song);
    replay.play(script);
    replay.runTo(1e9);
    const ResultsScreen* results = qobject_cast<ResultsScreen*>(window->currentScene);
    if (!replay.alive.isNull() || !results) {
        QTest::qFail("the song did not end on its results", __FILE__, __LINE__);
        return ResultsScreen::Play();
    }
    // The screen shows the records once the play's entry has ended.
    QElapsedTimer waited;
    waited.start();
    while (results->play.recordsEntry && waited.elapsed() < ProcessTimeoutMs)
        QTest::qWait(5);
    return results->play;
}

namespace {

// The best as the results show it, a mark after each new one.
QString bestShown(const ResultsScreen::Play& play)
{
    if (!play.best)
        return play.recordsKept ? QStringLiteral("not entered") : QStringLiteral("none");
    return QString("%1%2/%3%4")
        .arg(play.best->score)
        .arg(play.newBestScore ? "!" : "")
        .arg(play.best->streak)
        .arg(play.newBestStreak ? "!" : "");
}

} // namespace

// The best score and the longest streak are each the best of any play;
// the file, made with its folder at the first record, holds them.
void TestRecords::keepsTheBestOfEveryPlay()
{
    QTemporaryDir home;
    const QString path = home.filePath(RecordsFile);
    const Song song = tune();
    const Song other = tune("songs/other.song");

    Records records = Records::fromFile(path);
    QCOMPARE(records.state(), Records::Kept);
    QCOMPARE(bestOf(records, song), QString("none"));
    QVERIFY(!QFile::exists(path));

    const struct
    {
        int score;
        int streak;
        const char* best;
    } plays[] = { { 500, 3, "500/3" }, { 400, 2, "500/3" }, { 600, 1, "600/3" }, { 0, 7, "600/7" }, { 600, 7, "600/7" } };
    for (const auto& play : plays) {
        const std::optional<Records::Best> best = records.enter(song, play.score, play.streak);
        QVERIFY(best);
        QCOMPARE(QString("%1/%2").arg(best->score).arg(best->streak), QString(play.best));
        QCOMPARE(bestOf(records, song), QString(play.best));
        QCOMPARE(bestOf(Records::fromFile(path), song), QString(play.best));
    }
    records.enter(other, 0, 0);
    QCOMPARE(bestOf(Records::fromFile(path), other), QString("0/0"));
    QCOMPARE(bestOf(Records::fromFile(path), song), QString("600/7"));

    const QString key = Records::keyOf(song);
    QVERIFY2(QRegularExpression("^tune\\.song [0-9a-f]{16}$").match(key).hasMatch(), qPrintable(key));
    QCOMPARE(readFile(path), QString("{\n"
                                     "    \"records\": {\n"
                                     "        \"%1\": {\n"
                                     "            \"score\": 0,\n"
                                     "            \"streak\": 0\n"
                                     "        },\n"
                                     "        \"%2\": {\n"
                                     "            \"score\": 600,\n"
                                     "            \"streak\": 7\n"
                                     "        }\n"
                                     "    },\n"
                                     "    \"version\": 1\n"
                                     "}\n")
                                 .arg(Records::keyOf(other), key)
                                 .toUtf8());
    // Written through a file beside it, renamed into place: nothing else
    // is left in the folder but the file as the write before left it.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{ "records.json", "records.json.bak" }));
}

void TestRecords::songsAreKnownByFileNameAndNotes_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("sameRecord");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("the name") << "name" << true;
    QTest::newRow("the folder: the player's copy of a shipped song") << "folder" << true;
    QTest::newRow("the file name") << "file" << false;
    QTest::newRow("the tempo") << "bpm" << false;
    QTest::newRow("the difficulty") << "difficulty" << false;
    QTest::newRow("a note") << "note" << false;
    QTest::newRow("a rest at the end") << "rest" << false;
}

void TestRecords::songsAreKnownByFileNameAndNotes()
{
    QFETCH(QString, change);
    QFETCH(bool, sameRecord);
    QTemporaryDir home;
    Records records = Records::fromFile(home.filePath(RecordsFile));
    const Song played = tune("/usr/share/honkarama/songs/tune.song");
    records.enter(played, 700, 5);

    Song edited = played;
    if (change == "name")
        edited.name = "Another Name";
    else if (change == "folder")
        edited.fileName = home.filePath("honkarama/songs/tune.song");
    else if (change == "file")
        edited.fileName = "/usr/share/honkarama/songs/tune-2.song";
    else if (change == "bpm")
        edited.bpm = 121;
    else if (change == "difficulty")
        edited.difficulty = 2;
    else if (change == "note")
        edited.notes[4] = 0;
    else if (change == "rest")
        edited.notes << 0;
    QCOMPARE(bestOf(records, edited), QString(sameRecord ? "700/5" : "none"));
    // An edited song's record starts afresh beside the old one.
    records.enter(edited, 100, 1);
    QCOMPARE(bestOf(records, played), QString("700/5"));
    QCOMPARE(bestOf(records, edited), QString(sameRecord ? "700/5" : "100/1"));
}

// Two games read the file at their start; each one's result, entered
// later, keeps what the other entered in the meantime, and a play that
// improves nothing leaves the file unwritten.
void TestRecords::anotherGamesRecordsStay()
{
    QTemporaryDir home;
    const QString path = home.filePath(RecordsFile);
    Records one = Records::fromFile(path);
    Records other = Records::fromFile(path);
    const Song song = tune();
    const Song another = tune("songs/another.song");

    QVERIFY(one.enter(song, 500, 3));
    QVERIFY(other.enter(another, 200, 2));
    QCOMPARE(bestOf(Records::fromFile(path), song), QString("500/3"));
    QCOMPARE(bestOf(Records::fromFile(path), another), QString("200/2"));
    QCOMPARE(bestOf(other, song), QString("500/3"));

    // Better in its streak only: the other game's score stays.
    const std::optional<Records::Best> merged = other.enter(song, 400, 5);
    QVERIFY(merged);
    QCOMPARE(QString("%1/%2").arg(merged->score).arg(merged->streak), QString("500/5"));
    const ino_t written = fileNumber(path);
    const QByteArray content = readFile(path);
    QVERIFY(one.enter(song, 100, 1));
    QCOMPARE(fileNumber(path), written);
    QCOMPARE(readFile(path), content);
    QCOMPARE(bestOf(one, song), QString("500/5"));
    QCOMPARE(bestOf(one, another), QString("200/2"));
}

void TestRecords::gamesFinishingAtOnceKeepBothRecords_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("two songs") << QStringList{ "songs/one.song", "500", "3" }
                               << QStringList{ "songs/two.song", "300", "7" }
                               << QStringList{ "500/3", "300/7", "10/1" };
    QTest::newRow("one song, each play better at one thing") << QStringList{ "songs/one.song", "500", "3" }
                                                             << QStringList{ "songs/one.song", "300", "7" }
                                                             << QStringList{ "500/7", "500/7", "10/1" };
}

// Two other games, each started on the file that holds one record, enter
// their results the moment they are told to, a hundred times over: the
// file keeps both results and the record that was there.
void TestRecords::gamesFinishingAtOnceKeepBothRecords()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QStringList, expected);
    QProcess games[2];
    const QStringList plays[2] = { first, second };
    for (int game = 0; game < 2; ++game) {
        games[game].start(QCoreApplication::applicationFilePath(), QStringList{ AnotherGameOption } + plays[game]);
        QVERIFY(games[game].waitForStarted(ProcessTimeoutMs));
    }
    const Song earlier = tune("songs/earlier.song");
    for (int round = 1; round <= ConcurrentRounds; ++round) {
        const QString where = QString("round %1").arg(round);
        QTemporaryDir home;
        const QString path = home.filePath(RecordsFile);
        QVERIFY(Records::fromFile(path).enter(earlier, 10, 1));

        for (QProcess& game : games)
            tell(game, path.toUtf8());
        for (QProcess& game : games)
            QVERIFY2(nextLineOf(game) == "ready", qPrintable(where));
        for (QProcess& game : games)
            tell(game, "go");
        for (QProcess& game : games)
            QVERIFY2(nextLineOf(game) == "entered", qPrintable(where + ": " + games[0].readAllStandardError()));

        const Records after = Records::fromFile(path);
        const QStringList bests{ bestOf(after, tune(first.at(0))), bestOf(after, tune(second.at(0))),
                                 bestOf(after, earlier) };
        QVERIFY2(bests == expected, qPrintable(where + ": " + bests.join(' ')));
    }
    for (QProcess& game : games) {
        game.closeWriteChannel();
        QVERIFY(game.waitForFinished(ProcessTimeoutMs));
        QCOMPARE(game.exitCode(), 0);
    }
}

void TestRecords::damagedFileIsLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("afterStartUp");

    const QByteArray record = "\"tune.song 0123456789abcdef\"";
    const struct
    {
        const char* name;
        const char* kind;
        QByteArray content;
    } damages[] = {
        { "not JSON", "file", "best scores: lots" },
        { "cut short", "file", "{\n    \"records\": {\n        " + record + ": {\n" },
        { "empty", "file", "" },
        { "a list", "file", "[]" },
        { "another version", "file", "{\"records\": {}, \"version\": 2}" },
        { "no version", "file", "{\"records\": {}}" },
        { "more than records and version", "file", "{\"records\": {}, \"version\": 1, \"player\": \"me\"}" },
        { "records not an object", "file", "{\"records\": [], \"version\": 1}" },
        { "a negative score", "file", "{\"records\": {" + record + ": {\"score\": -1, \"streak\": 0}}, \"version\": 1}" },
        { "a streak that is not whole", "file",
          "{\"records\": {" + record + ": {\"score\": 1, \"streak\": 0.5}}, \"version\": 1}" },
        { "a score beyond any int", "file",
          "{\"records\": {" + record + ": {\"score\": 4294967296, \"streak\": 0}}, \"version\": 1}" },
        { "a score as text", "file", "{\"records\": {" + record + ": {\"score\": \"12\", \"streak\": 0}}, \"version\": 1}" },
        { "a record without its streak", "file", "{\"records\": {" + record + ": {\"score\": 12}}, \"version\": 1}" },
        { "a record with more", "file",
          "{\"records\": {" + record + ": {\"score\": 12, \"streak\": 0, \"date\": 1}}, \"version\": 1}" },
        { "a song without its hash", "file", "{\"records\": {\"tune.song\": {\"score\": 12, \"streak\": 0}}, \"version\": 1}" },
        { "a good file the player may not read", "unreadable",
          "{\"records\": {" + record + ": {\"score\": 1, \"streak\": 1}}, \"version\": 1}" },
        { "a folder in its place", "folder", "" },
    };
    for (bool afterStartUp : { false, true }) {
        for (const auto& damage : damages) {
            QTest::addRow("%s, %s", damage.name, afterStartUp ? "after start-up" : "at start-up")
                << damage.kind << damage.content << afterStartUp;
        }
    }
}

// Damaged before the game starts or while it runs, the file gets one
// warning and is never written; the game keeps no records from then on.
void TestRecords::damagedFileIsLeftAlone()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(bool, afterStartUp);
    QTemporaryDir home;
    const QString path = home.filePath(RecordsFile);
    Song song = tune();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    ConsoleRecorder console;
    if (afterStartUp) {
        QVERIFY(Records::fromFile(path).enter(song, 50, 1));
        Records::setForThisRun(Records::fromFile(path));
        QCOMPARE(bestOf(Records::ofThisRun(), song), QString("50/1"));
        QVERIFY(QFile::remove(path));
    }
    if (kind == "folder")
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(writeFile(path, content));
    const bool unreadable = kind == "unreadable";
    if (unreadable) {
        QVERIFY(chmod(qPrintable(home.path()), 0755) == 0 && chmod(qPrintable(QFileInfo(path).path()), 0777) == 0);
        QVERIFY(chmod(qPrintable(path), 0) == 0);
    }
    const QStringList before = QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden);

    {
        // Read, and played to its end, as a player who may not read the file.
        ActAsOrdinaryUser user(unreadable);
        QVERIFY(user.ok());
        if (!afterStartUp) {
            Records::setForThisRun(Records::fromFile(path));
            QCOMPARE(console.lines().size(), 1);
            QCOMPARE(Records::ofThisRun().state(), Records::Unreadable);
            QCOMPARE(bestOf(Records::ofThisRun(), song), QString("none"));
        }
        // A song played to its end says so, and writes nothing.
        QCOMPARE(bestShown(playToEnd(&song, "@2.1 +1 -1")), QString("none"));
    }
    QStringList lines = withoutTheTimingFile(console.lines());
    lines.removeAll("failed beat");
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).startsWith(QString("Records file '%1' ").arg(path)), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(0).endsWith("; no records are kept in this game, and the file stays as it is"),
             qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QString("Score 100, longest streak 1; no records are kept in this game"));
    QCOMPARE(Records::ofThisRun().state(), Records::Unreadable);
    QCOMPARE(bestOf(Records::ofThisRun(), song), QString("none"));
    if (unreadable)
        QVERIFY(chmod(qPrintable(path), 0644) == 0);
    QCOMPARE(readFile(path), content);
    QCOMPARE(QFileInfo(path).isDir(), kind == "folder");
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden), before);
}

// Quitting keeps nothing; a song played to its end is entered, and its
// line gives the play's score and longest streak and the best so far. Its
// results mark a best this play set.
void TestRecords::gameEntersOnlyASongPlayedToItsEnd()
{
    QTemporaryDir home;
    const QString path = home.filePath(RecordsFile);
    Records::setForThisRun(Records::fromFile(path));
    Song song = tune();
    ConsoleRecorder console;

    window->hide();
    {
        Replay replay(window, &song);
        replay.play("@2.1 +1 -1 @4.1 +1 -1 @7.5 +Esc +Y");
        QVERIFY(replay.alive.isNull());
        // Straight to the menu, without results.
        QVERIFY(qobject_cast<MainMenu*>(window->currentScene));
    }
    QVERIFY(!QFile::exists(path));
    QVERIFY(endLines().isEmpty());

    // Two hits, then a miss that ends the streak: the longest stays.
    QCOMPARE(bestShown(playToEnd(&song, "@2.1 +1 -1 @4.1 +1 -1")), QString("200!/2!"));
    QCOMPARE(endLines().value(0), QString("Score 200, longest streak 2; best so far: score 200, longest streak 2"));
    const QByteArray first = readFile(path);
    QCOMPARE(bestOf(Records::fromFile(path), song), QString("200/2"));

    // A worse play leaves the record as it was.
    QCOMPARE(bestShown(playToEnd(&song, "@6.1 +1 -1")), QString("200/2"));
    QCOMPARE(endLines().value(1), QString("Score 100, longest streak 1; best so far: score 200, longest streak 2"));
    QCOMPARE(readFile(path), first);

    // A higher score without a longer streak sets only the score...
    QCOMPARE(bestShown(playToEnd(&song, "@2.1 +1 -1 @2.2 +1 -1 @6.1 +1 -1")), QString("300!/2"));
    QCOMPARE(endLines().value(2), QString("Score 300, longest streak 2; best so far: score 300, longest streak 2"));

    // ... and a longer streak at that score only the streak.
    QCOMPARE(bestShown(playToEnd(&song, "@2.1 +1 -1 @4.1 +1 -1 @6.1 +1 -1")), QString("300/3!"));
    QCOMPARE(endLines().value(3), QString("Score 300, longest streak 3; best so far: score 300, longest streak 3"));
    QCOMPARE(bestOf(Records::fromFile(path), song), QString("300/3"));

    // A game that keeps no records, as one run from a folder holding
    // data/, writes no line.
    Records::setForThisRun(Records());
    QCOMPARE(bestShown(playToEnd(&song, "@2.1 +1 -1")), QString("none"));
    QCOMPARE(endLines().size(), 4);
}

// Where the game cannot even lock the file, the play is not entered and
// the console says so; the records stay kept for a later play.
void TestRecords::folderThePlayerCannotWriteEntersNothing()
{
    QTemporaryDir home;
    const QString path = home.filePath(RecordsFile);
    Song song = tune();
    QVERIFY(Records::fromFile(path).enter(song, 50, 1));
    const QByteArray content = readFile(path);
    const QString folder = QFileInfo(path).path();
    QVERIFY(chmod(qPrintable(home.path()), 0755) == 0 && chmod(qPrintable(folder), 0555) == 0);

    ConsoleRecorder console;
    {
        ActAsOrdinaryUser user;
        QVERIFY(user.ok());
        Records::setForThisRun(Records::fromFile(path));
        QCOMPARE(bestShown(playToEnd(&song, "@2.1 +1 -1 @4.1 +1 -1")), QString("not entered"));
    }
    QVERIFY(chmod(qPrintable(folder), 0755) == 0);
    QStringList lines = withoutTheTimingFile(console.lines());
    lines.removeAll("failed beat");
    QCOMPARE(lines, (QStringList{ "Records file '" + path + "' cannot be locked (permission denied); this result is not entered",
                                  "Score 200, longest streak 2; not entered in the records" }));
    QCOMPARE(Records::ofThisRun().state(), Records::Kept);
    QCOMPARE(bestOf(Records::ofThisRun(), song), QString("50/1"));
    QCOMPARE(readFile(path), content);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{ "records.json" });
}

// The highlighted song's record along the bottom of the window, in the
// screens' text style; the list itself stays exactly where it was.
void TestRecords::selectionShowsTheHighlightedSongsRecord()
{
    QTemporaryDir home;
    Song first = tune("songs/first.song");
    first.name = "First";
    Song second = tune("songs/second.song");
    second.name = "Second";
    SongLibrary::ofThisRun().setSongs({ first, second, tune("songs/third.song"), tune("songs/fourth.song"), tune("songs/fifth.song") });
    for (int i = 2; i < SongLibrary::ofThisRun().size(); ++i)
        SongLibrary::ofThisRun().at(i).name = QString("Song %1").arg(i + 1);
    Records records = Records::fromFile(home.filePath(RecordsFile));
    records.enter(second, 4321, 17);

    // The same screen without any records, and with them, on either song.
    const auto frameOf = [&](int selected, const Records& kept) {
        Records::setForThisRun(kept);
        SongSelect* selection = new SongSelect(new Game, new BGSpinner);
        window->setScene(selection);
        for (int step = 0; step < selected; ++step)
            pressKey(window, Qt::Key_Down);
        return renderFrame(window);
    };
    const QImage firstWithout = frameOf(0, Records());
    const QImage firstWith = frameOf(0, records);
    const QImage secondWithout = frameOf(1, Records());
    const QImage secondWith = frameOf(1, records);
    window->setScene(new MainMenu(new BGSpinner));

    const ScreenText text(FieldScene::textFont(30));
    const QString line = "Best: 4321 points, streak 17";
    const QSize size = firstWith.size();
    const int barTop = size.height() - text.lineHeight() - 20;
    const QPoint origin(int(size.width() / 2.0 - text.width(line) / 2.0), size.height() - 20);
    QVERIFY(text.shows(secondWith, line, origin));
    QVERIFY(!text.shows(secondWith, "Best: 4321 points, streak 11", origin));
    QVERIFY(!text.shows(secondWithout, line, origin));

    // The song's row shows its best score too, whether it is highlighted
    // or not.
    const ScreenText details(SongListLayout::detailsFont(), qRgb(167, 19, 19), QPointF(2, 2));
    const int bestLeft = SongListLayout::columns(size, 0).bestLeft;
    const int belowHighlighted = SongListLayout::rowTop(size, false, 1);
    QVERIFY(details.shows(firstWith, "Best 4321", QPoint(bestLeft, SongListLayout::detailsBaseline(belowHighlighted))));
    QVERIFY(!details.shows(firstWithout, "Best 4321", QPoint(bestLeft, SongListLayout::detailsBaseline(belowHighlighted))));

    // Every pixel but those of the highlighted row, which sways with the
    // clock, and of the row of the song with the record, is as it was
    // without records: all of them for a song without a record, all above
    // the bar for a song with one.
    const QRect swaying = SongListLayout::highlightBar(size, false).adjusted(0, 0, 0, 3);
    const QRect secondRow(0, belowHighlighted, size.width(), SongListLayout::rowHeight() + 3);
    QCOMPARE(differencesAbove(firstWith, firstWithout, size.height(), QRegion(swaying) + secondRow), 0);
    QCOMPARE(differencesAbove(secondWith, secondWithout, barTop, swaying), 0);
    QVERIFY(differencesAbove(secondWith, secondWithout, size.height(), swaying) > 0);
}

// Each write keeps the file it replaces beside it, once the new one is
// whole.
void TestRecords::backupHoldsTheFileBeforeTheLastWrite()
{
    QTemporaryDir home;
    const QString path = home.filePath(RecordsFile);
    const QString backup = Records::backupOf(path);
    Records records = Records::fromFile(path);
    QVERIFY(records.enter(tune(), 100, 1));
    QVERIFY(!QFile::exists(backup));
    const QByteArray first = readFile(path);
    QVERIFY(records.enter(tune("songs/other.song"), 200, 2));
    QCOMPARE(readFile(backup), first);
    const QByteArray second = readFile(path);
    // A play that improves nothing writes nothing, the backup included.
    QVERIFY(records.enter(tune(), 50, 1));
    QCOMPARE(readFile(backup), first);
    QVERIFY(records.enter(tune(), 300, 3));
    QCOMPARE(readFile(backup), second);
    QCOMPARE(bestOf(Records::fromFile(backup), tune()), QString("100/1"));
}

void TestRecords::damagedFileComesBackFromItsBackup_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("expected");
    // The backup holds tune 100/1 and other 200/2; the file held tune
    // 300/3 as well before it was damaged.
    QTest::newRow("cut short after the record of tune") << "cut" << "300/3 200/2";
    QTest::newRow("cut short in the record of tune") << "cut inside" << "100/1 200/2";
    QTest::newRow("garbage") << "garbage" << "100/1 200/2";
    QTest::newRow("another version") << "version" << "300/3 200/2";
}

// A damaged file beside a whole backup: at the next start the records of
// the backup are there, with every whole record the damaged file still
// holds, and the lines say so; the damaged file is kept aside as it was.
void TestRecords::damagedFileComesBackFromItsBackup()
{
    QFETCH(QString, damage);
    QFETCH(QString, expected);
    QTemporaryDir home;
    const QString path = home.filePath(RecordsFile);
    const Song song = tune();
    const Song other = tune("songs/other.song");
    {
        Records records = Records::fromFile(path);
        QVERIFY(records.enter(song, 100, 1));
        QVERIFY(records.enter(other, 200, 2));
        QVERIFY(records.enter(song, 300, 3));
    }
    const QByteArray whole = readFile(path);
    const int record = whole.indexOf(Records::keyOf(song).toUtf8());
    QVERIFY(record > 0);
    QByteArray damaged;
    if (damage == "cut")
        damaged = whole.left(whole.indexOf('}', record) + 1);
    else if (damage == "cut inside")
        damaged = whole.left(whole.indexOf("streak", record));
    else if (damage == "garbage")
        damaged = "\x01\x02 not records";
    else
        damaged = QByteArray(whole).replace("\"version\": 1", "\"version\": 7");
    QVERIFY(writeFile(path, damaged));

    ConsoleRecorder console;
    Records::setForThisRun(Records::fromFile(path));
    QCOMPARE(Records::ofThisRun().state(), Records::Kept);
    QCOMPARE(bestOf(Records::ofThisRun(), song) + " " + bestOf(Records::ofThisRun(), other), expected);
    QCOMPARE(console.lines().size(), 2);
    QVERIFY2(console.lines().at(0).startsWith(QString("Records file '%1' ").arg(path)), qPrintable(console.lines().at(0)));
    QVERIFY2(console.lines().at(0).contains(
                 QString("; its records come back from the backup '%1.bak' (2 records), with ").arg(path)),
             qPrintable(console.lines().at(0)));
    QCOMPARE(console.lines().at(1),
             QString("Records file '%1' is written anew; the damaged file is kept as '%1.damaged'").arg(path));
    QCOMPARE(readFile(path + ".damaged"), damaged);
    // The file reads whole again, and takes the next play.
    QCOMPARE(bestOf(Records::fromFile(path), song) + " " + bestOf(Records::fromFile(path), other), expected);
    QVERIFY(Records::ofThisRun().enter(tune("songs/third.song"), 5, 1));
    QCOMPARE(bestOf(Records::fromFile(path), tune("songs/third.song")), QString("5/1"));
}

void TestRecords::lockThatIsNoFileEntersNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "is a directory";
    QTest::newRow("a FIFO") << "is a FIFO";
}

// A folder or a FIFO where the lock goes would keep every game waiting: the
// play is not entered, at once, and the line says what stands there.
void TestRecords::lockThatIsNoFileEntersNothing()
{
    QFETCH(QString, kind);
    QTemporaryDir home;
    const QString path = home.filePath(RecordsFile);
    QVERIFY(Records::fromFile(path).enter(tune(), 50, 1));
    const QString lock = path + ".lock";
    if (kind == "is a FIFO")
        QVERIFY(mkfifo(qPrintable(lock), 0644) == 0);
    else
        QVERIFY(QDir().mkpath(lock));
    const QByteArray content = readFile(path);

    ConsoleRecorder console;
    Records records = Records::fromFile(path);
    QVERIFY(!records.enter(tune(), 500, 5));
    QCOMPARE(console.lines(), QStringList{ QString("Records file '%1' cannot be locked (its lock '%1.lock' %2); this "
                                                   "result is not entered")
                                               .arg(path, kind) });
    QCOMPARE(readFile(path), content);
    QCOMPARE(records.state(), Records::Kept);
}

// Three games share a records file of a hundred thousand records and finish
// at the same moment, round after round: every result is entered, and
// every record that was there stays.
void TestRecords::threeGamesFinishingAtOnceOnALargeFile()
{
    QProcess games[3];
    const QList<QStringList> plays{ { "songs/one.song", "500", "3" },
                                    { "songs/two.song", "300", "7" },
                                    { "songs/one.song", "400", "9" } };
    QVERIFY(startOtherGames(games, plays));
    const QByteArray large = recordsFileOf(LargeFileRecords);
    for (int round = 1; round <= LargeFileRounds; ++round) {
        const QString where = QString("round %1").arg(round);
        QTemporaryDir home;
        const QString path = home.filePath(RecordsFile);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(writeFile(path, large));

        for (QProcess& game : games)
            tell(game, path.toUtf8());
        for (QProcess& game : games)
            QVERIFY2(nextLineOf(game, LargeFileTimeoutMs) == "ready", qPrintable(where));
        for (QProcess& game : games)
            tell(game, "go");
        for (QProcess& game : games)
            QVERIFY2(nextLineOf(game, LargeFileTimeoutMs) == "entered",
                     qPrintable(where + ": " + game.readAllStandardError()));

        const Records after = Records::fromFile(path);
        const QStringList bests{ bestOf(after, tune("songs/one.song")), bestOf(after, tune("songs/two.song")) };
        QVERIFY2(bests == QStringList({ "500/9", "300/7" }), qPrintable(where + ": " + bests.join(' ')));
        QVERIFY2(readFile(path).count("\"score\"") == LargeFileRecords + 2, qPrintable(where));
    }
    for (QProcess& game : games) {
        game.closeWriteChannel();
        QVERIFY(game.waitForFinished(ProcessTimeoutMs));
        QCOMPARE(game.exitCode(), 0);
    }
}

// A records file above the bound is not read: the game keeps the records
// of its run until it ends, says so once, and writes nothing; its results
// claim nothing the file would hold.
void TestRecords::fileAboveTheBoundIsKeptInMemoryOnly()
{
    QTemporaryDir home;
    const QString path = home.filePath(RecordsFile);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    const QByteArray large = "{" + QByteArray(int(Records::LargestFile), ' ') + "\"records\": {}, \"version\": 1}";
    QVERIFY(writeFile(path, large));

    ConsoleRecorder console;
    Records::setForThisRun(Records::fromFile(path));
    QCOMPARE(Records::ofThisRun().state(), Records::InMemory);
    QCOMPARE(console.lines(), QStringList{ QString("Records file '%1' is larger than 64 MB; this game keeps its records "
                                                   "until it ends, and writes none")
                                               .arg(path) });
    Song song = tune();
    const ResultsScreen::Play first = playToEnd(&song, "@2.1 +1 -1");
    QVERIFY(first.recordsInMemoryOnly);
    QCOMPARE(first.best->score, 100);
    QCOMPARE(bestOf(Records::ofThisRun(), song), QString("100/1"));
    QVERIFY(Records::ofThisRun().enter(song, 300, 3));
    QCOMPARE(bestOf(Records::ofThisRun(), song), QString("300/3"));
    QCOMPARE(console.lines().filter("Records file").size(), 1);
    QVERIFY(console.lines().contains("Score 100, longest streak 1; best so far: score 100, longest streak 1, kept in this game only"));
    QCOMPARE(QFileInfo(path).size(), qint64(large.size()));
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{ "records.json" });
}

int main(int argc, char* argv[])
{
    if (argc == 5 && qstrcmp(argv[1], AnotherGameOption) == 0)
        return playAsAnotherGame(argc, argv);
    QApplication application(argc, argv);
    TestRecords test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_records.moc"
