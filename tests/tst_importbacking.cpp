// The backing the importer writes beside a song: the tune's other tracks
// and drums, none of its melody, cut as the song is and moved into the
// horn's key, which it names; a melody passed between tracks taken as one;
// and a backing that cannot be written fails the song's write whole.

#include "BandTunes.h"
#include "FileContent.h"
#include "ImporterProcess.h"
#include "MelodyChoice.h"
#include "MidiReader.h"
#include "MusicalKey.h"
#include "Song.h"
#include "SongChecks.h"
#include "TuneImporter.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

using namespace BandTunes;

const int D = 2;
// B-flat major's seven notes, which G minor shares: the horn's key.
const QSet<int> HornKey = { 10, 0, 2, 3, 5, 7, 9 };
// A quarter note at 120 a minute.
const int SongMicrosecondsPerQuarter = 500000;

QTemporaryDir& playerDataHome()
{
    static QTemporaryDir folder;
    return folder;
}

MidiFile readMidi(const QByteArray& bytes)
{
    MidiReader reader;
    if (!reader.read(bytes))
        qWarning() << reader.error();
    return reader.file();
}

// Every note of a file, drums included, and the channels they play on.
QVector<MidiNote> allNotes(const MidiFile& midi)
{
    QVector<MidiNote> notes;
    for (const MidiTrack& track : midi.tracks)
        notes += track.notes + track.drumNotes;
    return notes;
}

QVector<MidiNote> onChannel(const QVector<MidiNote>& notes, int channel)
{
    QVector<MidiNote> on;
    for (const MidiNote& note : notes) {
        if (note.channel == channel)
            on << note;
    }
    return on;
}

bool isSetAtStart(const MidiFile& midi, MidiControl::Kind kind, int channel, int value)
{
    for (const MidiTrack& track : midi.tracks) {
        for (const MidiControl& control : track.controls) {
            if (control.tick == 0 && control.kind == kind && control.channel == channel && control.value == value)
                return true;
        }
    }
    return false;
}

// The melody's notes in semitones above the tonic and quarter notes, and
// the band's chords a bar each: a tune in a major key and one in a minor
// key, as a listener would know them.
const QList<QPair<int, int>> MinorTune = { { 0, 1 }, { 3, 1 }, { 7, 1 }, { 3, 1 }, { 5, 1 }, { 8, 1 },
                                           { 7, 2 }, { 11, 1 }, { 12, 1 }, { 7, 1 }, { 3, 1 }, { 0, 4 } };
const QList<QList<int>> MinorChords = { { 0, 3, 7 }, { 5, 8, 12 }, { 7, 11, 14 }, { 0, 3, 7 } };

QVector<MidiNote> tuneIn(int tonic, bool minor)
{
    QVector<MidiNote> notes;
    long at = 0;
    for (const auto& note : minor ? MinorTune : Tune) {
        notes << MidiNote{ 0, 60 + tonic + note.first, at, at + note.second * Q, 100 };
        at += note.second * Q;
    }
    const QList<QList<int>>& chords = minor ? MinorChords : Chords;
    for (int bar = 0; bar < chords.size(); ++bar) {
        for (int interval : chords.at(bar))
            notes << MidiNote{ 1, 48 + tonic + interval, bar * 4 * Q, (bar + 1) * 4 * Q, 100 };
    }
    return notes;
}

TuneImporter::Result imported(TuneImporter& importer, const QByteArray& midi, const QList<int>& tracks = {})
{
    ImportRequest request;
    request.tracks = tracks;
    request.fileBaseName = QStringLiteral("tune");
    if (!importer.import(midi, request))
        qWarning() << importer.error();
    return importer.results().value(0, TuneImporter::Result{ 0, Song(), QByteArray(), QStringLiteral("none") });
}

} // namespace

class TestImportBacking : public QObject
{
    Q_OBJECT
private slots:
    void writesTheBandBesideTheSong();
    void findsTheKey_data();
    void findsTheKey();
    void takesAMelodyPassedBetweenTracks_data();
    void takesAMelodyPassedBetweenTracks();
    void failsWholeWhereTheBackingCannotBeWritten_data();
    void failsWholeWhereTheBackingCannotBeWritten();
};

