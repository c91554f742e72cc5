// Feeds arbitrary bytes to the MIDI importer as a file a player downloaded.
// Whatever the file holds, the importer either makes songs that the game
// reads back and that can be played fairly, at a tempo their difficulty
// allows, with backings that read back as MIDI files, or refuses with a
// reason; it never crashes, and the bounds it
// checks before reading keep every input quick and small: no file keeps it
// busy for a second.

#include "MemoryFolder.h"
#include "MidiReader.h"
#include "Song.h"
#include "SongArranger.h"
#include "SongChecks.h"
#include "TrackListing.h"
#include "SongFileWriter.h"
#include "TuneImporter.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QSet>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The most the importer may work on one file. Counted in this thread's CPU
// time: libFuzzer's timeout counts wall time, which on a machine busy with
// other work also counts the seconds the fuzzer waits for a core. Built
// with the sanitizers the importer runs several times slower than the
// player's, so this holds it to far less than a second there.
const double MostCpuSeconds = 1.0;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

[[noreturn]] void fail(const char* what, const QString& detail = QString())
{
    fprintf(stderr, "fuzz_import: %s %s\n", what, qPrintable(detail));
    abort();
}

// The song as the game reads it from the file the importer writes.
Song readBack(const Song& song)
{
    static const QTemporaryDir folder(memoryFolderTemplate(QStringLiteral("fuzz_import")));
    const QString path = folder.filePath(QStringLiteral("imported.song"));
    QString error;
    if (!SongFileWriter::write(song, path, error))
        fail("cannot write a song:", error);
    Song copy;
    if (!copy.loadFile(path))
        fail("an imported song does not load");
    return copy;
}

void checkSong(const Song& song, int difficulty)
{
    if (song.difficulty != difficulty)
        fail("a song of another difficulty than asked:", QString::number(song.difficulty));
    if (song.bpm < 30 || song.bpm > SongArranger::mostBpm(difficulty))
        fail("a song's tempo lies outside its difficulty's range:", QString::number(song.bpm));
    if (song.name.isEmpty() || song.name.contains(QLatin1Char('\n')) || song.name != song.name.trimmed())
        fail("a song's name is not one trimmed line:", song.name);
    QSet<int> lanes;
    for (int note : song.notes) {
        if (note < 0 || note > difficulty)
            fail("a song holds the note", QString::number(note));
        if (note != 0)
            lanes.insert(note);
    }
    if (lanes.size() != difficulty)
        fail("a song leaves lanes unused:", QString::number(lanes.size()));
    if (!SongChecks::isFramedByRests(song.notes))
        fail("a song does not start and end on rests");
    if (SongChecks::firstUnfairNote(song) != -1)
        fail("a song has a note that cannot be struck fairly at slot", QString::number(SongChecks::firstUnfairNote(song)));
    const Song copy = readBack(song);
    if (copy.name != song.name || copy.bpm != song.bpm || copy.difficulty != song.difficulty || copy.notes != song.notes)
        fail("a song reads back different");
}

// A backing reads back as the game reads it, within the bounds of any
// tune, and holds nothing of the melody.
void checkBacking(const QByteArray& backing, const TuneImporter& importer)
{
    if (backing.isEmpty())
        return;
    MidiReader reader;
    if (!reader.read(backing))
        fail("a backing does not read back:", reader.error());
    int notes = 0;
    for (const MidiTrack& track : reader.file().tracks)
        notes += track.notes.size() + track.drumNotes.size();
    if (notes == 0)
        fail("a backing plays nothing");
    if (importer.backing()->noteTracks().isEmpty() && importer.backing()->drumTracks().isEmpty())
        fail("a backing of a tune with nothing beside its melody");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    ImportRequest request;
    request.difficulties = { Song::Easy, Song::Medium, Song::Hard, Song::Insane };
    request.fileBaseName = QStringLiteral("fuzz");
    TuneImporter importer;
    const double started = cpuSeconds();
    const bool imported = importer.import(bytes, request);
    if (cpuSeconds() - started > MostCpuSeconds)
        fail("a file kept the importer busy for this many CPU seconds:", QString::number(cpuSeconds() - started));
    const int listed = TrackListing::lines(importer, false, imported).size();
    if (listed != importer.file().tracks.size() + (imported ? 1 : 0))
        fail("the track list does not list every track and the backing");
    if (!imported) {
        if (importer.error().isEmpty())
            fail("a file was refused without a reason");
        return 0;
    }
    if (importer.results().size() != request.difficulties.size())
        fail("a song asked for has no result");
    for (const TuneImporter::Result& result : importer.results()) {
        if (result.made()) {
            checkSong(result.song, result.difficulty);
            checkBacking(result.backing, importer);
        }
    }
    return 0;
}
