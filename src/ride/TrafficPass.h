#pragma once

#include "ride/TrafficCar.h"

#include <optional>

namespace pm {

// A car passing the rider. Its age drives the whole choreography: 2 x approach metres behind
// at age 0, level with the rider at 2 s, lane change 2.7-4.35 s, gone at 21 s.
struct TrafficPass
{
    int id = 0;
    TrafficCar car;
    // Closing speed (m/s) while the car comes up from behind; 5.8-7.3.
    double approach = 5.8;
    // Lateral offset (m, along the road's right vector) of the line the car cuts into; 1.34-1.90.
    double returnLane = 1.34;
    double age = 0;
    std::optional<double> reportedAt;

    static constexpr double honkAge = 1.85;
    static constexpr double endAge = 21.0;
    static constexpr double reportFrom = 3.2;
    static constexpr double reportUntil = 15.2;

    // Longitudinal offset (m) of the car from the rider along the road; negative behind.
    double offset() const;
    // Lateral offset (m) along the road's right vector: -1.79 until 2.7 s, returnLane from 4.35 s.
    double lateral() const;
    // Heading relative to the road (rad), positive while moving toward the road's right.
    double yaw(double riderSpeed) const;

    friend bool operator==(const TrafficPass &, const TrafficPass &) = default;
};

} // namespace pm
