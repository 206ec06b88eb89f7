#include "app/Game.h"

namespace pm::app {

void dressSceneView(pm::RideSceneView &view, const SceneOutfit &outfit)
{
    // The view draws its own stand-in figure until it can wear a kit.
    Q_UNUSED(view)
    Q_UNUSED(outfit)
}

} // namespace pm::app
