#include "app/Game.h"

#include "scene/gl/RideSceneView.h"

#include <QtQml/qqml.h>

namespace pm::app {

void registerSceneView()
{
    static const int sceneType = qmlRegisterType<pm::RideSceneView>("Pedalmoor.Scene", 1, 0, "RideSceneView");
    Q_UNUSED(sceneType)
}

void dressSceneView(pm::RideSceneView &view, const SceneOutfit &outfit)
{
    view.equip(outfit.kit, outfit.body, outfit.bikeOnly);
}

} // namespace pm::app
