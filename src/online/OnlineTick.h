#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace pm {

struct Ride;

// The client's ride tick on the ride stream. Encoded only.
struct OnlineTick
{
    double distance = 0;  // m: distance ridden plus route offset; never beyond a route's length
    double speed = 0;     // m/s, at most 45; 0 while paused
    double soloSpeed = 0; // m/s, at most 45; 0 while paused
    double ascent = 0;    // m climbed in this ride
    std::int64_t watts = 0; // at most 4000, no lower bound; 0 while paused
    std::int64_t rpm = 0;   // at most 255, no lower bound; 0 while paused or without cadence
    QString bike;           // raw value of the club frame
    std::uint32_t color = 0; // 0xRRGGBB
    bool paused = false;
    std::optional<QString> design; // "" withdraws the design
    std::optional<double> latitude;  // together with longitude
    std::optional<double> longitude;
    std::optional<bool> friends;

    // The tick of a ride in progress; the four optional keys come back absent.
    static OnlineTick fromRide(const Ride &ride, bool paused);

    // The JSON object ("type" "tick" and the fields; absent optional keys left out).
    QJsonObject toJson() const;
    // Compact JSON bytes; absent when a number is not finite (such a tick is not sent).
    std::optional<QByteArray> encode() const;
};

} // namespace pm
