#include "TuneBacking.h"

#include "MidiWriter.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const int PercussionChannel = 9;
const int HighestPitch = 127;
const int Octave = 12;
const double MicrosecondsPerMinute = 60e6;
// A set-tempo event holds three bytes.
const int LongestQuarterMicroseconds = 0xffffff;
// A MIDI file counts the ticks between events in at most four bytes of
// seven bits.
const long MostTicks = 0x0fffffff;

// The controllers that hold a channel's state; above them the channel
// mode messages (all notes off and the like) are events, not states.
const int StateControllers = 120;
const int BankSelect = 0;
const int BankSelectFine = 32;
// Data increment and decrement step a value: they are no value to set again.
const int DataIncrement = 96;
const int DataDecrement = 97;

// A pitch moved by `shift`, an octave back where that leaves the keyboard.
int moved(int pitch, int shift)
{
    int to = pitch + shift;
    while (to < 0)
        to += Octave;
    while (to > HighestPitch)
        to -= Octave;
    return to;
}

bool isSteppingController(int number)
{
    return number == DataIncrement || number == DataDecrement;
}

} // namespace

// The stretch of the file a song takes, in its ticks: from its slot 0 up
// to its end, which the backing's ticks count from.
struct TuneBacking::Cut
{
    double start;
    double end;
    int shift;

    long at(double tick) const { return std::lround(tick - start); }
    long endAt() const { return at(end); }
    bool holds(long tick) const { return tick >= start && tick < end; }
};

TuneBacking::TuneBacking(const MidiFile& midi, const QList<int>& melodyTracks)
    : midi(midi)
{
    for (int number : melodyTracks)
        melody.insert(number);
    for (const MidiTrack& track : midi.tracks) {
        if (!melody.contains(track.number) && !track.notes.isEmpty()) {
            tracksWithNotes << track.number;
            for (const MidiNote& note : track.notes)
                soundingChannels.insert(note.channel);
        }
        if (!track.drumNotes.isEmpty()) {
            tracksWithDrums << track.number;
            soundingChannels.insert(PercussionChannel);
        }
    }
}

MidiTrack TuneBacking::partOf(const MidiTrack& track, const Cut& cut) const
{
    MidiTrack part;
    part.number = track.number;
    part.name = track.name;
    if (!melody.contains(track.number)) {
        // A note that sounds into the song is struck at its start.
        for (MidiNote note : track.notes) {
            if (note.endTick <= cut.start || note.startTick >= cut.end)
                continue;
            note.startTick = qMax(0L, cut.at(note.startTick));
            note.endTick = qMin(cut.endAt(), cut.at(note.endTick));
            note.pitch = moved(note.pitch, cut.shift);
            if (note.endTick > note.startTick)
                part.notes.append(note);
        }
    }
    // A drum struck before the song is over by its start.
    for (MidiNote note : track.drumNotes) {
        if (!cut.holds(note.startTick))
            continue;
        note.startTick = cut.at(note.startTick);
        note.endTick = qMin(cut.endAt(), cut.at(note.endTick));
        part.drumNotes.append(note);
    }
    for (MidiControl control : track.controls) {
        if (!cut.holds(control.tick) || !soundingChannels.contains(control.channel))
            continue;
        control.tick = cut.at(control.tick);
        if (control.kind == MidiControl::KeyPressure && control.channel != PercussionChannel)
            control.number = moved(control.number, cut.shift);
        part.controls.append(control);
    }
    return part;
}

// What the file set on a channel before the cut, set again at its start:
// the bank and the instrument, then every controller's last value, the
// bend and the pressure.
QVector<MidiControl> TuneBacking::channelSetUp(const Cut& cut, int channel) const
{
    const int Unset = -1;
    int program = Unset;
    int bend = Unset;
    int pressure = Unset;
    std::array<int, StateControllers> controllers;
    controllers.fill(Unset);
    // The last of each, by tick; of two at one tick, the later track's.
    std::array<long, StateControllers + 3> setAt;
    setAt.fill(-1);
    const auto later = [&](int slot, long tick) {
        if (tick < setAt[slot])
            return false;
        setAt[slot] = tick;
        return true;
    };
    for (const MidiTrack& track : midi.tracks) {
        for (const MidiControl& control : track.controls) {
            if (control.channel != channel || control.tick >= cut.start)
                continue;
            switch (control.kind) {
            case MidiControl::Program:
                if (later(StateControllers, control.tick))
                    program = control.value;
                break;
            case MidiControl::PitchBend:
                if (later(StateControllers + 1, control.tick))
                    bend = control.value;
                break;
            case MidiControl::ChannelPressure:
                if (later(StateControllers + 2, control.tick))
                    pressure = control.value;
                break;
            case MidiControl::Controller:
                if (control.number < StateControllers && !isSteppingController(control.number)
                    && later(control.number, control.tick))
                    controllers[control.number] = control.value;
                break;
            case MidiControl::KeyPressure:
                break;
            }
        }
    }

    QVector<MidiControl> setUp;
    const auto set = [&](MidiControl::Kind kind, int number, int value) {
        if (value != Unset)
            setUp.append(MidiControl{ 0, kind, channel, number, value });
    };
    set(MidiControl::Controller, BankSelect, controllers[BankSelect]);
    set(MidiControl::Controller, BankSelectFine, controllers[BankSelectFine]);
    set(MidiControl::Program, 0, program);
    for (int number = 0; number < StateControllers; ++number) {
        if (number != BankSelect && number != BankSelectFine)
            set(MidiControl::Controller, number, controllers[number]);
    }
    set(MidiControl::PitchBend, 0, bend);
    set(MidiControl::ChannelPressure, 0, pressure);
    return setUp;
}

QByteArray TuneBacking::fileFor(const SongTiming& timing, int shift, const QString& name) const
{
    const Cut cut{ timing.startTick, timing.endTick(), shift };
    // Only a file timed in the finest ticks, for a song of hours, lasts longer.
    if (cut.endAt() > MostTicks)
        return QByteArray();
    MidiWriter::Score score;
    score.name = name;
    score.ticksPerQuarter = midi.ticksPerQuarter;
    const double quarterMicroseconds = MicrosecondsPerMinute * midi.ticksPerQuarter / (timing.ticksPerSlot * timing.bpm);
    score.microsecondsPerQuarter = int(qBound(1.0, std::round(quarterMicroseconds), double(LongestQuarterMicroseconds)));
    score.endTick = cut.endAt();

    bool sounds = false;
    for (const MidiTrack& track : midi.tracks) {
        MidiTrack part = partOf(track, cut);
        sounds = sounds || !part.notes.isEmpty() || !part.drumNotes.isEmpty();
        if (!part.notes.isEmpty() || !part.drumNotes.isEmpty() || !part.controls.isEmpty())
            score.tracks << part;
    }
    if (!sounds)
        return QByteArray();

    // Each channel is set up in the first part that plays on it.
    QList<int> channels = soundingChannels.values();
    std::sort(channels.begin(), channels.end());
    for (int channel : qAsConst(channels)) {
        for (MidiTrack& part : score.tracks) {
            const QVector<MidiNote>& notes = channel == PercussionChannel ? part.drumNotes : part.notes;
            const bool plays = std::any_of(notes.begin(), notes.end(),
                                           [channel](const MidiNote& note) { return note.channel == channel; });
            if (plays) {
                part.controls = channelSetUp(cut, channel) + part.controls;
                break;
            }
        }
    }
    return MidiWriter::bytes(score);
}
