/*
 * Scales the segment proportions linearly from the body factors. Stature 1 with the other factors
 * at 0 reproduces the field defaults, and stature 1.1 gives torso 1.08 and arm 1.083.
 */
#include "rider/Cyclist.h"

namespace pm {

Cyclist::Proportions Cyclist::Proportions::of(const RiderBody &body)
{
    const float S = body.stature, M = body.mass, F = body.softness, U = body.muscle;
    Proportions p;
    p.torso = 1 + 0.8f * (S - 1);
    p.arm = 1 + 0.83f * (S - 1);
    p.shoulder = 0.169f * (1 + 0.56f * (S - 1) + 0.045f * U + 0.032f * M);
    p.hip = 0.086f + 0.029f * (S - 1) + 0.007f * M + 0.004f * F;
    return p;
}

} // namespace pm
