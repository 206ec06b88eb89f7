#pragma once

#include <cmath>

namespace pm {

// A plain three-component vector for model code (no GUI types).
template<typename T>
struct Vec3
{
    T x{}, y{}, z{};

    constexpr Vec3 operator+(const Vec3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(T k) const { return {x * k, y * k, z * k}; }
    constexpr bool operator==(const Vec3 &) const = default;
    T length() const { return std::sqrt(x * x + y * y + z * z); }
};

using Vec3f = Vec3<float>;
using Vec3d = Vec3<double>;

} // namespace pm
