#include "ride/RouteAccess.h"

#include "reallife/RealTrack.h"
#include "reallife/RealTrackStore.h"

namespace pm::routeaccess {

QString id(const RealTrack &track) { return track.id(); }
QString name(const RealTrack &track) { return track.name(); }
double length(const RealTrack &track) { return track.length(); }
double minElevation(const RealTrack &track) { return track.minElevation(); }
double maxElevation(const RealTrack &track) { return track.maxElevation(); }
std::int64_t ascent(const RealTrack &track) { return track.ascent(); }

std::pair<Vec3d, Vec3d> pose(const RealTrack &track, double distance)
{
    const RealTrack::Pose p = track.pose(distance);
    return {{p.position.x, p.position.y, p.position.z}, {p.direction.x, p.direction.y, p.direction.z}};
}

RideWorld::Pose roadFrame(const RealTrack &track, float distance)
{
    const RealTrack::RoadFrame f = track.roadFrame(distance);
    RideWorld::Pose pose;
    pose.position = {f.position.x, f.position.y, f.position.z};
    pose.tangent = {f.direction.x, f.direction.y, f.direction.z};
    pose.right = {f.right.x, f.right.y, f.right.z};
    pose.phase = 0;
    return pose;
}

std::shared_ptr<const RealTrack> loadSaved(const QString &id)
{
    return RealTrackStore::shared().load(id);
}

} // namespace pm::routeaccess
