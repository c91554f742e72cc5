// The MIDI importer on one tune: small MIDI files made here become exact
// songs that the game reads back and that can be played fairly; the
// melody a listener would hum and the tune's own name; a long tune cut to
// a part; each level's speed; the track list; and every kind of bad or
// hostile input ends in one line on standard error, leaving any output
// file as it was.

#include "BandTunes.h"
#include "FileContent.h"
#include "ImportRequest.h"
#include "ImporterProcess.h"
#include "MelodyChoice.h"
#include "MidiFixture.h"
#include "MidiReader.h"
#include "Song.h"
#include "SongArranger.h"
#include "SongChecks.h"
#include "TuneImporter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// The name of the file the table tests import from.
const QString FileBaseName = QStringLiteral("tune file");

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

// A type 1 file as bands write them: a busy accompaniment that runs above
// the tune in sixteenth notes, and the tune in a track named as a melody.
QByteArray bandWithNamedMelody()
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack("Conductor"), 120);
    const int accompaniment = midi.addTrack("Acc 1");
    for (int note = 0; note < 32; ++note)
        midi.addNote(accompaniment, note * Q / 4, Q / 4, 76 + note % 4 * 3, 1);
    midi.addMelody(midi.addTrack("Melody 1"), 0, Tune);
    return midi.bytes();
}

// The highest and busiest track is named "Drums" but plays on a melodic
// channel; the tune is lower.
QByteArray drumsOnAMelodicChannel()
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack(), 120);
    const int drums = midi.addTrack("Drums");
    for (int hit = 0; hit < 16; ++hit)
        midi.addNote(drums, hit * E, E / 2, 84 + hit % 3);
    midi.addMelody(midi.addTrack("Flute"), 0, Tune, 1);
    return midi.bytes();
}

// No names anywhere: block chords above the tune, and a bass below it.
QByteArray unnamedTracks()
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack(), 120);
    const int chords = midi.addTrack();
    for (int beat = 0; beat < 4; ++beat) {
        for (int pitch : { 79, 84, 88 })
            midi.addNote(chords, beat * Q, Q, pitch + beat % 2, 1);
    }
    midi.addMelody(midi.addTrack(), 0, Tune, 2);
    midi.addMelody(midi.addTrack(), 0, { { 36, H }, { 43, H } }, 3);
    return midi.bytes();
}

// The first track carries the name of the piece, or a name that would fit
// any piece.
QByteArray titled(const QByteArray& title, int format = 1)
{
    MidiFixture midi(format);
    const int first = midi.addTrack(title);
    midi.setTempo(first, 120);
    midi.addMelody(format == 0 ? first : midi.addTrack("Lead Vocal"), 0, Tune);
    return midi.bytes();
}

// Ten minutes of phrases at 120 quarter notes a minute: seven quarter notes
// (3.5 s), then a rest of two (1 s), 134 times; the melody ends at 10:02.
QByteArray tenMinuteTune()
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack("A Long Walk"), 120);
    const int lead = midi.addTrack("Lead");
    const Notes phrase = { { C4, Q }, { D4, Q }, { E4, Q }, { F4, Q }, { G4, Q }, { F4, Q }, { E4, Q }, { 0, 2 * Q } };
    long at = 0;
    for (int repeat = 0; repeat < 134; ++repeat)
        at = midi.addMelody(lead, at, phrase);
    return midi.bytes();
}

// Runs of sixteenth notes, eighths and a held note, with a rest: the
// places of its notes tell where a song put them.
const Notes Sixteenths = { { C4, Q / 4 }, { E4, Q / 4 }, { G4, Q / 4 }, { C5, Q / 4 }, { B4, E }, { A4, E },
                           { 0, Q },      { G4, Q / 4 }, { F4, Q / 4 }, { E4, Q / 4 }, { D4, Q / 4 }, { C4, H } };

QByteArray fastTune(int quarterBpm)
{
    MidiFixture midi(1);
    midi.setTempo(midi.addTrack(), quarterBpm);
    const int lead = midi.addTrack("Lead");
    long at = 0;
    for (int repeat = 0; repeat < 4; ++repeat)
        at = midi.addMelody(lead, at, Sixteenths);
    return midi.bytes();
}

