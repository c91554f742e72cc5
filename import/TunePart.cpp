#include "TunePart.h"

#include "Wording.h"

#include <QtGlobal>

#include <algorithm>

namespace {

// Silence of an eighth note or more (a quarter note over this) is a rest
// to end on; shorter gaps are the breath between two notes of a phrase.
const int RestShareOfQuarter = 2;

} // namespace

bool TunePart::choose(const QVector<MidiNote>& notes, const TempoMap& tempo, int ticksPerQuarter, double fromSeconds,
                      double lengthSeconds)
{
    failure.clear();
    partNotes.clear();
    cut = false;
    endsOnRest = false;

    long melodyEndTick = 0;
    for (const MidiNote& note : notes)
        melodyEndTick = qMax(melodyEndTick, note.endTick);
    melodyEnd = tempo.secondsAt(melodyEndTick);

    const qint64 fromTick = tempo.tickAt(fromSeconds);
    const auto firstNote = std::find_if(notes.begin(), notes.end(),
                                        [&](const MidiNote& note) { return note.startTick >= fromTick; });
    if (firstNote == notes.end()) {
        failure = QStringLiteral("no note of the melody starts at %1 or later; it ends at %2")
                      .arg(minutesAndSeconds(fromSeconds), minutesAndSeconds(melodyEnd));
        return false;
    }
    const int first = int(firstNote - notes.begin());
    firstTick = firstNote->startTick;
    start = tempo.secondsAt(firstTick);
    const qint64 limitTick = tempo.tickAt(start + lengthSeconds);

    const qint64 restTicks = qMax(1, ticksPerQuarter / RestShareOfQuarter);
    cut = melodyEndTick > limitTick;
    const qint64 cutAt = cut ? cutTick(notes, first, tempo, restTicks, limitTick) : melodyEndTick;
    // The part ends with its last note, which a cut at the limit shortens.
    lastTick = firstTick;
    bool shortened = false;
    int index = first;
    for (; index < notes.size() && notes.at(index).startTick < cutAt; ++index) {
        MidiNote note = notes.at(index);
        shortened = shortened || note.endTick > cutAt;
        note.endTick = qMin(note.endTick, long(cutAt));
        lastTick = qMax(lastTick, qint64(note.endTick));
        partNotes.append(note);
    }
    end = tempo.secondsAt(lastTick);
    endsOnRest = cut && !shortened && index < notes.size() && notes.at(index).startTick - lastTick >= restTicks;
    return true;
}

// The start of the latest rest that begins in the second half of the part,
// or else the limit itself.
qint64 TunePart::cutTick(const QVector<MidiNote>& notes, int first, const TempoMap& tempo, qint64 restTicks,
                         qint64 limitTick) const
{
    const qint64 halfwayTick = tempo.tickAt((start + tempo.secondsAt(limitTick)) / 2);
    qint64 latestRest = -1;
    long soundingUntil = notes.at(first).endTick;
    for (int index = first + 1; index < notes.size() && soundingUntil <= limitTick; ++index) {
        const MidiNote& note = notes.at(index);
        if (note.startTick - soundingUntil >= restTicks && soundingUntil >= halfwayTick)
            latestRest = soundingUntil;
        soundingUntil = qMax(soundingUntil, note.endTick);
    }
    return latestRest >= 0 ? latestRest : limitTick;
}

QString TunePart::cutNote() const
{
    if (!cut)
        return QString();
    return QStringLiteral("the melody lasts until %1; the song takes %2 to %3 of it%4 "
                          "(--from and --length choose another part)")
        .arg(minutesAndSeconds(melodyEnd), minutesAndSeconds(start), minutesAndSeconds(end),
             endsOnRest ? QStringLiteral(", ending on a rest") : QString());
}
