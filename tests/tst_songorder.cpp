// The orders of the song list, and the file that keeps the order chosen
// and when each song was last played across starts.

#include "FileContent.h"
#include "GameFolders.h"
#include "Records.h"
#include "SongListState.h"
#include "SongOrder.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// One row describes a song, its record and its last play. orders() turns the rows into real songs
// and feeds the scores and plays in, so the expected lists below follow from these numbers alone.
struct Listed
{
    const char* name;
    int difficulty;
    // The best score, and the minutes ago it was last played; -1 for none.
    int best;
    // Relative to Now, so a smaller number is a later play: 1 comes before 30 when the recent ones
    // go first.
    int playedMinutesAgo;
};

// The library, in its order: by difficulty.
const Listed Library[] = {
    { "ode to joy", Song::Easy, 300, 5 },  { "Harbour Test", Song::Easy, -1, -1 }, { "Zebra Dance", Song::Easy, 900, 1 },
    { "Harbour Test", Song::Medium, 500, -1 }, { "Ode to Joy", Song::Medium, -1, 30 }, { "Harbour Test", Song::Hard, 500, 2 },
    { "Harbour Test", Song::Insane, -1, -1 }, { "alpha", Song::Insane, 100, -1 },
};
const qint64 MsPerMinute = 60 * 1000;
// A fixed time in milliseconds, so that no result hangs on the clock. It does not fit in 32 bits,
// hence qint64.
const qint64 Now = 1767225600000;

// The name alone would not do, as "Harbour Test" stands in the library four times; with its
// difficulty each line of an expected list is unique. Both arguments go to one arg() call, so a
// percent sign and digit in a name would not be filled in.
QString describe(const Song* song)
{
    return QString("%1 %2").arg(song->name, Song::difficultyToText(song->difficulty));
}

} // namespace

class TestSongOrder : public QObject
{
    Q_OBJECT
private slots:
    void orders_data();
    void orders();
    void stateFileKeepsTheOrderAndThePlays();
    void stateFileThatCannotBeRead_data();
    void stateFileThatCannotBeRead();
};

// Each row gives an order and the whole list it must produce. By name, the two spellings of "ode
// to joy" stand side by side but are not one name: the capital goes first, although that song is
// MEDIUM and the other EASY.
void TestSongOrder::orders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("by difficulty, the library's own") << int(SongListState::ByDifficulty)
        << QStringList{ "ode to joy EASY", "Harbour Test EASY", "Zebra Dance EASY", "Harbour Test MEDIUM",
                        "Ode to Joy MEDIUM", "Harbour Test HARD", "Harbour Test INSANE", "alpha INSANE" };
    // Capitals aside; the levels of one name together, easiest first.
    QTest::newRow("by name") << int(SongListState::ByName)
        << QStringList{ "alpha INSANE", "Harbour Test EASY", "Harbour Test MEDIUM", "Harbour Test HARD",
                        "Harbour Test INSANE", "Ode to Joy MEDIUM", "ode to joy EASY", "Zebra Dance EASY" };
    // Ties, and the songs never played to their end, in the library's order.
    QTest::newRow("by best score") << int(SongListState::ByBestScore)
        << QStringList{ "Zebra Dance EASY", "Harbour Test MEDIUM", "Harbour Test HARD", "ode to joy EASY",
                        "alpha INSANE", "Harbour Test EASY", "Ode to Joy MEDIUM", "Harbour Test INSANE" };
    // Played 1, 2, 5 and 30 minutes ago, then the four never played, as they stand in the library.
    QTest::newRow("recently played first") << int(SongListState::RecentlyPlayedFirst)
        << QStringList{ "Zebra Dance EASY", "Harbour Test HARD", "ode to joy EASY", "Ode to Joy MEDIUM",
                        "Harbour Test EASY", "Harbour Test MEDIUM", "Harbour Test INSANE", "alpha INSANE" };
}

void TestSongOrder::orders()
{
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    // Nothing has been written in this new folder, so the records start with no scores.
    QTemporaryDir home;
    Records records = Records::fromFile(home.filePath("records.json"));
    SongListState state;
    QList<Song> songs;
    for (int index = 0; index < int(std::size(Library)); ++index) {
        // The notes are the same for every song; the name and the file name are set before the
        // score and the play are entered, since both are taken from the song.
        Song song = songOf({ 0, 1 }, Library[index].difficulty);
        song.name = Library[index].name;
        song.fileName = QString("songs/s%1.song").arg(index);
        // -1 enters nothing, which is not the same as a score of 0.
        if (Library[index].best >= 0)
            QVERIFY(records.enter(song, Library[index].best, 1));
        // Plays are kept by file name, not by song name, so the numbered names above keep the four
        // "Harbour Test" songs apart. 30 minutes ago becomes Now - 1800000.
        if (Library[index].playedMinutesAgo >= 0)
            state.played(SongOrder::fileNameOf(song), Now - Library[index].playedMinutesAgo * MsPerMinute);
        songs << song;
    }
    SongLibrary library;
    library.setSongs(songs);

    QStringList shown;
    // The order went through the table as an int and is cast back here. The songs come as
    // pointers, so the library stays in scope while they are read.
    for (const Song* song : SongOrder::sorted(library.songs(), SongListState::Order(order), records, state))
        shown << describe(song);
    // Comparing whole lists also catches a song left out or shown twice.
    QCOMPARE(shown, expected);
}