// Written byte by byte: two drums, then a third whose pitch no data byte
// can hold, which drumstick hands on before it calls the file damaged,
// and which never ends.
QByteArray drumOfNoPitch()
{
    const QByteArray track = QByteArray::fromHex(
        "00 99 24 64  30 89 24 00"  // a kick
        "00 99 26 64  30 89 26 00"  // a snare
        "00 99 f7 64"               // a drum of pitch 247
        "00 ff 2f 00");
    QByteArray file = QByteArray::fromHex("4d546864 00000006 0000 0001 0060 4d54726b");
    return file + QByteArray::fromHex(QByteArray::number(track.size(), 16).rightJustified(8, '0')) + track;
}

// The file's header declares more tracks than it holds.
QByteArray declaringTracks(int tracks)
{
    QByteArray file = QByteArray::fromHex("4d546864 00000006 0001");
    file += char(tracks >> 8);
    file += char(tracks & 0xff);
    return file + QByteArray::fromHex("0060");
}

// A tempo change on every tick of the first track, and one note in each
// other track.
QByteArray craftedTempoMap(int tempoChanges, int noteTracks)
{
    MidiFixture midi(1);
    const int conductor = midi.addTrack();
    for (int change = 0; change < tempoChanges; ++change)
        midi.setMicrosecondsPerQuarter(conductor, 400000 + change % 1000, change);
    for (int track = 0; track < noteTracks; ++track)
        midi.addNote(midi.addTrack(), 0, Q, C4);
    return midi.bytes();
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
    QVERIFY(song.bpm >= 30 && song.bpm <= SongArranger::mostBpm(song.difficulty));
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

Song importedSong(const QByteArray& midi, int difficulty, int track = 0, const QString& name = QString())
{
    ImportRequest request;
    if (track != 0)
        request.tracks = { track };
    request.difficulties = { difficulty };
    request.name = name;
    request.fileBaseName = FileBaseName;
    TuneImporter importer;
    if (!importer.import(midi, request))
        qWarning() << importer.error();
    else if (!importer.results().first().made())
        qWarning() << importer.results().first().error;
    else
        return importer.results().first().song;
    return Song();
}

// Where the melody's notes start, in milliseconds after its first note.
QList<double> onsetTimesMs(const QByteArray& midi, int quarterBpm)
{
    MidiReader reader;
    if (!reader.read(midi))
        return {};
    const MidiTrack& track = reader.file().tracks.at(MelodyChoice::of(reader.file()).track() - 1);
    QList<double> times;
    for (const MidiNote& note : track.notes)
        times << double(note.startTick - track.notes.first().startTick) / MidiFixture::TicksPerQuarter * 60000.0 / quarterBpm;
    return times;
}

QTemporaryDir& playerDataHome()
{
    static QTemporaryDir folder;
    return folder;
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT
private slots:
    void makesTheExactSong_data();
    void makesTheExactSong();
    void choosesTheMelodyAndTheName_data();
    void choosesTheMelodyAndTheName();
    void cutsALongTune_data();
    void cutsALongTune();
    void keepsEachLevelToItsSpeed_data();
    void keepsEachLevelToItsSpeed();
    void listsTheTracks_data();
    void listsTheTracks();
    void writesTheSongToAFileOrStandardOutput();
    void rejectsBadInput_data();
    void rejectsBadInput();
    void refusesTheCraftedTempoMapAtOnce();
    void refusesFifosAndDevices_data();
    void refusesFifosAndDevices();
};

void TestImport::makesTheExactSong_data()
{
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("scale, type 1") << melodyFile(Scale) << 0 << int(Song::Hard) << QString()
                                   << expectedText(FileBaseName, 240, "HARD", "0 1 2 3 2 3 2 3 2 0 0 0");
    QTest::newRow("scale, type 0 with drums on channel 10")
        << typeZeroScale() << 0 << int(Song::Hard) << QString()
        << expectedText("Scale Song", 240, "HARD", "0 1 2 3 2 3 2 3 2 0 0 0");
    QTest::newRow("repeated notes, parted by rests") << melodyFile(Repeated, 100) << 0 << int(Song::Medium) << QString()
                                                     << expectedText(FileBaseName, 200, "MEDIUM", "0 1 0 1 0 1 1 2 0 2 0 2 2 0 0 0");
    QTest::newRow("repeated notes, MEDIUM: too fast to part them with rests")
        << melodyFile(Repeated) << 0 << int(Song::Medium) << QString()
        << expectedText(FileBaseName, 120, "MEDIUM", "0 1 2 1 2 1 2 0 0 0");
    QTest::newRow("held note, named") << melodyFile(WithHeldNote) << 0 << int(Song::Hard) << QStringLiteral("My Tune")
                                      << expectedText("My Tune", 120, "HARD", "0 1 2 2 2 2 3 3 2 0 0 0");
    QTest::newRow("chords") << chords() << 0 << int(Song::Insane) << QString()
                            << expectedText(FileBaseName, 120, "INSANE", "0 1 2 3 4 0 0 0");
    QTest::newRow("drum track beside the melody") << fileWithDrums() << 0 << int(Song::Medium) << QString()
                                                  << expectedText(FileBaseName, 120, "MEDIUM", "0 1 2 1 2 0 0 0");
    QTest::newRow("overlapping notes") << overlapping() << 0 << int(Song::Medium) << QString()
                                       << expectedText(FileBaseName, 120, "MEDIUM", "0 1 2 1 0 1 2 0 0 0");
    QTest::newRow("running status, no names") << runningStatus() << 0 << int(Song::Medium) << QString()
                                              << expectedText(FileBaseName, 120, "MEDIUM", "0 1 2 1 2 0 0 0");
    QTest::newRow("velocity 0 as note-off") << melodyFile(WithRests, 120, MidiFixture::VelocityZero) << 0
                                            << int(Song::Medium) << QString()
                                            << expectedText(FileBaseName, 120, "MEDIUM", "0 1 0 2 0 2 2 0 0 0");
    QTest::newRow("tempo 90") << melodyFile(Mixed, 90) << 0 << int(Song::Medium) << QString()
                              << expectedText(FileBaseName, 180, "MEDIUM", "0 1 2 1 1 0 0 1 1 1 1 0 0 0");
    QTest::newRow("tempo 150, MEDIUM on quarter notes") << melodyFile(Mixed, 150) << 0 << int(Song::Medium) << QString()
                                                        << expectedText(FileBaseName, 150, "MEDIUM", "0 1 2 0 1 1 0 0 0");
    QTest::newRow("EASY") << melodyFile(Tune) << 2 << int(Song::Easy) << QString()
                          << expectedText(FileBaseName, 120, "EASY", "0 1 0 1 0 1 1 0 0 0");
    QTest::newRow("MEDIUM") << melodyFile(Tune) << 2 << int(Song::Medium) << QString()
                            << expectedText(FileBaseName, 120, "MEDIUM", "0 1 2 1 2 1 1 0 0 0");
    QTest::newRow("HARD") << melodyFile(Tune) << 2 << int(Song::Hard) << QString()
                          << expectedText(FileBaseName, 240, "HARD", "0 2 3 2 0 1 2 1 0 1 1 1 1 0 0 0");
    QTest::newRow("INSANE") << melodyFile(Tune) << 2 << int(Song::Insane) << QString()
                            << expectedText(FileBaseName, 240, "INSANE", "0 2 3 4 0 3 2 1 0 1 1 1 1 0 0 0");
}

void TestImport::makesTheExactSong()
{
    QFETCH(QByteArray, midi);
    QFETCH(int, track);
    QFETCH(int, difficulty);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    const Song song = importedSong(midi, difficulty, track, name);
    QVERIFY(!song.notes.isEmpty());
    const QString text = songText(song);
    QCOMPARE(text, expected);
    verifyPlayable(song, text);
}

void TestImport::choosesTheMelodyAndTheName_data()
{
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<int>("track");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("name");

    QTest::newRow("busy accompaniment above a named melody")
        << bandWithNamedMelody() << 3 << int(MelodyChoice::NamedAsMelody) << FileBaseName;
    QTest::newRow("drums on a melodic channel") << drumsOnAMelodicChannel() << 3 << int(MelodyChoice::HighestSingleLine)
                                                << FileBaseName;
    QTest::newRow("no names: chords above, bass below") << unnamedTracks() << 3 << int(MelodyChoice::HighestSingleLine)
                                                        << FileBaseName;
    QTest::newRow("sequence name") << titled("Morning on the Pier") << 2 << int(MelodyChoice::NamedAsMelody)
                                   << "Morning on the Pier";
    QTest::newRow("sequence name, type 0") << titled("Morning on the Pier", 0) << 1 << int(MelodyChoice::HighestSingleLine)
                                           << "Morning on the Pier";
    QTest::newRow("generic sequence name") << titled("Track 1") << 2 << int(MelodyChoice::NamedAsMelody) << FileBaseName;
    QTest::newRow("a part's name as sequence name") << titled("Melody") << 2 << int(MelodyChoice::NamedAsMelody)
                                                    << FileBaseName;
}

void TestImport::choosesTheMelodyAndTheName()
{
    QFETCH(QByteArray, midi);
    QFETCH(int, track);
    QFETCH(int, reason);
    QFETCH(QString, name);

    MidiReader reader;
    QVERIFY2(reader.read(midi), qPrintable(reader.error()));
    const MelodyChoice choice = MelodyChoice::of(reader.file());
    QCOMPARE(choice.track(), track);
    QCOMPARE(int(choice.reason), reason);
    ImportRequest request;
    request.fileBaseName = FileBaseName;
    QCOMPARE(TuneImporter::songName(reader.file(), request), name);
}

void TestImport::cutsALongTune_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("notes");
    QTest::addColumn<QString>("line"); // "tune.mid" stands for the file's path

    // Rests begin 3.5 s into every phrase of 4.5 s. The first five minutes
    // end in phrase 67, whose rest would begin only at 5:00.5: the song
    // ends at the rest before, after 66 phrases, not at 5:00 in the middle
    // of a phrase.
    QTest::newRow("first five minutes") << QStringList() << 66 * 7
                                        << "tune.mid: the melody lasts until 10:02; the song takes 0:00 to 4:56 of it, "
                                           "ending on a rest (--from and --length choose another part)";
    // From the fourth note of phrase 14 (at 1:00) to the rest of phrase 20.
    QTest::newRow("a part in the middle") << QStringList{ "--from", "60", "--length", "30" } << 4 + 6 * 7
                                          << "tune.mid: the melody lasts until 10:02; the song takes 1:00 to 1:29 of it, "
                                             "ending on a rest (--from and --length choose another part)";
    QTest::newRow("the end, shorter than a part") << QStringList{ "--from", "590" } << 6 + 2 * 7 << QString();
}

