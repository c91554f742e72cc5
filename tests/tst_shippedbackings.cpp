// The backings of the songs that ship: songs/ holds exactly what
// tools/makebackings makes of the charts in tools/backings/, and every
// shipped song has one that plays with it: on the song's own slots from
// slot 0 to its end, with a bass and drums, in the horn's key.

#include "MidiReader.h"
#include "Song.h"
#include "TempoMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

const QString SongDirectory = QStringLiteral("songs");
const QString Generator = QStringLiteral(HONKARAMA_BINARY_DIR "/tools/makebackings");
const QString Charts = QStringLiteral("tools/backings");
const int GeneratorTimeoutMs = 60000;

const int PercussionChannel = 9;
// General MIDI's basses: acoustic, electric, fretless, slap and synth.
const int FirstBassProgram = 32;
const int LastBassProgram = 39;
// B-flat major's seven notes, which G minor shares: the horn's key.
const QSet<int> HornKey = { 10, 0, 2, 3, 5, 7, 9 };
const double LeastShareInKey = 0.9;
// An onset this close to a slot, in slots, is on it.
const double OnSlot = 0.01;
// A MIDI tempo is a whole number of microseconds a quarter note: the
// backing's end lies that much off the song's.
const double TempoRoundingSeconds = 0.001;

QStringList shippedSongs()
{
    QStringList names;
    for (const QString& file : QDir(SongDirectory).entryList({ QStringLiteral("*.song") }, QDir::Files, QDir::Name))
        names << QFileInfo(file).completeBaseName();
    return names;
}

void addSongRows()
{
    QTest::addColumn<QString>("song");
    for (const QString& song : shippedSongs())
        QTest::newRow(qPrintable(song)) << song;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A shipped song, its backing as the game reads it, and the backing's clock.
struct Pair
{
    Song song;
    MidiFile backing;

    double slotSeconds() const { return 60.0 / song.bpm; }
    double songSeconds() const { return song.notes.size() * slotSeconds(); }
    double secondsAt(long tick) const { return TempoMap(backing.ticksPerQuarter, backing.tempoChanges).secondsAt(tick); }
};

bool load(const QString& name, Pair& pair)
{
    MidiReader reader;
    if (!pair.song.loadFile(SongDirectory + "/" + name + ".song")
        || !reader.read(contentOf(SongDirectory + "/" + name + ".mid")))
        return false;
    pair.backing = reader.file();
    return true;
}

} // namespace

class TestShippedBackings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void generatedFilesMatchCommitted_data() { addSongRows(); }
    void generatedFilesMatchCommitted();
    void playsOnTheSongsSlots_data() { addSongRows(); }
    void playsOnTheSongsSlots();
    void hasABassAndDrums_data() { addSongRows(); }
    void hasABassAndDrums();
    void fitsTheHornsKey_data() { addSongRows(); }
    void fitsTheHornsKey();

private:
    QTemporaryDir generated;
};

void TestShippedBackings::initTestCase()
{
    QVERIFY2(QFile::exists(Generator), qPrintable("build makebackings first: " + Generator));
    QVERIFY(generated.isValid());
    QProcess generator;
    generator.start(Generator, { Charts, SongDirectory, generated.path() });
    QVERIFY(generator.waitForFinished(GeneratorTimeoutMs));
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError().constData());
}

// songs/ holds exactly what the generator makes: no hand-made or stale
// backing, and one for every shipped song.
void TestShippedBackings::generatedFilesMatchCommitted()
{
    QFETCH(QString, song);
    const QString name = song + ".mid";
    const QByteArray made = contentOf(generated.filePath(name));
    QVERIFY2(!made.isEmpty(), qPrintable("no chart makes " + name));
    QVERIFY2(made == contentOf(SongDirectory + "/" + name), qPrintable(name + " differs from the generator's"));
}

// Beat 0 of the backing sounds with slot 0, every note starts on a slot of
// the song at its tempo, and the backing ends with the song's last slot.
void TestShippedBackings::playsOnTheSongsSlots()
{
    QFETCH(QString, song);
    Pair pair;
    QVERIFY(load(song, pair));
    double first = pair.songSeconds(), last = 0;
    for (const MidiTrack& track : pair.backing.tracks) {
        for (const MidiNote& note : track.notes + track.drumNotes) {
            const double slot = pair.secondsAt(note.startTick) / pair.slotSeconds();
            QVERIFY2(std::fabs(slot - std::round(slot)) < OnSlot,
                     qPrintable(QString("a note between slots, at slot %1").arg(slot)));
            first = qMin(first, pair.secondsAt(note.startTick));
            last = qMax(last, pair.secondsAt(note.endTick));
        }
    }
    QCOMPARE(first, 0.0);
    QVERIFY2(last <= pair.songSeconds() + TempoRoundingSeconds && last >= pair.songSeconds() - pair.slotSeconds(),
             qPrintable(QString("the backing ends at %1 s, the song at %2 s").arg(last).arg(pair.songSeconds())));
}

void TestShippedBackings::hasABassAndDrums()
{
    QFETCH(QString, song);
    Pair pair;
    QVERIFY(load(song, pair));
    QSet<int> bassChannels;
    bool bassPlays = false, drumsPlay = false;
    for (const MidiTrack& track : pair.backing.tracks) {
        for (const MidiControl& control : track.controls) {
            if (control.kind == MidiControl::Program && control.value >= FirstBassProgram && control.value <= LastBassProgram)
                bassChannels.insert(control.channel);
        }
    }
    for (const MidiTrack& track : pair.backing.tracks) {
        for (const MidiNote& note : track.notes)
            bassPlays = bassPlays || bassChannels.contains(note.channel);
        for (const MidiNote& note : track.drumNotes)
            drumsPlay = drumsPlay || note.channel == PercussionChannel;
    }
    QVERIFY2(bassPlays, "no bass plays");
    QVERIFY2(drumsPlay, "no drums play on channel 10");
}

// The horn plays B-flat, C, D and F: at least nine tenths of the time the
// backing's notes sound (the drums aside), they are notes of its key. A
// minor tune's raised seventh, where its band plays one, counts among the
// rest.
void TestShippedBackings::fitsTheHornsKey()
{
    QFETCH(QString, song);
    Pair pair;
    QVERIFY(load(song, pair));
    double inKey = 0, all = 0;
    for (const MidiTrack& track : pair.backing.tracks) {
        for (const MidiNote& note : track.notes) {
            const double seconds = pair.secondsAt(note.endTick) - pair.secondsAt(note.startTick);
            all += seconds;
            if (HornKey.contains(note.pitch % 12))
                inKey += seconds;
        }
    }
    QVERIFY(all > 0);
    const double share = inKey / all;
    qInfo("%s: %.1f %% of the backing's notes in the horn's key", qPrintable(song), 100 * share);
    QVERIFY2(share >= LeastShareInKey, qPrintable(QString::number(share)));
}

QTEST_GUILESS_MAIN(TestShippedBackings)
#include "tst_shippedbackings.moc"
