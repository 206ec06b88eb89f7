#pragma once

#include "rider/RiderBody.h"

namespace pm {

// The rider on the bike. Holds the segment proportions the pose and the rider mesh share.
struct Cyclist {
    struct Proportions {
        float torso = 1;        // length factor
        float arm = 1;          // length factor
        float shoulder = 0.169f; // half the shoulder width, m
        float hip = 0.086f;      // half the distance between the hip joints, m

        friend bool operator==(const Proportions &, const Proportions &) = default;

        static Proportions of(const RiderBody &body);
    };
};

} // namespace pm
