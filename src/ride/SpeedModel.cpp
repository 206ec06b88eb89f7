/*
 * Turns a rider's bike, body and settings into a point-mass model and moves it along the road in
 * time steps. make() fixes masses and coefficients, air() derives density and wind, and forces()
 * merges both with the grade into terms that hold for a whole step. step() then solves for the new
 * speed, calling resistance() at each trial speed. It sees only the Forces passed in, so these
 * must be rebuilt when grade, air or drafting changes.
 */
#include "ride/SpeedModel.h"

#include "ride/BikePhysicsProfile.h"
#include "ride/Rider.h"
#include "ride/RideWeather.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm {

double SpeedModel::estimatedCda(double weightKg, double heightCm, SpeedSettings::Position position)
{
    // At 75 kg and 178 cm the size is 1, which on the hoods gives 0.28 + 0.04 = 0.32 m².
    double size = std::pow(weightKg / 75, 0.425) * std::pow(heightCm / 178, 0.725);
    // The negated comparison also catches a NaN size.
    if (!(size >= 0.55))
        size = 0.55;
    if (size > 1.85)
        size = 1.85;
    double k = 0.28;
    switch (position) {
    case SpeedSettings::Position::upright: k = 0.36000000000000004; break;
    case SpeedSettings::Position::automatic:
    case SpeedSettings::Position::hoods: k = 0.28; break;
    case SpeedSettings::Position::drops: k = 0.24999999999999997; break;
    case SpeedSettings::Position::aero: k = 0.21; break;
    }
    return size * k + 0.04;
}

SpeedModel SpeedModel::make(const Rider &rider, RideInput input)
{
    const RiderKit kit = rider.kit.value_or(RiderKit{});
    const BikePhysicsProfile profile = bikePhysicsProfile(kit);
    const SpeedSettings settings = rider.speedSettings.value_or(SpeedSettings{});

    SpeedModel model;
    model.position = settings.position;
    // Resolved before the drag estimate, so the model holds a concrete posture.
    if (model.position == SpeedSettings::Position::automatic) {
        model.position = hasFlatBars(kit.design, kit.clubBike) ? SpeedSettings::Position::upright
                                                                       : SpeedSettings::Position::hoods;
    }
    if (const auto tyre = BikeTyre::forDesign(kit.design))
        model.tyre = tyre->name;
    else
        model.tyre = QStringLiteral("Stock ") + QString::number(stockTyreMillimetres(kit.clubBikeOrDefault()))
                     + QStringLiteral(" mm");

    const double height = rider.bodyProfile ? static_cast<double>(rider.bodyProfile->height) : 178.0;
    model.cda = settings.cda ? *settings.cda : estimatedCda(rider.weight, height, model.position);

    if (settings.crr) {
        model.crr = *settings.crr;
    } else {
        switch (settings.surface) {
        case RoadSurface::paved: model.crr = profile.crrPaved; break;
        case RoadSurface::hardpack: model.crr = profile.crrHardpack; break;
        case RoadSurface::loose: model.crr = profile.crrLoose; break;
        }
    }

    // The hub setting counts only for Bluetooth input; other rides get the crank meter and the
    // profile's drivetrain efficiency.
    if (input == RideInput::bluetooth && settings.meter == SpeedSettings::PowerMeter::hub) {
        model.meter = SpeedSettings::PowerMeter::hub;
        model.efficiency = 1.0;
    } else {
        model.meter = SpeedSettings::PowerMeter::crank;
        model.efficiency = profile.drivetrain;
    }
    model.bikeKg = settings.bikeKg ? *settings.bikeKg : profile.mass;
    model.mass = model.bikeKg + rider.weight;
    model.rotatingMass = profile.rotatingMass;
    model.surface = settings.surface;
    return model;
}

SpeedModel::Air SpeedModel::air(const RideWeather *weather, double elevation, double heading)
{
    Air air;
    if (!weather) {
        double h = elevation;
        if (std::isnan(h) || h < -500)
            h = -500;
        if (h > 9000)
            h = 9000;
        air.density = 1.225 * std::pow(1 - 0.0065 * h / 288.15, 4.25588);
        return air;
    }
    double density = weather->pressure * 100 / ((weather->temperature + 273.15) * 287.05);
    // std::clamp would hand a NaN through unchanged.
    if (std::isnan(density))
        density = 0.55;
    air.density = std::clamp(density, 0.55, 1.55);
    // A reading without a usable wind speed or direction counts as still air.
    if (std::isfinite(weather->wind) && std::isfinite(weather->from)) {
        // A 4 m/s wind from 90° on a northward heading gives no headwind and 0.75 × 4 = 3 m/s of
        // crosswind.
        const double a = weather->from * std::numbers::pi / 180 - (std::isfinite(heading) ? heading : 0.0);
        air.headwind = windFactor * weather->wind * std::cos(a);
        air.crosswind = windFactor * weather->wind * std::sin(a);
    }
    if (weather->precipitation > 0) {
        const int code = weather->code;
        const bool snow = (code >= 71 && code <= 77) || (code >= 85 && code <= 86);
        air.wetRolling = snow ? 0.003 : 0.0007;
    }
    return air;
}

