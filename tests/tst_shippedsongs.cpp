// The songs that ship in songs/: each one loads, fits its difficulty and can
// be played fairly from the first beat to the last, and together they give
// the player a choice at every difficulty.

#include "Song.h"
#include "SongChecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtTest>

namespace {

// The path is relative, so the test has to run from the folder that holds songs/. From anywhere
// else the list of songs is empty and the check of the counts per difficulty fails.
const QString SongDirectory = QStringLiteral("songs");
const int FewestSlots = 60;
const int MostSlots = 300;
const int SongsPerDifficulty = 2;

struct TempoRange
{
    // Both bounds are themselves allowed, and neighbouring ranges may overlap: 140 beats per
    // minute suits EASY, MEDIUM and HARD alike.
    int slowest;
    int fastest;
};

// Beats per minute allowed at each difficulty, EASY first: easy songs keep
// slots of 400 ms or more, insane ones 200 ms or less.
const TempoRange TempoByDifficulty[] = { { 40, 150 }, { 60, 240 }, { 80, 300 }, { 300, 600 } };

// The list is sorted by name, so the test rows keep the same order on every run. The filter is
// case-sensitive: a file ending in .SONG is not picked up.
QStringList shippedSongFiles()
{
    const QDir directory(SongDirectory);
    const QStringList names = directory.entryList({ QStringLiteral("*.song") },
                                                  QDir::Files | QDir::CaseSensitive, QDir::Name);
    QStringList paths;
    for (const QString& name : names)
        paths << directory.filePath(name);
    return paths;
}

void addSongRows()
{
    QTest::addColumn<QString>("path");
    for (const QString& path : shippedSongFiles())
        QTest::newRow(qPrintable(QFileInfo(path).fileName())) << path;
}

QString slotMessage(const char* what, int slot)
{
    return QStringLiteral("%1 at slot %2").arg(QLatin1String(what)).arg(slot);
}

} // namespace

class TestShippedSongs : public QObject
{
    Q_OBJECT
private slots:
    void fitsTheFormat_data() { addSongRows(); }
    void fitsTheFormat();
    void isFairToPlay_data() { addSongRows(); }
    void isFairToPlay();
    void libraryOffersEveryDifficulty();
};

void TestShippedSongs::fitsTheFormat()
{
    QFETCH(QString, path);

    // An empty line would silently cut the song short.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.endsWith('\n'));
    // An empty first line has no line end before it and passes here, but it ends the song at once,
    // and the single rest that remains fails the check against FewestSlots.
    QVERIFY(!text.contains("\n\n"));

    Song song;
    QVERIFY(song.loadFile(path));
    QVERIFY(!song.name.trimmed().isEmpty());
    QVERIFY2(song.notes.size() >= FewestSlots && song.notes.size() <= MostSlots,
             qPrintable(QString::number(song.notes.size())));
    QVERIFY(song.difficulty >= Song::Easy && song.difficulty <= Song::Insane);

    QSet<int> lanesUsed;
    for (int slot = 0; slot < song.notes.size(); ++slot) {
        const int note = song.notes.at(slot);
        // A song's difficulty is also its highest lane: a MEDIUM song (2) may hold 0, 1 and 2,
        // where 0 is a rest.
        QVERIFY2(note >= 0 && note <= song.difficulty, qPrintable(slotMessage("note above the lanes", slot)));
        if (note != 0)
            lanesUsed.insert(note);
    }
    // The loop has let through only lanes from 1 to the difficulty, so a set of that size means
    // that each lane is used at least once.
    QCOMPARE(lanesUsed.size(), song.difficulty);
}

void TestShippedSongs::isFairToPlay()
{
    QFETCH(QString, path);
    Song song;
    QVERIFY(song.loadFile(path));
    // This has to come before the tempo lookup below, which uses the difficulty as an array index.
    QVERIFY(song.difficulty >= Song::Easy && song.difficulty <= Song::Insane);
    const QVector<int>& notes = song.notes;
    // Having more slots than the closing rests makes first() valid and keeps the loop's starting
    // slot above zero.
    QVERIFY(notes.size() > SongChecks::TrailingRests);

    QCOMPARE(notes.first(), 0);
    for (int slot = notes.size() - SongChecks::TrailingRests; slot < notes.size(); ++slot)
        QVERIFY2(notes.at(slot) == 0, qPrintable(slotMessage("note too close to the end", slot)));
    QVERIFY(SongChecks::hasHeldNote(notes));

    // Difficulties count from 1 and the table from 0, so EASY reads entry 0 and INSANE entry 3.
    const TempoRange& tempo = TempoByDifficulty[song.difficulty - 1];
    QVERIFY2(song.bpm >= tempo.slowest && song.bpm <= tempo.fastest, qPrintable(QString::number(song.bpm)));

    // The result is the slot of the first unfair note, and a negative number stands for none.
    const int unfair = SongChecks::firstUnfairNote(song);
    QVERIFY2(unfair < 0, qPrintable(slotMessage("note only strikable late", unfair)));
}

void TestShippedSongs::libraryOffersEveryDifficulty()
{
    // The extra entry lets a difficulty serve as the index without subtracting 1; entry 0 stays at
    // zero.
    int songsAt[Song::Insane + 1] = {};
    QSet<QString> names;
    for (const QString& path : shippedSongFiles()) {
        Song song;
        QVERIFY2(song.loadFile(path), qPrintable(path));
        // Names are compared as the files give them, so two songs that differ only in case or
        // spaces count as different.
        QVERIFY2(!names.contains(song.name), qPrintable(song.name));
        names.insert(song.name);
        // Without this range check a bad difficulty would write outside the array.
        if (song.difficulty >= Song::Easy && song.difficulty <= Song::Insane)
            ++songsAt[song.difficulty];
    }
    for (int difficulty = Song::Easy; difficulty <= Song::Insane; ++difficulty)
        QVERIFY2(songsAt[difficulty] >= SongsPerDifficulty, qPrintable(Song::difficultyToText(difficulty)));
}

QTEST_GUILESS_MAIN(TestShippedSongs)
#include "tst_shippedsongs.moc"
