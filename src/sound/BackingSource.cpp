#include "BackingSource.h"

#include <algorithm>
#include <cmath>

namespace {

// A moment that falls on a frame, give or take the rounding of the sums
// that led to it, is that frame's.
const double FrameRounding = 1e-6;

} // namespace

int BufferSpan::frameAt(double ms) const
{
    if (stepMs <= 0.0)
        return 0;
    return std::clamp(int(std::ceil((ms - fromMs) / stepMs - FrameRounding)), 0, frames);
}

BackingSource::~BackingSource() = default;