SpeedModel::Forces SpeedModel::forces(bool drafting, double grade, const Air &air) const
{
    const double s = grade / 100;
    const double r = std::hypot(1.0, s);
    // Dividing by r applies the cosine of the slope: 85 kg at 5 % presses with about 833 N, and
    // gravity pulls back with about 42 N.
    const double normal = mass * gravityAcceleration / r;
    Forces f;
    f.gravity = s * normal;
    f.rolling = (crr + air.wetRolling) * normal;
    f.traction = normal * (air.wetRolling > 0 ? 0.35 : 0.5);
    f.inertia = mass + rotatingMass;
    f.density = air.density;
    f.headwind = air.headwind;
    f.crosswind = air.crosswind;
    f.wetRolling = air.wetRolling;
    f.aero = 0.5 * air.density * cda * (drafting ? draftingFactor : 1.0);
    f.alongWind = air.headwind / r;
    const double across = air.headwind * s / r;
    f.crossSquare = air.crosswind * air.crosswind + across * across;
    return f;
}

double SpeedModel::resistance(const Forces &f, double u)
{
    // The relative speed keeps its sign, so a tailwind faster than the rider pushes instead of
    // braking.
    const double relative = u + f.alongWind;
    return 0.091 + 0.0087 * u + f.gravity + f.rolling
           + f.aero * relative * std::sqrt(relative * relative + f.crossSquare);
}

namespace {

// Adds the push of power P over the implicit step k to the coasting speed m.
double withPush(double m, double k, double power, double traction)
{
    // The positive root of x = m + k * power / x; the second form avoids cancellation when m is
    // negative.
    const double root = m >= 0 ? (m + std::sqrt(m * m + 4 * k * power)) / 2
                               : 2 * k * power / (std::sqrt(m * m + 4 * k * power) - m);
    return std::min(m + k * traction, root);
}

} // namespace

SpeedModel::Step SpeedModel::step(double v0, double power, double dt, const Forces &f)
{
    if (!(dt > 0))
        return {v0, 0, 0};
    // A standing bike without power stays put unless the slope outweighs rolling and the constant
    // 0.091 N; otherwise it starts to roll.
    if (v0 == 0 && power <= 0 && f.gravity + f.rolling + 0.091 >= 0)
        return {0, 0, 0};
    // Half the step over the inertia, because the loop looks for the speed at mid-step.
    const double h = dt / (2 * f.inertia);
    double u = v0;
    double mid = 0;
    for (int round = 1; round <= 5; ++round) {
        double m = v0 - h * resistance(f, u);
        if (power > 0)
            m = withPush(m, h, power, f.traction);
        if (std::abs(m - u) < 1e-10) {
            mid = m;
            break;
        }
        u = std::max(m, 0.0);
        if (round == 5)
            mid = std::max(m, 0.0);
    }
    // Near standstill power / speed changes too steeply for the midpoint rule, so a backward Euler
    // step over the full dt replaces it, unless grip is what limits the push. Distance then uses
    // the mean of start and end speed.
    if (power > 0 && mid * mid < h * power && power < mid * f.traction) {
        const double H = 2 * h;
        double w = 0;
        u = mid;
        for (int round = 0; round < 3; ++round) {
            w = v0 - H * resistance(f, u);
            w = withPush(w, H, power, f.traction);
            u = std::max(w, 0.0);
        }
        const double v1 = std::max(w, 0.0);
        return {v1, (v0 + v1) / 2 * dt, 0};
    }
    // The end speed mirrors the start about the midpoint: 5 m/s with a midpoint of 5.1 ends at
    // 5.2.
    if (2 * mid > v0)
        return {2 * mid - v0, mid * dt, 0};
    const double a = v0 / 2;
    double r = resistance(f, a);
    if (power > 0)
        r -= f.traction;
    // The bike stops within the step, so distance covers only the braking time, at the mean speed
    // v0 / 2.
    const double t = r > 0 ? std::min(f.inertia * v0 / r, dt) : dt;
    return {0, a * t, 0};
}

} // namespace pm
