#pragma once

#include "kit/RiderKit.h"
#include "rider/RiderBody.h"

namespace pm {

// Thirteen girth factors of the rider figure (1 = the reference body), from the body factors
// and the kit's build or its "physique" design choice.
struct RiderAnatomy {
    float pelvis = 1, seat = 1, waist = 1, abdomen = 1, chest = 1, depth = 1, neck = 1, thigh = 1,
          calf = 1, arm = 1, forearm = 1, joint = 1, definition = 1;

    friend bool operator==(const RiderAnatomy &, const RiderAnatomy &) = default;

    static RiderAnatomy make(const RiderKit &kit, const RiderBody &body);
};

} // namespace pm
