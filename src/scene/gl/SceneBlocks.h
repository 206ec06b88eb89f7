#pragma once

#include "geometry/WorldVertex.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace pm {

class RideWorld;

// The mesh of one 100 m world block and the index of its first shadow-casting vertex.
struct BlockMesh
{
    std::vector<WorldVertex> vertices;
    int casterStart = 0;
};

// Builds block `index` of a world; `ground` is false while a scenery mesh of the route supplies
// the ground beside the road. Called on the thread that draws (a view's render thread).
using BlockBuilder = std::function<BlockMesh(const RideWorld &world, int index, bool ground)>;
// The distant backdrop of a world.
using BackdropBuilder = std::function<std::vector<WorldVertex>(const RideWorld &world)>;

// The real-world scenery drawn around a route: one mesh whose vertices from `casterStart` on
// cast shadows. Two sceneries with the same route id and revision are the same.
struct SceneryMesh
{
    QString trackID;
    int revision = 0;
    std::shared_ptr<const std::vector<WorldVertex>> vertices;
    int casterStart = 0;
};

} // namespace pm
