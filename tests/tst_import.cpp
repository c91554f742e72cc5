// The MIDI importer: small MIDI files made here become exact songs that the
// game reads back and that can be played fairly; the track list; and every
// kind of bad input ends in one line on standard error, leaving any output
// file as it was.

#include "FileContent.h"
#include "ImportRequest.h"
#include "MidiFixture.h"
#include "MidiReader.h"
#include "Song.h"
#include "SongArranger.h"
#include "SongChecks.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

using Notes = QList<QPair<int, long>>;

const int C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, B4 = 71, C5 = 72;
const long E = MidiFixture::Eighth;
const long Q = MidiFixture::Quarter;
const long H = MidiFixture::Half;

const Notes Scale = { { C4, E }, { D4, E }, { E4, E }, { F4, E }, { G4, E }, { A4, E }, { B4, E }, { C5, E } };
// Two pitches, each struck three times in a row, legato.
const Notes Repeated = { { C4, Q }, { C4, Q }, { C4, Q }, { G4, Q }, { G4, Q }, { G4, Q } };
const Notes WithHeldNote = { { C4, Q }, { E4, 4 * Q }, { G4, H }, { E4, Q } };
const Notes WithRests = { { C4, Q }, { 0, Q }, { E4, Q }, { 0, Q }, { G4, H } };
const Notes Mixed = { { C4, E }, { E4, E }, { G4, Q }, { 0, Q }, { E4, H } };
const Notes Tune = { { E4, E }, { G4, E }, { A4, Q }, { G4, E }, { E4, E }, { D4, Q }, { C4, H } };

const QString Importer = QStringLiteral(HONKARAMA_BINARY_DIR "/import/honkarama-import");

// A type 1 file: a conductor track with the song's name and tempo, and
// the melody in a track of its own.
QByteArray melodyFile(const Notes& melody, int quarterBpm = 120,
                      MidiFixture::NoteOff noteOff = MidiFixture::NoteOffEvents)
{
    MidiFixture midi(1, noteOff);
    const int conductor = midi.addTrack("Conductor");
    midi.setTempo(conductor, quarterBpm);
    midi.addMelody(midi.addTrack("Lead"), 0, melody);
    return midi.bytes();
}

// Beside the melody, a busier drum track on channel 10.
QByteArray fileWithDrums()
{
    MidiFixture midi(1);
    const int conductor = midi.addTrack("Conductor");
    midi.setTempo(conductor, 120);
    midi.addMelody(midi.addTrack("Melody"), 0, { { C4, Q }, { E4, Q }, { G4, Q }, { C5, Q } });
    const int drums = midi.addTrack("Drums");
    for (int hit = 0; hit < 8; ++hit)
        midi.addNote(drums, hit * E, E / 2, 36 + hit % 2 * 2, MidiFixture::Percussion);
    return midi.bytes();
}

// One track holds everything: tempo, the scale on channel 1 and drums on
// channel 10, every one of them on the beat.
QByteArray typeZeroScale()
{
    MidiFixture midi(0);
    const int track = midi.addTrack("Scale Song");
    midi.setTempo(track, 120);
    midi.addMelody(track, 0, Scale);
    for (int hit = 0; hit < 8; ++hit)
        midi.addNote(track, hit * E, E / 2, 42, MidiFixture::Percussion);
    return midi.bytes();
}

// Chords of three or four notes, the top voice written neither first nor
// last.
QByteArray chords()
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack(), 120);
    const int piano = midi.addTrack("Piano");
    const QList<QList<int>> chords = { { E4, G4, C4 }, { F4, A4, D4 }, { G4, B4, E4 }, { E4, C5, G4, C4 } };
    for (int index = 0; index < chords.size(); ++index) {
        for (int pitch : chords.at(index))
            midi.addNote(piano, index * Q, Q, pitch);
    }
    return midi.bytes();
}

// Notes that sound past the start of the next one, and a pitch struck
// again before its note-off.
QByteArray overlapping()
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack(), 120);
    const int lead = midi.addTrack("Legato");
    midi.addNote(lead, 0, Q + E, C4);
    midi.addNote(lead, Q, Q + E, D4);
    midi.addNote(lead, 2 * Q, 3 * Q, E4);
    midi.addNote(lead, 4 * Q, Q, E4);
    midi.addNote(lead, 5 * Q, Q, G4);
    return midi.bytes();
}

