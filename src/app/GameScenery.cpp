#include "app/Game.h"

#include "reallife/RealTrackRoad.h"
#include "ride/RideWorld.h"
#include "scene/gl/RideRenderer.h"
#include "scene/gl/RideSceneView.h"

namespace pm::app {

void giveSceneBlocks(pm::RideSceneView &view)
{
    view.setBlockBuilder([](const pm::RideWorld &world, int index) {
        if (!world.isRoute())
            return pm::worldBlock(world, index);
        pm::WorldBlock block = pm::routeWorldBlock(index, world);
        return pm::BlockMesh{std::move(block.mesh.vertices), block.casterStart};
    });
}

} // namespace pm::app
