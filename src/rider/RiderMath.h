#pragma once

#include <numbers>

#include "geometry/SceneMath.h"

#include <cmath>

namespace pm::rmath {

inline constexpr float pi = std::numbers::pi_v<float>;
// Seven digits, one float step below pi: the value the head and the jersey were drawn with.
inline constexpr float pi7 = 3.1415925f;

// Small matrix helpers for posing: column-major, column vectors, A * B applies B first.

inline Float4x4 translation(Float3 p)
{
    return Float4x4::fromAxes(p, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
}
inline Float4x4 rotX(float a) { return Float4x4::rotation(a, {1, 0, 0}); }
inline Float4x4 rotY(float a) { return Float4x4::rotation(a, {0, 1, 0}); }
inline Float4x4 rotZ(float a) { return Float4x4::rotation(a, {0, 0, 1}); }

// The matrix applied to a point (w = 1).
inline Float3 apply(const Float4x4 &m, Float3 p)
{
    const Float4 r = m * Float4{p.x, p.y, p.z, 1};
    return {r.x, r.y, r.z};
}

inline bool isFinite(const Float4x4 &m)
{
    for (const Float4 &c : m.columns)
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(c.w))
            return false;
    return true;
}

// v limited to lo … hi; not a number gives lo.
inline float limited(float v, float lo, float hi)
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

} // namespace pm::rmath
