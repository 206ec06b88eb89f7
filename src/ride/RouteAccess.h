#pragma once

#include "ride/RideWorld.h"

#include <memory>
#include <utility>

namespace pm {

// The few questions the ride model asks of an imported route, in one place.
namespace routeaccess {
QString id(const RealTrack &track);
QString name(const RealTrack &track);
double length(const RealTrack &track);
double minElevation(const RealTrack &track);
double maxElevation(const RealTrack &track);
std::int64_t ascent(const RealTrack &track);
// Position (x, height, z) and direction at a distance, clamped to the route.
std::pair<Vec3d, Vec3d> pose(const RealTrack &track, double distance);
// The single-precision road frame (continued straight beyond the ends); phase left 0.
RideWorld::Pose roadFrame(const RealTrack &track, float distance);
// The saved route with this id, or none. Called only with ids of the accepted form.
std::shared_ptr<const RealTrack> loadSaved(const QString &id);
} // namespace routeaccess

} // namespace pm
