#pragma once

#include "ride/RideAnalytics.h"
#include "ride/RideWorld.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace pm {

// The history record of a finished ride.
struct RideSummary
{
    QUuid id;
    double date = 0; // seconds since 2001-01-01T00:00:00Z (the end of the ride)
    QUuid riderID;
    QString title;
    std::int64_t duration = 0; // s
    double distance = 0;       // m
    double ascent = 0;         // m
    std::int64_t average = 0;  // W
    std::int64_t peak = 0;     // W
    std::int64_t kilojoules = 0;
    std::optional<std::int64_t> ftp;
    QString input; // "Demo" or "Bluetooth"
    std::optional<QString> mode;
    std::optional<bool> workoutCompleted;
    std::optional<bool> customWorkout;
    std::optional<RideAnalytics> analytics;
    std::optional<QString> routeID;
    std::optional<QString> routeName;
    std::optional<double> routeLength;
    std::optional<double> routeOffset;
    std::optional<RideWorld> course;
    std::optional<double> bestSprint;
    std::optional<bool> assisted;
    std::optional<std::int64_t> trafficReports;

    bool operator==(const RideSummary &) const = default;

    QString courseName() const;
    QString courseID() const;
    // A real ride of that rider no later than the reference time (seconds since 2001).
    bool countsTowardProgress(const QUuid &riderId, double referenceTime) const;

    QJsonObject toJson() const;
    // `routes` finds the course when it is a saved route.
    static std::optional<RideSummary> fromJson(const QJsonValue &value, const RideWorld::RouteLoader &routes = {});
};

// "%d:%02d:%02d" from one hour up, otherwise "%02d:%02d"; negative counts as 0.
QString formatClock(std::int64_t seconds);

} // namespace pm