void TestImport::cutsALongTune()
{
    QFETCH(QStringList, options);
    QFETCH(int, notes);
    QFETCH(QString, line);

    QTemporaryDir folder;
    const QString midi = folder.filePath("tune.mid");
    const QString songPath = folder.filePath("tune.song");
    QVERIFY(writeFile(midi, tenMinuteTune()));
    const ImporterRun run = runImporter(QStringList{ midi, "--output", songPath } + options, playerDataHome().path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, line.isEmpty() ? QString() : "honkarama-import: " + QString(line).replace("tune.mid", midi) + '\n');

    Song song;
    QVERIFY(song.loadFile(songPath));
    QCOMPARE(song.name, QStringLiteral("A Long Walk"));
    QCOMPARE(SongChecks::playedNotes(song.notes).size(), notes);
    verifyPlayable(song, QString::fromUtf8(readFile(songPath)));
}

void TestImport::keepsEachLevelToItsSpeed_data()
{
    QTest::addColumn<int>("quarterBpm");
    QTest::addColumn<int>("difficulty");
    QTest::addColumn<int>("bpm");

    // A slot of a quarter note for the easier levels, a sixteenth only for
    // INSANE.
    QTest::newRow("150, EASY") << 150 << int(Song::Easy) << 150;
    QTest::newRow("150, MEDIUM") << 150 << int(Song::Medium) << 150;
    QTest::newRow("150, HARD") << 150 << int(Song::Hard) << 300;
    QTest::newRow("150, INSANE") << 150 << int(Song::Insane) << 600;
    // Too fast for a quarter note a slot on EASY: a half note.
    QTest::newRow("200, EASY") << 200 << int(Song::Easy) << 100;
    QTest::newRow("200, MEDIUM") << 200 << int(Song::Medium) << 200;
    QTest::newRow("200, HARD") << 200 << int(Song::Hard) << 200;
    QTest::newRow("200, INSANE") << 200 << int(Song::Insane) << 400;
}

