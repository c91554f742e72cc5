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

namespace {

// A song's name is one line: control characters become spaces.
QString oneLine(const QString& text)
{
    QString line = text;
    for (QChar& character : line) {
        if (character.category() == QChar::Other_Control)
            character = QLatin1Char(' ');
    }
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
    failure.clear();
    note.clear();
    made.clear();

    MidiReader reader;
    if (!reader.read(bytes))
        return fail(reader.error());
    const MidiFile& midi = reader.file();
    const MidiTrack* track = melodyTrack(midi, request.track);
    if (!track)
        return false;

    const TempoMap tempo(midi.ticksPerQuarter, midi.tempoChanges);
    TunePart part;
    if (!part.choose(track->notes, tempo, midi.ticksPerQuarter, request.fromSeconds, request.lengthSeconds))
        return fail(part.error());
    note = part.cutNote();
    // A song has one tempo: the one most of the part is played at.
    const int microsecondsPerQuarter = tempo.longestTempo(part.startTick(), qMax(part.endTick(), part.startTick() + 1));

    const QString name = songName(midi, request);
    for (int difficulty : request.difficulties) {
        SongArranger arranger;
        Result result{ difficulty, Song(), QString() };
        if (arranger.arrange(part.notes(), midi.ticksPerQuarter, microsecondsPerQuarter, difficulty)) {
            result.song = arranger.song();
            result.song.name = name;
        } else {
            result.error = arranger.error();
        }
        made << result;
    }
    return true;
}

const MidiTrack* TuneImporter::melodyTrack(const MidiFile& midi, int number)
{
    if (number == 0) {
        number = MelodyChoice::of(midi).track;
        if (number == 0) {
            fail(MelodyChoice::whyNone(midi));
            return nullptr;
        }
    }
    if (number < 1 || number > midi.tracks.size()) {
        fail(QStringLiteral("there is no track %1 (the file has %2)")
                 .arg(number)
                 .arg(plural(midi.tracks.size(), "track", "tracks")));
        return nullptr;
    }
    const MidiTrack& track = midi.tracks.at(number - 1);
    if (track.notes.isEmpty()) {
        fail(track.percussionNotes > 0 ? QStringLiteral("track %1 has no notes outside the percussion channel").arg(number)
                                       : QStringLiteral("track %1 has no notes").arg(number));
        return nullptr;
    }
    return &track;
}

QString TuneImporter::songName(const MidiFile& midi, const ImportRequest& request)
{
    const QString title = PartNames::isGeneric(midi.sequenceName()) ? QString() : midi.sequenceName();
    for (const QString& candidate : { request.name, title, request.fileBaseName }) {
        const QString name = oneLine(candidate);
        if (!name.isEmpty())
            return name;
    }
    return QString();
}
