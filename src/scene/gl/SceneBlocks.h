#pragma once

#include "scene/WorldVertex.h"

#include <functional>
#include <vector>

namespace pm {

class RideWorld;

// The mesh of one 100 m world block and the index of its first shadow-casting vertex.
struct BlockMesh
{
    std::vector<WorldVertex> vertices;
    int casterStart = 0;
};

// Builds block `index` of a world. Called on the thread that draws (a view's render thread).
using BlockBuilder = std::function<BlockMesh(const RideWorld &world, int index)>;
// The distant backdrop of a world.
using BackdropBuilder = std::function<std::vector<WorldVertex>(const RideWorld &world)>;

} // namespace pm
