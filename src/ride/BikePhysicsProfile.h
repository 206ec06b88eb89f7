#pragma once

#include "kit/BikeParts.h"
#include "kit/ClubBike.h"
#include "kit/RiderKit.h"

#include <optional>

namespace pm {

// One tyre band: width, mass of one tyre and the rolling coefficients per surface.
struct TyreProfile
{
    double tyreWidth = 0; // m (whole millimetres / 1000)
    double tyreMass = 0;  // kg
    double crrPaved = 0;
    double crrHardpack = 0;
    double crrLoose = 0;
    bool operator==(const TyreProfile &) const = default;
};

// One wheel with its tyre.
struct WheelPhysics
{
    double mass = 0;         // kg
    double rotatingMass = 0; // kg (moment of inertia / radius²)
    bool operator==(const WheelPhysics &) const = default;
};

// What the speed model needs of the rider's bike.
struct BikePhysicsProfile
{
    double mass = 0;         // kg, loaded bike
    double rotatingMass = 0; // kg, both wheels
    double drivetrain = 0;   // efficiency
    double tyreWidth = 0;    // m
    double tyreMass = 0;     // kg
    double crrPaved = 0;
    double crrHardpack = 0;
    double crrLoose = 0;
    bool operator==(const BikePhysicsProfile &) const = default;
};

enum class WheelSide { front, rear };

BikePhysicsProfile bikePhysicsProfile(const RiderKit &kit);
TyreProfile tyreProfile(ClubBike frame, const std::optional<BikeTyre> &tyre);
// With no kit it prices the frame's stock wheel.
WheelPhysics wheelPhysics(ClubBike frame, const RiderKit *kit, WheelSide side, double tyreWidth, double tyreMass);
double extrasMass(ClubBike frame, const std::optional<DesignDictionary> &design);

// Per-frame constants.
double frameBaseMass(ClubBike frame);
int stockTyreMillimetres(ClubBike frame);
float stockRimDepth(ClubBike frame);
bool hasClassicWheels(ClubBike frame);
double drivetrainEfficiency(ClubBike frame);

// Flat bars decide the automatic riding position: the design's "bars" when present, else the
// frame (kubikes and muellrad; no frame counts as terraRace).
bool hasFlatBars(const std::optional<DesignDictionary> &design, const std::optional<ClubBike> &frame);

} // namespace pm
