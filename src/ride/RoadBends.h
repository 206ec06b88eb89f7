#pragma once

#include "ride/RoadSurface.h"

#include <limits>

namespace pm {

class RealTrack;

// Corner limits on an imported route: the largest speed² in the bend at the rider's 8-m cell,
// and the largest speed² from which the rider can still brake for every bend of the next 256 m.
struct RoadBends
{
    static constexpr double infinity = std::numeric_limits<double>::infinity();

    double center = -infinity; // m, the cell (multiple of 8 m) the limits belong to
    double lateral = 0;        // m/s², grip · wet factor
    double local = infinity;   // m²/s²
    double upcoming = infinity; // m²/s²

    bool operator==(const RoadBends &) const = default;

    // Recomputes the limits when the rider entered another cell or the conditions changed.
    void update(const RealTrack &route, RoadSurface surface, double position, double wet);

    // The lateral grip of a surface (friction coefficient · g) and the wet factor.
    static double grip(RoadSurface surface);
    static double wetFactor(double wet);
};

} // namespace pm
