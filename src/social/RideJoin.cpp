/*
 * Turns a destination received from the social service into the settings a ride starts with, or
 * into the error to show. The course is either handed in already resolved or looked up among the
 * built-in worlds and the caller's routes by resolveRouteWorld. The start distance is then fitted
 * to that course, which is why the world must be settled first.
 */
#include "social/RideJoin.h"

#include "reallife/RealTrack.h"
#include "social/SocialReplies.h"
#include "social/SocialRules.h"
#include "social/SocialTexts.h"

#include <cmath>

namespace pm {

std::variant<RideWorld, OnlineError> resolveRouteWorld(const QString &courseID, const RouteList &routes)
{
    // Built-in worlds are tried first, so their ids never reach the route id check below.
    for (const RideWorld &world : RideWorld::allCases())
        if (world.rawValue() == courseID)
            return world;
    if (!socialrules::isValidRouteID(courseID))
        return OnlineError::badResponse();
    // The first four characters of a valid course id are not part of the track's own id: a
    // ten-character id leaves its last six to compare.
    const QString routeID = courseID.mid(4);
    std::shared_ptr<const RealTrack> track;
    for (const auto &route : routes)
        if (route && route->id() == routeID) {
            track = route;
            break;
        }
    if (!track)
        return OnlineError::message(socialtext::missingRoute);
    return RideWorld::route(track);
}

std::variant<RideJoin, OnlineError> RideJoin::fromDestination(const SocialDestination &d,
                                                              const std::optional<RideWorld> &course,
                                                              const RouteList &routes)
{
    if (!socialrules::isValidJoinDistance(d.distance) || !socialrules::isValidRoom(d.room))
        return OnlineError::badResponse();
    RideJoin join;
    if (course) {
        // A scheduled ride needs a room, and the destination must name the very course the caller
        // resolved. Otherwise the rider would start on a different course from the group.
        if (d.room.isEmpty() || d.world != course->rawValue())
            return OnlineError::badResponse();
        join.world = *course;
    } else {
        auto resolved = resolveRouteWorld(d.world, routes);
        if (auto *e = std::get_if<OnlineError>(&resolved))
            return *e;
        join.world = std::get<RideWorld>(resolved);
    }
    if (join.world.isRoute()) {
        // A route has an end, so the distance must lie below its length: on 5000 m, 4999 is kept
        // and 5000 counts as finished. Written as a negated "less than", the test also refuses
        // NaN.
        if (!(d.distance < join.world.lapLength()))
            return OnlineError::message(socialtext::reachedFinish);
        join.distance = d.distance;
    } else {
        // Built-in worlds are ridden in laps, so whole laps are dropped: 2500 on a 1000 lap starts
        // at 500.
        join.distance = std::fmod(d.distance, join.world.lapLength());
    }
    join.room = d.room;
    join.band = d.band;
    join.demo = d.demo;
    return join;
}

} // namespace pm