// The order and the plays, read back as a new start reads them; the file
// is written whole, as the game's other files are.
void TestSongOrder::stateFileKeepsTheOrderAndThePlays()
{
    QTemporaryDir home;
    const QString path = GameFolders::workingFolder(home.path(), home.path()).songListFile();
    // Made before the file is first read, so that a line printed by the read would be seen too.
    ConsoleRecorder console;
    SongListState state = SongListState::fromFile(path);
    QCOMPARE(state.order(), SongListState::ByDifficulty);
    // With nothing played there is no last file, and the name is empty.
    QCOMPARE(state.lastPlayedFile(), QString());
    // Two plays a minute apart, so that the last played file can only be the second.
    state.played("first.song", Now - MsPerMinute);
    state.played("second.song", Now);
    state.setOrder(SongListState::ByName);
    // The writing has to be over before the file is read below.
    SongListState::finishWriting();
    // A file that is not there yet is no fault: neither the read nor the write says anything.
    QCOMPARE(console.lines(), QStringList());

    // Looks at the raw JSON first: reading back through SongListState alone would not notice if
    // writer and reader changed the format together.
    const QJsonObject written = QJsonDocument::fromJson(readFile(path)).object();
    QCOMPARE(written.value("version").toInt(), 1);
    QCOMPARE(written.value("order").toString(), QString("name"));
    // JSON numbers are doubles here; a time of this size is far below 2^53, so it is held exactly.
    QCOMPARE(written.value("lastPlayedMs").toObject().value("second.song").toDouble(), double(Now));

    const SongListState again = SongListState::fromFile(path);
    QCOMPARE(again.order(), SongListState::ByName);
    QCOMPARE(again.lastPlayedMs("first.song"), std::optional<qint64>(Now - MsPerMinute));
    // A song never played has no time at all, rather than a time of 0.
    QCOMPARE(again.lastPlayedMs("third.song"), std::optional<qint64>());
    QCOMPARE(again.lastPlayedFile(), QString("second.song"));
    // Hidden files are listed as well, so a temporary file left behind by the write would show up.
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{ "song-list.json" });
}

void TestSongOrder::stateFileThatCannotBeRead_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("writtenAnew");
    // A good play time, put into rows that are wrong elsewhere: it must be dropped along with the
    // rest of the file.
    const QByteArray times = "\"lastPlayedMs\": { \"a.song\": 1 }";
    QTest::newRow("not JSON") << QByteArray("{ \"order\": ") << QString() << true;
    QTest::newRow("another version") << "{ " + times + ", \"order\": \"name\", \"version\": 2 }" << QString() << true;
    QTest::newRow("an order it does not know") << "{ " + times + ", \"order\": \"shuffled\", \"version\": 1 }"
                                               << QString() << true;
    // The order is a good one here, yet one bad time is enough to lose it too.
    QTest::newRow("a time before 1970") << QByteArray("{ \"lastPlayedMs\": { \"a.song\": -5 }, \"order\": \"name\", \"version\": 1 }")
                                        << QString() << true;
    // The content is only a mark for the test, which makes a folder at the path instead of writing
    // a file.
    QTest::newRow("a folder in its place") << QByteArray("folder") << QString(" (is a directory)") << false;
}

// One line; the list starts by difficulty with nothing played, and the file
// is written anew at the next change, where a file can be.
void TestSongOrder::stateFileThatCannotBeRead()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    QFETCH(bool, writtenAnew);
    QTemporaryDir home;
    const QString path = GameFolders::workingFolder(home.path(), home.path()).songListFile();
    if (content == "folder")
        QVERIFY(QDir().mkpath(path));
    else
        QVERIFY(writeFile(path, content));

    ConsoleRecorder console;
    SongListState state = SongListState::fromFile(path);
    const QString after = writtenAnew ? "it is written anew at the next change" : "nothing is written in its place";
    // Exactly one line, with the reason put in only where the row gives one.
    QCOMPARE(console.lines(), QStringList{ "Song list file '" + path + "' cannot be read" + why
                                           + "; the songs are listed by difficulty, none played yet, and " + after });
    QCOMPARE(state.order(), SongListState::ByDifficulty);
    QCOMPARE(state.lastPlayedMs("a.song"), std::optional<qint64>());

    // This change sets off the write: a damaged file is replaced, a folder is left alone.
    state.setOrder(SongListState::ByBestScore);
    SongListState::finishWriting();
    // A second read shows what reached the disk. Where the folder still stands, it gives the
    // default order again.
    QCOMPARE(SongListState::fromFile(path).order(), writtenAnew ? SongListState::ByBestScore : SongListState::ByDifficulty);
    QCOMPARE(QFileInfo(path).isDir(), !writtenAnew);
}

QTEST_GUILESS_MAIN(TestSongOrder)
#include "tst_songorder.moc"
