#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

namespace pm {

// The seeded random source of all procedural placement: a 64-bit linear congruential
// generator whose draws are the top 24 bits of the new state, so a seed always gives the
// same sequence. Seeding stores the seed as the state, without mixing.
struct LandscapeRandom
{
    std::uint64_t state = 0;

    static constexpr std::uint64_t multiplier = 6364136223846793005ULL;
    static constexpr std::uint64_t increment = 1442695040888963407ULL;

    // The seed of a world block (and of a ride's traffic with a random index):
    // 117 + index x 0x9E3779B97F4A7C15 modulo 2^64.
    static constexpr std::uint64_t blockSeed(std::int64_t index)
    {
        return 117ULL + static_cast<std::uint64_t>(index) * 0x9E3779B97F4A7C15ULL;
    }

    // One step; a value in [0, 1) with 24-bit resolution.
    float next()
    {
        state = state * multiplier + increment;
        return float(state >> 40) / 16777216.0f;
    }
    // draw x span + base, in single precision.
    float range(float base, float span) { return next() * span + base; }
    // An index below n (n >= 1) from one draw, truncated.
    int index(int n) { return int(next() * float(n)); }
    // One colour of a non-empty list, chosen by one draw.
    std::uint32_t element(std::span<const std::uint32_t> colours)
    {
        const int i = index(int(colours.size()));
        return colours.empty() ? 0 : colours[std::size_t(i)];
    }
    std::uint32_t element(std::initializer_list<std::uint32_t> colours)
    {
        return element(std::span<const std::uint32_t>(colours.begin(), colours.size()));
    }

    friend bool operator==(const LandscapeRandom &, const LandscapeRandom &) = default;
};

} // namespace pm
