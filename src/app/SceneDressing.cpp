/*
 * Builds a rider's outfit, with defaults for a missing kit or body profile, and equips the view
 * with it.
 */
#include "app/SceneDressing.h"

#include "ride/Rider.h"
#include "scene/gl/RideSceneView.h"

namespace pm::app {

SceneOutfit sceneOutfit(const pm::Rider &rider)
{
    const pm::BodyProfile profile = rider.bodyProfile.value_or(pm::BodyProfile::standard());
    SceneOutfit out;
    out.kit = rider.kit.value_or(pm::RiderKit{});
    // Weight counts twice: directly and through the body fat derived from it.
    out.body = pm::RiderBody::make(profile.height, rider.weight, profile.bodyFatPercent(rider.weight));
    out.bikeOnly = false;
    return out;
}

void dressSceneView(pm::RideSceneView &view, const SceneOutfit &outfit)
{
    view.equip(outfit.kit, outfit.body, outfit.bikeOnly);
}

} // namespace pm::app
