#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace pm {

// Guarded double → integer conversions of the route code. "Rounded" means halves away from zero.
namespace tracknum {

// The rounded value when it is finite and fits a signed 32-bit integer, else nothing.
inline std::optional<std::int32_t> roundedInt32(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double r = std::round(value);
    if (r < double(std::numeric_limits<std::int32_t>::min()) || r > double(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return std::int32_t(r);
}

// Rounded and clamped into [lo, hi]; NaN gives the fallback.
inline std::int64_t roundedClamped(double value, std::int64_t lo, std::int64_t hi, std::int64_t fallback)
{
    if (std::isnan(value))
        return fallback;
    const double r = std::round(value);
    if (r <= double(lo))
        return lo;
    if (r >= double(hi))
        return hi;
    return std::int64_t(r);
}

// Truncated towards zero and clamped into [lo, hi]; NaN gives the fallback.
inline std::int64_t truncatedClamped(double value, std::int64_t lo, std::int64_t hi, std::int64_t fallback)
{
    if (std::isnan(value))
        return fallback;
    const double t = std::trunc(value);
    if (t <= double(lo))
        return lo;
    if (t >= double(hi))
        return hi;
    return std::int64_t(t);
}

} // namespace tracknum

} // namespace pm
