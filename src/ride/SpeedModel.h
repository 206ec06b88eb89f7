#pragma once

#include "ride/Mode.h"
#include "ride/RoadSurface.h"
#include "ride/SpeedSettings.h"

#include <QString>

namespace pm {

struct RideWeather;

struct Rider;

// Rider plus bike as one point mass on a road of given grade: power at the rear wheel against
// gravity, rolling, bearing friction and air drag, the push capped by tyre grip.
struct SpeedModel
{
    static constexpr double gravityAcceleration = 9.80665; // m/s²
    static constexpr double draftingFactor = 0.78;
    static constexpr double windFactor = 0.75;

    // The air at the rider's place.
    struct Air
    {
        double density = 1.225; // kg/m³
        double headwind = 0;    // m/s along the heading, positive against the rider
        double crosswind = 0;   // m/s across the heading
        double wetRolling = 0;  // extra rolling coefficient of a wet road
        bool operator==(const Air &) const = default;
    };

    // The force terms at one grade.
    struct Forces
    {
        double gravity = 0;
        double rolling = 0;
        double traction = 0;
        double inertia = 0;
        double density = 0;
        double headwind = 0;
        double crosswind = 0;
        double wetRolling = 0;
        double aero = 0;
        double alongWind = 0;
        double crossSquare = 0;
    };

    // One integration step: end speed (m/s), distance (m), braking (always 0 here).
    struct Step
    {
        double speed = 0;
        double distance = 0;
        double braking = 0;
    };

    double mass = 0;         // kg, rider plus bike
    double bikeKg = 0;       // kg
    double rotatingMass = 0; // kg
    double cda = 0;          // m²
    double crr = 0;
    double efficiency = 1;
    SpeedSettings::Position position = SpeedSettings::Position::hoods;
    SpeedSettings::PowerMeter meter = SpeedSettings::PowerMeter::crank;
    RoadSurface surface = RoadSurface::paved;
    QString tyre;

    bool operator==(const SpeedModel &) const = default;

    // The model of a rider on the rider's bike for a ride from this input.
    static SpeedModel make(const Rider &rider, RideInput input);

    // The air: standard atmosphere at the elevation without weather, else from the reading.
    // The heading is in radians clockwise from north, like the wind direction.
    static Air air(const RideWeather *weather, double elevation, double heading);
    Forces forces(bool drafting, double grade, const Air &air) const;
    // The resistance at a speed.
    static double resistance(const Forces &forces, double speed);
    // Implicit midpoint step from speed v0 with power P at the rear wheel over dt.
    static Step step(double speed, double power, double dt, const Forces &forces);

    // The drag-area estimate from body size and position (not automatic).
    static double estimatedCda(double weightKg, double heightCm, SpeedSettings::Position position);
};

} // namespace pm