void TestImport::keepsEachLevelToItsSpeed()
{
    QFETCH(int, quarterBpm);
    QFETCH(int, difficulty);
    QFETCH(int, bpm);

    const QByteArray midi = fastTune(quarterBpm);
    const Song song = importedSong(midi, difficulty);
    QCOMPARE(song.bpm, bpm);
    verifyPlayable(song, songText(song));

    // Every note of the song lies within half a slot of a note of the tune,
    // counted from the first of each.
    const double slotMs = 60000.0 / song.bpm;
    const QList<double> onsets = onsetTimesMs(midi, quarterBpm);
    for (int slot : SongChecks::noteStarts(song.notes)) {
        const double at = (slot - 1) * slotMs;
        const auto nearest = std::min_element(onsets.begin(), onsets.end(), [at](double a, double b) {
            return std::fabs(a - at) < std::fabs(b - at);
        });
        QVERIFY2(std::fabs(*nearest - at) <= slotMs / 2 + 0.5,
                 qPrintable(QStringLiteral("slot %1 at %2 ms, nearest note at %3 ms").arg(slot).arg(at).arg(*nearest)));
    }
}

void TestImport::listsTheTracks_data()
{
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("type 1 with drums")
        << fileWithDrums() << QStringList()
        << QStringList{ "Track 1 \"Conductor\": no notes",
                        "Track 2 \"Melody\": 4 notes, C4 to C5; imported by default: named as a melody",
                        "Track 3 \"Drums\": no notes; 8 percussion notes (never a melody); in the backing",
                        "Backing: the tune is in C major; the backing is moved 2 semitones down, to B-flat major" };
    QTest::newRow("type 0") << typeZeroScale() << QStringList()
                            << QStringList{ "Track 1 \"Scale Song\": 8 notes, C4 to C5; 8 percussion notes (never a melody); "
                                            "imported by default: the highest track that plays mostly one note at a time; "
                                            "its percussion in the backing",
                                            "Backing: the tune is in C major; the backing is moved 2 semitones down, to "
                                            "B-flat major" };
    QTest::newRow("no name") << runningStatus() << QStringList()
                             << QStringList{ "Track 1 (no name): 4 notes, C4 to F4; imported by default: the highest "
                                             "track that plays mostly one note at a time",
                                             "Backing: none; nothing plays beside the melody" };
    QTest::newRow("drums on a melodic channel")
        << drumsOnAMelodicChannel() << QStringList()
        << QStringList{ "Track 1 (no name): no notes",
                        "Track 2 \"Drums\": 16 notes, C6 to D6; named as drums, bass or percussion (never imported by "
                        "default); in the backing",
                        "Track 3 \"Flute\": 7 notes, C4 to A4; imported by default: the highest track that plays mostly "
                        "one note at a time",
                        "Backing: the tune is in C major; the backing is moved 2 semitones down, to B-flat major" };
    MidiFixture escapes(1);
    escapes.addMelody(escapes.addTrack("\x1b]0;owned\x07Lead \x1b[2J"), 0, Scale);
    QTest::newRow("terminal escapes in a name")
        << escapes.bytes() << QStringList()
        << QStringList{ "Track 1 \"?]0;owned?Lead ?[2J\": 8 notes, C4 to C5; imported by default: named as a melody",
                        "Backing: none; nothing plays beside the melody" };
    QTest::newRow("chords only") << chords() << QStringList()
                                 << QStringList{ "Track 1 (no name): no notes",
                                                 "Track 2 \"Piano\": 13 notes, C4 to C5; imported by default: the highest track",
                                                 "Backing: none; nothing plays beside the melody" };

    const QStringList passedMelodyBand{
        "Track 5 \"Piano\": 15 notes, C4 to D5; in the backing",
        "Track 6 \"Bass\": 10 notes, C2 to G2; named as drums, bass or percussion (never imported by default); in the backing",
        "Track 7 \"Drums\": no notes; 40 percussion notes (never a melody); in the backing",
        "Backing: the tune is in C major; the backing is moved 2 semitones down, to B-flat major"
    };
    const QString passed = QStringLiteral("imported by default: named as a melody, passed between tracks 2, 3 and 4");
    QTest::newRow("a melody passed between tracks")
        << BandTunes::passedMelody() << QStringList()
        << QStringList{ "Track 1 \"Passing Tune\": no notes", "Track 2 \"Melody 1\": 4 notes, C5 to F5; " + passed,
                        "Track 3 \"Melody 2\": 4 notes, E5 to G5; " + passed,
                        "Track 4 \"Melody 3\": 3 notes, D5 to C6; " + passed }
               + passedMelodyBand;
    QTest::newRow("--track 2,3") << BandTunes::passedMelody() << QStringList{ "--track", "2,3" }
                                 << QStringList{ "Track 1 \"Passing Tune\": no notes",
                                                 "Track 2 \"Melody 1\": 4 notes, C5 to F5; imported with --track",
                                                 "Track 3 \"Melody 2\": 4 notes, E5 to G5; imported with --track",
                                                 "Track 4 \"Melody 3\": 3 notes, D5 to C6; in the backing" }
                                        + passedMelodyBand;
    QTest::newRow("--no-backing") << fileWithDrums() << QStringList{ "--no-backing" }
                                  << QStringList{ "Track 1 \"Conductor\": no notes",
                                                  "Track 2 \"Melody\": 4 notes, C4 to C5; imported by default: named as a melody",
                                                  "Track 3 \"Drums\": no notes; 8 percussion notes (never a melody)" };
}

