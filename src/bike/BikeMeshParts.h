#pragma once

#include "bike/BikeMesh.h"
#include "geometry/MeshAxisNames.h"

#include <cmath>
#include <cstdint>

// Small helpers shared by the files that build the bike's parts.
namespace pm {

namespace BikeMesh {
inline Float3 pt(FrameGeometry::Point p) { return {p.x, p.y, p.z}; }
} // namespace BikeMesh

namespace BikeRunningGear {
// The full turn the round parts are divided by (seven digits, as the parts were drawn).
inline constexpr float twoPi = 6.283185f;

// A point x along the wheel axis, at radius r and angle th round it.
inline Float3 at(float x, float r, float th) { return {x, r * std::cos(th), r * std::sin(th)}; }

// A cylinder with end caps from p to q.
inline void cyl(WorldMesh &mesh, std::uint32_t rgb, int sides, Float3 p, Float3 q, float r)
{
    BikeMesh::addCappedCylinder(mesh, rgb, sides, p, q, r, X);
}
} // namespace BikeRunningGear

} // namespace pm
