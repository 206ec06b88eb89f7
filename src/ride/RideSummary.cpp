/*
 * Names the course of a finished ride, decides whether the ride counts toward a rider's progress,
 * and converts the record to and from JSON. Reading hands the nested analytics and course to their
 * own parsers, and a failure in either rejects the whole summary. formatClock stands apart and
 * turns seconds into clock text.
 */
#include "ride/RideSummary.h"

#include "ride/JsonFields.h"

#include <cmath>

namespace pm {

// The stored route name wins over the course, so it is used even when both are present. A record
// with neither falls back to the vuraz world.
QString RideSummary::courseName() const
{
    if (routeName)
        return *routeName;
    return course ? course->name() : RideWorld(RideWorld::Kind::vuraz).name();
}

// Follows the same order as courseName, but tests routeID instead of routeName, so a record
// holding just one of the two can take its name and its ID from different sources. The prefix
// marks the IDs of routes.
QString RideSummary::courseID() const
{
    if (routeID)
        return QStringLiteral("gpx-") + *routeID;
    return course ? course->rawValue() : RideWorld(RideWorld::Kind::vuraz).rawValue();
}

bool RideSummary::countsTowardProgress(const QUuid &riderId, double referenceTime) const
{
    if (riderID != riderId)
        return false;
    // An exact, case-sensitive match, so demo rides stop here.
    if (input != QLatin1String("Bluetooth"))
        return false;
    // Written as a negation so that a NaN date fails too; a ride dated exactly at the reference
    // time passes.
    if (!(date <= referenceTime))
        return false;
    if (duration < 1)
        return false;
    if (!std::isfinite(distance) || distance < 0 || !std::isfinite(ascent) || ascent < 0)
        return false;
    // One sign of riding is enough: a record with 0 m but an average of 150 W still counts.
    return distance > 0 || average > 0 || kilojoules > 0;
}

QJsonObject RideSummary::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), jsonout::uuidText(id));
    jsonout::putDouble(o, QStringLiteral("date"), date);
    o.insert(QStringLiteral("riderID"), jsonout::uuidText(riderID));
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("duration"), static_cast<qint64>(duration));
    jsonout::putDouble(o, QStringLiteral("distance"), distance);
    jsonout::putDouble(o, QStringLiteral("ascent"), ascent);
    o.insert(QStringLiteral("average"), static_cast<qint64>(average));
    o.insert(QStringLiteral("peak"), static_cast<qint64>(peak));
    o.insert(QStringLiteral("kilojoules"), static_cast<qint64>(kilojoules));
    jsonout::putOptionalInt(o, QStringLiteral("ftp"), ftp);
    o.insert(QStringLiteral("input"), input);
    jsonout::putOptionalString(o, QStringLiteral("mode"), mode);
    jsonout::putOptionalBool(o, QStringLiteral("workoutCompleted"), workoutCompleted);
    jsonout::putOptionalBool(o, QStringLiteral("customWorkout"), customWorkout);
    // The key is left out when there are no analytics, which fromJson accepts as absent.
    if (analytics)
        o.insert(QStringLiteral("analytics"), analytics->toJson());
    jsonout::putOptionalString(o, QStringLiteral("routeID"), routeID);
    jsonout::putOptionalString(o, QStringLiteral("routeName"), routeName);
    jsonout::putOptionalDouble(o, QStringLiteral("routeLength"), routeLength);
    jsonout::putOptionalDouble(o, QStringLiteral("routeOffset"), routeOffset);
    if (course)
        o.insert(QStringLiteral("course"), course->toJson());
    jsonout::putOptionalDouble(o, QStringLiteral("bestSprint"), bestSprint);
    jsonout::putOptionalBool(o, QStringLiteral("assisted"), assisted);
    jsonout::putOptionalInt(o, QStringLiteral("trafficReports"), trafficReports);
    return o;
}

// Fields are read into a local summary that is returned only if the nested objects parse and the
// reader reports no error at the end.
std::optional<RideSummary> RideSummary::fromJson(const QJsonValue &value, const RideWorld::RouteLoader &routes)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    JsonIn in(object);
    RideSummary s;
    s.id = in.requiredUuid(QStringLiteral("id"));
    s.date = in.requiredDouble(QStringLiteral("date"));
    s.riderID = in.requiredUuid(QStringLiteral("riderID"));
    s.title = in.requiredString(QStringLiteral("title"));
    s.duration = in.requiredInt(QStringLiteral("duration"));
    s.distance = in.requiredDouble(QStringLiteral("distance"));
    s.ascent = in.requiredDouble(QStringLiteral("ascent"));
    s.average = in.requiredInt(QStringLiteral("average"));
    s.peak = in.requiredInt(QStringLiteral("peak"));
    s.kilojoules = in.requiredInt(QStringLiteral("kilojoules"));
    s.ftp = in.optionalInt(QStringLiteral("ftp"));
    s.input = in.requiredString(QStringLiteral("input"));
    s.mode = in.optionalString(QStringLiteral("mode"));
    s.workoutCompleted = in.optionalBool(QStringLiteral("workoutCompleted"));
    s.customWorkout = in.optionalBool(QStringLiteral("customWorkout"));
    if (in.has(QStringLiteral("analytics"))) {
        s.analytics = RideAnalytics::fromJson(object.value(QStringLiteral("analytics")));
        // An absent key is fine, but one that is present and does not parse fails the summary
        // instead of being dropped silently.
        if (!s.analytics)
            return std::nullopt;
    }
    s.routeID = in.optionalString(QStringLiteral("routeID"));
    s.routeName = in.optionalString(QStringLiteral("routeName"));
    s.routeLength = in.optionalDouble(QStringLiteral("routeLength"));
    s.routeOffset = in.optionalDouble(QStringLiteral("routeOffset"));
    if (in.has(QStringLiteral("course"))) {
        // The loader is passed on because a course that is a saved route has to be looked up
        // through it.
        s.course = RideWorld::fromJson(object.value(QStringLiteral("course")), routes);
        if (!s.course)
            return std::nullopt;
    }
    s.bestSprint = in.optionalDouble(QStringLiteral("bestSprint"));
    s.assisted = in.optionalBool(QStringLiteral("assisted"));
    s.trafficReports = in.optionalInt(QStringLiteral("trafficReports"));
    if (!in.ok())
        return std::nullopt;
    return s;
}

// The hour figure is neither padded nor wrapped: 3725 gives 1:02:05, 3599 gives 59:59, and -5
// gives 00:00.
QString formatClock(std::int64_t seconds)
{
    const std::int64_t s = seconds < 0 ? 0 : seconds;
    // Pads to at least two digits with zeros, in base 10.
    const auto two = [](std::int64_t v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (s >= 3600)
        return QString::number(s / 3600) + QLatin1Char(':') + two((s / 60) % 60) + QLatin1Char(':') + two(s % 60);
    return two(s / 60) + QLatin1Char(':') + two(s % 60);
}

} // namespace pm
