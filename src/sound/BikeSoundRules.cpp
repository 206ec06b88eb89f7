/*
 * Condenses a live ride into the plain values the synthesiser reads. Small lookups map a club
 * frame to its tread, gearing and wheel radius, and a kit design to its hub; rideSoundFrame joins
 * them with the ride's speed, wind, weather and power. Speed and cadence must be cleaned first,
 * because air speed, freewheeling, braking and load are worked out from the cleaned values.
 */
#include "sound/BikeSoundRules.h"

#include "bike/BikeRunningGear.h"
#include "kit/BikeParts.h"
#include "ride/Ride.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm::sound {

double treadOf(ClubBike frame)
{
    switch (frame.value()) {
    case ClubBike::terraRace:
    case ClubBike::brff:
    case ClubBike::backroadAL:
    case ClubBike::lavender:
    case ClubBike::muellrad:
    case ClubBike::kubikes:
        return 0.55;
    case ClubBike::stahlmaschine:
    case ClubBike::retro:
    case ClubBike::falkner:
    case ClubBike::ajcpt3:
    case ClubBike::vanyon:
    case ClubBike::huso:
    case ClubBike::ardixRide:
    case ClubBike::intec:
        return 0;
    }
    return 0;
}

double freewheelGearing(ClubBike frame)
{
    return (frame == ClubBike::kubikes || frame == ClubBike::ardixRide || frame == ClubBike::muellrad) ? 3 : 2;
}

double wheelRadius(ClubBike frame) { return double(frame.frameGeometry().wheelRadius); }

HubVoice hubVoiceOf(const std::optional<RiderKit::Design> &design)
{
    if (!design)
        return HubVoice::stock;
    const auto it = design->constFind(QStringLiteral("hubs"));
    if (it == design->cend())
        return HubVoice::stock;
    return hubVoiceFromRawValue(*it).value_or(HubVoice::stock);
}

BikeSoundFrame rideSoundFrame(const pm::Ride &ride, bool speaking, const BikeMix &mix, double cadence)
{
    BikeSoundFrame f;
    // 1. Kit and frame.
    const std::optional<RiderKit> &kit = ride.rider.kit;
    const std::optional<RiderKit::Design> design = kit ? kit->design : std::nullopt;
    // Without a kit the frame is built as for terraRace, so the radius, gearing and chainring
    // lookups still have a club frame to work from.
    const ClubBike club = kit ? kit->clubBikeOrDefault() : ClubBike(ClubBike::terraRace);
    // 2. Tread: a catalogue tyre decides, else the frame.
    if (const std::optional<BikeTyre> tyre = BikeTyre::forDesign(design))
        f.tread = tyre->knobby ? 1 : 0;
    else
        f.tread = treadOf(club);
    // 3–4. Speed and cadence.
    f.speed = (std::isfinite(ride.speed) && ride.speed > 0) ? ride.speed : 0;
    // The finite test comes first because clamp would pass a NaN on into the sums below.
    f.rpm = std::isfinite(cadence) ? std::clamp(cadence, 0.0, 300.0) : 0;
    // 5–6. Wind at the course position, without drafting.
    const SpeedModel::Forces forces = ride.forces(ride.stepPosition(), false);
    const double head = std::isfinite(forces.headwind) ? forces.headwind : 0;
    const double cross = std::isfinite(forces.crosswind) ? forces.crosswind : 0;
    // Standing still gives no air noise, even in a wind. At 10 m/s with 3 ahead and 4 across, this
    // is hypot(13, 4), about 13.6 m/s.
    f.airSpeed = f.speed > 0 ? std::hypot(f.speed + head, cross) : 0;
    // 7. Freewheeling.
    const double r = wheelRadius(club);
    // Wheel turns per second less those the cranks account for. At 10 m/s, with a 0.34 m radius,
    // 60 rpm and gearing 2, that is 4.68 - 2 = 2.68. While the rider drives the wheel the field
    // keeps its default 0.
    if (ride.watts < 4 || (f.rpm == 0 && ride.rpm.has_value()))
        f.freewheelRPS = std::max(0.0, f.speed / (2 * std::numbers::pi * r) - f.rpm / 60 * freewheelGearing(club));
    // 8. Wet road.
    if (forces.wetRolling > 0) {
        const double rain = ride.weather && std::isfinite(ride.weather->precipitation) ? ride.weather->precipitation : 0;
        // A wet road without rain still counts 0.35; precipitation of 1 gives 0.75, and from 1.625
        // the value stays at 1.
        f.wet = ride.weather ? std::min(1.0, 0.35 + 0.4 * rain) : 0.35;
    }
    // 9–12. Brakes, chainring, surface and hub.
    f.brake = f.speed > 0 && std::isfinite(ride.brakeWatts) ? std::clamp(ride.brakeWatts / 500, 0.0, 1.0) : 0;
    f.teeth = BikeRunningGear::chainringTeeth(club);
    f.surface = ride.physics.surface;
    f.hub = hubVoiceOf(design);
    // 13. Pedal torque relative to 45 N·m, with the cadence floored at 30 rpm.
    f.load = std::min(double(ride.watts) * 30 / (std::numbers::pi * std::max(f.rpm, 30.0)) / 45, 1.0);
    // 14.
    f.solo = false;
    f.speaking = speaking;
    f.mix = mix;
    return f;
}

} // namespace pm::sound
