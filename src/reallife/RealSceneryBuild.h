#pragma once

#include "reallife/RealHeightTile.h"
#include "reallife/RealMapFeature.h"
#include "reallife/RealScenerySnapshot.h"
#include "reallife/RealScenerySource.h"

#include <atomic>
#include <map>
#include <optional>
#include <vector>

namespace pm {

class RealTrack;

namespace RealSceneryMesh {

inline constexpr double retainHalf = 520;
inline constexpr double centreAhead = 90;
inline constexpr double labelReach = 1500;
inline constexpr int labelCharacters = 48;
inline constexpr int reservedVertices = 470000;
inline constexpr int wayVertices = 95000;
inline constexpr double pathPenalty = 110000;
inline constexpr int mapRoadLines = 300;
inline constexpr int buildingStop = 477000;
inline constexpr int facadeBudget = 90000;

// Builds the scenery around the rider from the features of the loaded map tiles and the loaded
// terrain tiles: terrain, ways, buildings, then trees, nearest first. Nothing when cancelled.
std::optional<RealScenerySnapshot> build(const RealTrack &track, const std::vector<RealMapFeature> &features,
                                         const std::map<RealTileID, RealHeightTile> &elevations, bool mapAvailable,
                                         bool tilesMissing, int revision, double distance,
                                         const std::atomic<bool> *cancelled = nullptr);

} // namespace RealSceneryMesh

} // namespace pm
