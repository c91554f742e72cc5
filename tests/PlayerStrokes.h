#ifndef PLAYERSTROKES_H
#define PLAYERSTROKES_H

// A song's notes struck as a player strikes them through the X server:
// when each key goes down and comes up, the schedule of those keys from
// the Return that starts the game, and the score the rules give for them.

#include "Game.h"
#include "Song.h"
#include "SongChecks.h"
#include "XKeyboard.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace PlayerStrokes {

// A key goes down in the middle of the early half of the time its note
// takes it, which runs from half a beat before the note's first beat to
// half a beat after; the key may come as late or as early as a loaded
// machine makes it.
const double PressBeforeTheBeat = -0.25;
// And it comes up inside the note's last slot, where letting go costs
// nothing.
const double ReleaseInLastSlot = 0.6;

// A note as the player strikes it: the slots it lasts, its key, and when
// (in beats of the song) its key goes down and comes up again.
struct Stroke
{
    int firstSlot;
    int lastSlot;
    int note;
    double downAt;
    double upAt;
};

// Every note of the song, its key down `fromBeat` beats from the note's
// first beat (before it where negative), let go in its last slot, or
// `holdPastEnd` beats past its end where that is given.
inline QList<Stroke> strokesAt(const QVector<int>& notes, double fromBeat, double holdPastEnd = 0.0)
{
    QList<Stroke> strokes;
    for (const SongChecks::PlayedNote& played : SongChecks::playedNotes(notes)) {
        const int first = played.firstSlot;
        const double up = holdPastEnd > 0 ? played.lastSlot + 1 + holdPastEnd : played.lastSlot + ReleaseInLastSlot;
        strokes << Stroke{ first, played.lastSlot, played.note, first + fromBeat, up };
    }
    return strokes;
}

// Every note of the song struck around its beat, early and late by a few
// milliseconds as a player's keys go, the same every time.
inline QList<Stroke> strokesAroundTheBeats(const QVector<int>& notes, double beatMs)
{
    static const double OffsetsMs[] = { -14, 6, -3, 11, 24, -8, 2, -27, 15, 0, -5, 38, 9, -19, 4, -61 };
    QList<Stroke> strokes = strokesAt(notes, 0.0);
    for (int i = 0; i < strokes.size(); ++i)
        strokes[i].downAt += OffsetsMs[i % int(std::size(OffsetsMs))] / beatMs;
    return strokes;
}

// Every note of the song struck a quarter of a beat early.
inline QList<Stroke> strokesFor(const QVector<int>& notes, double holdPastEnd = 0.0)
{
    return strokesAt(notes, PressBeforeTheBeat, holdPastEnd);
}

inline double beatMs(const Song& song)
{
    return 60000.0 / song.bpm;
}

// Milliseconds from the key that starts the game until the song stands at
// `beat`.
inline double msAtBeat(const Song& song, double beat)
{
    return (beat + SongBeat(song.bpm).leadInSlots()) * beatMs(song);
}

// How far a key's effect may move from its time in the schedule: the X
// server, a loaded machine and the game's 20 ms tick all stand between
// the two.
const double KeyToleranceMs = 100.0;
const double TickMs = 20.0;
const int PointsPerBeat = 100;
const int PointsPerHit = 100;
const int HitsPerFactor = 10;

// Return starts the game from the song selection; the notes' keys follow,
// the X names of the keys 1 to 4 or those given for notes 1 to 4.
inline QList<XKeyboard::Stroke> keySchedule(const Song& song, const QList<Stroke>& strokes,
                                            const QStringList& noteKeys = {})
{
    QList<XKeyboard::Stroke> schedule{ { 0.0, "Return", true }, { 0.0, "Return", false } };
    for (const Stroke& stroke : strokes) {
        const QString key = noteKeys.isEmpty() ? QString::number(stroke.note) : noteKeys.at(stroke.note - 1);
        schedule << XKeyboard::Stroke{ msAtBeat(song, stroke.downAt), key, true }
                 << XKeyboard::Stroke{ msAtBeat(song, stroke.upAt), key, false };
    }
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const XKeyboard::Stroke& a, const XKeyboard::Stroke& b) { return a.atMs < b.atMs; });
    return schedule;
}

struct ScoreBand
{
    qint64 lowest = 0;
    qint64 highest = 0;
};

// What the rules give for the strokes: each hit scores 100 points times the
// multiplier, and a note earns 100 points times the multiplier for every
// beat its key is down inside its slots. A key's time may move by the
// tolerance at either end, and every tick of a held note drops the part of
// a point it earned.
inline ScoreBand scoreBandFor(const Song& song, const QList<Stroke>& strokes)
{
    ScoreBand band;
    const double toleranceBeats = (KeyToleranceMs + TickMs) / beatMs(song);
    int combo = 0;
    for (const Stroke& stroke : strokes) {
        ++combo;
        const int factor = (combo + HitsPerFactor) / HitsPerFactor;
        // A note earns nothing before its first beat.
        const double heldBeats = qMin(stroke.upAt, stroke.lastSlot + 1.0) - qMax(stroke.downAt, double(stroke.firstSlot));
        const qint64 ticks = qint64(std::ceil((heldBeats * beatMs(song) + KeyToleranceMs) / TickMs)) + 1;
        const double pointsPerBeat = double(PointsPerBeat) * factor;
        band.lowest += PointsPerHit * factor + qint64(std::floor(pointsPerBeat * qMax(0.0, heldBeats - toleranceBeats)))
            - ticks;
        band.highest += PointsPerHit * factor + qint64(std::ceil(pointsPerBeat * (heldBeats + toleranceBeats)));
    }
    return band;
}

inline QByteArray songText(const char* name, int bpm, const char* difficulty, const QVector<int>& notes)
{
    QByteArray text = QByteArray("NAME ") + name + "\nBPM " + QByteArray::number(bpm) + "\nDIFFICULTY " + difficulty
        + "\n";
    for (int note : notes)
        text += QByteArray::number(note) + '\n';
    return text;
}

// `count` lone notes of lane 1, a beat apart with a rest between, after two
// rests.
inline QByteArray loneNotesSong(const char* name, int count, int bpm)
{
    QVector<int> notes(2 + 2 * count + 2, 0);
    for (int note = 0; note < count; ++note)
        notes[2 + 2 * note] = 1;
    return songText(name, bpm, "EASY", notes);
}

} // namespace PlayerStrokes

#endif
