/*
 * Builds the wheels and assembles the moving parts of the bike around them. A wheel is modelled
 * round its axle at the origin: dimensions and colours are settled first, each from the rider's
 * design if it has one and otherwise from the frame or wheel kind, and the geometry then follows
 * from the tyre inwards to the hub. Lettering and brakes are handed on with the same radii and
 * half-widths. The mesh's current joint is shared state that decides which moving part new
 * geometry belongs to, so it must be set before each part is added.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeMeshParts.h"
#include "bike/BikeRunningGear.h"
#include "kit/BikeParts.h"

#include <algorithm>
#include <cmath>

namespace pm::BikeRunningGear {

namespace {

bool inSet(ClubBike f, std::initializer_list<ClubBike::Case> set)
{
    return std::find(set.begin(), set.end(), f.value()) != set.end();
}

float sin2(float v)
{
    const float s = std::sin(v);
    return s * s;
}

} // namespace

// Leaves the joint as the caller set it. A chosen rim overrides the wheel kind and the frame's
// factory wheels throughout; a chosen tyre overrides the frame's tyre width and sidewall.
void addWheel(WorldMesh &mesh, const RiderKit &kit, bool rear)
{
    using BikeMesh::metal;
    using BikeMesh::mixColor;
    const ClubBike f = kit.clubBikeOrDefault();
    const FrameGeometry g = f.frameGeometry();
    const std::optional<BikeRim> rim = BikeRim::forDesign(rear, kit.design);
    const std::optional<BikeTyre> tyre = BikeTyre::forDesign(kit.design);
    const bool factory = kit.factoryWheels.value_or(false);
    const bool stockKind = factory;
    const RiderKit::Wheels kind = kit.wheels;
    // The bright metal look belongs to the factory wheels of these frames alone and ends as soon
    // as a rim is chosen. It also changes the spoke count, hub, brake track and decal colours
    // below.
    const bool polished = !rim && factory
                          && inSet(f, {ClubBike::retro, ClubBike::stahlmaschine, ClubBike::muellrad, ClubBike::kubikes,
                                       ClubBike::intec});
    // A solid disc can occur at the rear only; the disc wheel kind gets three blades at the front
    // instead.
    bool solidDisc = false;
    if (rear)
        solidDisc = rim ? rim->disc
                        : ((!stockKind && kind == RiderKit::Wheels::disc) || (factory && f == ClubBike::ardixRide));
    int blades = 0;
    if (rim)
        blades = rim->blades;
    else if (!stockKind && kind == RiderKit::Wheels::tri)
        blades = 3;
    else if (!stockKind && kind == RiderKit::Wheels::disc && !rear)
        blades = 3;
    // Both tables are indexed by f.index(), so their entries must keep the order of the ClubBike
    // cases. An entry left out at the end would become 0, giving a rim without depth or a tyre
    // without width.
    static const float stockDepth[ClubBike::count] = {0.044f, 0.023f, 0.058f, 0.029f, 0.023f, 0.052f, 0.02f,
                                                      0.02f,  0.044f, 0.029f, 0.02f,  0.02f,  0.068f, 0.02f};
    static const float tyreHalf[ClubBike::count] = {0.02f,  0.014f, 0.02f,  0.021f, 0.0125f, 0.016f, 0.023f,
                                                    0.023f, 0.014f, 0.014f, 0.016f, 0.033f,  0.014f, 0.018f};
    float d;
    if (rim)
        d = rear ? rim->rear : rim->front;
    else if (stockKind)
        d = stockDepth[f.index()];
    else
        d = kind == RiderKit::Wheels::light ? 0.023f : kind == RiderKit::Wheels::deep ? 0.061f : 0.052f;
    const float w = tyre ? tyre->width / 2.0f : tyreHalf[f.index()];
    // Without a chosen rim its half-width follows the tyre's within limits: w 0.014 gives 0.0126,
    // while w 0.033 would give 0.0297 and is held at 0.018.
    const float u = rim ? rim->width : std::clamp(0.9f * w, 0.011f, 0.018f);
    const float sc = rim ? rim->scallop : 0.0f;
    const float R = g.wheelRadius;
    // The radii step inwards from the tread: ro is where tyre and rim meet, ri the inner edge of
    // the rim. With w 0.014 and d 0.044, ro lies 25 mm and ri 69 mm below R.
    const float ro = R - 1.8f * w;
    const float ri = ro - d;
    const std::optional<QString> brakes = BikeMesh::designValue(kit, QStringLiteral("brakes"));
    // Any brake name beginning with "Disc" counts. With no brake chosen, a frame has discs unless
    // it is listed here. The answer also affects the spoke count, the crossing, the left flange
    // and the rim's brake track.
    const bool disc = brakes ? brakes->startsWith(u"Disc")
                             : !inSet(f, {ClubBike::retro, ClubBike::huso, ClubBike::kubikes, ClubBike::ardixRide});
    const std::optional<QString> spokes = BikeMesh::designValue(kit, QStringLiteral("spokes"));
    // An unlisted spoke name keeps this default.
    int n = polished ? 32 : (rear || disc) ? 24 : 20;
    if (spokes) {
        if (*spokes == u"Classic 32")
            n = 32;
        else if (*spokes == u"Aero")
            n = 20;
        else if (*spokes == u"Radial 18")
            n = 18;
        else if (*spokes == u"Paired 24")
            n = 24;
        else if (*spokes == u"Carbon 16")
            n = 16;
    }

    // Colours.
    std::uint32_t wallUp, wallLow;
    // wallLow keeps the chosen or tyre colour unmixed, because the tyre lettering further down
    // compares it with the tyre's own wall colour.
    if (const auto c = RiderKit::customColor(u"sidewallColor", kit.design))
        wallLow = *c, wallUp = mixColor(*c, 0xFFF9E9, 0.12f);
    else if (tyre)
        wallLow = tyre->wall, wallUp = mixColor(tyre->wall, 0xFFF9E9, 0.12f);
    else if (inSet(f, {ClubBike::ajcpt3, ClubBike::falkner, ClubBike::backroadAL, ClubBike::intec}))
        wallUp = 0xE9B774, wallLow = 0xCE9559;
    else
        wallUp = 0x333943, wallLow = 0x232B36;
    std::uint32_t M, inner;
    // Discs and blades have colours of their own and take the rim colour only once a rim or a rim
    // colour has been chosen.
    const bool defaultRim = !RiderKit::customColor(u"rimColor", kit.design) && !rim;
    if (const auto c = RiderKit::customColor(u"rimColor", kit.design))
        M = *c, inner = mixColor(*c, 0x151A25, 0.24f);
    else if (rim)
        M = rim->tint, inner = mixColor(rim->tint, 0x151A25, 0.24f);
    else if (polished)
        M = 0x97A4AD, inner = metal(0x8496A6);
    else
        M = 0x2A3241, inner = 0x202838;
    const std::uint32_t track = disc ? 0x384353u : polished ? 0xD8DCD7u : 0x707988u;

    // 1. Tyre and rim section.
    struct Pt { float x, r; std::uint32_t c; bool bed; };
    // Half the cross-section, from the middle of the tread out over the sidewall, down the rim's
    // flank and back to the middle of its inner edge. Each point's colour paints the strip to the
    // next point, so the last colour is not used.
    const Pt prof[9] = {{0, R, 0x151A25, false},
                        {0.51f * w, R - 0.12f * w, 0x1D2430, false},
                        {0.89f * w, R - 0.53f * w, wallUp, false},
                        {w, R - 1.06f * w, wallLow, false},
                        {u, ro, track, false},
                        {u, ro - 0.16f * d, M, false},
                        {u, ro - 0.79f * d, inner, false},
                        {0.68f * u, ri + 0.04f * d, polished ? metal(0x8496A6) : 0x151A25u, true},
                        {0, ri, 0, true}};
    const bool knobby = tyre ? tyre->knobby : w >= 0.019f;
    // Each of the 72 steps sweeps the eight strips on both sides, 1152 quads per wheel before the
    // tread blocks.
    for (int j = 0; j < 72; ++j) {
        const float t0 = twoPi * float(j) / 72.0f, t1 = twoPi * float(j + 1) / 72.0f, tm = 0.5f * (t0 + t1);
        const Float3 radial{0, std::cos(tm), std::sin(tm)};
        for (float s : {-1.0f, 1.0f}) {
            for (int k = 0; k < 8; ++k) {
                const Pt &a = prof[k], &b = prof[k + 1];
                // The squared sine peaks twelve times per turn and moves only the bed points,
                // outwards by up to sc, which gives the inner edge its waves. With sc 0 the edge
                // is a plain circle.
                auto rr = [&](const Pt &p, float th) { return p.bed ? p.r + sc * sin2(6.0f * th) : p.r; };
                // The strip's outward normal, taken from its slope. On the tread it points away
                // from the axle; on the bed b.x is smaller than a.x, so it turns towards the axle.
                const Float3 ref = X * (s * (a.r - b.r)) + radial * (0.5f * (b.x - a.x));
                mesh.addQuad(a.c, at(s * a.x, rr(a, t0), t0), at(s * a.x, rr(a, t1), t1), at(s * b.x, rr(b, t1), t1),
                             at(s * b.x, rr(b, t0), t0), ref);
            }
        }
        if (knobby) {
            // Blocks alternate between the two sides, 36 on each.
            const float s = j % 2 == 0 ? -1.0f : 1.0f;
            mesh.addQuad(0x0E1520, at(s * 0.43f * w, R, t0), at(s * 0.43f * w, R, tm), at(s * 0.86f * w, R - 0.39f * w, tm),
                         at(s * 0.86f * w, R - 0.39f * w, t1), radial + X * s);
        }
    }

    // 2. Solid disc or blades.
    if (solidDisc) {
        const bool ardix = f == ClubBike::ardixRide;
        const std::uint32_t accent = ardix ? 0xC9D2D7u : 0x384353u;
        const std::uint32_t face = defaultRim ? (ardix ? 0xEEEAE0u : 0x252F41u) : M;
        for (float s : {-1.0f, 1.0f})
            for (int k = 0; k < 48; ++k) {
                // Each face is a shallow cone with its tip 23 mm out at the hub. It ends 3 mm
                // beyond ri so that it runs into the rim and leaves no gap. Every sixteenth wedge
                // takes the accent, three per face.
                const float a0 = twoPi * float(k) / 48.0f, a1 = twoPi * float(k + 1) / 48.0f;
                mesh.addTriangle((k % 16 == 0) ? accent : face, {s * 0.023f, 0, 0}, at(s * u / 2, ri + 0.003f, a0),
                                 at(s * u / 2, ri + 0.003f, a1), X * s);
            }
    } else if (blades > 0) {
        const auto sc2 = RiderKit::customColor(u"spokeColor", kit.design);
        const std::uint32_t bc = sc2 ? *sc2 : defaultRim ? 0x202838u : M;
        const std::uint32_t stripe = kit.frameColorRGB() & 0xFFFFFFu;
        for (int k = 0; k < blades; ++k) {
            const float th = twoPi * float(k) / float(blades);
            mesh.addLathe(bc, {{0, 0.022f, 0.047f}, {0.43f, 0.014f, 0.025f}, {0.82f, 0.011f, 0.035f}, {1, 0.01f, 0.064f}},
                          10, {0, 0, 0}, at(0, ri + 0.005f, th), X);
            const Float3 tangent{0, std::sin(th), -std::cos(th)}; // towards decreasing angle
            for (float s : {-1.0f, 1.0f}) {
                // The stripe widens from 9 mm near the hub to 23 mm near the rim, at the edge
                // towards decreasing angle.
                const Float3 i0 = at(s * 0.013f, 0.29f * ri, th) + tangent * 0.012f;
                const Float3 i1 = at(s * 0.013f, 0.29f * ri, th) + tangent * 0.021f;
                const Float3 o0 = at(s * 0.008f, 0.96f * ri, th) + tangent * 0.021f;
                const Float3 o1 = at(s * 0.008f, 0.96f * ri, th) + tangent * 0.044f;
                mesh.addQuad(stripe, i0, o0, o1, i1, X * s);
            }
        }
    }

    // 3. Hub, axle and spokes.
    {
        // With blades or a disc the hub is still built, but a count of 0 skips the spoke loop and
        // its divisions by count.
        const int count = (blades > 0 || solidDisc) ? 0 : n;
        const std::optional<QString> hubs = BikeMesh::designValue(kit, QStringLiteral("hubs"));
        float c = 0.014f, fl = 0.023f;
        std::uint32_t P = polished ? metal(0xC3CED0) : 0x202838u;
        if (hubs) {
            if (*hubs == u"Chris King") c = 0.018f, fl = 0.026f, P = 0xC52C3B;
            else if (*hubs == u"DT Swiss 240") c = 0.013f, fl = 0.022f, P = 0x252F41;
            else if (*hubs == u"Hope Pro 5") c = 0.017f, fl = 0.028f, P = 0x9940B4;
            else if (*hubs == u"Onyx Vesper") c = 0.02f, fl = 0.025f, P = 0x2D99CA;
            else if (*hubs == u"Phil Wood") c = 0.015f, fl = 0.032f, P = metal(0xC3CED0);
        }
        const auto hubColor = RiderKit::customColor(u"hubColor", kit.design);
        if (hubColor)
            P = *hubColor;
        const std::uint32_t flange = (hubs || hubColor) ? P : polished ? metal(0x8496A6) : 0x384353u;
        // q and p are the lateral places of the two flanges. The rear one on the chain side, at
        // positive x, sits closer in at 0.019, which leaves room beside it for the cassette.
        const float q = disc ? -0.03f : -0.036f;
        const float p = rear ? 0.019f : 0.036f;
        // Half the axle's length. The caps added in buildDrivetrain start 1 mm inside these ends,
        // at 0.071 and 0.057, so the lengths must change together.
        const float h = rear ? 0.072f : 0.058f;
        const Float3 up{0, 1, 0};
        mesh.addLathe(metal(0x8496A6), {{0, 0.01f, 0.01f}, {1, 0.01f, 0.01f}}, 10, {-h, 0, 0}, {h, 0, 0}, up);
        mesh.addLathe(P, {{-0.06f, 0.011f, 0.011f}, {0, fl, fl}, {0.24f, c, c}, {0.76f, c, c}, {1, fl, fl}, {1.06f, 0.011f, 0.011f}},
                      12, {q, 0, 0}, {p, 0, 0}, up);
        for (float x : {q, p})
            BikeMesh::addCappedCylinder(mesh, flange, 16, {x - 0.002f, 0, 0}, {x + 0.002f, 0, 0}, fl + 0.001f, up);
        if (hubs) {
            // The band in a contrasting colour stands 0.7 mm proud of the hub barrel so that the
            // two surfaces do not coincide.
            const float mid = 0.5f * (q + p);
            mesh.addLathe(BikeMesh::ink(P), {{0, c + 0.0007f, c + 0.0007f}, {1, c + 0.0007f, c + 0.0007f}}, 12,
                          {mid - 0.006f, 0, 0}, {mid + 0.006f, 0, 0}, up);
        }
        const auto spokeColor = RiderKit::customColor(u"spokeColor", kit.design);
        const std::uint32_t sc3 = spokeColor ? *spokeColor : polished ? metal(0xC3CED0) : 0x475465u;
        const bool paired = spokes && *spokes == u"Paired 24";
        const bool crossed = (rear || disc) && !(spokes && *spokes == u"Radial 18");
        const float flat = spokes && *spokes == u"Aero" ? 0.0024f : spokes && *spokes == u"Carbon 16" ? 0.0042f : 0.0f;
        for (int i = 0; i < count; ++i) {
            // Pairing pulls every odd spoke back by three quarters of a step, so spokes 0 and 1
            // end a quarter step apart at the rim and a wide gap follows.
            const float oi = (paired && i % 2) ? -0.75f : 0.0f;
            const float th = twoPi * (float(i) + oi) / float(count);
            float turn = 0;
            // Even spokes start at flange q, odd ones at p, and the sign flips every two spokes,
            // so neighbours on one flange lean opposite ways. With 24 spokes the hub end is turned
            // by a third of pi, 60 degrees; without crossing the spokes run radially.
            if (crossed)
                turn = (i % 4 < 2 ? 1.0f : -1.0f) * 8.0f * 3.1415925f / float(count);
            const Float3 hubEnd = at(i % 2 ? p : q, fl - 0.002f, th + turn);
            // Uses the same wave as the rim's bed, so the spokes end on its surface. A change to
            // one formula needs the other.
            const Float3 rimEnd = at(0, ri + sc * sin2(6.0f * th), th);
            if (flat > 0)
                mesh.addLathe(sc3, {{0, 0.001f, 0.4f * flat}, {0.2f, 0.001f, flat}, {0.85f, 0.001f, flat}, {1, 0.001f, 0.4f * flat}},
                              4, hubEnd, rimEnd, X);
            else
                mesh.addLathe(sc3, {{0, 0.00115f, 0.00115f}, {1, 0.00115f, 0.00115f}}, 3, hubEnd, rimEnd, X);
            const Float3 dir = normalize(rimEnd - hubEnd);
            // The nipple covers the last 9 mm of the spoke.
            mesh.addLathe(polished ? 0x384353u : metal(0x8496A6), {{0, 0.0019f, 0.0019f}, {1, 0.0019f, 0.0019f}}, 4,
                          rimEnd - dir * 0.009f, rimEnd, X);
        }
    }

    // 4. Valve.
    if (!solidDisc) {
        // Half a spoke step from angle 0, between the first two evenly spaced spokes; with three
        // blades, pi/3 is midway between the first two.
        const float th = blades > 0 ? 3.1415925f / 3.0f : 3.1415925f / float(std::max(n, 1));
        const auto vc = RiderKit::customColor(u"valveColor", kit.design);
        // Reaching to ri + sc, the highest point of the waves, the stem meets the rim wherever th
        // falls on them.
        mesh.addLathe(vc ? *vc : metal(0x8496A6), {{0, 0.003f, 0.003f}, {1, 0.003f, 0.003f}}, 5, at(0, ri - 0.018f, th),
                      at(0, ri + sc, th), X);
        BikeMesh::addCappedCylinder(mesh, vc ? *vc : 0x151A25u, 5, at(0, ri - 0.022f, th), at(0, ri - 0.013f, th),
                                    0.0035f, X);
    }

    // 5. Rim lettering or the built-in decals.
    if (rim || BikeMesh::designText(kit, QStringLiteral("rimName"))
        || BikeMesh::designValue(kit, QStringLiteral("rimGraphics"))
        || RiderKit::customColor(u"rimDecalColor", kit.design))
        addRimGraphics(mesh, kit, rim, M, d, ro, u);
    else
        addStockRimDecals(mesh, kit, polished, d, ro, u);

    // 6. Tyre lettering, in the tyre's own colour while its own sidewall shows.
    if (tyre) {
        // A custom sidewall colour could hide the tyre's logo colour, so the lettering then takes
        // the ink that goes with the wall.
        const std::uint32_t logo = wallLow == tyre->wall ? tyre->logo : BikeMesh::ink(wallLow);
        addTyreLettering(mesh, tyre->word, 2, logo, 0.14f, R - 1.04f * w, w + 0.0007f, 0.6f * w, 0.156f, 0.73f);
    }

    // 7. Brake.
    addWheelBrake(mesh, kit, rear, disc, polished, ro, std::max(w, u));
}

// Each part is added under its own joint, and the joint found on entry is put back at the end so
// that the caller's later geometry stays on its part.
void buildDrivetrain(WorldMesh &mesh, const RiderKit &kit)
{
    const std::int8_t saved = mesh.joint;
    const ClubBike f = kit.clubBikeOrDefault();
    const FrameGeometry g = f.frameGeometry();
    mesh.joint = rearWheelJoint;
    addWheel(mesh, kit, true);
    mesh.joint = frontWheelJoint;
    addWheel(mesh, kit, false);
    const int teeth = chainringTeeth(f);
    mesh.joint = cranksetJoint;
    // The ring's circumference is one link pitch per tooth: 44 teeth give 0.5588 m, a radius of
    // about 0.089 m.
    addCranks(mesh, kit, teeth, float(teeth) * linkPitch / 6.283185f);
    mesh.joint = frameJoint;
    if (f != ClubBike::kubikes && f != ClubBike::ardixRide)
        addChain(mesh, kit);
    const Float3 rearAxle{g.rearAxle.x, g.rearAxle.y, g.rearAxle.z};
    const Float3 frontAxle{g.frontAxle.x, g.frontAxle.y, g.frontAxle.z};
    for (float s : {-1.0f, 1.0f}) {
        // The pedal joint applies to the pedal alone. The axle caps stay with the frame, so the
        // joint is switched back before them, and again on the second pass.
        mesh.joint = std::int8_t(s > 0 ? rightPedalJoint : leftPedalJoint);
        addPedals(mesh, kit, int(s));
        mesh.joint = frameJoint;
        for (auto [axle, h] : {std::pair{rearAxle, 0.071f}, std::pair{frontAxle, 0.057f}}) {
            const Float3 end = axle + X * (s * h);
            BikeMesh::addCappedCylinder(mesh, 0x108496A6, 10, end, end + X * (s * 0.004f), 0.009f, X);
            BikeMesh::addCappedCylinder(mesh, 0x202838, 6, end, end + X * (s * 0.005f), 0.004f, X);
        }
    }
    mesh.joint = saved;
}

} // namespace pm::BikeRunningGear
