#pragma once

#include <array>

// The power-zone rule shared by every screen: the zone index 0…6 of a power ratio
// (watts divided by FTP). Screens print the zone as "Z" followed by index + 1.
namespace pm::ui {

inline constexpr std::array<double, 6> zoneThresholds{0.55, 0.75, 0.90, 1.05, 1.20, 1.50};
inline constexpr int zoneCount = 7;

// The position of the first threshold the ratio lies strictly below; 6 when it lies below none,
// which includes a ratio that is not a number.
int powerZone(double ratio);

} // namespace pm::ui
