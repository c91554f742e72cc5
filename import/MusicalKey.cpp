#include "MusicalKey.h"

#include <QtGlobal>

#include <array>
#include <cmath>

namespace {

const int PitchClasses = 12;
using Profile = std::array<double, PitchClasses>;

// Krumhansl and Kessler's ratings of the twelve notes from the tonic up,
// in a major and in a minor key (Krumhansl, Cognitive Foundations of
// Musical Pitch, 1990).
const Profile MajorProfile = { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
const Profile MinorProfile = { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };

const int HornMajorTonic = 10; // B-flat
const int HornMinorTonic = 7;  // G

// Major keys named as their key signatures go, with the fewest sharps or
// flats; minor keys likewise.
const char* const MajorNames[] = { "C", "D-flat", "D", "E-flat", "E", "F", "F-sharp", "G", "A-flat", "A", "B-flat", "B" };
const char* const MinorNames[] = { "C", "C-sharp", "D", "E-flat", "E", "F", "F-sharp", "G", "G-sharp", "A", "B-flat", "B" };

double correlation(const Profile& durations, const Profile& profile, int tonic)
{
    double meanDuration = 0, meanProfile = 0;
    for (int index = 0; index < PitchClasses; ++index) {
        meanDuration += durations[index] / PitchClasses;
        meanProfile += profile[index] / PitchClasses;
    }
    double product = 0, durationSquares = 0, profileSquares = 0;
    for (int pitchClass = 0; pitchClass < PitchClasses; ++pitchClass) {
        const double duration = durations[pitchClass] - meanDuration;
        const double rating = profile[(pitchClass - tonic + PitchClasses) % PitchClasses] - meanProfile;
        product += duration * rating;
        durationSquares += duration * duration;
        profileSquares += rating * rating;
    }
    return durationSquares > 0 ? product / std::sqrt(durationSquares * profileSquares) : 0.0;
}

} // namespace

MusicalKey MusicalKey::of(const QVector<MidiNote>& notes)
{
    Profile durations{};
    for (const MidiNote& note : notes) {
        // A note of no length still sounds: it counts as a tick.
        durations[note.pitch % PitchClasses] += double(qMax(1L, note.endTick - note.startTick));
    }
    MusicalKey best;
    double bestCorrelation = 0.0;
    for (bool minor : { false, true }) {
        for (int tonic = 0; tonic < PitchClasses; ++tonic) {
            const double fit = correlation(durations, minor ? MinorProfile : MajorProfile, tonic);
            if (fit > bestCorrelation) {
                bestCorrelation = fit;
                best = MusicalKey{ tonic, minor };
            }
        }
    }
    return best;
}

QString MusicalKey::name() const
{
    const char* const tonicName = (minor ? MinorNames : MajorNames)[tonic];
    return QStringLiteral("%1 %2").arg(QLatin1String(tonicName), minor ? QStringLiteral("minor") : QStringLiteral("major"));
}

int MusicalKey::shiftToHorn() const
{
    const int up = ((hornKey().tonic - tonic) % PitchClasses + PitchClasses) % PitchClasses;
    return up > PitchClasses / 2 - 1 ? up - PitchClasses : up;
}

MusicalKey MusicalKey::hornKey() const
{
    return MusicalKey{ minor ? HornMinorTonic : HornMajorTonic, minor };
}
