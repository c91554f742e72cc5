/*
 * Turns a chart of chords and grooves into a MIDI score, one slot of the song at a time. arrange()
 * sets the time scale, the meters and the tracks, then walks the slots and hands the steps to
 * playPart() and playDrum(). A part's notes wait in `sounding` from strike() to release() and
 * reach the score only there, when their end is known. voiced() chooses an inversion by the part's
 * previous chord in `lastVoicing`, so the slots have to be played in order.
 */
#include "BackingArranger.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

const int PercussionChannel = 9;
const int Octave = 12;
const int HighestPitch = 127;
const double MicrosecondsPerMinute = 60e6;
const int WholeNoteQuarters = 4;

// Every part is set up alike at the start: a full volume, where it stands
// and a little room around it.
const int VolumeController = 7;
const int PanController = 10;
const int ReverbController = 91;
const int FullVolume = 100;
const int Room = 40;

// How hard the drum steps strike.
const int SoftDrum = 50;
const int Drum = 85;
const int AccentedDrum = 112;

const QString Held = QStringLiteral("-");
const QString Silent = QStringLiteral(".");
const QString WholeChord = QStringLiteral("C");

QString capitalised(const QString& name)
{
    return name.left(1).toUpper() + name.mid(1);
}

MidiControl controlAtStart(MidiControl::Kind kind, int channel, int number, int value)
{
    return MidiControl{ 0, kind, channel, number, value };
}

// Parts take the channels in order but step over percussion: part 8 plays on channel 8, part 9 on
// channel 10.
int channelOfPart(int part)
{
    return part < PercussionChannel ? part : part + 1;
}

// The lowest note of the pitch class at or above `lowest`.
int lowestAtOrAbove(int pitchClass, int lowest)
{
    // The remainder of a negative number is negative, hence the second Octave: for pitch class 0
    // from 43 up, -43 % 12 is -7, which becomes 5, and the pitch is 48.
    int pitch = lowest + ((pitchClass - lowest) % Octave + Octave) % Octave;
    return qMin(pitch, HighestPitch);
}

// How far one chord's notes move to the other's, voice by voice.
int movement(const QVector<int>& from, const QVector<int>& to)
{
    int distance = 0;
    for (int voice = 0; voice < qMin(from.size(), to.size()); ++voice)
        distance += std::abs(from.at(voice) - to.at(voice));
    return distance;
}

} // namespace

bool BackingArranger::fail(const QString& why)
{
    failure = why;
    return false;
}

// The score is complete only when this returns true; a refusal leaves at most the name, the tempo
// and the meters in it.
bool BackingArranger::arrange(const BackingChart& backingChart, const QString& name, int bpm, int slotCount)
{
    chart = &backingChart;
    failure.clear();
    result = MidiWriter::Score();
    if (bpm <= 0 || slotCount <= 0)
        return fail(QStringLiteral("a song of no time"));
    slotTicks = long(TicksPerQuarter) * WholeNoteQuarters / chart->slotValue;
    lastSlot = slotCount;
    result.name = name;
    result.ticksPerQuarter = TicksPerQuarter;
    // `bpm` counts slots, not quarters: at 240 with slots of 1/8 a quarter takes 60e6 * 8 / (4 *
    // 240) = 500000 microseconds, two slots of 250000.
    result.microsecondsPerQuarter
        = int(std::lround(MicrosecondsPerMinute * chart->slotValue / (WholeNoteQuarters * double(bpm))));
    result.endTick = tickOf(slotCount);

    // Bar 0 leads in as the end of a bar, in a meter of its own.
    const int barSlots = chart->slotsPerBar();
    if (chart->downbeat > 0) {
        MidiWriter::Meter leadIn{ 0, chart->downbeat, chart->slotValue };
        // Reduced towards the chart's beat: before a bar of 3/4, 2 slots of 1/8 become 1/4, while
        // 3 slots stay 3/8.
        while (leadIn.numerator % 2 == 0 && leadIn.denominator > chart->beatValue) {
            leadIn.numerator /= 2;
            leadIn.denominator /= 2;
        }
        result.meters << leadIn;
    }
    result.meters << MidiWriter::Meter{ tickOf(chart->downbeat), chart->beatsPerBar, chart->beatValue };

    // Bar 0 counts as a whole bar that begins before the song: with the downbeat at slot 2 and
    // bars of 6 slots it starts at -4. A song of 20 slots then needs (20 + 4 + 5) / 6 = 4 bars,
    // rounded up.
    const int firstBarStart = chart->downbeat > 0 ? chart->downbeat - barSlots : 0;
    const int barsNeeded = (slotCount - firstBarStart + barSlots - 1) / barSlots;
    if (chart->bars.size() != barsNeeded) {
        return fail(QStringLiteral("the song's %1 slots take %2 bars, from bar %3; the chart has %4")
                        .arg(slotCount)
                        .arg(barsNeeded)
                        .arg(chart->downbeat > 0 ? 0 : 1)
                        .arg(chart->bars.size()));
    }

    for (const BackingChart::Part& part : chart->parts) {
        // A part and its track share one index, which release() relies on; the drums are added
        // after the parts because playDrum() writes to the last track.
        const int channel = channelOfPart(result.tracks.size());
        MidiTrack track;
        track.name = capitalised(part.name);
        track.controls << controlAtStart(MidiControl::Program, channel, 0, part.program)
                       << controlAtStart(MidiControl::Controller, channel, VolumeController, FullVolume)
                       << controlAtStart(MidiControl::Controller, channel, PanController, part.pan)
                       << controlAtStart(MidiControl::Controller, channel, ReverbController, Room);
        result.tracks << track;
    }
    MidiTrack drums;
    drums.name = QStringLiteral("Drums");
    drums.controls << controlAtStart(MidiControl::Controller, PercussionChannel, VolumeController, FullVolume)
                   << controlAtStart(MidiControl::Controller, PercussionChannel, ReverbController, Room);
    result.tracks << drums;
    sounding = QVector<Sounding>(chart->parts.size());
    lastVoicing = QVector<QVector<int>>(chart->parts.size());

    for (int slot = 0; slot < slotCount; ++slot) {
        const int barIndex = (slot - firstBarStart) / barSlots;
        const int step = (slot - firstBarStart) % barSlots;
        const BackingChart::Bar& bar = chart->bars.at(barIndex);
        // The chords share the bar evenly: with two chords in 6 slots, steps 0 to 2 take the first
        // and 3 to 5 the second.
        const Chord& chord = bar.chords.at(step * bar.chords.size() / barSlots);
        const QList<BackingChart::Line>& groove = chart->grooves.value(bar.groove);
        for (int part = 0; part < chart->parts.size(); ++part) {
            // A part without a line in this groove is silent, which also ends what it held from
            // the bar before.
            QString partStep = Silent;
            for (const BackingChart::Line& line : groove) {
                if (line.part == chart->parts.at(part).name)
                    partStep = line.steps.at(step);
            }
            playPart(part, partStep, chord, slot);
        }
        for (const BackingChart::Line& line : groove) {
            if (line.part.isEmpty())
                playDrum(line.drumNote, line.steps.at(step), slot);
        }
    }
    // Notes still sounding have no later step to end them and would otherwise be missing from the
    // score.
    for (int part = 0; part < chart->parts.size(); ++part)
        release(part, slotCount);
    return true;
}

