/*
 * Forwards each question about a route to a table of function pointers, which must be installed
 * before the first call because the pointers start out null and are not tested.
 */
#include "ride/RouteAccess.h"

namespace pm {

namespace {
// Initialised at compile time, so an install() run by another file's static initialiser is not
// overwritten later during start-up.
constinit RouteAccess installed;
} // namespace

void RouteAccess::install(const RouteAccess &access) { installed = access; }

namespace routeaccess {

QString id(const RealTrack &track) { return installed.id(track); }
QString name(const RealTrack &track) { return installed.name(track); }
double length(const RealTrack &track) { return installed.length(track); }
double minElevation(const RealTrack &track) { return installed.minElevation(track); }
double maxElevation(const RealTrack &track) { return installed.maxElevation(track); }
std::int64_t ascent(const RealTrack &track) { return installed.ascent(track); }
std::pair<Vec3d, Vec3d> pose(const RealTrack &track, double distance) { return installed.pose(track, distance); }
RideWorld::Pose roadFrame(const RealTrack &track, float distance) { return installed.roadFrame(track, distance); }

} // namespace routeaccess

} // namespace pm
