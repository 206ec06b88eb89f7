#pragma once

#include "social/RideJoin.h"

#include <QString>

namespace pm {

// The title of a course on the friends screens: a built-in world's display name, a listed GPX
// route's name, else the fallback, or "Real Life · GPX" when the fallback is empty.
QString routeTitle(const QString &courseID, const RouteList &routes, const QString &fallback);

} // namespace pm
