/*
 * Builds the lines that describe a MIDI file's tracks to the player. Each line starts from a
 * track's notes, then gathers remarks on its percussion, melody and backing. The importer must
 * have settled its melody beforehand, since the remarks are checked against its track numbers and,
 * where wanted, its backing.
 */
#include "TrackListing.h"

#include "MelodyChoice.h"
#include "PartNames.h"
#include "TuneImporter.h"
#include "Wording.h"

#include <algorithm>

namespace {

const char* const NoteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

QString notesText(const MidiTrack& track)
{
    // Without notes, minmax_element would give the end iterator, which must not be dereferenced
    // below.
    if (track.notes.isEmpty())
        return QStringLiteral("no notes");
    const auto byPitch = [](const MidiNote& a, const MidiNote& b) { return a.pitch < b.pitch; };
    const auto range = std::minmax_element(track.notes.begin(), track.notes.end(), byPitch);
    QString text = plural(track.notes.size(), "note", "notes") + QStringLiteral(", ");
    text += TrackListing::pitchName(range.first->pitch);
    if (range.second->pitch != range.first->pitch)
        text += QStringLiteral(" to ") + TrackListing::pitchName(range.second->pitch);
    return text;
}

} // namespace

QString TrackListing::pitchName(int pitch)
{
    // Pitch 60 gives index 0 and octave 60 / 12 - 1 = 4, so "C4"; 61 gives "C#4". A negative pitch
    // could index before the table.
    return QLatin1String(NoteNames[pitch % 12]) + QString::number(pitch / 12 - 1);
}

QStringList TrackListing::lines(const TuneImporter& importer, bool melodyAsked, bool withBacking)
{
    const MidiFile& midi = importer.file();
    // Needed only for why(); which tracks count as imported comes from the importer.
    const MelodyChoice choice = MelodyChoice::of(midi);
    const QList<int>& melody = importer.melodyTracks();
    const TuneBacking* backing = withBacking ? importer.backing() : nullptr;
    QStringList lines;
    for (const MidiTrack& track : midi.tracks) {
        QStringList parts{ notesText(track) };
        if (!track.drumNotes.isEmpty())
            parts << plural(track.drumNotes.size(), "percussion note", "percussion notes")
                         + QStringLiteral(" (never a melody)");
        if (melody.contains(track.number))
            parts << (melodyAsked ? QStringLiteral("imported with --track")
                                  : QStringLiteral("imported by default: ") + choice.why());
        else if (!track.notes.isEmpty() && PartNames::namesRhythmSection(track.name))
            parts << QStringLiteral("named as drums, bass or percussion (never imported by default)");
        // The backing keeps melody tracks out of its note tracks, so a melody track is named here
        // only for its drums.
        if (backing && backing->noteTracks().contains(track.number))
            parts << QStringLiteral("in the backing");
        else if (backing && backing->drumTracks().contains(track.number))
            parts << (melody.contains(track.number) ? QStringLiteral("its percussion in the backing")
                                                    : QStringLiteral("in the backing"));
        const QString name = track.name.isEmpty() ? QStringLiteral("(no name)") : QLatin1Char('"') + printablePath(track.name.simplified()) + QLatin1Char('"');
        // The name and the remarks go in with one arg() call, so a "%3" inside a track's name
        // stays as text.
        lines << QStringLiteral("Track %1 %2: %3").arg(track.number).arg(name, parts.join(QStringLiteral("; ")));
    }
    if (backing && backing->isEmpty())
        lines << QStringLiteral("Backing: none; nothing plays beside the melody");
    else if (backing)
        lines << QStringLiteral("Backing: ") + importer.backingNote();
    return lines;
}
