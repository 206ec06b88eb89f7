/*
 * Decides which extras a bike carries and adds their shapes to the mesh. The rider's design and
 * the club frame are first boiled down to a plan, where an explicit choice goes before the frame's
 * own default; the drawing step then reads that plan and places each part from the frame's joints
 * and the saddle point. Y is up, +Z points to the rear and X runs across the bike, so most parts
 * are drawn once per side with s = -1 and 1. The parts take whatever joint the mesh has set when
 * they are added.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeMeshParts.h"
#include "kit/BikeParts.h"

#include <array>
#include <cmath>

namespace pm::BikeMesh {

namespace {

// A closed band of radius r between fractions t0 and t1 of the axis from a to b.
void band(WorldMesh &mesh, std::uint32_t rgb, int sides, Float3 a, Float3 b, float t0, float t1, float r)
{
    // The zero radii at both ends add the flat discs that close the band.
    mesh.addLathe(rgb, {{t0, 0, 0}, {t0, r, r}, {t1, r, r}, {t1, 0, 0}}, sides, a, b, X);
}

// A wire through the points; pieces shorter than 1e-5 are skipped.
void wire(WorldMesh &mesh, std::uint32_t rgb, int sides, std::span<const Float3> points, float r)
{
    for (std::size_t i = 1; i < points.size(); ++i)
        if (length(points[i] - points[i - 1]) >= 1e-5f)
            mesh.addTube(rgb, sides, points[i - 1], points[i], r);
}

// Half-width of a mudguard without a catalogue tyre: 1.22 times the wheel's stock tyre half-width.
float defaultGuardHalfWidth(ClubBike f)
{
    // Indexed by ClubBike::index(), so the order must follow it; an entry left out would silently
    // be zero. The first one is 1.22 * 0.02 = 0.0244.
    static constexpr std::array<float, ClubBike::count> widths{0.0244f,  0.01708f, 0.0244f,  0.02562f, 0.01525f,
                                                               0.01952f, 0.02806f, 0.02806f, 0.01708f, 0.01708f,
                                                               0.01952f, 0.04026f, 0.01708f, 0.02196f};
    const int i = f.index();
    return i >= 0 && i < ClubBike::count ? widths[std::size_t(i)] : 0.01708f;
}

void addFrameBag(WorldMesh &mesh, const FrameGeometry &g, bool kubikes, std::uint32_t bag)
{
    // The bag hangs from the line between these two lowered points; the kubikes frame needs it
    // much lower at both ends.
    const Float3 R0 = pt(g.seatJoint) - Y * (kubikes ? 0.12f : 0.0f);
    const Float3 H0 = pt(g.headTop) - Y * (kubikes ? 0.108f : 0.024f);
    auto along = [&](float t) { return R0 + (H0 - R0) * t; };
    const Float3 top0 = along(0.08f) - Y * 0.026f, top1 = along(0.68f) - Y * 0.026f;
    const Float3 low = along(0.46f) - Y * 0.126f;
    const Float3 h = X * 0.033f;
    // Side faces, then the three rectangular faces (front, rear, top).
    mesh.addTriangle(bag, top0 - h, top1 - h, low - h, -X);
    mesh.addTriangle(bag, top0 + h, top1 + h, low + h, X);
    // The centroid gives each narrow face its outward direction: from the centroid to the middle
    // of the edge.
    const Float3 mid = (top0 + top1 + low) * (1.0f / 3.0f);
    const std::array<std::pair<Float3, Float3>, 3> edges{{{top1, low}, {low, top0}, {top0, top1}}};
    for (const auto &[a, b] : edges) {
        const Float3 out = (a + b) * 0.5f - mid;
        mesh.addQuad(bag, a - h, b - h, b + h, a + h, out);
    }
    // The trim's centre line lies at 0.0343, just outside the side face at 0.033, so the tube is
    // partly sunk in the bag but still shows.
    for (float s : {-1.0f, 1.0f}) {
        const Float3 a = top0 + (top1 - top0) * 0.12f - Y * 0.019f, b = top0 + (top1 - top0) * 0.81f - Y * 0.019f;
        mesh.addTube(metal(0xB5C3C9), 6, a + X * (0.0343f * s), b + X * (0.0343f * s), 0.003f);
    }
    for (float t : {0.23f, 0.52f})
        mesh.addBox(0x12161F, along(t), {0.055f, 0.064f, 0.019f}, X);
}

void addSeatPack(WorldMesh &mesh, const FrameGeometry &g, Float3 P, float length, std::uint32_t bag, bool redLamp)
{
    // P is the saddle point; the pack starts 0.095 below it and runs to the rear by `length`.
    const Float3 S0 = P + Float3{0, -0.095f, 0.008f};
    const Float3 u = normalize(P - pt(g.seatJoint));
    // A collar round the seat post, from 0.077 to 0.097 below the saddle point; the strap ends at
    // its middle, 0.087.
    mesh.addTube(0x12161F, 10, P - u * 0.097f, P - u * 0.077f, 0.02f);
    const Float3 strapEnd = P - u * 0.087f;
    // The parameter `length` hides the vector function of that name, hence the pm:: prefix.
    mesh.addBox(0x12161F, (S0 + strapEnd) * 0.5f, {0.034f, 0.021f, pm::length(strapEnd - S0) + 0.011f}, X);
    const Float3 end = S0 + Float3{0, 0.021f, length};
    mesh.addLathe(bag, {{0, 0.023f, 0.026f}, {0.19f, 0.038f, 0.034f}, {0.9f, 0.051f, 0.049f}, {1, 0, 0}}, 8, S0, end,
                  X);
    for (float s : {-1.0f, 1.0f}) {
        const Float3 Q = S0 + Float3{0.045f * s, 0, 0.072f};
        const Float3 strap[] = {Q - Y * 0.035f, Q + Y * 0.009f, Q + Float3{-0.021f * s, 0.048f, 0},
                                P + Float3{0.032f * s, -0.035f, 0.037f}};
        addPolylineTube(mesh, strap, 0x12161F, 6, 0.009f);
        const Float3 buckle[] = {Q + Y * 0.006f, Q + Float3{0, 0.014f, 0.059f}};
        addPolylineTube(mesh, buckle, metal(0xB5C3C9), 6, 0.0025f);
    }
    // The bar at the rear end is always drawn; redLamp only changes its colour.
    mesh.addBox(redLamp ? 0xFF3858u : metal(0xB5C3C9), end + Y * 0.002f, {0.058f, 0.013f, 0.009f}, X);
}

void addGuard(WorldMesh &mesh, Float3 A, float rho, float h, float from, float to, float stay)
{
    // The angle is measured from the top of the wheel, in radians, and grows toward the rear;
    // `from`, `to` and `stay` all use it, and `stay` must lie between the other two for the stay
    // to meet the guard.
    auto at = [&](float theta) { return A + Float3{0, std::cos(theta), std::sin(theta)} * rho; };
    constexpr int segments = 27;
    for (int i = 0; i < segments; ++i) {
        // Both ends come from the same formula, so a segment's end is exactly the next one's start
        // and no gap opens. A full front guard spans 1.59 radians, about 3.4 degrees a segment.
        const float t0 = from + (to - from) * float(i) / segments;
        const float t1 = from + (to - from) * float(i + 1) / segments;
        const Float3 p = at(t0), q = at(t1);
        const Float3 out = at(0.5f * (t0 + t1)) - A;
        mesh.addQuad(0x252C39, p - X * h, q - X * h, q + X * h, p + X * h, out);
        for (float s : {-1.0f, 1.0f})
            mesh.addLathe(0x12161F, {{0, 0.0024f, 0.0024f}, {1, 0.0024f, 0.0024f}}, 4, p + X * (h * s),
                          q + X * (h * s), X);
    }
    for (float s : {-1.0f, 1.0f})
        mesh.addTube(metal(0xB5C3C9), 6, A + X * (0.064f * s), at(stay) + X * (0.026f * s), 0.003f);
}

void addRack(WorldMesh &mesh, const FrameGeometry &g, bool panniers, std::uint32_t bag, std::uint32_t pannier)
{
    const Float3 axle = pt(g.rearAxle);
    // The middle of the platform, 0.052 above the top of the wheel.
    const Float3 D = axle + Float3{0, g.wheelRadius + 0.052f, 0.064f};
    for (float s : {-1.0f, 1.0f}) {
        const Float3 Ds = D + X * (0.073f * s);
        // One path draws the whole side: platform front, down to the axle, up to the platform
        // rear, back to the front, then on to the seat joint.
        const Float3 side[] = {Ds - Z * 0.18f, axle + X * (0.073f * s), Ds + Z * 0.173f, Ds - Z * 0.18f,
                               pt(g.seatJoint)};
        addPolylineTube(mesh, side, 0x252C39, 6, 0.006f);
        mesh.addTube(0x12161F, 6, D - X * (0.073f * s), Ds, 0.005f);
        if (!panniers)
            continue;
        // The middle of the pannier's base; at 0.32 tall it ends 0.009 above the platform (-0.311
        // + 0.32).
        const Float3 Bs = D + Float3{0.145f * s, -0.311f, 0};
        mesh.addLathe(pannier, {{0, 0, 0}, {0.03f, 0.068f, 0.104f}, {0.72f, 0.087f, 0.153f}, {1, 0.082f, 0.148f}, {1, 0, 0}},
                      8, Bs, Bs + Y * 0.32f, X);
        mesh.addBox(bag, Bs + Y * 0.286f, {0.171f, 0.064f, 0.312f}, X);
        for (float z : {-0.069f, 0.069f})
            mesh.addBox(0x11151C, Bs + Float3{0.082f * s, 0.247f, z}, {0.012f, 0.159f, 0.019f}, X);
        mesh.addBox(metal(0xB5C3C9), Bs + Float3{0, 0.138f, 0.137f}, {0.091f, 0.021f, 0.012f}, X);
    }
    if (panniers) {
        mesh.addLathe(bag, {{0, 0, 0}, {0.05f, 0.075f, 0.087f}, {0.95f, 0.075f, 0.087f}, {1, 0, 0}}, 10,
                      D + Float3{-0.207f, 0.063f, 0}, D + Float3{0.207f, 0.063f, 0}, X);
    } else {
        mesh.addBox(0x252C39, D + Float3{0, -0.085f, 0.11f}, {0.116f, 0.084f, 0.136f}, X);
        // The red strip covers z 0.175 to 0.185 while the box before it ends at 0.178, so it
        // stands out to the rear.
        mesh.addBox(0xE43224, D + Float3{0, -0.085f, 0.18f}, {0.093f, 0.016f, 0.01f}, X);
    }
}

void addBasket(WorldMesh &mesh, const FrameGeometry &g)
{
    const Float3 axle = pt(g.frontAxle);
    const Float3 F = axle + Float3{0, 0.396f, -0.076f};
    mesh.addBox(0x252C39, F, {0.355f, 0.016f, 0.286f}, X);
    for (float s : {-1.0f, 1.0f})
        mesh.addTube(0x12161F, 6, axle + X * (0.059f * s), F + Float3{0.146f * s, -0.008f, 0}, 0.007f);
    // The floor box is 0.016 thick and centred on F, so its top is half of that above F.
    const float floorTop = F.y + 0.008f, rimY = floorTop + 0.164f;
    auto foot = [&](float x, float z) { return Float3{F.x + x, floorTop, F.z + z}; };
    auto rim = [&](float x, float z) { return Float3{F.x + x, rimY, F.z + z}; };
    // Nine wires per wall, flaring from the floor edge to the rim.
    for (int i = 0; i < 9; ++i) {
        // f runs from -1 to 1 in steps of 0.25. At both ends the two pairs of walls land on the
        // same corners, so the walls meet without a gap.
        const float f = -1.0f + 2.0f * float(i) / 8.0f;
        for (float s : {-1.0f, 1.0f}) {
            mesh.addTube(metal(0xB5C3C9), 6, foot(0.167f * f, 0.134f * s), rim(0.195f * f, 0.151f * s), 0.00135f);
            mesh.addTube(metal(0xB5C3C9), 6, foot(0.167f * s, 0.134f * f), rim(0.195f * s, 0.151f * f), 0.00135f);
        }
    }
    const Float3 corners[] = {rim(-0.195f, -0.151f), rim(0.195f, -0.151f), rim(0.195f, 0.151f), rim(-0.195f, 0.151f)};
    for (int k = 0; k < 4; ++k)
        mesh.addTube(metal(0xB5C3C9), 6, corners[k], corners[(k + 1) % 4], 0.006f);
    const Float3 bagCentre{F.x, floorTop + 0.06f, F.z};
    mesh.addLathe(0x252C39, {{0, 0, 0}, {0.06f, 0.055f, 0.06f}, {0.94f, 0.055f, 0.06f}, {1, 0, 0}}, 9,
                  bagCentre - X * 0.124f, bagCentre + X * 0.124f, Y);
    mesh.addBox(0x12161F, Float3{F.x, F.y + 0.201f, F.z}, {0.236f, 0.042f, 0.148f}, X);
}

} // namespace

// An unset choice and a set one differ: only when the design names no value does the frame's
// default count, and a custom colour may then stand in for a choice.
AccessoryPlan accessoryPlan(const RiderKit &kit)
{
    AccessoryPlan p;
    const ClubBike f = kit.clubBikeOrDefault();
    const std::optional<QString> bag = designValue(kit, QStringLiteral("bag"));
    const std::optional<std::uint32_t> bagColour = RiderKit::customColor(u"bagColor", kit.design);
    p.bag = bagColour.value_or(0x252C39);

    // Any named bag rules out the default pack. Without one, terraRace gets the short pack, and a
    // bag colour alone adds it to the other frames except intec, whose colour goes to its
    // panniers.
    p.frameBag = bag && *bag == u"Frame bag";
    if (bag && *bag == u"Saddle roll")
        p.seatPack = 0.204f;
    else if (!bag && (f == ClubBike::terraRace || (f != ClubBike::intec && bagColour)))
        p.seatPack = 0.151f;
    // A named bag other than panniers also takes the rack off intec and stahlmaschine, which have
    // one by default.
    if (bag)
        p.rack = *bag == u"Panniers" ? AccessoryPlan::Rack::panniers : AccessoryPlan::Rack::none;
    else
        p.rack = f == ClubBike::intec           ? AccessoryPlan::Rack::panniers
                 : f == ClubBike::stahlmaschine ? AccessoryPlan::Rack::bare
                                                : AccessoryPlan::Rack::none;
    const std::optional<QString> lights = designValue(kit, QStringLiteral("lights"));
    // Unset lights count as lit; only "None" and "Front" turn the red lamp off.
    p.redLamp = !(lights && (*lights == u"None" || *lights == u"Front"));

    const std::optional<QString> bottles = designValue(kit, QStringLiteral("bottles"));
    const std::optional<std::uint32_t> bottleColour = RiderKit::customColor(u"bottleColor", kit.design);
    auto set = [&](bool downCage, bool downBottle, bool seatCage, bool seatBottle) {
        p.downCage = downCage, p.downBottle = downBottle, p.seatCage = seatCage, p.seatBottle = seatBottle;
    };
    // The order of the cases matters. A bottle colour without a choice skips the cases that leave
    // bottles out: retro alone gets two empty cages, but with a colour it falls through to two
    // full ones. huso and vanyon keep a single bottle either way. A named value not listed here
    // also means one bottle on the down tube.
    if (bottles) {
        if (*bottles == u"None")
            set(false, false, false, false);
        else if (*bottles == u"Empty")
            set(true, false, true, false);
        else if (*bottles == u"Double")
            set(true, true, true, true);
        else
            set(true, true, false, false);
    } else if (f.isSpecialAccessoryFrame() && !bottleColour) {
        set(false, false, false, false);
    } else if ((f == ClubBike::ajcpt3 || f == ClubBike::retro || f == ClubBike::ardixRide) && !bottleColour) {
        set(true, false, true, false);
    } else if (f == ClubBike::huso || f == ClubBike::vanyon) {
        set(true, true, false, false);
    } else {
        set(true, true, true, true);
    }
    const bool terra = f == ClubBike::terraRace;
    p.downColour = bottleColour.value_or(terra ? 0xD7FA56 : 0x252C39);
    p.seatColour = bottleColour.value_or(terra ? 0x75DFC5 : 0x12161F);

    // An unknown value removes the guards, even from the frames that have them by default.
    const std::optional<QString> guards = designValue(kit, QStringLiteral("guards"));
    if (guards)
        p.guards = *guards == u"Full"      ? AccessoryPlan::Guards::full
                   : *guards == u"Clip-on" ? AccessoryPlan::Guards::clipOn
                                           : AccessoryPlan::Guards::none;
    else if (f == ClubBike::intec || f == ClubBike::stahlmaschine || f == ClubBike::muellrad)
        p.guards = AccessoryPlan::Guards::full;
    // The basket depends on the frame alone; no design value adds or removes it.
    p.basket = f == ClubBike::muellrad;
    return p;
}

// M is the cage's lower mount and d the direction of the tube it sits on; d need not be a unit
// vector. Cage and bottle stand off to the side n, which is turned to point into the main triangle
// for both the down tube and the seat tube.
void addBottle(WorldMesh &mesh, std::uint32_t colour, bool withBottle, Float3 M, Float3 d)
{
    d = normalize(d);
    Float3 n = normalize(cross(X, d));
    if (d.z > 0)
        n = -n;
    mesh.addTube(0x252C39, 6, M, M + d * 0.119f, 0.009f);
    // The bottle's axis is 0.04 from the mount line, so its 0.035 radius stays 0.005 clear of it.
    const Float3 B = M + n * 0.04f;
    for (float s : {-1.0f, 1.0f}) {
        const Float3 cage[] = {M + d * 0.11f, B + d * 0.132f + X * (0.037f * s),
                               B + d * 0.048f + n * 0.025f + X * (0.031f * s), B + n * 0.03f};
        wire(mesh, 0x12161F, 6, cage, 0.0045f);
    }
    if (!withBottle)
        return;
    const Float3 top = B + d * 0.216f;
    // The profile stops open at 0.86 of the height, about 0.186; the cap band from 0.18 to 0.195
    // overlaps that edge and closes it.
    mesh.addLathe(colour, {{0, 0, 0}, {0, 0.032f, 0.032f}, {0.03f, 0.035f, 0.035f}, {0.6f, 0.035f, 0.035f},
                           {0.69f, 0.027f, 0.027f}, {0.73f, 0.033f, 0.033f}, {0.86f, 0.033f, 0.033f}},
                  12, B, top, X);
    // Turns a height above the base into the axis fraction that band() takes, for example 0.18 /
    // 0.216 = 0.833.
    auto along = [&](float metres) { return metres / 0.216f; };
    band(mesh, 0x12161F, 12, B, top, along(0.18f), along(0.195f), 0.034f);
    band(mesh, 0x252C39, 9, B, top, along(0.195f), 1.0f, 0.012f);
    const std::uint32_t trim = mixColor(colour, ink(colour), 0.66f);
    // The trim's radius is slightly larger than the surface beneath it (0.0356 over 0.035 here,
    // 0.0335 over 0.033 next); at the same radius it would be lost in the bottle.
    band(mesh, trim, 12, B, top, along(0.018f), along(0.022f), 0.0356f);
    band(mesh, trim, 12, B, top, along(0.166f), along(0.172f), 0.0335f);
    band(mesh, trim, 8, B, top, along(0.211f), along(0.2167f), 0.013f);
    // Three label marks on each side, on the bottle's surface.
    for (float s : {-1.0f, 1.0f})
        for (int j = 0; j < 3; ++j) {
            const Float3 c = B + d * (0.085f + 0.011f * float(j)) + X * (0.0356f * s);
            const Float3 a = d * 0.003f, w = n * 0.012f;
            mesh.addQuad(trim, c - a - w, c - a + w, c + a + w, c + a - w, X * s);
        }
}

// P is the saddle point that the seat pack hangs from; everything else is placed from the frame's
// own joints.
void addAccessories(WorldMesh &mesh, const RiderKit &kit, Float3 P)
{
    const AccessoryPlan p = accessoryPlan(kit);
    const ClubBike f = kit.clubBikeOrDefault();
    const FrameGeometry g = f.frameGeometry();

    if (p.frameBag)
        addFrameBag(mesh, g, f == ClubBike::kubikes, p.bag);
    if (p.seatPack > 0)
        addSeatPack(mesh, g, P, p.seatPack, p.bag, p.redLamp);

    const Float3 BB = pt(g.bottomBracket);
    const Float3 d1 = normalize(pt(g.headBottom) + Y * 0.029f - BB);
    Float3 e1 = normalize(cross(X, d1));
    if (e1.y < 0)
        e1 = -e1;
    // How far the cage stands off the line between the joints, to clear the tube's thickness; it
    // varies with the frame.
    const float k1 = f.isClassicSet() ? 0.019f : f == ClubBike::ardixRide ? 0.067f : 0.043f;
    if (p.downCage)
        addBottle(mesh, p.downColour, p.downBottle, BB + d1 * 0.16f + e1 * k1, d1);
    const Float3 d2 = normalize(pt(g.seatJoint) - BB);
    Float3 e2 = normalize(cross(X, d2));
    if (e2.z < 0)
        e2 = -e2;
    // e2 points to the rear, so subtracting it puts the cage on the front of the seat tube.
    const float k2 = f == ClubBike::ardixRide ? 0.05f : 0.023f;
    if (p.seatCage)
        addBottle(mesh, p.seatColour, p.seatBottle, BB + d2 * 0.112f - e2 * k2, d2);

    if (p.guards != AccessoryPlan::Guards::none) {
        const bool full = p.guards == AccessoryPlan::Guards::full;
        const std::optional<BikeTyre> tyre = BikeTyre::forDesign(kit.design);
        // 0.61 of the full tyre width is the same 1.22 times the half-width that the table holds:
        // a 0.028 tyre gives 0.01708.
        const float h = tyre ? 0.61f * tyre->width : defaultGuardHalfWidth(f);
        // Leaves a gap of 0.018 between the wheel's radius and the guard.
        const float rho = g.wheelRadius + 0.018f;
        if (full)
            addGuard(mesh, pt(g.frontAxle), rho, h, -1.32f, 0.27f, -1.0f);
        else
            addGuard(mesh, pt(g.frontAxle), rho, h, -0.56f, 0.27f, -0.53f);
        if (full)
            addGuard(mesh, pt(g.rearAxle), rho, h, -0.17f, 1.37f, 1.03f);
        else
            addGuard(mesh, pt(g.rearAxle), rho, h, -0.17f, 0.72f, 0.61f);
    }

    // Without a bag colour the pannier bodies get a darker shade than their lids and the roll on
    // top, which use the plan's colour; with one, all of them share it.
    if (p.rack != AccessoryPlan::Rack::none)
        addRack(mesh, g, p.rack == AccessoryPlan::Rack::panniers, p.bag,
                RiderKit::customColor(u"bagColor", kit.design).value_or(0x12161F));
    if (p.basket)
        addBasket(mesh, g);
}

} // namespace pm::BikeMesh
