// The MIDI importer on a whole collection: a folder of good and bad files
// imports what it can into a song folder, names the songs after their
// tunes, gives each song its tune's band as a backing, keeps existing
// songs and backings unless forced, sums up what it skipped and why and
// the keys it moved the backings from, shows its progress on a terminal
// only, and tells of every write it could not make.

#include "BandTunes.h"
#include "FileContent.h"
#include "ImporterProcess.h"
#include "MidiFixture.h"
#include "MidiReader.h"
#include "Song.h"
#include "SongChecks.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Notes = QList<QPair<int, long>>;

const long E = MidiFixture::Eighth;
const long Q = MidiFixture::Quarter;
const Notes FivePitches = { { 60, E }, { 64, E }, { 67, Q }, { 65, E }, { 62, E }, { 69, Q }, { 60, Q } };
const Notes ThreePitches = { { 60, Q }, { 64, Q }, { 67, Q }, { 64, Q }, { 60, Q } };

// A tune in a track of its own, the first track named `title` (or not at
// all).
QByteArray tune(const QByteArray& title, const Notes& melody = FivePitches)
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack(title), 100);
    midi.addMelody(midi.addTrack(), 0, melody);
    return midi.bytes();
}

QByteArray drumsAlone()
{
    MidiFixture midi(1);
    const int drums = midi.addTrack("Groove");
    for (int hit = 0; hit < 8; ++hit)
        midi.addNote(drums, hit * E, E / 2, 36, MidiFixture::Percussion);
    return midi.bytes();
}

bool writeFileMakingFolders(const QString& path, const QByteArray& content)
{
    return QDir().mkpath(QFileInfo(path).path()) && writeFile(path, content);
}

QStringList songFilesIn(const QString& folder)
{
    return QDir(folder).entryList({ "*.song" }, QDir::Files, QDir::Name);
}

QString songName(const QString& path)
{
    Song song;
    return song.loadFile(path) ? song.name : QStringLiteral("(does not load)");
}

int playedNotes(const QString& path)
{
    Song song;
    return song.loadFile(path) ? SongChecks::playedNotes(song.notes).size() : -1;
}

const QByteArray OldSong = "NAME Mine\nBPM 100\nDIFFICULTY EASY\n0\n1\n0\n0\n0\n";

} // namespace

class TestImportCollection : public QObject
{
    Q_OBJECT
private slots:
    void importsAFolderOfGoodAndBadFiles();
    void writesIntoThePlayersSongsFolder();
    void givesEverySongItsBand();
    void showsProgressOnATerminalOnly();
    void tellsOfAFullStandardOutput_data();
    void tellsOfAFullStandardOutput();
};

void TestImportCollection::importsAFolderOfGoodAndBadFiles()
{
    // Run from `home`, so that the paths in the summary are short.
    QTemporaryDir home;
    const QByteArray good = tune("Harbour Lights");
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/harbour.mid"), good));
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/sub/Second Tune.MIDI"), tune(QByteArray())));
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/few.mid"), tune(QByteArray(), ThreePitches)));
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/broken.mid"), good.left(good.size() - 12)));
    // A line break in a file's name would split its line of the summary.
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/notes\n.mid"), "Harbour Lights: C E G F D A C\n"));
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/silent.mid"), drumsAlone()));
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/readme.txt"), "not a tune, and not read\n"));
    const QString out = home.filePath("out/");
    QVERIFY(writeFileMakingFolders(out + "harbour-lights-easy.song", OldSong));

    const QStringList arguments{ "tunes", "--difficulty", "all", "--output-dir", "out" };
    const ImporterRun run = runImporter(arguments, home.filePath("data"), home.path());
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.output, QStringList({
                             "Wrote 10 songs from 3 of 6 files into out.",
                             "Skipped 3 files:",
                             "  tunes/broken.mid: incomplete MIDI file: it ends inside a track",
                             "  tunes/notes?.mid: not a MIDI file",
                             "  tunes/silent.mid: no track has notes outside the percussion channel",
                             "Left out 2 songs of the files imported:",
                             "  tunes/few.mid (INSANE): the melody has 3 different pitches, too few for the 4 lanes of "
                             "INSANE; try an easier difficulty",
                             "  tunes/harbour.mid (EASY): harbour-lights-easy.song exists already; --force replaces it",
                         }).join('\n') + '\n');
    const QStringList written{ "few-easy.song",           "few-hard.song",           "few-medium.song",
                               "harbour-lights-easy.song", "harbour-lights-hard.song", "harbour-lights-insane.song",
                               "harbour-lights-medium.song", "second-tune-easy.song", "second-tune-hard.song",
                               "second-tune-insane.song", "second-tune-medium.song" };
    QCOMPARE(songFilesIn(out), written);
    QCOMPARE(readFile(out + "harbour-lights-easy.song"), OldSong);
    QCOMPARE(songName(out + "harbour-lights-insane.song"), QStringLiteral("Harbour Lights"));
    QCOMPARE(songName(out + "second-tune-medium.song"), QStringLiteral("Second Tune"));
    QCOMPARE(songName(out + "few-hard.song"), QStringLiteral("few"));

    // Forced, the existing song is replaced by the tune's.
    const ImporterRun forced = runImporter(arguments + QStringList{ "--force" }, home.filePath("data"), home.path());
    QCOMPARE(forced.exitCode, 1);
    QVERIFY2(forced.output.startsWith("Wrote 11 songs from 3 of 6 files into out.\nSkipped 3 files:\n"),
             qPrintable(forced.output));
    QCOMPARE(songFilesIn(out), written);
    QCOMPARE(songName(out + "harbour-lights-easy.song"), QStringLiteral("Harbour Lights"));
    QVERIFY(!QFileInfo::exists(home.filePath("data")));
}

