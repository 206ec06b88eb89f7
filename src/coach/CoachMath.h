#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Number helpers shared by the coach: every double → integer conversion goes through these.
namespace pm::coach {

// Truncates toward zero; NaN gives `fallback`, values beyond the range clamp to it.
inline std::int64_t truncToInt64(double value, std::int64_t fallback = 0)
{
    if (std::isnan(value))
        return fallback;
    constexpr double lo = -9.2233720368547748e18;
    constexpr double hi = 9.2233720368547748e18;
    if (value <= lo)
        return std::numeric_limits<std::int64_t>::min();
    if (value >= hi)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::trunc(value));
}

inline int clampToInt(std::int64_t value)
{
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

inline int truncToInt(double value, int fallback = 0)
{
    if (std::isnan(value))
        return fallback;
    return clampToInt(truncToInt64(value, fallback));
}

// Rounds halves away from zero.
inline int roundToInt(double value, int fallback = 0)
{
    if (std::isnan(value))
        return fallback;
    return truncToInt(std::round(value), fallback);
}

} // namespace pm::coach