void TestImport::listsTheTracks()
{
    QFETCH(QByteArray, midi);
    QFETCH(QStringList, options);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    const QString path = folder.filePath("tune.mid");
    QVERIFY(writeFile(path, midi));

    const ImporterRun run = runImporter(QStringList{ "--list", path } + options, playerDataHome().path());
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

    const ImporterRun printed = runImporter({ midi, "--difficulty", "EASY" }, playerDataHome().path());
    QCOMPARE(printed.errors, QString());
    QCOMPARE(printed.exitCode, 0);
    QCOMPARE(printed.output, expected);

    // An existing song is replaced whole; nothing else is left in the folder.
    const QString song = folder.filePath("tune.song");
    QVERIFY(writeFile(song, "NAME Old\nBPM 100\nDIFFICULTY HARD\n0\n1\n2\n3\n0\n0\n0\n"));
    const ImporterRun written = runImporter({ "--output", song, "--difficulty", "EASY", midi }, playerDataHome().path());
    QCOMPARE(written.errors, QString());
    QCOMPARE(written.exitCode, 0);
    QCOMPARE(written.output, QString());
    QCOMPARE(QString::fromLocal8Bit(readFile(song)), expected);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), (QStringList{ "my tune.mid", "tune.song" }));
    // The single song never goes to the player's songs folder.
    QVERIFY(!QFileInfo::exists(playerDataHome().filePath("honkarama")));
}

