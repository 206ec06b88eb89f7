#pragma once

#include "geometry/SceneMath.h"
#include "geometry/WorldVertex.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace pm {

// One point of a lathe profile: t from `from` (0) to `to` (1), ra the radius toward angle 0,
// rb the radius toward angle 90 degrees.
struct LathePoint
{
    float t = 0;
    float ra = 0;
    float rb = 0;
};

// A mesh under construction: flat triangles in append order, three vertices each. The vertex
// array is what the renderer uploads, without conversion.
struct WorldMesh
{
    std::vector<WorldVertex> vertices;
    // Joint index written into every vertex appended from now on.
    std::int8_t joint = 0;

    // Appends a, b, c with one flat normal facing r; nothing when degenerate.
    void addTriangle(std::uint32_t rgb, Float3 a, Float3 b, Float3 c, Float3 r);
    // Two triangles (p0, p1, p2) and (p0, p2, p3) with the same reference.
    void addQuad(std::uint32_t rgb, Float3 p0, Float3 p1, Float3 p2, Float3 p3, Float3 r);
    // An oriented box: 12 triangles. size is the full extent along forward, up and side.
    void addBox(std::uint32_t rgb, Float3 centre, Float3 size, Float3 forward);
    // A surface of revolution around from -> to; sides 1...64.
    void addLathe(std::uint32_t rgb, std::span<const LathePoint> profile, int sides, Float3 from, Float3 to,
                  Float3 sideReference);
    void addLathe(std::uint32_t rgb, std::initializer_list<LathePoint> profile, int sides, Float3 from, Float3 to,
                  Float3 sideReference)
    {
        addLathe(rgb, std::span<const LathePoint>(profile.begin(), profile.size()), sides, from, to,
                 sideReference);
    }
    // An open tube (no end caps) of radius r from `from` to `to`: the two-ring lathe.
    void addTube(std::uint32_t rgb, int sides, Float3 from, Float3 to, float r, Float3 sideReference = {1, 0, 0})
    {
        addLathe(rgb, {{0, r, r}, {1, r, r}}, sides, from, to, sideReference);
    }
    // An axis-aligned ellipsoid; sides 1...64, steps >= 1.
    void addEllipsoid(std::uint32_t rgb, int sides, int steps, Float3 centre, Float3 radii);

    std::size_t size() const { return vertices.size(); }
};

namespace MeshAxes {
inline constexpr Float3 x{1, 0, 0};
inline constexpr Float3 y{0, 1, 0};
inline constexpr Float3 z{0, 0, 1};
} // namespace MeshAxes

// Entry n (1...64) of the circle table: n unit-circle points (cos ak, sin ak),
// ak = (6.283185 / n) x k in single precision. Entry 0 is empty.
std::span<const std::pair<float, float>> circleTable(int n);

// Packs a unit normal component as a signed byte: 126 x v truncated toward zero.
std::int8_t packNormal(float v);

} // namespace pm
