// What the player's files cost when they grow large or hostile. Run from
// the repository root under Xvfb, on the target's budget of two cores:
//
//   SDL_AUDIODRIVER=dummy LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x800x24"
//       build/bench/honkarama_files_bench [--rounds N] [--seconds S]
//
// It measures, in this order:
//  - entering a play in records files of 10,000 and 100,000 records: the
//    entry alone (read again under the lock, merged, written with its
//    backup), its median over the rounds, and reading the file at
//    start-up; then a real game of a short song played to its end in the
//    window, with the records of this run in such a file: the longest the
//    window went without a frame from just before the song's end until
//    its results show the records, and how long those took to come,
//    beside the same game in a run that keeps no records;
//  - the song reader's line cutter on one line of 40 and of 80 MB, held in
//    memory: seconds, and megabytes a second;
//  - the song list's frames a second with a song whose NAME is 1 MB long,
//    and with one whose NAME is a letter under 50,000 combining accents,
//    beside a list of short names;
//  - the record key of a song of 8 million beats: working it out, and a
//    change of the song list's highlight to the song and back once it is
//    known.
// Absolute figures vary from machine to machine; the ratios between the
// rows are the figures to compare.

#include "BGSpinner.h"
#include "Game.h"
#include "Honkarama.h"
#include "MainMenu.h"
#include "QuietStdout.h"
#include "Records.h"
#include "RecordsFile.h"
#include "ResultsScreen.h"
#include "SDLSupport.h"
#include "Settings.h"
#include "Song.h"
#include "SongFileLines.h"
#include "SongLibrary.h"
#include "TestSongs.h"
#include "SongSelect.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPair>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

const int DefaultRounds = 5;
const double DefaultSeconds = 6.0;
// 0: a run that keeps no records, whose song's end is the reference.
const int RecordCounts[] = { 0, 10000, 100000 };
const int LineMegabytes[] = { 40, 80 };
// The frames looked at begin this long before the song's end.
const qint64 BeforeTheEndMs = 500;
const int ResultsTimeoutMs = 60000;

// The window, with the time of every frame it paints.
class StampedWindow : public Honkarama
{
public:
    std::vector<qint64> frames;
    QElapsedTimer clock;

protected:
    void paintGL() override
    {
        Honkarama::paintGL();
        frames.push_back(clock.elapsed());
    }
};


double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values.at(values.size() / 2);
}


// A short song: its end comes a few seconds after it starts.
Song shortSong(const QString& fileName)
{
    Song song;
    song.name = QStringLiteral("Short");
    song.bpm = 600;
    song.difficulty = Song::Easy;
    song.notes = { 0, 1, 0, 1, 0, 1, 0, 0 };
    song.fileName = fileName;
    return song;
}

struct EntryFigures
{
    double readMs;
    double enterMs;
    double longestGapMs;
    double recordsShownMs;
};

// The longest time between two frames from `from` on, up to `to`.
double longestGap(const std::vector<qint64>& frames, qint64 from, qint64 to)
{
    qint64 longest = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] >= from && frames[i - 1] <= to)
            longest = std::max(longest, frames[i] - std::max(frames[i - 1], from));
    }
    return double(longest);
}

EntryFigures measureEntry(StampedWindow& window, int count, int rounds)
{
    QTemporaryDir home;
    const QString path = home.filePath("records.json");
    const QByteArray content = recordsFileOf(count);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    file.close();

    EntryFigures figures{};
    std::vector<double> reads;
    std::vector<double> entries;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        Records records = Records::fromFile(path);
        reads.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        // A better play every round, so that every entry writes the file.
        records.enter(shortSong(QStringLiteral("songs/entered.song")), 1000 + round, 1);
        entries.push_back(timer.nsecsElapsed() / 1e6);
    }
    figures.readMs = median(reads);
    figures.enterMs = median(entries);

    // A game played to its end in the window, the records kept in the file.
    std::vector<double> gaps;
    std::vector<double> shown;
    for (int round = 0; round < rounds; ++round) {
        Records::setForThisRun(count > 0 ? Records::fromFile(path) : Records());
        Song song = shortSong(QStringLiteral("songs/played-%1.song").arg(round));
        Game* game = new Game;
        game->setSong(&song);
        window.setScene(game);
        window.frames.clear();
        QElapsedTimer waited;
        waited.start();
        ResultsScreen* results = nullptr;
        qint64 end = 0;
        while (!results && waited.elapsed() < ResultsTimeoutMs) {
            QTest::qWait(1);
            results = qobject_cast<ResultsScreen*>(window.currentScene);
        }
        end = window.clock.elapsed();
        while (results && results->play.recordsEntry && waited.elapsed() < ResultsTimeoutMs)
            QTest::qWait(1);
        const qint64 recordsShown = window.clock.elapsed();
        // A few frames of the results with their records.
        QTest::qWait(100);
        gaps.push_back(longestGap(window.frames, end - BeforeTheEndMs, recordsShown + 100));
        shown.push_back(double(recordsShown - end));
        window.setScene(new MainMenu(new BGSpinner));
    }
    Records::setForThisRun(Records());
    figures.longestGapMs = median(gaps);
    figures.recordsShownMs = median(shown);
    return figures;
}

double cutLine(int megabytes)
{
    QByteArray content(megabytes * 1024 * 1024, 'x');
    content.prepend("NAME ");
    content += "\nBPM 120\n1\n";
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    QElapsedTimer timer;
    timer.start();
    SongFileLines lines(buffer);
    QStringRef line;
    int count = 0;
    while (lines.next(&line))
        ++count;
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (count != 3)
        fprintf(stderr, "the line cutter gave %d lines, not 3\n", count);
    return seconds;
}

