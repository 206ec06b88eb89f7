#pragma once

#include <cstdint>
#include <numbers>

// The seeded noise generators of the bike-sound voices, and the constants they share. All arithmetic is unsigned and wraps;
// a draw reads the state as a signed 32-bit integer (well defined in C++20) scaled to [−1, 1).
namespace pm::sound {

inline constexpr double twoTo31 = 2147483648.0;
inline constexpr double twoPi = 2 * std::numbers::pi;

// xorshift64* (road and wind noise).
struct XorShift64Star
{
    std::uint64_t state = 0;

    double next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const std::uint64_t m = state * 0x2545F4914F6CDD1DULL;
        return double(m >> 32) / twoTo31 - 1.0;
    }
};

// Linear congruential generator modulo 2^32 (drivetrain noise).
struct Lcg32
{
    std::uint32_t seed = 0;

    double next()
    {
        seed = seed * 1664525u + 1013904223u;
        return double(static_cast<std::int32_t>(seed)) / twoTo31;
    }
};

// xorshift32 (freehub noise).
struct XorShift32
{
    std::uint32_t seed = 0;

    double next()
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return double(static_cast<std::int32_t>(seed)) / twoTo31;
    }
};

// Below this a decaying state is exactly zero, so long silences never fill the voices with
// subnormal numbers (which are slow on most processors).
inline constexpr double flushBelow = 1e-15;

} // namespace pm::sound
