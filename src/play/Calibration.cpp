/*
 * Collects the distance of each press from its nearest beat and boils them down to an offset.
 * start has to come before the presses, as it sets the clock they are measured on and forgets
 * earlier ones. outcomeOf uses the median just to pick the presses to keep, and the mean of those
 * as the result.
 */
#include "Calibration.h"

#include "Settings.h"

#include <algorithm>
#include <cmath>

void Calibration::start(double at)
{
    clock.start(at);
    distances.clear();
}

void Calibration::press(double at)
{
    if (isDone())
        return;
    const double beat = clock.positionAt(at);
    const double nearest = std::round(beat);
    // A press at beat -0.4 rounds to 0 and counts as 240 ms early; one at -0.5 rounds to -1 and is
    // dropped.
    if (nearest < 0)
        return;
    distances.append((beat - nearest) * BeatMs);
}

Calibration::Outcome Calibration::outcomeOf(const QVector<double>& distancesMs)
{
    Outcome outcome;
    if (distancesMs.isEmpty())
        return outcome;
    QVector<double> sorted = distancesMs;
    std::sort(sorted.begin(), sorted.end());
    const int middle = sorted.size() / 2;
    const double median = sorted.size() % 2 ? sorted.at(middle) : (sorted.at(middle - 1) + sorted.at(middle)) / 2;

    QVector<double> kept;
    for (double distance : distancesMs) {
        if (std::abs(distance - median) <= FarFromTheMedianMs)
            kept.append(distance);
    }
    outcome.leftOut = distancesMs.size() - kept.size();
    // Presses in two heaps, far from each other, leave nothing near their
    // median: nothing to trust.
    if (kept.isEmpty()) {
        // Eight presses at -200 and eight at 200 have the median 0 and end here, with offset 0 and
        // trusted still false.
        outcome.meanMs = median;
        return outcome;
    }
    double sum = 0.0;
    for (double distance : kept)
        sum += distance;
    outcome.meanMs = sum / kept.size();
    double squares = 0.0;
    for (double distance : kept)
        squares += (distance - outcome.meanMs) * (distance - outcome.meanMs);
    outcome.spreadMs = std::sqrt(squares / kept.size());
    outcome.offsetMs = std::clamp(int(std::lround(outcome.meanMs)), -Settings::MaxInputOffsetMs, Settings::MaxInputOffsetMs);
    outcome.trusted = outcome.spreadMs <= WidestSpreadMs && outcome.leftOut <= MostLeftOut;
    return outcome;
}
