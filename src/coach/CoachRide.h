#pragma once

#include "coach/CoachFrame.h"

namespace pm {
struct Ride;
}

namespace pm::coach {

// The snapshot values of a live ride.
CoachRideState coachRideState(const pm::Ride &ride);

} // namespace pm::coach
