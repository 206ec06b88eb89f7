#pragma once

#include "reallife/RealMapFeature.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pm {

class RealSceneryTerrain;
struct WorldMesh;

// Roads, paths and waterways draped over the scenery terrain as strips, and trees.
namespace RealSceneryMesh {

inline constexpr double wayReachSquared = 260100;  // 510 m from the terrain centre
inline constexpr double edgeLineReachSquared = 78400; // 280 m
inline constexpr int treeVertices = 64000;
inline constexpr double treeRoadClearance = 6;
inline constexpr std::uint32_t waterColour = 0x28A1C3;
inline constexpr std::uint32_t pathColour = 0xD8C6A9;
inline constexpr std::uint32_t arterialColour = 0x707681;
inline constexpr std::uint32_t roadColour = 0x81858A;
inline constexpr std::uint32_t edgeLineColour = 0xF3EBD3;
inline constexpr std::uint32_t trunkColour = 0x785442;

// How one line feature is drawn.
struct Way {
    double width = 0;
    bool water = false;
    bool path = false;
    bool bridge = false;
    bool arterial = false;
};

// The way of a "transportation" or "waterway" line feature; nothing for other layers and classes.
std::optional<Way> wayOf(const RealMapFeature &feature);
void addWay(const std::vector<Double2> &path, const RealSceneryTerrain &terrain, WorldMesh &mesh, int limit,
            const Way &way);
void addTrees(const std::vector<RealMapFeature> &features, const RealSceneryTerrain &terrain, WorldMesh &mesh,
              Double2 rider);

} // namespace RealSceneryMesh

} // namespace pm