void TestImportCollection::writesIntoThePlayersSongsFolder()
{
    QTemporaryDir home;
    const QString first = home.filePath("one.mid");
    const QString second = home.filePath("two.mid");
    QVERIFY(writeFile(first, tune("Harbour Lights")));
    QVERIFY(writeFile(second, tune("Harbour Lights", ThreePitches)));

    // Two tunes of one name: the second song gets a number, and neither
    // is lost.
    const ImporterRun run = runImporter({ first, second }, home.filePath("data"));
    const QString songs = home.filePath("data/honkarama/songs/");
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.output, QStringLiteral("Wrote 2 songs from 2 of 2 files into %1.\n").arg(songs));
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(songFilesIn(songs), (QStringList{ "harbour-lights-medium-2.song", "harbour-lights-medium.song" }));
    QCOMPARE(playedNotes(songs + "harbour-lights-medium.song"), FivePitches.size());
    QCOMPARE(playedNotes(songs + "harbour-lights-medium-2.song"), ThreePitches.size());
}

// A folder of tunes with drums and accompaniment, one of them with its
// melody passed between "Melody 1", "Melody 2" and "Melody 3", and one
// with a melody alone: each song of a band's tune gets its backing, with
// every track but the melody's; the tune with nothing beside its melody
// gets none, and the game plays its own beat to it.
void TestImportCollection::givesEverySongItsBand()
{
    QTemporaryDir home;
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/harbour.mid"), BandTunes::band("Harbour Lights", 2)));
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/morning.mid"), BandTunes::band("Morning Tune", 7)));
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/passing.mid"), BandTunes::passedMelody()));
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/solo.mid"), tune("Solo Tune")));
    const QStringList arguments{ "tunes", "--difficulty", "all", "--output-dir", "out" };
    const ImporterRun run = runImporter(arguments, home.filePath("data"), home.path());
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.output, QStringList({
                             "Wrote 16 songs from 4 of 4 files into out.",
                             "Backings:",
                             "  tunes/harbour.mid: the tune is in D major; the backing is moved 4 semitones down, to "
                             "B-flat major",
                             "  tunes/morning.mid: the tune is in G major; the backing is moved 3 semitones up, to "
                             "B-flat major",
                             "  tunes/passing.mid: the tune is in C major; the backing is moved 2 semitones down, to "
                             "B-flat major",
                         }).join('\n') + '\n');
    QCOMPARE(run.exitCode, 0);

    QDir out(home.filePath("out"));
    QCOMPARE(out.entryList({ "solo-tune-*" }, QDir::Files).size(), 4);
    QCOMPARE(out.entryList({ "*.mid" }, QDir::Files).size(), 12);
    // The melody's channels, the passed melody's three among them, are
    // nowhere in the backings; the band's all are.
    const QSet<int> band{ BandTunes::PianoChannel, BandTunes::BassChannel, MidiFixture::Percussion };
    for (const QString& song : out.entryList({ "*.song" }, QDir::Files)) {
        const QString backing = out.filePath(QFileInfo(song).completeBaseName() + ".mid");
        if (song.startsWith("solo-tune")) {
            QVERIFY2(!QFileInfo::exists(backing), qPrintable(backing));
            continue;
        }
        MidiReader reader;
        QVERIFY2(reader.read(readFile(backing)), qPrintable(backing + ": " + reader.error()));
        QSet<int> channels;
        for (const MidiTrack& track : reader.file().tracks) {
            for (const MidiNote& note : track.notes + track.drumNotes)
                channels.insert(note.channel);
        }
        QCOMPARE(channels, band);
    }

    // A backing in the way keeps its song out, as a song file does.
    QVERIFY(out.remove("harbour-lights-easy.song"));
    const ImporterRun again = runImporter(arguments, home.filePath("data"), home.path());
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.output.contains("  tunes/harbour.mid (EASY): harbour-lights-easy.mid exists already; --force replaces it\n"),
             qPrintable(again.output));
    QVERIFY(!QFileInfo::exists(out.filePath("harbour-lights-easy.song")));
}

