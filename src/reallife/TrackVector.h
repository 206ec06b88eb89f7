#pragma once

#include <cmath>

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

struct Float3 {
    float x = 0;
    float y = 0;
    float z = 0;
    friend bool operator==(const Float3 &, const Float3 &) = default;
};

} // namespace pm
