#pragma once

#include "reallife/RealMapFeature.h"
#include "geometry/SceneMath.h"

#include <cstdint>
#include <vector>

namespace pm {

class RealSceneryTerrain;
struct WorldMesh;

// Extruded buildings of the real-world scenery: walls raised from the terrain, facade detail on
// near walls within a vertex budget shared by one build, and a flat roof.
namespace RealSceneryMesh {

inline constexpr int maxOutlinePoints = 720;
inline constexpr double maxBuildingHeight = 1000;
inline constexpr double detailDistance = 155;
inline constexpr double glassDistance = 70;
inline constexpr std::uint32_t plinthColour = 0x898588;
inline constexpr std::uint32_t windowColour = 0x374F68;
inline constexpr std::uint32_t glassColour = 0x77ABC4;
inline constexpr std::uint32_t sillColour = 0xF8EACF;
inline constexpr std::uint32_t litMaterial = 0x02000000;
inline constexpr std::uint32_t shaderWindowsMaterial = 0x04000000;

// Draws one building polygon; false (and nothing added) when it is refused.
bool addBuilding(const RealMapFeature &feature, const RealSceneryTerrain &terrain, int &budget, WorldMesh &mesh,
                 double distance);
void addFacade(bool detailed, std::uint32_t bandColour, int limit, WorldMesh &mesh, Float3 topStart, Float3 topEnd,
               float length, Float3 normal, float base);
void addRoof(const std::vector<std::vector<Double2>> &rings, std::uint32_t colour, WorldMesh &mesh, float height);

} // namespace RealSceneryMesh

} // namespace pm