void TestImport::rejectsBadInput_data()
{
    QTest::addColumn<QByteArray>("midi"); // written to tune.mid unless null
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // "tune.mid" stands for the file's path

    const QByteArray complete = melodyFile(Scale);
    QTest::newRow("missing file") << QByteArray() << QStringList() << 1
                                  << "tune.mid: cannot open it (No such file or directory)";
    QTest::newRow("empty file") << QByteArray("") << QStringList() << 1 << "tune.mid: empty file";
    QTest::newRow("truncated file") << complete.left(complete.size() - 10) << QStringList() << 1
                                    << "tune.mid: incomplete MIDI file: it ends inside a track";
    QTest::newRow("truncated header") << complete.left(12) << QStringList() << 1
                                      << "tune.mid: incomplete MIDI file: it ends inside a track";
    QTest::newRow("not a MIDI file") << QByteArray("NAME Demo\nBPM 120\n") << QStringList() << 1
                                     << "tune.mid: not a MIDI file";
    QTest::newRow("a drum of a pitch no file can hold") << drumOfNoPitch() << QStringList() << 1
                                                        << "tune.mid: damaged MIDI file (ChannelMessage with bad c1 = 247)";
    QTest::newRow("track without notes") << complete << QStringList{ "--track", "1" } << 1
                                         << "tune.mid: track 1 has no notes";
    QTest::newRow("drums only") << fileWithDrums() << QStringList{ "--track", "3" } << 1
                                << "tune.mid: track 3 has no notes outside the percussion channel";
    QTest::newRow("no such track") << complete << QStringList{ "--track", "3" } << 1
                                   << "tune.mid: there is no track 3 (the file has 2 tracks)";
    QTest::newRow("too few pitches") << melodyFile(WithRests) << QStringList{ "--difficulty", "INSANE" } << 1
                                     << "tune.mid: the melody has 3 different pitches, too few for the 4 lanes of INSANE; "
                                        "try an easier difficulty";
    QTest::newRow("part too long for a song") << melodyFile({ { C4, Q }, { 0, 7000 * Q }, { E4, Q } })
                                              << QStringList{ "--length", "4000" } << 1
                                              << "tune.mid: the melody lasts 7006 slots, longer than the 6000 a song "
                                                 "can hold; --length takes a shorter part";
    QTest::newRow("nothing after --from") << complete << QStringList{ "--from", "100" } << 1
                                          << "tune.mid: no note of the melody starts at 1:40 or later; it ends at 0:02";

    MidiFixture rhythmSection(1);
    rhythmSection.addMelody(rhythmSection.addTrack("Slap Bass"), 0, Scale);
    rhythmSection.addMelody(rhythmSection.addTrack("Drums 2"), 0, Scale);
    QTest::newRow("only drums and bass") << rhythmSection.bytes() << QStringList() << 1
                                         << "tune.mid: every track with notes is named as drums, bass or percussion; "
                                            "--track takes one of them all the same";

    // Hostile files: far beyond any tune, refused before they are read.
    QByteArray huge = complete;
    huge.append(9 * 1024 * 1024, '\0');
    QTest::newRow("9 MB") << huge << QStringList() << 1 << "tune.mid: larger than the 1024 KB a tune may take";
    QTest::newRow("2001 tracks") << declaringTracks(2001) << QStringList() << 1
                                 << "tune.mid: 2001 tracks, more than the 256 a tune may have";
    QTest::newRow("5001 tempo changes") << craftedTempoMap(5001, 1) << QStringList() << 1
                                        << "tune.mid: more than the 5000 tempo changes a tune may have";
    MidiFixture tooFast(1);
    tooFast.setMicrosecondsPerQuarter(tooFast.addTrack(), 1);
    tooFast.addMelody(tooFast.addTrack(), 0, Scale);
    QTest::newRow("a quarter note in a microsecond") << tooFast.bytes() << QStringList() << 1
                                                     << "tune.mid: the tune's tempo of 60000000 quarter notes a minute "
                                                        "makes no song from 30 to 220 beats a minute, as MEDIUM songs go";

    // A wrong command line.
    QTest::newRow("unknown option") << complete << QStringList{ "--speed", "2" } << 2
                                    << "Unknown option 'speed'. Try honkarama-import --help.";
    QTest::newRow("--track with a word") << complete << QStringList{ "--track", "2,lead" } << 2
                                         << "--track takes a track number as --list shows it, or several with commas "
                                            "between them, not '2,lead'";
    QTest::newRow("unknown difficulty") << complete << QStringList{ "--difficulty", "HARDER" } << 2
                                        << "--difficulty takes EASY, MEDIUM, HARD, INSANE or all, not 'HARDER'";
    QTest::newRow("--from without seconds") << complete << QStringList{ "--from", "soon" } << 2
                                            << "--from takes a number of seconds from 0 to 86400, not 'soon'";
    QTest::newRow("--length of nothing") << complete << QStringList{ "--length", "0" } << 2
                                         << "--length takes a number of seconds above 0, up to 86400, not '0'";
    QTest::newRow("--from far beyond any tune") << complete << QStringList{ "--from", "1e308" } << 2
                                                << "--from takes a number of seconds from 0 to 86400, not '1e308'";
    QTest::newRow("--length far beyond any tune") << complete << QStringList{ "--length", "86401" } << 2
                                                  << "--length takes a number of seconds above 0, up to 86400, not '86401'";
    QTest::newRow("one output file for four songs") << complete << QStringList{ "--difficulty", "all" } << 2
                                                    << "--output names the file of one song; --output-dir takes several";
}

