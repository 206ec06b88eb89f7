#pragma once

#include <QList>

#include <cstdint>
#include <optional>
#include <utility>

namespace pm {

class RideWorld;

// The elevation profile of a lap or route as the course cards draw it: the heights along the
// course, the sprint segment, the marked position and the world's colour.
struct ProfileLine
{
    static constexpr int steps = 160;

    QList<double> levels; // steps + 1 heights evenly along the course: 0 lowest … 1 highest
    // The sprint segment of a lap world, as fractions of the lap; marked profiles only.
    std::optional<std::pair<double, double>> segment;
    std::optional<std::pair<double, double>> marker; // the marked position: fraction, height
    std::uint32_t rgb = 0;                           // the world's colour, 0xRRGGBB

    // The profile of `world`, marking `distance` metres along it when `marked`.
    static ProfileLine of(const RideWorld &world, bool marked, double distance);
};

// The fraction of the course the profile marks for a position; 0 for a course without length.
double profileFraction(const RideWorld &world, double distance);
// The world's profile colour, 0xRRGGBB.
std::uint32_t profileColor(const RideWorld &world);

} // namespace pm
