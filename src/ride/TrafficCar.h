#pragma once

#include "ride/Vec3.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace pm {

struct LandscapeRandom;

// One car passing the rider: body kind, paint, plate and the fixed trim of every car. Its mesh
// is built by the scene (scene/TrafficCarMesh.h).
struct TrafficCar
{
    enum class Body : int { hatch = 0, wagon = 1, suv = 2 };
    static constexpr std::array<Body, 3> allBodies{Body::hatch, Body::wagon, Body::suv};
    // The body of a raw value; none outside 0-2.
    static std::optional<Body> bodyFromRaw(int raw);

    static constexpr std::array<std::uint32_t, 7> paints{0xFFAF13, 0xE54035, 0x2175EF, 0xECEFE9,
                                                        0x27BA95, 0xB46AEE, 0x53667E};

    Body body = Body::hatch;
    std::uint32_t paint = paints[0];
    QString plate = QStringLiteral("RV 01");
    std::uint32_t ink = 0x121B2C;
    std::uint32_t rubber = 0x202838;
    std::uint32_t metal = 0xC3D2DB;
    std::array<float, 2> signs{-1.0f, 1.0f};

    // A new car from three draws of the traffic flow's random source: body, paint, plate number.
    static TrafficCar random(LandscapeRandom &random);
    // "RV %02d" for a plate number 1-99.
    static QString plateText(int number);

    // Wheel centres in car coordinates (x across, y up, front at -z): front -x, front +x,
    // rear -x, rear +x (the wheel joints 5, 6, 7, 8 of the car mesh).
    std::array<Vec3f, 4> wheelCenters() const;
    // Rolling radius of the body kind.
    float wheelRadius() const;

    friend bool operator==(const TrafficCar &a, const TrafficCar &b)
    {
        return a.body == b.body && a.paint == b.paint && a.plate == b.plate && a.ink == b.ink &&
               a.rubber == b.rubber && a.metal == b.metal && a.signs == b.signs;
    }
};

size_t qHash(const TrafficCar &car, size_t seed = 0);

} // namespace pm