// A tune in D major with a piano, a bass and drums, whose band plays a bar
// before the melody comes in: the song starts a slot before the melody,
// and so does its backing, with the chord and the drums that sound there;
// the piano keeps the instrument and volume it was given before; every
// pitched note is four semitones lower, in B-flat major, the drums as
// they were; the melody is nowhere in it.
void TestImportBacking::writesTheBandBesideTheSong()
{
    QTemporaryDir folder;
    const QString tune = folder.filePath("harbour.mid");
    QVERIFY(writeFile(tune, band("Harbour Lights", D)));
    const QString songPath = folder.filePath("songs/harbour.song");
    const ImporterRun run = runImporter({ tune, "--output", songPath }, playerDataHome().path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.errors, "honkarama-import: " + tune
                             + ": the tune is in D major; the backing is moved 4 semitones down, to B-flat major\n");

    Song song;
    QVERIFY(song.loadFile(songPath));
    QCOMPARE(song.bpm, QuarterBpm);
    const MidiFile backing = readMidi(readFile(folder.filePath("songs/harbour.mid")));
    QCOMPARE(backing.tempoChanges.size(), 1);
    QCOMPARE(backing.tempoChanges.first().microsecondsPerQuarter, SongMicrosecondsPerQuarter);

    const QVector<MidiNote> notes = allNotes(backing);
    QVERIFY(onChannel(notes, MelodyChannel).isEmpty());
    const QVector<MidiNote> piano = onChannel(notes, PianoChannel);
    const QVector<MidiNote> bass = onChannel(notes, BassChannel);
    const QVector<MidiNote> drums = onChannel(notes, MidiFixture::Percussion);
    // The bass's first half bar and six drum notes end before the song.
    QCOMPARE(piano.size(), PianoNotes);
    QCOMPARE(bass.size(), BassNotes - 1);
    QCOMPARE(drums.size(), DrumNotes - 6);
    // The intro's chord sounds at slot 0 and ends with the intro.
    QCOMPARE(piano.first().startTick, 0L);
    QCOMPARE(piano.first().endTick, long(Q));
    QCOMPARE(piano.first().pitch, PianoTonic + D - 4);
    for (const MidiNote& note : piano + bass)
        QVERIFY2(HornKey.contains(note.pitch % 12), qPrintable(QString::number(note.pitch)));
    for (const MidiNote& note : drums)
        QVERIFY(note.pitch == Kick || note.pitch == Snare);
    for (const MidiNote& note : notes)
        QVERIFY(note.endTick <= song.notes.size() * Q);
    QVERIFY(isSetAtStart(backing, MidiControl::Program, PianoChannel, PianoProgram));
    QVERIFY(isSetAtStart(backing, MidiControl::Controller, PianoChannel, PianoVolume));
    QVERIFY(isSetAtStart(backing, MidiControl::Program, BassChannel, BassProgram));

    // Asked for none, the song goes alone.
    const QString alone = folder.filePath("alone.song");
    QCOMPARE(runImporter({ tune, "--output", alone, "--no-backing" }, playerDataHome().path()).exitCode, 0);
    QVERIFY(QFileInfo::exists(alone));
    QVERIFY(!QFileInfo::exists(folder.filePath("alone.mid")));
}

void TestImportBacking::findsTheKey_data()
{
    QTest::addColumn<int>("tonic");
    QTest::addColumn<bool>("minor");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("shift");
    QTest::newRow("C major") << 0 << false << "C major" << -2;
    QTest::newRow("D major") << 2 << false << "D major" << -4;
    QTest::newRow("E-flat major") << 3 << false << "E-flat major" << -5;
    QTest::newRow("E major: as far as any") << 4 << false << "E major" << -6;
    QTest::newRow("F major") << 5 << false << "F major" << 5;
    QTest::newRow("F-sharp major") << 6 << false << "F-sharp major" << 4;
    QTest::newRow("B-flat major, the horn's") << 10 << false << "B-flat major" << 0;
    QTest::newRow("A minor") << 9 << true << "A minor" << -2;
    QTest::newRow("E minor") << 4 << true << "E minor" << 3;
    QTest::newRow("C-sharp minor") << 1 << true << "C-sharp minor" << -6;
    QTest::newRow("G minor, the horn's") << 7 << true << "G minor" << 0;
}