// Written byte by byte: a type 0 file, 96 ticks per quarter note, no name,
// whose note events after the first all leave out their status byte.
QByteArray runningStatus()
{
    const QByteArray track = QByteArray::fromHex(
        "00 90 3c 64"  // note-on C4
        "60 3c 00"     // a quarter note later, running status: C4 off by velocity 0
        "00 40 64"     // E4 on
        "60 40 00"     // E4 off
        "00 3e 64"     // D4 on
        "60 3e 00"     // D4 off
        "00 41 64"     // F4 on
        "60 41 00"     // F4 off
        "00 ff 2f 00"  // end of track
    );
    QByteArray file = QByteArray::fromHex("4d546864 00000006 0000 0001 0060");
    file += QByteArray::fromHex("4d54726b");
    file += QByteArray::fromHex(QByteArray::number(track.size(), 16).rightJustified(8, '0'));
    return file + track;
}

QString songText(const Song& song)
{
    QString text;
    QTextStream out(&text);
    song.writeTo(out);
    return text;
}

// The song file's text: its name, tempo, difficulty and the notes given as
// one string.
QString expectedText(const QString& name, int bpm, const char* difficulty, const QString& notes)
{
    QString text = QStringLiteral("NAME %1\nBPM %2\nDIFFICULTY %3\n").arg(name).arg(bpm).arg(QLatin1String(difficulty));
    for (const QString& note : notes.split(QLatin1Char(' ')))
        text += note + QLatin1Char('\n');
    return text;
}

// The checks every shipped song passes.
void verifyPlayable(const Song& song, const QString& text)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("imported.song");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toLocal8Bit());
    file.close();
    Song readBack;
    QVERIFY(readBack.loadFile(path));
    QCOMPARE(readBack.name, song.name);
    QCOMPARE(readBack.bpm, song.bpm);
    QCOMPARE(readBack.difficulty, song.difficulty);
    QCOMPARE(readBack.notes, song.notes);

    QSet<int> lanes;
    for (int note : song.notes) {
        if (note != 0)
            lanes.insert(note);
    }
    QCOMPARE(lanes.size(), song.difficulty);
    QVERIFY(*std::max_element(song.notes.begin(), song.notes.end()) == song.difficulty);
    QVERIFY(SongChecks::isFramedByRests(song.notes));
    QCOMPARE(SongChecks::firstUnfairNote(song), -1);
}

struct Run
{
    int exitCode;
    QString output;
    QString errors;
};

Run runImporter(const QStringList& arguments)
{
    QProcess importer;
    importer.start(Importer, arguments);
    if (!importer.waitForFinished(30000) || importer.exitStatus() != QProcess::NormalExit)
        return Run{ -1, QString(), QStringLiteral("did not finish") };
    return Run{ importer.exitCode(), QString::fromLocal8Bit(importer.readAllStandardOutput()),
                QString::fromLocal8Bit(importer.readAllStandardError()) };
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT
private slots:
    void makesTheExactSong_data();
    void makesTheExactSong();
    void listsTheTracks_data();
    void listsTheTracks();
    void writesTheSongToAFileOrStandardOutput();
    void rejectsBadInput_data();
    void rejectsBadInput();
};

