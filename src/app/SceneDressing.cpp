#include "app/Game.h"

#include "scene/gl/RideSceneView.h"

namespace pm::app {

void dressSceneView(pm::RideSceneView &view, const SceneOutfit &outfit)
{
    view.equip(outfit.kit, outfit.body, outfit.bikeOnly);
}

} // namespace pm::app