double listFramesPerSecond(StampedWindow& window, const QString& name, double seconds)
{
    const QList<Song> library = librarySongs();
    QList<Song> songs;
    for (int i = 0; i < 8; ++i) {
        Song song = shortSong(QStringLiteral("songs/list-%1.song").arg(i));
        song.name = QStringLiteral("Song %1").arg(i);
        songs << song;
    }
    songs[3].name = name;
    SongLibrary::ofThisRun().setSongs(songs);
    SongSelect* list = new SongSelect(new Game, new BGSpinner);
    window.setScene(list);
    list->highlightSong(&SongLibrary::ofThisRun().at(3));
    // The first frames are the list's first; count the ones after.
    QTest::qWait(500);
    window.frames.clear();
    const qint64 start = window.clock.elapsed();
    QTest::qWait(int(seconds * 1000));
    const double rate = window.frames.size() / ((window.clock.elapsed() - start) / 1000.0);
    window.setScene(new MainMenu(new BGSpinner));
    SongLibrary::ofThisRun().setSongs(library);
    return rate;
}

// Milliseconds: working out the key of a song of `beats` beats, and the
// median change of the list's highlight onto it and away.
QPair<double, double> measureRecordKey(StampedWindow& window, int beats)
{
    const QList<Song> library = librarySongs();
    Song huge = shortSong(QStringLiteral("songs/huge.song"));
    // Every lane for its notes.
    huge.difficulty = Song::Insane;
    huge.notes.resize(beats);
    for (int beat = 0; beat < beats; ++beat)
        huge.notes[beat] = beat % 5;
    QElapsedTimer timer;
    timer.start();
    huge.recordKey();
    const double first = timer.nsecsElapsed() / 1e6;
    SongLibrary::ofThisRun().setSongs({ shortSong(QStringLiteral("songs/small.song")), huge });
    // The list looks up the highlighted song's record.
    QTemporaryDir home;
    Records::setForThisRun(Records::fromFile(home.filePath("records.json")));
    SongSelect* list = new SongSelect(new Game, new BGSpinner);
    window.setScene(list);
    std::vector<double> changes;
    for (int change = 0; change < 10; ++change) {
        QKeyEvent down(QEvent::KeyPress, change % 2 == 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        timer.restart();
        list->keyPressEvent(&down);
        changes.push_back(timer.nsecsElapsed() / 1e6);
    }
    window.setScene(new MainMenu(new BGSpinner));
    Records::setForThisRun(Records());
    SongLibrary::ofThisRun().setSongs(library);
    return qMakePair(first, median(changes));
}

} // namespace

int main(int argc, char* argv[])
{
    int rounds = DefaultRounds;
    double seconds = DefaultSeconds;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, atoi(argv[i + 1]));
        else if (strcmp(argv[i], "--seconds") == 0)
            seconds = std::max(1.0, atof(argv[i + 1]));
    }
    QApplication application(argc, argv);
    // The player's files of the benchmark's own.
    QTemporaryDir player;
    qputenv("XDG_DATA_HOME", player.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", player.filePath("config").toUtf8());
    if (!initializeSDLAudio(Settings::DefaultAudioBufferFrames))
        return 1;
    StampedWindow window;
    window.clock.start();
    window.setFixedSize(1024, 640);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !window.initialize())
        return 1;
    window.setScene(new MainMenu(new BGSpinner));

    printf("Entering a play in the records (median of %d rounds)\n", rounds);
    printf("%10s %12s %12s %24s %22s\n", "records", "read (ms)", "entry (ms)", "longest frame gap (ms)",
           "records shown (ms)");
    for (int count : RecordCounts) {
        EntryFigures figures;
        {
            QuietStdout quiet;
            figures = measureEntry(window, count, rounds);
        }
        printf("%10d %12.1f %12.1f %24.1f %22.1f\n", count, figures.readMs, figures.enterMs, figures.longestGapMs,
               figures.recordsShownMs);
        fflush(stdout);
    }

    printf("\nThe line cutter on one long line, in memory\n");
    printf("%10s %12s %12s\n", "line (MB)", "seconds", "MB/s");
    for (int megabytes : LineMegabytes) {
        const double taken = cutLine(megabytes);
        printf("%10d %12.3f %12.1f\n", megabytes, taken, megabytes / taken);
        fflush(stdout);
    }

    printf("\nThe song list's frames a second (%.0f s each)\n", seconds);
    const QString accents = QStringLiteral("a") + QString(50000, QChar(0x0301));
    const struct
    {
        const char* what;
        QString name;
    } names[] = { { "short names only", QStringLiteral("Song 3") },
                  { "a NAME of 1 MB", QString(1 << 20, QLatin1Char('W')) },
                  { "a letter under 50,000 accents", accents } };
    for (const auto& row : names) {
        double rate = 0;
        {
            QuietStdout quiet;
            rate = listFramesPerSecond(window, row.name, seconds);
        }
        printf("%32s %8.1f\n", row.what, rate);
        fflush(stdout);
    }

    const int beats = 8000000;
    QPair<double, double> key;
    {
        QuietStdout quiet;
        key = measureRecordKey(window, beats);
    }
    printf("\nThe record key of a song of %d beats\n", beats);
    printf("%32s %10.1f ms\n%32s %10.1f us\n", "worked out once", key.first, "a change of the highlight", key.second * 1000);
    return 0;
}
