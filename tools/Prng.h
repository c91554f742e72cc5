#pragma once

#include <cstdint>

// A tiny fixed-seed xorshift generator, so that every run of the generator
// makes the same pictures and sounds byte for byte.
class Prng
{
public:
    explicit Prng(std::uint64_t seed) : state(seed ? seed : 0x9E3779B97F4A7C15ull) {}

    std::uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }

    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

    // Uniform in [low, high).
    double range(double low, double high) { return low + (high - low) * uniform(); }

    // Uniform in [-1, 1): the raw material of every noise signal.
    double bipolar() { return 2.0 * uniform() - 1.0; }

private:
    std::uint64_t state;
};
