#include "TrackListing.h"

#include "MelodyChoice.h"
#include "PartNames.h"
#include "Wording.h"

#include <algorithm>

namespace {

const char* const NoteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

QString notesText(const MidiTrack& track)
{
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
    return QLatin1String(NoteNames[pitch % 12]) + QString::number(pitch / 12 - 1);
}

QStringList TrackListing::lines(const MidiFile& midi)
{
    const MelodyChoice choice = MelodyChoice::of(midi);
    QStringList lines;
    for (const MidiTrack& track : midi.tracks) {
        QStringList parts{ notesText(track) };
        if (track.percussionNotes > 0)
            parts << plural(track.percussionNotes, "percussion note", "percussion notes")
                         + QStringLiteral(" (never a melody)");
        if (track.number == choice.track)
            parts << QStringLiteral("imported by default: ") + choice.why();
        else if (!track.notes.isEmpty() && PartNames::namesRhythmSection(track.name))
            parts << QStringLiteral("named as drums, bass or percussion (never imported by default)");
        const QString name = track.name.isEmpty() ? QStringLiteral("(no name)") : QLatin1Char('"') + printablePath(track.name.simplified()) + QLatin1Char('"');
        lines << QStringLiteral("Track %1 %2: %3").arg(track.number).arg(name, parts.join(QStringLiteral("; ")));
    }
    return lines;
}
