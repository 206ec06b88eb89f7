/*
 * Derives the girth factors as weighted sums around 1. A build offset, taken from the design's
 * physique or else from the kit's build, is combined with the four body factors, and the thinner
 * parts get a lower limit.
 */
#include "rider/RiderAnatomy.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

// A lower limit replaces a smaller value and a value that is not a number.
float atLeast(float v, float lo) { return std::isnan(v) || v < lo ? lo : v; }

} // namespace

RiderAnatomy RiderAnatomy::make(const RiderKit &kit, const RiderBody &body)
{
    const float S = body.stature, M = body.mass, F = body.softness, U = body.muscle;

    // Stays empty for a missing or unrecognized physique, and the kit's build then decides.
    std::optional<float> physique;
    QString physiqueName;
    if (kit.design) {
        physiqueName = kit.design->value(QStringLiteral("physique"));
        if (physiqueName == QLatin1StringView("Slim"))
            physique = -0.13f;
        else if (physiqueName == QLatin1StringView("Athletic"))
            physique = 0.04f;
        else if (physiqueName == QLatin1StringView("Stocky"))
            physique = 0.09f;
        else if (physiqueName == QLatin1StringView("Strong"))
            physique = 0.17f;
    }
    float V;
    if (physique) {
        V = *physique;
    } else {
        switch (kit.build) {
        case RiderKit::Build::lean: V = -0.13f; break;
        case RiderKit::Build::broad: V = 0.13f; break;
        case RiderKit::Build::regular:
        default: V = 0; break;
        }
    }
    // Waist and abdomen use their own offset. "Stocky" gets 0.18 rather than 0.68 · 0.09 = 0.061,
    // and "Athletic" narrows the waist although its V is positive.
    float B;
    if (physique && physiqueName == QLatin1StringView("Stocky"))
        B = 0.18f;
    else if (physique && physiqueName == QLatin1StringView("Athletic"))
        B = -0.08f;
    else
        B = 0.68f * V;

    const float X = 0.46f * (S - 1);
    // R is 0 for light, lean bodies, so girth grows faster above the reference than it shrinks
    // below it.
    const float R = std::max(0.0f, 0.65f * M + 0.35f * F);

    RiderAnatomy a;
    a.pelvis = 1 + X + 0.44f * V + 0.098f * M + 0.046f * F + 0.099f * R;
    a.seat = 1 + 0.46f * X + 0.26f * V + 0.077f * M + 0.038f * F + 0.08f * R;
    // The limit matters when reductions add up: "Slim" with stature 0.85 and mass and softness at
    // −0.9 sums to about 0.59 and is raised to 0.78.
    a.waist = atLeast(1 + X + B + 0.167f * M + 0.113f * F + 0.119f * R, 0.78f);
    a.abdomen = atLeast(1 + X + 0.82f * B + 0.193f * M + 0.169f * F + 0.157f * R, 0.79f);
    a.chest = 1 + X + 0.78f * V + 0.072f * M + 0.044f * U + 0.042f * R;
    a.depth = 1 + X + 0.61f * V + 0.113f * M + 0.046f * U + 0.071f * R;
    a.neck = 1 + 0.52f * X + 0.27f * V + 0.052f * M + 0.04f * R;
    a.thigh = atLeast(1 + X + 0.56f * V + 0.115f * M + 0.068f * U + 0.1f * R, 0.79f);
    a.calf = atLeast(1 + X + 0.45f * V + 0.074f * M + 0.075f * U + 0.058f * R, 0.78f);
    a.arm = atLeast(1 + X + 0.68f * V + 0.094f * M + 0.118f * U + 0.091f * R, 0.75f);
    a.forearm = atLeast(1 + X + 0.48f * V + 0.062f * M + 0.093f * U + 0.079f * R, 0.79f);
    a.joint = 1 + 0.68f * X + 0.24f * V + 0.041f * M;
    // With both factors within −1…1 this stays between 0.26 and 1.74.
    a.definition = 1 + 0.31f * U - 0.43f * F;
    return a;
}

} // namespace pm