void TestImportBacking::findsTheKey()
{
    QFETCH(int, tonic);
    QFETCH(bool, minor);
    QFETCH(QString, name);
    QFETCH(int, shift);
    const MusicalKey key = MusicalKey::of(tuneIn(tonic, minor));
    QCOMPARE(key.name(), name);
    QCOMPARE(key.shiftToHorn(), shift);
}

void TestImportBacking::takesAMelodyPassedBetweenTracks_data()
{
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<QList<int>>("melody");
    QTest::addColumn<int>("notes");
    QTest::addColumn<QList<int>>("backingChannels");

    const QList<int> band{ PianoChannel, BassChannel, MidiFixture::Percussion };
    QTest::newRow("from Melody 1 to 2 to 3") << passedMelody() << QList<int>() << QList<int>{ 2, 3, 4 }
                                             << int(Tune.size()) << band;
    QTest::newRow("a duet: its second voice sounds with the first")
        << passedMelody(true) << QList<int>() << QList<int>{ 2 } << int(Tune.size()) << (QList<int>{ 3 } + band);
    QTest::newRow("--track 2,3") << passedMelody() << QList<int>{ 3, 2 } << QList<int>{ 2, 3 } << 8
                                 << (QList<int>{ 4 } + band);
}

// A tune a listener hears as one line stays one line, however the file
// deals it out; two voices heard at once are a melody and its band.
void TestImportBacking::takesAMelodyPassedBetweenTracks()
{
    QFETCH(QByteArray, midi);
    QFETCH(QList<int>, asked);
    QFETCH(QList<int>, melody);
    QFETCH(int, notes);
    QFETCH(QList<int>, backingChannels);

    TuneImporter importer;
    const TuneImporter::Result result = imported(importer, midi, asked);
    QVERIFY(result.made());
    QCOMPARE(importer.melodyTracks(), melody);
    QCOMPARE(SongChecks::playedNotes(result.song.notes).size(), notes);
    if (asked.isEmpty()) {
        const MelodyChoice choice = MelodyChoice::of(importer.file());
        QCOMPARE(choice.tracks, melody);
        QCOMPARE(int(choice.reason), int(MelodyChoice::NamedAsMelody));
    }
    QSet<int> channels;
    for (const MidiNote& note : allNotes(readMidi(result.backing)))
        channels.insert(note.channel);
    QCOMPARE(channels, QSet<int>(backingChannels.begin(), backingChannels.end()));
}

void TestImportBacking::failsWholeWhereTheBackingCannotBeWritten_data()
{
    QTest::addColumn<QString>("tuneName");
    QTest::addColumn<QString>("inTheWay"); // what stands where: "a folder at x.mid", "a FIFO at x.song"
    QTest::addColumn<QString>("message");  // "@" stands for the test's folder
    QTest::newRow("a folder where the backing goes") << "tune.mid" << "folder:out.mid"
                                                     << "cannot write @/out.mid (is a directory)";
    QTest::newRow("the tune itself where the backing goes") << "out.mid" << QString()
                                                            << "cannot write @/out.mid (it is a tune being imported)";
    QTest::newRow("a FIFO where the song goes") << "tune.mid" << "FIFO:out.song" << "cannot write @/out.song (is a FIFO)";
}

// Nothing is written when the backing cannot be: no song without its band,
// no backing without its song, and never over the tune.
void TestImportBacking::failsWholeWhereTheBackingCannotBeWritten()
{
    QFETCH(QString, tuneName);
    QFETCH(QString, inTheWay);
    QFETCH(QString, message);
    QTemporaryDir folder;
    const QByteArray midi = band("Harbour Lights", D);
    const QString tune = folder.filePath(tuneName);
    QVERIFY(writeFile(tune, midi));
    const QString obstacle = folder.filePath(inTheWay.section(':', 1));
    if (inTheWay.startsWith("folder"))
        QVERIFY(QDir().mkpath(obstacle));
    else if (inTheWay.startsWith("FIFO"))
        QVERIFY(mkfifo(qPrintable(obstacle), 0644) == 0);
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const ImporterRun run = runImporter({ tune, "--output", folder.filePath("out.song") }, playerDataHome().path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.errors, "honkarama-import: " + QString(message).replace("@", folder.path()) + '\n');
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(readFile(tune), midi);
}

QTEST_GUILESS_MAIN(TestImportBacking)
#include "tst_importbacking.moc"
