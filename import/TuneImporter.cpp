/*
 * Turns the bytes of a MIDI file into one song per requested difficulty, each with a backing if
 * asked for. import() parses the bytes, settles the melody's tracks, cuts out the wanted part,
 * finds its key and tempo, then arranges it afresh for each difficulty. The steps hand their
 * results on through the object's members, so their order matters. Melody, key and backing stay
 * there afterwards until the next import() clears them.
 */
#include "TuneImporter.h"

#include "Wording.h"

#include "MelodyChoice.h"
#include "MidiReader.h"
#include "MidiScanner.h"
#include "PartNames.h"
#include "SongArranger.h"
#include "TempoMap.h"
#include "TunePart.h"

#include "RegularFile.h"

#include <algorithm>

namespace {

// A song's name is one line: control characters become spaces.
QString oneLine(const QString& text)
{
    QString line = text;
    for (QChar& character : line) {
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char(' ');
    }
    // A name of control characters alone ends up empty here, and songName() passes over it.
    return line.trimmed();
}

} // namespace

bool TuneImporter::fail(const QString& why)
{
    failure = why;
    return false;
}

bool TuneImporter::readFile(const QString& path, QByteArray& bytes, QString& error)
{
    // A FIFO or a device is refused before anything is read from it, and a
    // file that grows is read no further than the largest file taken.
    QString why;
    switch (RegularFile::read(path, MidiScanner::MostBytes, &bytes, &why)) {
    case RegularFile::Read:
        return true;
    case RegularFile::CannotOpen:
        error = QStringLiteral("cannot open it (%1)").arg(why);
        return false;
    case RegularFile::NotRegular:
        error = QStringLiteral("it %1, not a file").arg(why);
        return false;
    case RegularFile::TooLarge:
        error = MidiScanner::tooLarge();
        return false;
    }
    return false;
}

bool TuneImporter::import(const QByteArray& bytes, const ImportRequest& request)
{
    // The results of the last import go first, so a failure below leaves no songs, melody or key
    // from an earlier file.
    failure.clear();
    note.clear();
    made.clear();
    melody.clear();
    band.reset();
    tuneKey = MusicalKey();

    MidiReader reader;
    if (!reader.read(bytes))
        return fail(reader.error());
    midi = reader.file();
    if (!takeMelody(request.tracks))
        return false;
    // TuneBacking keeps a reference to `midi` and leaves out the melody's notes, so it is built
    // only once both are settled.
    band = std::make_unique<TuneBacking>(midi, melody);

    const TempoMap tempo(midi.ticksPerQuarter, midi.tempoChanges);
    TunePart part;
    if (!part.choose(melodyNotes(), tempo, midi.ticksPerQuarter, request.fromSeconds, request.lengthSeconds))
        return fail(part.error());
    note = part.cutNote();
    tuneKey = keyOfPart(part.startTick(), part.endTick());
    // A song has one tempo: the one most of the part is played at.
    const int microsecondsPerQuarter = tempo.longestTempo(part.startTick(), qMax(part.endTick(), part.startTick() + 1));

    const QString name = songName(midi, request);
    for (int difficulty : request.difficulties) {
        SongArranger arranger;
        Result result{ difficulty, Song(), QByteArray(), QString() };
        if (arranger.arrange(part.notes(), midi.ticksPerQuarter, microsecondsPerQuarter, difficulty)) {
            result.song = arranger.song();
            result.song.name = name;
            if (request.backing)
                result.backing = band->fileFor(arranger.timing(), tuneKey.shiftToHorn(), name);
        } else {
            // A difficulty that fails keeps its place in `made` with its error; the others still
            // go ahead, and import() returns true.
            result.error = arranger.error();
        }
        made << result;
    }
    return true;
}

// The tracks asked for, or else the melody a listener would hum.
bool TuneImporter::takeMelody(const QList<int>& asked)
{
    QList<int> numbers = asked;
    if (numbers.isEmpty()) {
        numbers = MelodyChoice::of(midi).tracks;
        if (numbers.isEmpty())
            return fail(MelodyChoice::whyNone(midi));
    }
    for (int number : qAsConst(numbers)) {
        // Tracks count from 1 and the list from 0: of 3 tracks, 1 to 3 pass, and 3 is read at
        // index 2.
        if (number < 1 || number > midi.tracks.size()) {
            return fail(QStringLiteral("there is no track %1 (the file has %2)")
                            .arg(number)
                            .arg(plural(midi.tracks.size(), "track", "tracks")));
        }
        const MidiTrack& track = midi.tracks.at(number - 1);
        if (track.notes.isEmpty()) {
            return fail(track.drumNotes.isEmpty()
                            ? QStringLiteral("track %1 has no notes").arg(number)
                            : QStringLiteral("track %1 has no notes outside the percussion channel").arg(number));
        }
        // Asked for 3, 1, 3, the melody ends up as 1, 3; a track taken twice would double its
        // notes in melodyNotes().
        if (!melody.contains(number))
            melody << number;
    }
    std::sort(melody.begin(), melody.end());
    return true;
}

// The notes of every track of the melody, in the order of their starts.
QVector<MidiNote> TuneImporter::melodyNotes() const
{
    QVector<MidiNote> notes;
    for (int number : melody)
        notes += midi.tracks.at(number - 1).notes;
    // The sort is stable, so notes that start at one tick keep the order of their tracks.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const MidiNote& a, const MidiNote& b) { return a.startTick < b.startTick; });
    return notes;
}

// The key of every pitched note that starts within the part, the
// melody's and the band's.
MusicalKey TuneImporter::keyOfPart(qint64 fromTick, qint64 toTick) const
{
    QVector<MidiNote> notes;
    for (const MidiTrack& track : midi.tracks) {
        for (const MidiNote& note : track.notes) {
            // Both ends count, so a part that begins and ends at one tick still has the notes
            // starting there.
            if (note.startTick >= fromTick && note.startTick <= toTick)
                notes << note;
        }
    }
    return MusicalKey::of(notes);
}

QString TuneImporter::backingNote() const
{
    // import() gives the same shift to fileFor(), so this text and the backing agree; a shift of
    // -3 reads as 3 semitones down.
    const int shift = tuneKey.shiftToHorn();
    if (shift == 0)
        return QStringLiteral("the tune is in %1, the horn's own key; the backing keeps its pitches").arg(tuneKey.name());
    return QStringLiteral("the tune is in %1; the backing is moved %2 %3, to %4")
        .arg(tuneKey.name(), plural(qAbs(shift), "semitone", "semitones"),
             shift < 0 ? QStringLiteral("down") : QStringLiteral("up"), tuneKey.hornKey().name());
}

QString TuneImporter::songName(const MidiFile& midi, const ImportRequest& request)
{
    // A generic title is emptied here, so the loop falls through to the file's name unless a name
    // was asked for.
    const QString title = PartNames::isGeneric(midi.sequenceName()) ? QString() : midi.sequenceName();
    for (const QString& candidate : { request.name, title, request.fileBaseName }) {
        const QString name = oneLine(candidate);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}
