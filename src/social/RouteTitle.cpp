/*
 * Names a course by resolving its id against the known routes; an id that does not resolve takes
 * the fallback text, and the resolve error itself is dropped.
 */
#include "social/RouteTitle.h"

#include "social/SocialTexts.h"

namespace pm {

QString routeTitle(const QString &courseID, const RouteList &routes, const QString &fallback)
{
    const auto resolved = resolveRouteWorld(courseID, routes);
    if (const auto *world = std::get_if<RideWorld>(&resolved))
        return world->name();
    return fallback.isEmpty() ? socialtext::realLifeFallback : fallback;
}

} // namespace pm
