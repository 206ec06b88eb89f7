#pragma once

#include "online/OnlineError.h"
#include "ride/RideWorld.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <variant>

namespace pm {

class RealTrack;
struct SocialDestination;

using RouteList = QList<std::shared_ptr<const RealTrack>>;

// How a joined ride is started.
struct RideJoin
{
    RideWorld world;
    QString room;
    bool band = false;
    double distance = 0; // within one lap, or below the route length
    bool demo = false;
    std::optional<QUuid> generation; // stamped by the online session after a join

    friend bool operator==(const RideJoin &, const RideJoin &) = default;

    // The join a destination describes. `course` is the resolved course of the scheduled ride
    // being joined (absent for a friend's live ride); `routes` the caller's routes.
    static std::variant<RideJoin, OnlineError> fromDestination(const SocialDestination &destination,
                                                               const std::optional<RideWorld> &course,
                                                               const RouteList &routes);
};

// The course of a course id: a built-in world, or the GPX course of the first given route with
// that id. A malformed id is badResponse; a route not found is "Import the same GPX in Real
// Life, with the same direction, before joining.".
std::variant<RideWorld, OnlineError> resolveRouteWorld(const QString &courseID, const RouteList &routes);

} // namespace pm
