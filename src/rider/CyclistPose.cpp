/*
 * Computes the joint matrices of one frame from crank angle, effort, body and bike geometry. The
 * hips sit on the lifted saddle, the torso lean is solved so that the arms reach the grips, and
 * skeleton() then bends each leg and arm between its two fixed ends. The work is done in bike
 * space; multiplying by B on the left carries it into the world. saddleLift feeds both the hip
 * position and legLengths, so leg length follows saddle height.
 */
#include "rider/Cyclist.h"
#include "bike/BikeRunningGear.h"
#include "rider/RiderMath.h"

#include <algorithm>
#include <cmath>

namespace pm {

using namespace rmath;

namespace {

Float3 f3(FrameGeometry::Point p) { return {p.x, p.y, p.z}; }

// Frame with origin o and the given y axis; z and x follow from the bike's x axis.
Float4x4 boneFrame(Float3 o, Float3 y)
{
    // y need not have unit length, but it must not be parallel to the x axis, where the cross
    // product vanishes.
    const Float3 z = normalize(cross(Float3{1, 0, 0}, y));
    const Float3 x = normalize(cross(y, z));
    return Float4x4::fromAxes(o, x, y, z);
}

} // namespace

Float3 Cyclist::saddleLift(const FrameGeometry &g, float stature)
{
    const Float3 v = f3(g.seatTop) - f3(g.seatJoint);
    // The first term keeps the seat top at least 6 cm above the seat joint. With v.y = 0.15,
    // stature 1.1 raises it by 0.068, while stature 0.85 asks for −0.102 and gets only −0.09.
    const float rise = std::max(0.06f - v.y, 0.68f * (stature - 1));
    // A tube without height cannot be scaled by rise / v.y. The negated comparison also catches a
    // v.y that is not a number.
    if (!(std::abs(v.y) > 1e-6f) || !std::isfinite(rise))
        return {};
    // Scaling the whole vector makes the vertical part equal to rise and moves the seat along the
    // tube.
    return v * (rise / v.y);
}

std::pair<float, float> Cyclist::legLengths(const FrameGeometry &g, float stature)
{
    const Float3 seat = f3(g.saddle) + saddleLift(g, stature);
    // The ankle with the pedal at its lowest point, using the same 0.101 and 0.094 offsets as
    // pose() but no foot tilt.
    const Float3 foot = f3(g.bottomBracket) - Float3{0, g.crankLength, 0} + Float3{0, 0.101f, 0.094f};
    // The extra 4.1% keeps the knee bent at full extension. A distance of 0.8 m gives L = 0.833,
    // split into about 0.422 and 0.411.
    const float L = 1.041f * length(foot - seat);
    return {0.507f * L, 0.493f * L};
}

// Two-bone solver: r is the root, t the target, a and b the bone lengths, and h a direction (not a
// point) toward which the joint bends.
Cyclist::Skeleton Cyclist::skeleton(Float3 r, Float3 t, float a, float b, Float3 h)
{
    // A target on the root would leave no direction: keep a tiny reach straight down.
    float g = length(t - r);
    Float3 u = g > 1e-6f ? (t - r) * (1.0f / g) : Float3{0, -1, 0};
    if (!(g > 1e-6f))
        g = 1e-6f;
    // The law of cosines gives e, the distance along the root-target line to the foot of the
    // joint, and k, the joint's distance from that line. For a = b = 0.5 and g = 0.8, e is 0.4 and
    // k is 0.3. The floor keeps k at 1 cm or more, so a target out of reach still yields a real
    // root and a bend direction.
    const float e = (a * a - b * b + g * g) / (2 * g);
    const float k = std::sqrt(std::max(a * a - e * e, 0.0001f));
    const Float3 p = normalize(h - u * dot(h, u));
    const Float3 m = r + u * e + p * k;

    Skeleton s;
    // Dividing by the nominal length instead of normalizing lets the y axis stretch when the
    // target is too far. With a = b = 0.5 and g = 1.2 its length is about 1.2, so the bone still
    // spans the gap.
    s.upper = boneFrame(r, a > 0 ? (m - r) * (1.0f / a) : Float3{});
    s.lower = boneFrame(m, b > 0 ? (t - m) * (1.0f / b) : Float3{});
    s.joint = boneFrame(m, normalize(normalize(m - r) + normalize(t - m)));
    return s;
}

std::vector<Float4x4> Cyclist::pose(const PoseInput &in)
{
    const FrameGeometry G = in.model.frameGeometry();
    const Proportions P = Proportions::of(in.body);
    const auto [thigh, shin] = legLengths(G, in.body.stature);
    const float phi = in.phase;

    // Spin scales sway and bob, so at spin 0 only the idle motion remains.
    const float k = limited(in.spin, 0, 1.25f);
    const float E = limited(in.effort, 0, 1.6f);

    const float sway = std::sin(phi - 0.18f) * k * (0.014f + 0.026f * E);
    // The doubled angle gives one bob per pedal stroke, two per crank turn, while sway runs once
    // per turn.
    const float bob = k * std::cos(2 * phi - 0.38f);
    const float idle = std::sin(2.15f * in.time) * (0.005f + 0.003f * E);

    const Float4x4 B = in.placement * rotZ(0.46f * sway);

    const Float3 c = f3(G.saddle) + saddleLift(G, in.body.stature)
                     + Float3{-0.003f * k * std::sin(phi), 0.002f * bob, 0};

    const Float3 grip = f3(G.grip);
    const float L1 = 0.549f * P.torso;
    // 0.579 is the sum of the two arm bones used below. Aiming for at most 94.5% of it keeps the
    // elbow bent; more effort shortens the reach further and so lowers the torso.
    const float L2 = 0.579f * P.arm * (0.945f - 0.066f * E);
    const float dy = grip.y + 0.043f - c.y, dz = grip.z + 0.063f - c.z;
    const float delta = std::sqrt(dy * dy + dz * dz);
    const float w = grip.x + 0.009f - c.x - P.shoulder;
    // Cosine of the angle at the hip in a side-view triangle of torso, hip-to-wrist distance and
    // arm reach. Adding w² takes the sideways offset out of the arm reach. The limit keeps acos
    // defined when the grips are too near or too far.
    const float q = limited((L1 * L1 + delta * delta + w * w - L2 * L2) / (2 * L1 * delta), -1, 1);
    const float theta = std::atan2(dy, -dz) + std::acos(q) + 0.006f * bob + idle;

    const Float4x4 torso = translation(c) * rotZ(-sway) * rotY(0.39f * sway)
                           * rotX(theta - 3.1415925f / 2);
    const Float3 n = apply(torso, {0, 0.61f * P.torso + 0.118f, 0.031f});
    // Only the neck position comes from the torso. The head's rotation is its own, so the face
    // does not tip down with the lean.
    const Float4x4 head = translation(n) * rotY(in.steer - 0.44f * sway)
                          * rotX(-(0.116f + 0.036f * E + 0.012f * bob + 0.4f * idle));
    const Float4x4 pelvis = translation(c) * rotZ(-0.28f * sway);
    const Float4x4 crank = translation(f3(G.bottomBracket)) * rotX(-phi);

    std::vector<Float4x4> out(riderJointCount);
    out.reserve(riderJointCount + 9);
    out[0] = B;
    out[1] = B * torso;
    out[2] = B * translation(f3(G.rearAxle)) * rotX(-in.wheelAngle);
    out[3] = B * translation(f3(G.frontAxle)) * rotX(-in.wheelAngle);
    out[4] = B * crank;
    out[11] = B * head;
    out[22] = B * pelvis;

    for (int side = 0; side < 2; ++side) {
        const float s = side == 0 ? 1.0f : -1.0f;
        const Float3 pedal = apply(crank, {s * G.pedalOffset, s * G.crankLength, 0});
        // The foot takes its position from the crank but not its rotation, so it only rocks. At
        // phi 0 the tilt is −0.222 for side 0 and 0.008 for side 1.
        const Float4x4 foot = translation(pedal)
                              * rotX(-0.107f - s * (0.115f * std::cos(phi) - 0.073f * std::sin(phi)));
        const Float3 ankle = apply(foot, {0, 0.101f, 0.094f});
        const Float3 hip = c + Float3{s * P.hip, 0, 0};
        // The hint points toward −z, so knees bend forward, and a larger mass factor spreads them.
        const Skeleton leg = skeleton(hip, ankle, thigh, shin,
                                      {s * (0.021f + 0.022f * in.body.mass), 0, -1});

        const Float3 shoulder = apply(torso, {s * P.shoulder, L1, 0});
        const Float3 wrist{s * (grip.x + 0.009f), grip.y + 0.043f, grip.z + 0.063f};
        const Skeleton arm = skeleton(shoulder, wrist, 0.307f * P.arm, 0.272f * P.arm,
                                      {s * (0.17f + 0.067f * E), -0.5f, 1});
        const Float4x4 hand = translation({s * grip.x, grip.y, grip.z});

        // Side 0 fills 5…7 and 12…14, side 1 fills 8…10 and 15…17. Together with the head at 11,
        // the knees, elbows and pelvis at 18…22 and the first five, every rider entry is set.
        const int legBase = 5 + 3 * side, armBase = 12 + 3 * side;
        out[legBase] = B * leg.upper;
        out[legBase + 1] = B * leg.lower;
        out[legBase + 2] = B * foot;
        out[armBase] = B * arm.upper;
        out[armBase + 1] = B * arm.lower;
        out[armBase + 2] = B * hand;
        out[18 + side] = B * leg.joint;
        out[20 + side] = B * arm.joint;
    }
    // These must follow the 23 rider entries, because joints are found by position in the list.
    for (const Float4x4 &m : BikeRunningGear::partMatrices(in.model, phi, B))
        out.push_back(m);
    return out;
}

} // namespace pm
