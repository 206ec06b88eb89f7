#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace pm {

// Rounds halves away from zero; nothing when the value is not finite or the result does not fit
// a signed 64-bit integer. Every double-to-integer conversion of this folder goes through here.
inline std::optional<std::int64_t> roundedInt64(double value)
{
    const double r = std::round(value);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<std::int64_t>(r);
}

// Floors; nothing when not finite or out of the signed 64-bit range.
inline std::optional<std::int64_t> flooredInt64(double value)
{
    const double r = std::floor(value);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<std::int64_t>(r);
}

// Rounded and clamped into [lo, hi]; `fallback` when not finite.
inline std::int64_t roundedClamped(double value, std::int64_t lo, std::int64_t hi, std::int64_t fallback)
{
    if (!std::isfinite(value))
        return fallback;
    const auto r = roundedInt64(value);
    if (!r)
        return value < 0 ? lo : hi;
    return *r < lo ? lo : (*r > hi ? hi : *r);
}

} // namespace pm
