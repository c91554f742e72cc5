#include "TrackListing.h"

#include "SongArranger.h"

#include <algorithm>

namespace {

const char* const NoteNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

QString notesText(const MidiTrack& track)
{
    if (track.notes.isEmpty())
        return QStringLiteral("no notes");
    const auto byPitch = [](const MidiNote& a, const MidiNote& b) { return a.pitch < b.pitch; };
    const auto range = std::minmax_element(track.notes.begin(), track.notes.end(), byPitch);
    QString text = QStringLiteral("%1 %2, ").arg(track.notes.size()).arg(track.notes.size() == 1 ? "note" : "notes");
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
    const int imported = SongArranger::busiestTrack(midi);
    QStringList lines;
    for (const MidiTrack& track : midi.tracks) {
        QStringList parts{ notesText(track) };
        if (track.percussionNotes > 0)
            parts << QStringLiteral("%1 percussion %2 (never a melody)")
                         .arg(track.percussionNotes)
                         .arg(track.percussionNotes == 1 ? "note" : "notes");
        if (track.number == imported)
            parts << QStringLiteral("imported by default");
        const QString name = track.name.isEmpty() ? QStringLiteral("(no name)") : QLatin1Char('"') + track.name.simplified() + QLatin1Char('"');
        lines << QStringLiteral("Track %1 %2: %3").arg(track.number).arg(name, parts.join(QStringLiteral("; ")));
    }
    return lines;
}
