#pragma once

#include "ride/RideWorld.h"

#include <memory>
#include <utility>

namespace pm {

// The few questions the ride model asks of an imported route, in one place. The route folder
// answers them: it installs its answers in every program that links it (see RealTrack.cpp), so
// the ride model builds and links without it. A route world exists only once a route was made,
// which installs the answers first.
struct RouteAccess
{
    QString (*id)(const RealTrack &track) = nullptr;
    QString (*name)(const RealTrack &track) = nullptr;
    double (*length)(const RealTrack &track) = nullptr;
    double (*minElevation)(const RealTrack &track) = nullptr;
    double (*maxElevation)(const RealTrack &track) = nullptr;
    std::int64_t (*ascent)(const RealTrack &track) = nullptr;
    std::pair<Vec3d, Vec3d> (*pose)(const RealTrack &track, double distance) = nullptr;
    RideWorld::Pose (*roadFrame)(const RealTrack &track, float distance) = nullptr;

    static void install(const RouteAccess &access);
};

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
} // namespace routeaccess

} // namespace pm
