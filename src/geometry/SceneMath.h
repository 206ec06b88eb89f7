/*
 * Gives the geometry code its vector and matrix arithmetic as small value types with inline
 * functions, in single precision and without shared state. Vectors are treated as columns: a
 * matrix multiplies from the left, and its fourth column carries the translation. The cross
 * product and the rotation are both right-handed, so axes built with one agree with turns made by
 * the other. Unit length is expected where it matters, not checked.
 */
#pragma once

#include <array>
#include <cmath>

namespace pm {

// Single-precision vector and matrix helpers for mesh building and posing.
struct Float3
{
    float x = 0;
    float y = 0;
    float z = 0;

    // Exact comparison by component, with no tolerance: results reached by different roundings
    // compare unequal, and so does anything holding a NaN.
    friend bool operator==(const Float3 &, const Float3 &) = default;
};

inline Float3 operator+(Float3 a, Float3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Float3 operator-(Float3 a, Float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Float3 operator-(Float3 a) { return {-a.x, -a.y, -a.z}; }
inline Float3 operator*(Float3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Float3 operator*(float s, Float3 a) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Float3 a, Float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: x cross y gives z, and swapping the arguments flips the sign. Its length is the
// area of the parallelogram spanned by a and b, so it vanishes for parallel inputs.
inline Float3 cross(Float3 a, Float3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Float3 a) { return std::sqrt(dot(a, a)); }
// Unit vector along a; the zero vector stays zero.
inline Float3 normalize(Float3 a)
{
    const float l2 = dot(a, a);
    // Written as a negated comparison so that a NaN also ends here. Very short vectors whose
    // squared length underflows to 0 come back as zero too, which avoids dividing by zero.
    if (!(l2 > 0.0f))
        return {};
    return a * (1.0f / std::sqrt(l2));
}

struct Float4
{
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    friend bool operator==(const Float4 &, const Float4 &) = default;
};

// Column-major 4x4 matrix: columns[c] is column c.
struct Float4x4
{
    std::array<Float4, 4> columns{Float4{1, 0, 0, 0}, Float4{0, 1, 0, 0}, Float4{0, 0, 1, 0},
                                Float4{0, 0, 0, 1}};

    static Float4x4 identity() { return {}; }
    // Columns (x, 0), (y, 0), (z, 0), (origin, 1).
    static Float4x4 fromAxes(Float3 origin, Float3 x, Float3 y, Float3 z)
    {
        Float4x4 m;
        m.columns = {Float4{x.x, x.y, x.z, 0}, Float4{y.x, y.y, y.z, 0}, Float4{z.x, z.y, z.z, 0},
                     Float4{origin.x, origin.y, origin.z, 1}};
        return m;
    }
    // With w = 1 the vector is a point and picks up the translation in column 3; with w = 0 it is
    // a direction and is only turned or scaled.
    Float4 operator*(Float4 v) const
    {
        const auto &c = columns;
        return {c[0].x * v.x + c[1].x * v.y + c[2].x * v.z + c[3].x * v.w,
                c[0].y * v.x + c[1].y * v.y + c[2].y * v.z + c[3].y * v.w,
                c[0].z * v.x + c[1].z * v.y + c[2].z * v.z + c[3].z * v.w,
                c[0].w * v.x + c[1].w * v.y + c[2].w * v.z + c[3].w * v.w};
    }
    // The right-hand matrix acts first: (A * B) * v equals A * (B * v), because each result column
    // is A applied to that column of B.
    Float4x4 operator*(const Float4x4 &o) const
    {
        Float4x4 m;
        for (int i = 0; i < 4; ++i)
            m.columns[i] = (*this) * o.columns[i];
        return m;
    }
    // Rotation matrix of the unit quaternion turning by angle (radians) about a unit axis.
    static Float4x4 rotation(float angle, Float3 axis)
    {
        // A quaternion holds half the turning angle. For 90 degrees about y, qy and qw are both
        // about 0.707, so column 0 becomes (0, 0, -1): x turns to -z. An axis that is not of unit
        // length would make the result scale or shear as well.
        const float h = angle * 0.5f;
        const float s = std::sin(h);
        const float qx = axis.x * s, qy = axis.y * s, qz = axis.z * s, qw = std::cos(h);
        Float4x4 m;
        m.columns[0] = {1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qz * qw), 2 * (qx * qz - qy * qw), 0};
        m.columns[1] = {2 * (qx * qy - qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz + qx * qw), 0};
        m.columns[2] = {2 * (qx * qz + qy * qw), 2 * (qy * qz - qx * qw), 1 - 2 * (qx * qx + qy * qy), 0};
        m.columns[3] = {0, 0, 0, 1};
        return m;
    }

    friend bool operator==(const Float4x4 &, const Float4x4 &) = default;
};

} // namespace pm
