#pragma once

#include "geometry/SceneMath.h"

namespace pm {

// The road at one course position: position, unit tangent (direction of travel), unit
// horizontal right vector and the lap phase (radians).
struct RoadFrame
{
    Float3 position;
    Float3 tangent;
    Float3 right;
    float phase = 0;

    // position + right x lateral + (0, height, 0)
    Float3 offsetPoint(float lateral, float height) const
    {
        return position + right * lateral + Float3{0, height, 0};
    }
};

} // namespace pm
