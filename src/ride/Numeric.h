#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace pm {

// The one way a double becomes an integer in pedalmoor. A raw cast of NaN, ±∞ or an
// out-of-range value is undefined behaviour in C++, so every conversion goes through here:
// non-finite values give the caller's fallback and finite values are clamped to a range.
namespace numeric {

enum class Rounding {
    towardZero, // truncation
    nearest,    // halves away from zero
    down,       // floor
    up,         // ceiling
};

constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// Rounds `value` as asked and clamps it to lo … hi. NaN and ±∞ give `fallback` (absent when
// the caller passes none). lo must not be above hi.
inline std::optional<std::int64_t> toInteger(double value, Rounding rounding,
                                             std::optional<std::int64_t> fallback,
                                             std::int64_t lo = int64Min, std::int64_t hi = int64Max)
{
    if (!std::isfinite(value))
        return fallback;
    double r = value;
    switch (rounding) {
    case Rounding::towardZero: r = std::trunc(value); break;
    case Rounding::nearest: r = std::round(value); break;
    case Rounding::down: r = std::floor(value); break;
    case Rounding::up: r = std::ceil(value); break;
    }
    // 2^63 is exactly representable; anything at or beyond it cannot be cast.
    constexpr double limit = 9223372036854775808.0;
    if (r >= limit)
        return hi;
    if (r < -limit)
        return lo;
    const auto n = static_cast<std::int64_t>(r);
    return n < lo ? lo : (n > hi ? hi : n);
}

// Rounded to nearest, halves away from zero.
inline std::int64_t rounded(double value, std::int64_t fallback = 0, std::int64_t lo = int64Min,
                            std::int64_t hi = int64Max)
{
    return *toInteger(value, Rounding::nearest, fallback, lo, hi);
}

// Truncated toward zero.
inline std::int64_t truncated(double value, std::int64_t fallback = 0, std::int64_t lo = int64Min,
                              std::int64_t hi = int64Max)
{
    return *toInteger(value, Rounding::towardZero, fallback, lo, hi);
}

// Rounded down.
inline std::int64_t floored(double value, std::int64_t fallback = 0, std::int64_t lo = int64Min,
                            std::int64_t hi = int64Max)
{
    return *toInteger(value, Rounding::down, fallback, lo, hi);
}

// Rounded to nearest into an int, for Qt and graphics code.
inline int roundedInt(double value, int fallback = 0)
{
    return static_cast<int>(rounded(value, fallback, std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max()));
}

} // namespace numeric

} // namespace pm
