#pragma once

#include <cmath>

// Float3 is the single-precision vector shared with the mesh builders (header only).
#include "geometry/SceneMath.h"

namespace pm {

// Small vector values of the route model. Model code stays free of Qt GUI types.

struct Double2 {
    double x = 0;
    double y = 0;
    friend bool operator==(const Double2 &, const Double2 &) = default;
};

struct Double3 {
    double x = 0;
    double y = 0;
    double z = 0;
    friend bool operator==(const Double3 &, const Double3 &) = default;
    Double3 operator+(const Double3 &o) const { return {x + o.x, y + o.y, z + o.z}; }
    Double3 operator-(const Double3 &o) const { return {x - o.x, y - o.y, z - o.z}; }
    Double3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
};


} // namespace pm
