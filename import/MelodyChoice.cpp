#include "MelodyChoice.h"

#include "PartNames.h"
#include "Wording.h"

#include <QVector>

#include <algorithm>
#include <iterator>

namespace {

// A track with fewer onsets than this share of the busiest track's plays
// a few touches, not a tune.
const int EnoughOnsetsShare = 10;
// A track where at most this share of the onsets are chords plays mostly
// one note at a time.
const int MostChordsShare = 4;
// Notes this close together start one chord: a thirty-second of the
// quarter note, for files played in by hand.
const int ChordTicksShare = 32;

// Tracks take turns when at most this share of a track's sounding time
// sounds together with the others: a note held over into the next one's
// first beat, not a second voice.
const int TogetherShare = 5;

// Stretches of time, in ticks: from where each starts up to where it ends.
using Spans = QVector<QPair<long, long>>;

// Spans in order of their starts, joined where they overlap or meet.
Spans joined(const Spans& spans)
{
    Spans together;
    for (const auto& span : spans) {
        if (!together.isEmpty() && span.first <= together.last().second)
            together.last().second = qMax(together.last().second, span.second);
        else
            together.append(span);
    }
    return together;
}

// Two sets of joined spans as one, in a single pass over both.
Spans merged(const Spans& a, const Spans& b)
{
    Spans both;
    both.reserve(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return joined(both);
}

// When the notes sound, in order.
Spans soundingSpans(const QVector<MidiNote>& notes)
{
    Spans spans;
    for (const MidiNote& note : notes)
        spans.append({ note.startTick, note.endTick });
    std::sort(spans.begin(), spans.end());
    return joined(spans);
}

long lengthOf(const Spans& spans)
{
    long length = 0;
    for (const auto& span : spans)
        length += span.second - span.first;
    return length;
}

long overlapOf(const Spans& a, const Spans& b)
{
    long overlap = 0;
    for (int i = 0, j = 0; i < a.size() && j < b.size();) {
        overlap += qMax(0L, qMin(a.at(i).second, b.at(j).second) - qMax(a.at(i).first, b.at(j).first));
        if (a.at(i).second < b.at(j).second)
            ++i;
        else
            ++j;
    }
    return overlap;
}

// The named melody tracks that take turns with the first one, and with
// each other.
QList<int> melodyPassedOn(const MidiFile& midi, int first)
{
    QList<int> tracks{ first };
    Spans melody = soundingSpans(midi.tracks.at(first - 1).notes);
    for (const MidiTrack& track : midi.tracks) {
        if (track.number == first || track.notes.isEmpty() || !PartNames::namesMelody(track.name)
            || PartNames::namesRhythmSection(track.name))
            continue;
        const Spans own = soundingSpans(track.notes);
        if (overlapOf(own, melody) * TogetherShare <= lengthOf(own)) {
            tracks.append(track.number);
            melody = merged(melody, own);
        }
    }
    std::sort(tracks.begin(), tracks.end());
    return tracks;
}

// How a track plays: its onsets, how many of them are chords, and the
// middle pitch of its top notes.
struct TrackShape
{
    int number = 0;
    int onsets = 0;
    int chords = 0;
    int middleTopPitch = 0;
};

TrackShape shapeOf(const MidiTrack& track, int ticksPerQuarter)
{
    const long chordTicks = ticksPerQuarter / ChordTicksShare;
    TrackShape shape;
    shape.number = track.number;
    QVector<int> tops;
    int notesInOnset = 0;
    long onsetTick = 0;
    for (const MidiNote& note : track.notes) {
        if (tops.isEmpty() || note.startTick - onsetTick > chordTicks) {
            if (notesInOnset > 1)
                ++shape.chords;
            tops.append(note.pitch);
            onsetTick = note.startTick;
            notesInOnset = 1;
            continue;
        }
        tops.last() = qMax(tops.last(), note.pitch);
        ++notesInOnset;
    }
    if (notesInOnset > 1)
        ++shape.chords;
    shape.onsets = tops.size();
    if (!tops.isEmpty()) {
        std::nth_element(tops.begin(), tops.begin() + tops.size() / 2, tops.end());
        shape.middleTopPitch = tops.at(tops.size() / 2);
    }
    return shape;
}

// The higher, and of equal heights the busier; the first of equals.
bool isHigher(const TrackShape& a, const TrackShape& b)
{
    if (a.middleTopPitch != b.middleTopPitch)
        return a.middleTopPitch > b.middleTopPitch;
    return a.onsets > b.onsets;
}

} // namespace

MelodyChoice MelodyChoice::of(const MidiFile& midi)
{
    QVector<TrackShape> candidates;
    int mostOnsets = 0;
    for (const MidiTrack& track : midi.tracks) {
        if (track.notes.isEmpty() || PartNames::namesRhythmSection(track.name))
            continue;
        candidates.append(shapeOf(track, midi.ticksPerQuarter));
        mostOnsets = qMax(mostOnsets, candidates.last().onsets);
    }
    const auto tooFewOnsets = [&](const TrackShape& shape) { return shape.onsets * EnoughOnsetsShare < mostOnsets; };
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(), tooFewOnsets), candidates.end());

    MelodyChoice choice;
    for (const TrackShape& shape : qAsConst(candidates)) {
        if (PartNames::namesMelody(midi.tracks.at(shape.number - 1).name)) {
            choice.tracks = melodyPassedOn(midi, shape.number);
            choice.reason = NamedAsMelody;
            return choice;
        }
    }
    const TrackShape* highest = nullptr;
    const TrackShape* highestSingle = nullptr;
    for (const TrackShape& shape : qAsConst(candidates)) {
        if (!highest || isHigher(shape, *highest))
            highest = &shape;
        const bool single = shape.chords * MostChordsShare <= shape.onsets;
        if (single && (!highestSingle || isHigher(shape, *highestSingle)))
            highestSingle = &shape;
    }
    if (highestSingle) {
        choice.tracks = { highestSingle->number };
        choice.reason = HighestSingleLine;
    } else if (highest) {
        choice.tracks = { highest->number };
        choice.reason = HighestLine;
    }
    return choice;
}

QString MelodyChoice::why() const
{
    switch (reason) {
    case NamedAsMelody:
        if (tracks.size() > 1)
            return QStringLiteral("named as a melody, passed between tracks %1").arg(numberList(tracks));
        return QStringLiteral("named as a melody");
    case HighestSingleLine:
        return QStringLiteral("the highest track that plays mostly one note at a time");
    case HighestLine:
        return QStringLiteral("the highest track");
    case NoMelody:
        break;
    }
    return QString();
}

QString MelodyChoice::whyNone(const MidiFile& midi)
{
    const bool anyNotes = std::any_of(midi.tracks.begin(), midi.tracks.end(),
                                      [](const MidiTrack& track) { return !track.notes.isEmpty(); });
    if (!anyNotes)
        return QStringLiteral("no track has notes outside the percussion channel");
    return QStringLiteral("every track with notes is named as drums, bass or percussion; "
                          "--track takes one of them all the same");
}