void TestImport::rejectsBadInput()
{
    QFETCH(QByteArray, midi);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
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
        const ImporterRun run = runImporter(QStringList{ path, "--output", output } + options, playerDataHome().path());
        QCOMPARE(run.errors, expectedError);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.output, QString());
    }
    QVERIFY(!QFile::exists(newSong));
    QCOMPARE(readFile(oldSong), oldText);
    QStringList expectedFiles{ "old.song" };
    if (!midi.isNull())
        expectedFiles.append("tune.mid");
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), expectedFiles);
}

void TestImport::refusesFifosAndDevices_data()
{
    QTest::addColumn<QString>("input");  // what stands at tune.mid
    QTest::addColumn<QString>("output"); // what stands at the output's path
    QTest::addColumn<QString>("message");
    QTest::newRow("a FIFO as the tune") << "FIFO" << "nothing" << "tune.mid: it is a FIFO, not a file";
    QTest::newRow("a link to a device as the tune") << "link to a device" << "nothing" << "tune.mid: it is a device, not a file";
    QTest::newRow("a FIFO as the output") << "tune" << "FIFO" << "cannot write out.song (is a FIFO)";
    QTest::newRow("a device as the output") << "tune" << "device" << "cannot write out.song (is a device)";
    QTest::newRow("a folder as the output") << "tune" << "folder" << "cannot write out.song (is a directory)";
}

