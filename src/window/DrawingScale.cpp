#include "DrawingScale.h"

#include <algorithm>
#include <cmath>

namespace {

const double PictureScale = 1.0;

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

void DrawingScale::setWindowScale(double windowScale)
{
    largest = windowScale;
    ceiling = 0;
    // A window grown keeps the scale its frames allowed; one shrunk below
    // it is drawn at its own.
    moveTo(fixed > 0 ? fixed : std::min(scale, largest));
}

void DrawingScale::fix(double fixedScale)
{
    fixed = fixedScale;
    moveTo(fixed > 0 ? fixed : scale);
}

void DrawingScale::moveTo(double next)
{
    next = std::min(next, largest);
    // Below the picture's own size nothing is gained: a window that small
    // is drawn at its own scale.
    if (largest >= PictureScale)
        next = std::max(next, PictureScale);
    if (next != scale) {
        scale = next;
        settling = FramesSettling;
    }
    frames.clear();
}

bool DrawingScale::frameTook(double ms)
{
    // A window no larger than the picture is drawn at its own scale.
    if (fixed > 0 || largest <= PictureScale)
        return false;
    if (settling > 0) {
        --settling;
        return false;
    }
    frames.append(ms);
    if (frames.size() < FramesJudged)
        return false;
    const double took = median(frames);
    frames.clear();
    const double before = scale;
    // A frame's cost grows at most with its pixels, the square of the
    // scale: it grows slower where part of it does not grow at all. So the
    // highest scale that cost says keeps a frame within AimMs is safe.
    const double aimed = scale * std::sqrt(AimMs / took);
    if (took > BudgetMs) {
        // Too slow here: no higher for a while.
        ceiling = scale;
        judgedSinceCeiling = 0;
        moveTo(std::min(std::floor(aimed / Step) * Step, scale - Step));
    } else {
        liftCeiling();
        double next = std::floor(aimed / Step) * Step;
        // The window's own scale is rarely a whole number of steps.
        if (aimed >= largest)
            next = largest;
        if (ceiling > 0)
            next = std::min(next, ceiling - Step);
        if (next > scale)
            moveTo(next);
    }
    return scale != before;
}

void DrawingScale::liftCeiling()
{
    // A moment when the machine was busy does not keep the picture coarse:
    // after a while in the budget, any scale may be tried again.
    if (ceiling > 0 && ++judgedSinceCeiling >= JudgedBeforeTryingAgain)
        ceiling = 0;
}