void BackingArranger::playPart(int part, const QString& step, const Chord& chord, int slot)
{
    const Sounding& now = sounding.at(part);
    if (step == Silent || chord.isNone()) {
        release(part, slot);
        return;
    }
    // Over an unchanged chord the notes simply go on, across bar lines too. A change strikes the
    // remembered step again, so a held 5 moves to degree 5 of the new chord.
    if (step == Held) {
        // Held over a change of chord, the part moves with it.
        if (!now.pitches.isEmpty() && now.chord != chord)
            strike(part, now.step, chord, slot);
        return;
    }
    strike(part, step, chord, slot);
}

// Ends the old notes before their record is replaced. For a held step, `step` refers to that very
// record; release() clears only its pitches, so the step can still be copied into the new one.
void BackingArranger::strike(int part, const QString& step, const Chord& chord, int slot)
{
    release(part, slot);
    const BackingChart::Part& settings = chart->parts.at(part);
    QVector<int> pitches;
    if (step == WholeChord) {
        pitches = voiced(part, chord);
    } else {
        const int degree = step.toInt();
        // Degree 1 plays the chord's bass note, which may differ from its root; other degrees
        // count up from the lowest root in the part's range.
        const int root = lowestAtOrAbove(chord.pitchClasses().first(), settings.lowestNote);
        const int pitch = degree == 1 ? lowestAtOrAbove(chord.bassPitchClass(), settings.lowestNote)
                                      : root + chord.intervalOf(degree);
        pitches << qMin(pitch, HighestPitch);
    }
    sounding[part] = Sounding{ pitches, slot, step, chord };
}

// Writes one note for each pitch struck, then empties the list, so that releasing a part that is
// already silent adds nothing.
void BackingArranger::release(int part, int slot)
{
    Sounding& now = sounding[part];
    const BackingChart::Part& settings = chart->parts.at(part);
    for (int pitch : qAsConst(now.pitches)) {
        MidiNote note;
        note.channel = channelOfPart(part);
        note.pitch = pitch;
        note.startTick = tickOf(now.startSlot);
        note.endTick = tickOf(slot);
        note.velocity = settings.velocity;
        result.tracks[part].notes << note;
    }
    now.pitches.clear();
}

void BackingArranger::playDrum(int drumNote, const QString& step, int slot)
{
    if (step == Silent)
        return;
    MidiNote note;
    note.channel = PercussionChannel;
    note.pitch = drumNote;
    note.startTick = tickOf(slot);
    note.endTick = tickOf(qMin(slot + 1, lastSlot));
    note.velocity = step == QLatin1String("X") ? AccentedDrum : step == QLatin1String("o") ? SoftDrum : Drum;
    result.tracks.last().drumNotes << note;
}

// The chord's notes at or above the part's lowest note, close together,
// in the inversion nearest to the part's last chord: the root's own for
// the first.
QVector<int> BackingArranger::voiced(int part, const Chord& chord)
{
    const QVector<int> classes = chord.pitchClasses();
    const int lowest = chart->parts.at(part).lowestNote;
    QVector<int> best;
    int bestMovement = 0;
    // After 48, 52, 55, the classes 5, 9, 0 from 48 up give 53, 57, 60 (movement 15), then 57, 60,
    // 65 (27), then 48, 53, 57 (3), and the last is chosen.
    for (int inversion = 0; inversion < classes.size(); ++inversion) {
        QVector<int> notes;
        for (int voice = 0; voice < classes.size(); ++voice) {
            const int pitchClass = classes.at((inversion + voice) % classes.size());
            notes << lowestAtOrAbove(pitchClass, notes.isEmpty() ? lowest : notes.last() + 1);
        }
        const int moved = movement(lastVoicing.at(part), notes);
        // Only a strictly smaller movement replaces the choice, so among equals the earlier
        // inversion stays.
        if (best.isEmpty() || (!lastVoicing.at(part).isEmpty() && moved < bestMovement)) {
            best = notes;
            bestMovement = moved;
        }
    }
    lastVoicing[part] = best;
    return best;
}