// Nothing is read from a FIFO or a device, which could wait for ever or
// never end, and neither is replaced by a file: the importer says what it
// is and fails, and what stood there stays.
void TestImport::refusesFifosAndDevices()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QString tune = folder.filePath("tune.mid");
    const QString song = folder.filePath("out.song");
    if (input == "FIFO")
        QVERIFY(mkfifo(qPrintable(tune), 0644) == 0);
    else if (input == "link to a device")
        QVERIFY(symlink("/dev/zero", qPrintable(tune)) == 0);
    else
        QVERIFY(writeFile(tune, melodyFile(Scale)));
    if (output == "FIFO") {
        QVERIFY(mkfifo(qPrintable(song), 0644) == 0);
    } else if (output == "folder") {
        QVERIFY(QDir().mkpath(song));
    } else if (output == "device") {
        // A device of the test's own, like /dev/full: one of the machine's
        // is never put at stake.
        if (geteuid() != 0)
            QSKIP("making a device needs root");
        QVERIFY(mknod(qPrintable(song), S_IFCHR | 0666, makedev(1, 7)) == 0);
    }
    struct stat before;
    const bool outputStood = lstat(qPrintable(song), &before) == 0;

    const ImporterRun run = runImporter({ tune, "--output", song }, playerDataHome().path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errors, "honkarama-import: " + QString(message).replace("tune.mid", tune).replace("out.song", song) + '\n');
    struct stat after;
    QCOMPARE(lstat(qPrintable(song), &after) == 0, outputStood);
    if (outputStood) {
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
    }
}

// 184 KB whose reading once took minutes. It is refused from its header
// and its first track, in far less than the second the importer may take
// for any file: the bound is there to catch a reading that grows with the
// file again, not to time the machine.
void TestImport::refusesTheCraftedTempoMapAtOnce()
{
    const QByteArray crafted = craftedTempoMap(20000, 2000);
    QVERIFY(crafted.size() > 150000 && crafted.size() < 200000);

    QElapsedTimer timer;
    timer.start();
    ImportRequest request;
    request.difficulties = { Song::Easy, Song::Medium, Song::Hard, Song::Insane };
    TuneImporter importer;
    QVERIFY(!importer.import(crafted, request));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(importer.error(), QStringLiteral("2001 tracks, more than the 256 a tune may have"));

    // With its tracks within bounds, its tempo changes are too many.
    QVERIFY(!importer.import(craftedTempoMap(20000, 200), request));
    QCOMPARE(importer.error(), QStringLiteral("more than the 5000 tempo changes a tune may have"));
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
