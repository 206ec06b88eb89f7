#pragma once

#include "geometry/WorldMesh.h"

namespace pm {

// Short names of the mesh axes (MeshAxes) for the files that build geometry: included where
// needed, never re-declared per file.
inline constexpr Float3 X = MeshAxes::x;
inline constexpr Float3 Y = MeshAxes::y;
inline constexpr Float3 Z = MeshAxes::z;
inline constexpr Float3 xAxis = MeshAxes::x;
inline constexpr Float3 up = MeshAxes::y;

} // namespace pm