void TestImport::makesTheExactSong_data()
{
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("scale, type 1") << melodyFile(Scale) << 0 << int(Song::Hard) << QString()
                                   << expectedText("Lead", 240, "HARD", "0 1 2 3 2 3 2 3 2 0 0 0");
    QTest::newRow("scale, type 0 with drums on channel 10")
        << typeZeroScale() << 0 << int(Song::Hard) << QString()
        << expectedText("Scale Song", 240, "HARD", "0 1 2 3 2 3 2 3 2 0 0 0");
    QTest::newRow("repeated notes") << melodyFile(Repeated) << 0 << int(Song::Medium) << QString()
                                    << expectedText("Lead", 240, "MEDIUM", "0 1 0 1 0 1 0 2 0 2 0 2 2 0 0 0");
    QTest::newRow("held note, named") << melodyFile(WithHeldNote) << 0 << int(Song::Hard) << QStringLiteral("My Tune")
                                      << expectedText("My Tune", 120, "HARD", "0 1 2 2 2 2 3 3 2 0 0 0");
    QTest::newRow("chords") << chords() << 0 << int(Song::Insane) << QString()
                            << expectedText("Piano", 120, "INSANE", "0 1 2 3 4 0 0 0");
    QTest::newRow("drum track beside the melody") << fileWithDrums() << 0 << int(Song::Medium) << QString()
                                                  << expectedText("Melody", 120, "MEDIUM", "0 1 2 1 2 0 0 0");
    QTest::newRow("overlapping notes") << overlapping() << 0 << int(Song::Medium) << QString()
                                       << expectedText("Legato", 120, "MEDIUM", "0 1 2 1 0 1 2 0 0 0");
    QTest::newRow("running status, named after the file")
        << runningStatus() << 0 << int(Song::Medium) << QString()
        << expectedText("running", 120, "MEDIUM", "0 1 2 1 2 0 0 0");
    QTest::newRow("velocity 0 as note-off") << melodyFile(WithRests, 120, MidiFixture::VelocityZero) << 0
                                            << int(Song::Medium) << QString()
                                            << expectedText("Lead", 120, "MEDIUM", "0 1 0 2 0 2 2 0 0 0");
    QTest::newRow("tempo 90") << melodyFile(Mixed, 90) << 0 << int(Song::Medium) << QString()
                              << expectedText("Lead", 180, "MEDIUM", "0 1 2 1 1 0 0 1 1 1 1 0 0 0");
    QTest::newRow("tempo 150") << melodyFile(Mixed, 150) << 0 << int(Song::Medium) << QString()
                               << expectedText("Lead", 300, "MEDIUM", "0 1 0 2 2 2 0 1 1 1 1 0 0 0");
    QTest::newRow("EASY") << melodyFile(Tune) << 2 << int(Song::Easy) << QString()
                          << expectedText("Lead", 240, "EASY", "0 1 0 1 0 1 0 1 0 1 1 1 1 0 0 0");
    QTest::newRow("MEDIUM") << melodyFile(Tune) << 2 << int(Song::Medium) << QString()
                            << expectedText("Lead", 240, "MEDIUM", "0 1 0 2 0 1 0 1 0 1 1 1 1 0 0 0");
    QTest::newRow("HARD") << melodyFile(Tune) << 2 << int(Song::Hard) << QString()
                          << expectedText("Lead", 240, "HARD", "0 2 3 2 0 1 2 1 0 1 1 1 1 0 0 0");
    QTest::newRow("INSANE") << melodyFile(Tune) << 2 << int(Song::Insane) << QString()
                            << expectedText("Lead", 240, "INSANE", "0 2 3 4 0 3 2 1 0 1 1 1 1 0 0 0");
}

void TestImport::makesTheExactSong()
{
    QFETCH(QByteArray, midi);
    QFETCH(int, track);
    QFETCH(int, difficulty);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    MidiReader reader;
    QVERIFY2(reader.read(midi), qPrintable(reader.error()));
    ImportRequest request;
    request.track = track;
    request.difficulty = difficulty;
    request.name = name;
    request.fileBaseName = QStringLiteral("running");
    SongArranger arranger;
    QVERIFY2(arranger.arrange(reader.file(), request), qPrintable(arranger.error()));

    const QString text = songText(arranger.song());
    QCOMPARE(text, expected);
    verifyPlayable(arranger.song(), text);
}

void TestImport::listsTheTracks_data()
{
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("type 1 with drums") << fileWithDrums()
                                       << QStringList{ "Track 1 \"Conductor\": no notes",
                                                       "Track 2 \"Melody\": 4 notes, C4 to C5; imported by default",
                                                       "Track 3 \"Drums\": no notes; 8 percussion notes (never a melody)" };
    QTest::newRow("type 0") << typeZeroScale()
                            << QStringList{ "Track 1 \"Scale Song\": 8 notes, C4 to C5; 8 percussion notes (never a melody); "
                                            "imported by default" };
    QTest::newRow("no name") << runningStatus()
                                        << QStringList{ "Track 1 (no name): 4 notes, C4 to F4; imported by default" };
}

void TestImport::listsTheTracks()
{
    QFETCH(QByteArray, midi);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    const QString path = folder.filePath("tune.mid");
    QVERIFY(writeFile(path, midi));

    const Run run = runImporter({ "--list", path });
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.output, expected.join('\n') + '\n');
}

