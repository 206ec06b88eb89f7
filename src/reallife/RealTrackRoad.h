#pragma once

#include "reallife/RealTrack.h"
#include "scene/WorldMesh.h"

namespace pm {

// One 100 m block of a route's road: a two-lane asphalt road with markings and shoulders,
// optionally wide grass verges, and the chequered finish gantry in the block that holds the end.
struct RoadBlockMesh {
    WorldMesh mesh;
    int roadVertexCount = 0; // the vertices from here on (the gantry) cast shadows
};

RoadBlockMesh roadBlockVertices(int block, const RealTrack &route, bool verges);

} // namespace pm
