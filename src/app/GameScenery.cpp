/*
 * Supplies the scene with road blocks and with the scenery around a route. The ride's track and
 * position drive the scenery service, and its snapshots are turned into meshes for the view.
 */
#include "app/Game.h"

#include "app/SceneDressing.h"
#include "reallife/RealScenery.h"
#include "reallife/RealTrackRoad.h"
#include "ride/RideWorld.h"
#include "scene/gl/RideRenderer.h"
#include "scene/gl/RideSceneView.h"

namespace pm::app {

void giveSceneBlocks(pm::RideSceneView &view)
{
    view.setBlockBuilder([](const pm::RideWorld &world, int index, bool ground) {
        if (!world.isRoute())
            return pm::worldBlock(world, index);
        // The verges only while no scenery of the route lies around the road.
        pm::WorldBlock block = pm::routeWorldBlock(index, world, ground);
        return pm::BlockMesh{std::move(block.mesh.vertices), block.casterStart};
    });
}

std::shared_ptr<const pm::SceneryMesh> sceneryMesh(const pm::RealScenery::Snapshot &snapshot)
{
    if (!snapshot)
        return nullptr;
    auto mesh = std::make_shared<pm::SceneryMesh>();
    mesh->trackID = snapshot->trackID;
    mesh->revision = snapshot->revision;
    // This shared_ptr points at the vertices but shares ownership of the snapshot: nothing is
    // copied, and the whole snapshot lives as long as the mesh does.
    mesh->vertices = std::shared_ptr<const std::vector<pm::WorldVertex>>(snapshot, &snapshot->context.vertices);
    mesh->casterStart = snapshot->shadowStart;
    return mesh;
}

void Game::followScenery(double position)
{
    m_services.scenery->update(m_ride.world.track(), position, true);
}

void Game::leaveScenery()
{
    // The view keeps its own scenery, so it is cleared as well, if there is a view.
    m_services.scenery->reset();
    if (pm::RideSceneView *view = sceneView())
        view->setScenery(nullptr);
}

} // namespace pm::app