void TestImport::writesTheSongToAFileOrStandardOutput()
{
    QTemporaryDir folder;
    const QString midi = folder.filePath("my tune.mid");
    QVERIFY(writeFile(midi, runningStatus()));
    const QString expected = expectedText("my tune", 120, "EASY", "0 1 0 1 0 0 0");

    const Run printed = runImporter({ midi, "--difficulty", "EASY" });
    QCOMPARE(printed.errors, QString());
    QCOMPARE(printed.exitCode, 0);
    QCOMPARE(printed.output, expected);

    // An existing song is replaced whole; nothing else is left in the folder.
    const QString song = folder.filePath("tune.song");
    QVERIFY(writeFile(song, "NAME Old\nBPM 100\nDIFFICULTY HARD\n0\n1\n2\n3\n0\n0\n0\n"));
    const Run written = runImporter({ "--output", song, "--difficulty", "EASY", midi });
    QCOMPARE(written.errors, QString());
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.output, QString());
    QCOMPARE(QString::fromLocal8Bit(readFile(song)), expected);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), (QStringList{ "my tune.mid", "tune.song" }));
}

void TestImport::rejectsBadInput_data()
{
    QTest::addColumn<QByteArray>("midi"); // written to tune.mid unless null
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message"); // "tune.mid" stands for the file's path

    const QByteArray complete = melodyFile(Scale);
    QTest::newRow("missing file") << QByteArray() << QStringList() << "tune.mid: cannot open it (No such file or directory)";
    QTest::newRow("empty file") << QByteArray("") << QStringList() << "tune.mid: empty file";
    QTest::newRow("truncated file") << complete.left(complete.size() - 10) << QStringList()
                                    << "tune.mid: incomplete MIDI file: it ends inside a track";
    QTest::newRow("truncated header") << complete.left(12) << QStringList()
                                      << "tune.mid: incomplete MIDI file: it ends inside a track";
    QTest::newRow("not a MIDI file") << QByteArray("NAME Demo\nBPM 120\n") << QStringList() << "tune.mid: not a MIDI file";
    QTest::newRow("track without notes") << complete << QStringList{ "--track", "1" } << "tune.mid: track 1 has no notes";
    QTest::newRow("drums only") << fileWithDrums() << QStringList{ "--track", "3" }
                                << "tune.mid: track 3 has no notes outside the percussion channel";
    QTest::newRow("no such track") << complete << QStringList{ "--track", "3" } << "tune.mid: there is no track 3 (the file has 2 tracks)";
    QTest::newRow("too few pitches") << melodyFile(WithRests) << QStringList{ "--difficulty", "INSANE" }
                                     << "tune.mid: the melody has 3 different pitches, too few for the 4 lanes of INSANE; try an easier difficulty";
    QTest::newRow("melody too long") << melodyFile({ { C4, Q }, { 0, 7000 * Q }, { E4, Q } }) << QStringList()
                                     << "tune.mid: the melody lasts 7006 slots, longer than the 6000 a song can hold";
    QTest::newRow("unknown option") << complete << QStringList{ "--speed", "2" }
                                    << "Unknown option 'speed'. Try honkarama-import --help.";
    QTest::newRow("unknown difficulty") << complete << QStringList{ "--difficulty", "HARDER" }
                                        << "--difficulty takes EASY, MEDIUM, HARD or INSANE, not 'HARDER'";
}

void TestImport::rejectsBadInput()
{
    QFETCH(QByteArray, midi);
    QFETCH(QStringList, options);
    QFETCH(QString, message);

    QTemporaryDir folder;
    const QString path = folder.filePath("tune.mid");
    if (!midi.isNull())
        QVERIFY(writeFile(path, midi));
    const QString expectedError = "honkarama-import: " + QString(message).replace("tune.mid", path) + '\n';

    // Once to a new file, once over an existing song: neither is touched.
    const QString newSong = folder.filePath("new.song");
    const QString oldSong = folder.filePath("old.song");
    const QByteArray oldText = "NAME Old\nBPM 100\nDIFFICULTY EASY\n0\n1\n0\n0\n0\n";
    QVERIFY(writeFile(oldSong, oldText));
    for (const QString& output : { newSong, oldSong }) {
        const Run run = runImporter(QStringList{ path, "--output", output } + options);
        QCOMPARE(run.errors, expectedError);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.output, QString());
    }
    QVERIFY(!QFile::exists(newSong));
    QCOMPARE(readFile(oldSong), oldText);
    QStringList expectedFiles{ "old.song" };
    if (!midi.isNull())
        expectedFiles.append("tune.mid");
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), expectedFiles);
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
