#pragma once

#include "ride/RidePoint.h"

#include <QJsonObject>
#include <QList>

#include <cstdint>
#include <optional>

namespace pm {

// Per-ride figures stored with a finished ride: best average powers, the fastest complete lap
// and the number of complete laps.
struct RideAnalytics
{
    std::optional<std::int64_t> best5s;
    std::optional<std::int64_t> best1min;
    std::optional<std::int64_t> best5min;
    std::optional<std::int64_t> best20min;
    std::optional<double> bestLap; // s
    std::int64_t laps = 0;

    bool operator==(const RideAnalytics &) const = default;

    // The laps of a ride on a loop of length L started `offset` metres past the line.
    struct LapResult
    {
        std::int64_t count = 0;
        // The fastest lap, present when count ≥ 1.
        std::optional<double> fastestStart;    // s from the ride start
        std::optional<double> fastestDuration; // s
        std::optional<double> fastestDistance; // m from the ride start
    };

    // Best average power over n samples of consecutive seconds, rounded; absent when no run of
    // n consecutive seconds exists.
    static std::optional<std::int64_t> bestAverage(int n, const QList<RidePoint> &samples);
    // (`laps` of the record names the count, so the scan is called lapsOf.)
    static LapResult lapsOf(const QList<RidePoint> &samples, double lapLength, double offset);
    // The record of a finished ride from its samples, lap length and start offset.
    static RideAnalytics make(const QList<RidePoint> &samples, double lapLength, double offset);

    QJsonObject toJson() const;
    static std::optional<RideAnalytics> fromJson(const QJsonValue &value);
};

} // namespace pm