// The bar is drawn on standard error when that is a terminal (here the
// pseudo-terminal `script` gives the importer), with the file count and the
// file being read; written to files, the output has no trace of it.
void TestImportCollection::showsProgressOnATerminalOnly()
{
    QTemporaryDir home;
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/a.mid"), tune("Harbour Lights")));
    QVERIFY(writeFileMakingFolders(home.filePath("tunes/b.mid"), tune("Second Tune")));
    const QStringList arguments{ home.filePath("tunes"), "--output-dir", home.filePath("out") };

    QStringList quoted{ ImporterProgram };
    for (const QString& argument : arguments)
        quoted << "'" + argument + "'";
    QProcess terminal;
    terminal.setProcessEnvironment(importerEnvironment(home.filePath("data")));
    terminal.start("script", { "-qec", quoted.join(' '), "/dev/null" });
    QVERIFY(terminal.waitForFinished(30000));
    const QString shown = QString::fromUtf8(terminal.readAllStandardOutput());
    QVERIFY2(shown.contains("] 1/2  a.mid") && shown.contains("] 2/2  b.mid"), qPrintable(shown));
    QVERIFY2(shown.contains("[>                   ] 1/2  a.mid"), qPrintable(shown));
    QVERIFY2(shown.contains("Wrote 2 songs from 2 of 2 files"), qPrintable(shown));

    QProcess logged;
    logged.setProcessEnvironment(importerEnvironment(home.filePath("data")));
    logged.setStandardOutputFile(home.filePath("output.log"));
    logged.setStandardErrorFile(home.filePath("errors.log"));
    logged.start(ImporterProgram, arguments + QStringList{ "--force" });
    QVERIFY(logged.waitForFinished(30000));
    QCOMPARE(logged.exitCode(), 0);
    QCOMPARE(readFile(home.filePath("errors.log")), QByteArray());
    QCOMPARE(QString::fromUtf8(readFile(home.filePath("output.log"))),
             QStringLiteral("Wrote 2 songs from 2 of 2 files into %1.\n").arg(home.filePath("out")));
}

void TestImportCollection::tellsOfAFullStandardOutput_data()
{
    QTest::addColumn<QStringList>("arguments"); // "tune.mid" and "out" stand for paths of the test's

    QTest::newRow("one song") << QStringList{ "tune.mid" };
    QTest::newRow("the track list") << QStringList{ "--list", "tune.mid" };
    QTest::newRow("the summary of a collection") << QStringList{ "tune.mid", "--output-dir", "out" };
    QTest::newRow("the help") << QStringList{ "--help" };
}

void TestImportCollection::tellsOfAFullStandardOutput()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir home;
    QVERIFY(writeFile(home.filePath("tune.mid"), tune("Harbour Lights")));
    arguments.replaceInStrings(QRegularExpression("^(tune.mid|out)$"), home.path() + "/\\1");

    QProcess importer;
    importer.setProcessEnvironment(importerEnvironment(home.filePath("data")));
    importer.setStandardOutputFile("/dev/full");
    importer.start(ImporterProgram, arguments);
    QVERIFY(importer.waitForFinished(30000));
    QCOMPARE(importer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(importer.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(importer.readAllStandardError()),
             QStringLiteral("honkarama-import: cannot write to standard output (No space left on device)\n"));
}

QTEST_GUILESS_MAIN(TestImportCollection)
#include "tst_importcollection.moc"
