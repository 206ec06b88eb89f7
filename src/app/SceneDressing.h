#pragma once

#include "kit/RiderKit.h"
#include "reallife/RealScenery.h"
#include "rider/RiderBody.h"

#include <memory>

namespace pm {
class RideSceneView;
struct Rider;
struct SceneryMesh;
} // namespace pm

// How the ride session dresses and feeds the window's scene view.
namespace pm::app {

// What the scene view's rider figure is dressed in.
struct SceneOutfit
{
    pm::RiderKit kit;
    pm::RiderBody body;
    bool bikeOnly = false;
    friend bool operator==(const SceneOutfit &, const SceneOutfit &) = default;
};

// The outfit of a rider: its kit (the default kit without one) and its body.
SceneOutfit sceneOutfit(const pm::Rider &rider);

// Dresses the scene view's rider (RideSceneView::equip).
void dressSceneView(pm::RideSceneView &view, const SceneOutfit &outfit);
// Hands the scene view its blocks: a route's road blocks on a route, the built-in worlds'
// blocks elsewhere.
void giveSceneBlocks(pm::RideSceneView &view);
// The scene's mesh of a scenery snapshot (sharing its vertices); null without one.
std::shared_ptr<const pm::SceneryMesh> sceneryMesh(const pm::RealScenery::Snapshot &snapshot);

} // namespace pm::app
