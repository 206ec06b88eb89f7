#pragma once

#include <QJsonObject>

#include <cstdint>
#include <optional>

namespace pm {

// One whole second of a ride.
struct RidePoint
{
    std::int64_t second = 0; // 1, 2, 3, …
    std::int64_t watts = 0;
    std::optional<std::int64_t> cadence;
    std::optional<std::int64_t> heart;
    double distance = 0; // m since the start
    double speed = 0;    // m/s
    double grade = 0;    // %
    std::optional<std::int64_t> gear; // only when the second had no block target
    std::optional<std::int64_t> erg;  // the block target of that second

    bool operator==(const RidePoint &) const = default;

    QJsonObject toJson() const;
    static std::optional<RidePoint> fromJson(const QJsonValue &value);
};

} // namespace pm
