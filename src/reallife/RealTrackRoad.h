#pragma once

#include "reallife/RealTrack.h"
#include "geometry/WorldBlock.h"
#include "geometry/WorldMesh.h"

#include <cstdint>

namespace pm {

// One 100 m block of a route's road: a two-lane asphalt road with markings and shoulders,
// optionally wide grass verges, and the chequered finish gantry in the block that holds the end.
struct RoadBlockMesh {
    WorldMesh mesh;
    int roadVertexCount = 0; // the vertices from here on (the gantry) cast shadows
};

RoadBlockMesh roadBlockVertices(int block, const RealTrack &route, bool verges);

class RideWorld;

// Block `block` of a route world as the scene draws it: the road block, with its verges unless a
// scenery mesh supplies the ground, the gantry and what follows it casting shadows. Empty for
// other worlds and blocks out of range.
WorldBlock routeWorldBlock(std::int64_t block, const RideWorld &world, bool verges = true);

} // namespace pm
