#pragma once

#include "kit/ClubBike.h"
#include "kit/RiderKit.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace pm {

// One remote rider of the online pack, ready to draw. Equality is memberwise in field order,
// the floats by plain floating-point equality: the scene skips a redraw when nothing changed.
struct PackPose
{
    QString id;
    QString name;
    ClubBike model = ClubBike::terraRace; // the frame to draw
    std::uint32_t color = 0;              // 0xRRGGBB jersey
    std::optional<RiderKit> kit;          // the rider's shared design
    bool green = false;                   // sprint jersey
    float gap = 0;                        // metres along the course from the local rider, positive ahead
    float lane = 0;                       // sideways offset from the course line, m
    float phase = 0;                      // crank angle, 0 ≤ phase < 2π
    float roll = 0;                       // wheel angle, 0 ≤ roll < 2π
    float activity = 0;                   // cadence / 90, at most 1.6
    float effort = 0;                     // power / 245
    float speed = 0;                      // m/s

    friend bool operator==(const PackPose &, const PackPose &) = default;
};

} // namespace pm
