/*
 * Adds the brake of one wheel, as a disc with its caliper or as a rim brake, after settling the
 * kind, size and colour from the design and the frame. The rotor is drawn about the wheel's own
 * axle and takes the joint the mesh has on entry, so the caller must have set the wheel's joint
 * first. Parts that must not turn are placed in frame coordinates under the frame's joint, and the
 * earlier joint is put back afterwards so the caller can go on adding wheel parts.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeRunningGear.h"
#include "kit/RiderKit.h"
#include "bike/BikeMeshParts.h"

#include <cmath>

namespace pm::BikeRunningGear {

namespace {

Float3 point(FrameGeometry::Point p) { return {p.x, p.y, p.z}; }

// A plain (open) cylinder of radius r from p to q.
void addRod(WorldMesh &mesh, std::uint32_t rgb, int sides, Float3 p, Float3 q, float r)
{
    mesh.addTube(rgb, sides, p, q, r);
}

// The rotor's ring segments between radii r0 and r1, from lateral x0 to x1: both flat faces,
// then the inner and the outer edge.
void addRing(WorldMesh &mesh, int segments, float r0, float r1, float x0, float x1, std::uint32_t face,
             std::uint32_t innerEdge, std::uint32_t outerEdge)
{
    for (int j = 0; j < segments; ++j) {
        // Neighbouring segments compute their shared angle in the same way, so the ring closes
        // without gaps.
        const float t0 = twoPi * float(j) / float(segments), t1 = twoPi * float(j + 1) / float(segments);
        const float tm = 0.5f * (t0 + t1);
        const Float3 radial{0, std::cos(tm), std::sin(tm)};
        mesh.addQuad(face, at(x0, r0, t0), at(x0, r1, t0), at(x0, r1, t1), at(x0, r0, t1), -X);
        mesh.addQuad(face, at(x1, r0, t0), at(x1, r1, t0), at(x1, r1, t1), at(x1, r0, t1), X);
        mesh.addQuad(innerEdge, at(x0, r0, t0), at(x1, r0, t0), at(x1, r0, t1), at(x0, r0, t1), -radial);
        mesh.addQuad(outerEdge, at(x0, r1, t0), at(x1, r1, t0), at(x1, r1, t1), at(x0, r1, t1), radial);
    }
}

} // namespace

// Rd is the rotor's outer radius; the braking band takes up its outermost 0.013.
void addDiscBrake(WorldMesh &mesh, const FrameGeometry &g, bool rear, std::uint32_t caliper, float Rd)
{
    using BikeMesh::metal;
    // The rotor's sideways offset from the wheel's middle, on the -X side.
    const float J = rear ? -0.049f : -0.043f;

    // Rotor, turning with the wheel: braking band, carrier ring, swept arms with bolts and slots.
    addRing(mesh, 48, Rd - 0.013f, Rd, J - 0.001f, J + 0.001f, metal(0xC3CED0), 0x384353, metal(0x8496A6));
    addRing(mesh, 12, 0.011f, 0.022f, J - 0.002f, J + 0.002f, 0x384353, 0x384353, 0x384353);
    for (int i = 0; i < 6; ++i) {
        const Float3 root = at(J, 0.016f, twoPi * float(i) / 6.0f);
        // The tip is 0.4 of a sixth of a turn, 24 degrees, past the root, which sweeps the arm; it
        // ends inside the braking band.
        const Float3 tip = at(J, Rd - 0.01f, twoPi * (float(i) + 0.4f) / 6.0f);
        mesh.addLathe(0x384353, {{0, 0.0017f, 0.006f}, {0.65f, 0.0015f, 0.003f}, {1, 0.001f, 0.009f}}, 4, root, tip, X);
        BikeMesh::addCappedCylinder(mesh, metal(0xC3CED0), 6, root, root - X * 0.003f, 0.0028f, Y);
        // Four slots for each of the six arms, so k runs through all 24 places round the rotor
        // once.
        for (int k = 4 * i; k < 4 * i + 4; ++k) {
            const float phi = twoPi * float(k) / 24.0f;
            for (float s : {-1.0f, 1.0f}) {
                // The band's faces are 0.001 from its middle, so the slots lie 0.00035 outside
                // them and stay visible.
                const float x = J + s * 0.00135f;
                mesh.addQuad(0x202838, at(x, Rd - 0.009f, phi), at(x, Rd - 0.006f, phi + 0.086f),
                             at(x, Rd - 0.003f, phi + 0.086f), at(x, Rd - 0.006f, phi), X * s);
            }
        }
    }

    // Caliper, fixed to the frame at this wheel's axle.
    const std::int8_t saved = mesh.joint;
    // Under the wheel's joint the caliper would spin with the rotor.
    mesh.joint = std::int8_t(frameJoint);
    const Float3 A = point(rear ? g.rearAxle : g.frontAxle);
    // Angle from the top of the wheel, growing toward the rear: the rear caliper sits about 70
    // degrees ahead of the top, the front one about 36 degrees behind it.
    const float th = rear ? -1.23f : 0.62f;
    const Float3 rho{0, std::cos(th), std::sin(th)};
    const Float3 tau = cross(X, rho);
    // Centred 0.004 inside the rotor's edge, so the caliper's body straddles the braking band.
    const Float3 C = A + X * J + rho * (Rd - 0.004f);
    mesh.addLathe(caliper, {{0, 0.007f, 0.011f}, {0.26f, 0.015f, 0.018f}, {0.76f, 0.014f, 0.017f}, {1, 0.007f, 0.009f}},
                  8, C - tau * 0.031f, C + tau * 0.031f, X);
    for (float s : {-1.0f, 1.0f}) {
        const Float3 b = C + tau * (s * 0.014f);
        BikeMesh::addCappedCylinder(mesh, metal(0x8496A6), 6, b - X * 0.012f, b - X * 0.019f, 0.005f, Y);
    }
    const Float3 G = point(rear ? g.bottomBracket : g.headBottom);
    const float m = rear ? 0.057f : 0.048f;
    // Ties the caliper to the frame: the rod ends one rotor radius from the axle, on the way to
    // the bottom bracket at the rear or to the bottom of the head tube in front.
    addRod(mesh, 0x384353, 6, C + rho * 0.009f, A + normalize(G - A) * Rd - X * m, 0.008f);
    mesh.joint = saved;
}

// `ro` is the radius near which the pads sit, and `f` the half-width that the arms must clear.
void addRimBrake(WorldMesh &mesh, ClubBike frame, bool rear, bool polished, std::optional<std::uint32_t> custom,
                 bool vBrake, float ro, float f)
{
    using BikeMesh::metal;
    // A custom colour goes before the polished finish, which goes before the dark default.
    const std::uint32_t arm = custom ? *custom : polished ? metal(0xC3CED0) : 0x384353u;
    const FrameGeometry g = frame.frameGeometry();
    const Float3 A = point(rear ? g.rearAxle : g.frontAxle);
    const Float3 headBottom = point(g.headBottom);
    Float3 H;
    if (rear) {
        const Float3 top = point(g.seatJoint);
        // The rear brake is aimed at a point this far below the seat joint along the seat tube.
        const float k = frame.isClassicSet() ? 0.012f : 0.079f;
        H = normalize(top - normalize(top - point(g.bottomBracket)) * k - A);
    } else {
        H = normalize(headBottom - A);
    }
    const Float3 T = normalize(cross(H, X));
    const Float3 E = A + H * (ro - 0.003f);
    // The centre bolt, beyond the pads by twice the half-width plus 0.021: with f = 0.014 that is
    // 0.049.
    const Float3 P = E + H * (2.0f * f + 0.021f);

    const std::int8_t saved = mesh.joint;
    mesh.joint = std::int8_t(frameJoint);
    for (float s : {-1.0f, 1.0f}) {
        const Float3 Q = E + X * (s * (f + 0.004f));
        // K is f + 0.016 from the middle (0.004 for the pad plus 0.012 here), so the V-brake's
        // cable below, which runs inward by that same amount, ends exactly on the centre line from
        // both sides.
        const Float3 K = Q + X * (s * 0.012f) + H * (2.0f * f + 0.005f);
        if (vBrake) {
            const Float3 low = Q - H * 0.041f + X * (s * 0.018f);
            const Float3 high = K + H * 0.038f;
            addRod(mesh, arm, 6, low, high, 0.009f);
            addRod(mesh, metal(0xC3CED0), 6, high, high - X * (s * (f + 0.016f)), 0.002f);
            BikeMesh::addCappedCylinder(mesh, metal(0x8496A6), 6, low, low - X * (s * 0.017f), 0.009f, Y);
        }
        BikeMesh::addCappedCylinder(mesh, 0x151A25, 6, Q - T * 0.022f, Q + T * 0.022f, 0.005f, X);
        addRod(mesh, arm, 6, Q, K, 0.006f);
        if (!vBrake)
            addRod(mesh, arm, 6, K, P, 0.007f);
    }
    // The bolt is drawn for both kinds, though only the arms of the plain rim brake reach it.
    BikeMesh::addCappedCylinder(mesh, metal(0x8496A6), 8, P - T * 0.008f, P + T * 0.008f, 0.008f, X);
    if (rear)
        addRod(mesh, arm, 6, P - X * 0.031f, P + X * 0.031f, 0.006f);
    else
        addRod(mesh, arm, 6, P, headBottom, 0.007f);
    mesh.joint = saved;
}

void addWheelBrake(WorldMesh &mesh, const RiderKit &kit, bool rear, bool discBrakes, bool polished, float ro,
                   float halfWidth)
{
    const ClubBike f = kit.clubBikeOrDefault();
    const std::optional<QString> brakes = BikeMesh::designValue(kit, QStringLiteral("brakes"));
    const auto custom = RiderKit::customColor(u"brakeColor", kit.design);
    // These two frames show no brakes until the design names a kind or a colour.
    if ((f == ClubBike::ardixRide || f == ClubBike::kubikes) && !brakes && !custom)
        return;
    if (discBrakes) {
        // Radius in metres, so "Disc 140" gives 0.07. Any other value, or none, keeps the default,
        // which is larger in front.
        float Rd = rear ? 0.07f : 0.08f;
        if (brakes && *brakes == u"Disc 140")
            Rd = 0.07f;
        else if (brakes && *brakes == u"Disc 160")
            Rd = 0.08f;
        else if (brakes && *brakes == u"Disc 180")
            Rd = 0.09f;
        addDiscBrake(mesh, f.frameGeometry(), rear, custom ? *custom : 0x202838u, Rd);
        return;
    }
    // The caller's discBrakes flag alone picks the kind; here the design's text only tells a
    // V-brake from the plain rim brake.
    addRimBrake(mesh, f, rear, polished, custom, brakes && *brakes == u"V-brake", ro, halfWidth);
}

} // namespace pm::BikeRunningGear
