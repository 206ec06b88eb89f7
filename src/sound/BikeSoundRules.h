#pragma once

#include "kit/ClubBike.h"
#include "kit/RiderKit.h"
#include "sound/BikeSoundFrame.h"
#include "sound/HubVoice.h"

#include <optional>

namespace pm {
struct Ride;
}

// What the bike sound reads of the rider's bike.
namespace pm::sound {

// Tread strength of a club frame's stock tyres: 0.55 for the six frames on knobby tyres, 0 for
// the eight on slicks.
double treadOf(ClubBike frame);

// Crank turns that make one wheel turn while the rider pedals on a freewheel (3 for kubikes,
// ardixRide and muellrad, 2 for the others).
double freewheelGearing(ClubBike frame);

// Wheel radius in metres.
double wheelRadius(ClubBike frame);

// The freehub voice named by a kit design under "hubs"; stock when absent or unknown.
HubVoice hubVoiceOf(const std::optional<RiderKit::Design> &design);

// The synthesiser's frame of a ride tick: the live ride, whether the coach speaks, the levels in
// force and the crank cadence of the pedal animation (rpm). shiftID 0 and harder false: the
// caller keeps its own. Built on the main thread.
BikeSoundFrame rideSoundFrame(const pm::Ride &ride, bool speaking, const BikeMix &mix, double cadence);

} // namespace pm::sound
