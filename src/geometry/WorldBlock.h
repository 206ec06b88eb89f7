#pragma once

#include "geometry/WorldMesh.h"

namespace pm {

// One 100 m block of a world: its mesh (joint 0) and the number of leading ground and road
// vertices; only the vertices from casterStart on cast shadows.
struct WorldBlock
{
    WorldMesh mesh;
    int casterStart = 0;
};

} // namespace pm
