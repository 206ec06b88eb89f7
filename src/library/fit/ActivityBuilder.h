#pragma once

#include "ride/HistoryCalendar.h"
#include "ride/RidePoint.h"
#include "ride/RideSummary.h"

#include <QByteArray>
#include <QList>
#include <QTimeZone>

#include <optional>

namespace pm {

class RealTrack;

namespace ActivityFIT {

// The FIT activity file of a finished ride, or nothing when the ride cannot be written
// faithfully. Without a route: the virtual form (no positions). With a route: the Real Life
// form, every record placed on the route. `zone` gives the local time stamp of the activity.
std::optional<QByteArray> writeFITActivity(const RideSummary &summary, const QList<RidePoint> &samples,
                                           const RealTrack *route,
                                           const QTimeZone &zone = historycalendar::systemZone());

// Seconds between the Unix epoch and the FIT epoch (1989-12-31T00:00:00Z).
constexpr std::int64_t fitEpochOffset = 631065600;

} // namespace ActivityFIT

} // namespace pm
