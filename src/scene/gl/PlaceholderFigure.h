#pragma once

#include "scene/SceneMath.h"
#include "scene/WorldMesh.h"

#include <vector>

namespace pm {

// A simple rider on a bike with the joints the pose moves (4 frame and body, 6 rear wheel,
// 7 front wheel, 8 cranks and legs), used until the detailed rider and bike meshes are in.
// The bike faces -z in its own frame; the bottom bracket sits at (0, 0.27, 0).
namespace PlaceholderFigure {

inline constexpr float wheelRadius = 0.34f;
inline constexpr float rearAxleZ = 0.41f;
inline constexpr float frontAxleZ = -0.60f;

WorldMesh buildMesh(bool bikeOnly);
// Joint matrices for indices 4...8 of a bike whose model matrix is `bike`.
std::vector<Float4x4> pose(const Float4x4 &bike, float crank, float wheel);

} // namespace PlaceholderFigure
} // namespace pm
