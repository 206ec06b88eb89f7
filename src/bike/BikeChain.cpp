/*
 * Builds the rear of the drivetrain into a mesh: the sprockets, the chain running over them, and
 * the calls that place the derailleurs. addChain drives it: it reads the frame's chain path, whose
 * second section is the rear cog, hands that radius to addCassette, then walks the sections laying
 * one link at a time. cassetteSpec turns the rider's choices into cog counts, which addCassette
 * spreads around the cog the chain sits on. mesh.joint is shared state that applies to the
 * geometry added after it, so it must be set before each group.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeMeshParts.h"
#include "bike/BikeRunningGear.h"
#include "kit/BikeParts.h"

#include <algorithm>
#include <cmath>

namespace pm::BikeRunningGear {

namespace {

// The finite test comes first because clamping and casting NaN gives no usable int. Clamping
// before the cast prevents overflow. Halves round away from zero, so -8.5 becomes -9.
int roundInt(float v, int lo, int hi)
{
    if (!std::isfinite(v))
        return lo;
    return int(std::clamp(std::round(v), float(lo), float(hi)));
}

// Angle 0 points along +Y and grows towards +Z; x stays that of c.
Float3 onPulley(Float3 c, float r, float a) { return c + Float3{0, std::cos(a), std::sin(a)} * r; }

bool isSram(const std::optional<BikeGroupset> &g) { return g && g->name.startsWith(u"SRAM"); }

void closedCylinder(WorldMesh &mesh, std::uint32_t rgb, int sides, Float3 p, Float3 q, float r)
{
    BikeMesh::addCappedCylinder(mesh, rgb, sides, p, q, r, X);
}

// A flat ring segment in the plane x = cx between radii r0, r1 and angles a0, a1.
void ringQuad(WorldMesh &mesh, std::uint32_t rgb, Float3 c, float r0, float r1, float a0, float a1, Float3 ref)
{
    mesh.addQuad(rgb, onPulley(c, r0, a0), onPulley(c, r1, a0), onPulley(c, r1, a1), onPulley(c, r0, a1), ref);
}

} // namespace

// Returns cog count, largest and smallest. The cassette choice wins, then the groupset, then the
// frame; an unrecognised cassette name falls through to the groupset.
CassetteSpec cassetteSpec(const RiderKit &kit)
{
    if (const auto v = BikeMesh::designValue(kit, QStringLiteral("cassette"))) {
        if (*v == QStringLiteral("11s · 11–30"))
            return {11, 30, 11};
        if (*v == QStringLiteral("12s · 11–34"))
            return {12, 34, 11};
        if (*v == QStringLiteral("12s · 10–44"))
            return {12, 44, 10};
        if (*v == QStringLiteral("13s · 10–46"))
            return {13, 46, 10};
    }
    if (const auto g = BikeGroupset::forDesign(QStringLiteral("groupset"), kit.design))
        return {g->cogs, g->single ? 44 : 34, isSram(g) ? 10 : 11};
    const bool wide = !kit.clubBike || isSingleRingFrame(*kit.clubBike);
    return {10, wide ? 44 : 34, 11};
}

// Draws one link from b to e, which must differ because n is derived from their difference. Odd i
// gives an inner link, 3.0 mm to each side instead of 3.4, so consecutive numbers make the plates
// alternate.
void addChainLink(WorldMesh &mesh, int i, std::optional<std::uint32_t> C, Float3 b, Float3 e)
{
    const Float3 v = e - b;
    const Float3 n = normalize(cross(v, X));
    const float h = 0.0034f;
    const bool inner = i % 2 != 0;
    const float w = inner ? 0.003f : 0.0034f;
    std::uint32_t plate, edge;
    if (C) {
        plate = inner ? BikeMesh::mixColor(*C, 0x202838, 0.24f) : *C;
        edge = *C;
    } else {
        plate = inner ? 0x108496A6u : 0x10C3CED0u;
        edge = 0x108496A6u;
    }
    const Float3 mid = (b + e) * 0.5f;
    for (float s : {-1.0f, 1.0f}) {
        const Float3 off = X * (s * w);
        const Float3 ref = X * s;
        // The +X plate is waisted: its half height shrinks from 3.4 mm at the ends to 2.3 mm at
        // mid. The -X plate is a plain quad.
        if (s > 0) {
            const Float3 b0 = b - n * h + off, m0 = mid - n * (0.68f * h) + off, e0 = e - n * h + off;
            const Float3 e1 = e + n * h + off, m1 = mid + n * (0.68f * h) + off, b1 = b + n * h + off;
            mesh.addTriangle(plate, b0, m0, m1, ref);
            mesh.addTriangle(plate, b0, m1, b1, ref);
            mesh.addTriangle(plate, m0, e0, e1, ref);
            mesh.addTriangle(plate, m0, e1, m1, ref);
        } else {
            mesh.addQuad(plate, b - n * h + off, e - n * h + off, e + n * h + off, b + n * h + off, ref);
        }
        // Here s picks the upper or lower edge instead of the side, so the two passes also close
        // the link along both long edges.
        const Float3 eb = b + n * (s * h), ee = e + n * (s * h);
        mesh.addQuad(edge, eb - X * w, ee - X * w, ee + X * w, eb + X * w, n * s);
    }
    // The dark mark sits at x = 3.7 mm, clear of the outer plate at 3.4 mm, so the two are not
    // coplanar.
    const Float3 pc = b + v * 0.14f + X * 0.0037f;
    const Float3 along = v * 0.095f, across = n * (0.35f * h);
    mesh.addQuad(0x202838, pc - along - across, pc + along - across, pc + along + across, pc - along + across, X);
}

void addCassette(WorldMesh &mesh, const RiderKit &kit, Float3 c, float r)
{
    const CassetteSpec spec = cassetteSpec(kit);
    const int m = std::max(spec.cogs, 2);
    const int L = spec.largest, S = spec.smallest;
    // Teeth on the cog under the chain: circumference over the 12.7 mm pitch. A radius of 34.4 mm
    // gives 17.02, hence 17.
    const int Yt = roundInt(r * twoPi / 0.0127f, 1, 1000);
    // Index of the chain's cog, counted from the largest. With 11 cogs from 34 to 11 teeth and Yt
    // = 17 it is min(17, 6, 9) = 6, and the loop yields 34, 31, 28, 25, 23, 20, 17, 15, 14, 12,
    // 11.
    const int o = std::max(1, std::min(std::min(L - Yt, m - 5), m - 2));
    const auto g = BikeGroupset::forDesign(QStringLiteral("groupset"), kit.design);
    const std::uint32_t dark = isSram(g) ? 0x141923u : 0x354153u;
    const auto custom = RiderKit::customColor(u"cassetteColor", kit.design);
    for (int v = 0; v < m; ++v) {
        int t;
        float l;
        if (v < o) {
            t = L + roundInt(float(v) / float(o) * float(Yt - L), -1000, 1000);
            l = (0.024f / float(o)) * float(v - o);
        } else {
            t = Yt + roundInt(float(v - o) / float(m - o - 1) * float(S - Yt), -1000, 1000);
            l = (0.0124f / float(m - o - 1)) * float(v - o);
        }
        t = std::max(t, 6);
        std::uint32_t cog, accent;
        if (custom) {
            cog = *custom;
            accent = BikeMesh::mixColor(*custom, 0x141923, 0.44f);
        } else {
            cog = v % 2 ? 0x10B5C3C9u : 0x108795A7u;
            if (v == 0 && L > 40)
                cog = 0x354153;
            accent = dark;
        }
        // The chain's cog takes r itself rather than a radius from rounded teeth, so the links
        // rest on it exactly. Its l is 0, which keeps it in the chain's plane.
        const float R = v == o ? r : float(t) * 0.0127f / twoPi;
        const float root = R - 0.0025f, tip = R + 0.0022f;
        // The floor matches the 12 mm where the arms start. A 10-tooth cog has R = 20.2 mm, so
        // 10.2 would fall inside that and is raised to 12.
        const float D = std::max(R - (v == 0 ? 0.013f : 0.01f), 0.012f);
        const Float3 cc = c + X * l;
        const float F = twoPi / float(t);
        for (int j = 0; j < t; ++j) {
            // The 0.21 tooth shift per cog keeps teeth of neighbouring cogs from lining up.
            const float a0 = F * (0.21f * float(v) + float(j));
            const std::uint32_t col = j % 5 == 0 ? accent : cog;
            ringQuad(mesh, col, cc, D, root, a0, a0 + F, X);
            mesh.addQuad(col, onPulley(cc, root, a0), onPulley(cc, tip, a0 + 0.26f * F),
                         onPulley(cc, tip, a0 + 0.69f * F), onPulley(cc, root, a0 + F), X);
            // Wall of the root circle, 1.9 mm inboard.
            const Float3 w0 = onPulley(cc, root, a0), w1 = onPulley(cc, root, a0 + F);
            const Float3 radial = Float3{0, std::cos(a0 + 0.5f * F), std::sin(a0 + 0.5f * F)};
            mesh.addQuad(accent, w0, w1, w1 - X * 0.0019f, w0 - X * 0.0019f, radial);
        }
        const int arms = v < 3 ? 6 : 4;
        for (int j = 0; j < arms; ++j) {
            const float a = 0.26f * float(v) + float(j) * twoPi / float(arms);
            mesh.addQuad(v < 3 ? dark : cog, onPulley(cc, 0.012f, a), onPulley(cc, D + 0.0007f, a + 0.21f),
                         onPulley(cc, D + 0.0007f, a + 0.48f), onPulley(cc, 0.012f, a + 0.61f), X);
        }
    }
    closedCylinder(mesh, dark, 14, c + X * 0.010f, c + X * 0.014f, 0.016f);
    closedCylinder(mesh, 0x10B5C3C9, 12, c + X * 0.014f, c + X * 0.015f, 0.012f);
}

// Leaves the mesh untouched when the path has under two sections, as path[1] is needed for the
// cog. Otherwise it ends with mesh.joint back at frameJoint.
void addChain(WorldMesh &mesh, const RiderKit &kit)
{
    const ClubBike f = kit.clubBikeOrDefault();
    const auto C = RiderKit::customColor(u"chainColor", kit.design);
    const std::span<const Section> path = chainPathOf(f);
    if (path.size() < 2)
        return;
    const Float3 cog = path[1].pulley.at;
    const float cogR = path[1].pulley.radius;
    mesh.joint = cassetteJoint;
    closedCylinder(mesh, 0x384353, 12, cog - X * 0.027f, cog + X * 0.018f, 0.014f);
    if (!f.isSpecialCrankFrame()) {
        addCassette(mesh, kit, cog, cogR);
        // The derailleurs hang on the frame, so the joint must change before they are added or
        // they would go to the cassette's.
        mesh.joint = frameJoint;
        if (path.size() >= 4)
            addRearDerailleur(mesh, kit, cog, path[2].pulley.at, path[3].pulley.at);
        const auto g = BikeGroupset::forDesign(QStringLiteral("crankset"), kit.design);
        if ((g && !g->single) || (!g && !isSingleRingFrame(f)))
            addFrontDerailleur(mesh, kit, path[0].pulley.at, path[0].pulley.radius);
    } else {
        const float step = twoPi / 36.0f;
        for (int k = 1; k <= 36; ++k) {
            const float a0 = float(k - 1) * step, a1 = float(k) * step;
            // Odd points lie 2 mm inside cogR and even ones 2 mm outside, giving 18 teeth. r1 of
            // one step equals r0 of the next, and the even count of 36 closes the ring.
            const float r0 = (k - 1) % 2 == 0 ? cogR + 0.002f : cogR - 0.002f;
            const float r1 = k % 2 == 0 ? cogR + 0.002f : cogR - 0.002f;
            for (float s : {-1.0f, 1.0f}) {
                const Float3 cc = cog + X * (0.002f * s);
                mesh.addQuad(0x10C3CED0, onPulley(cc, 0.012f, a0), onPulley(cc, r0, a0), onPulley(cc, r1, a1),
                             onPulley(cc, 0.012f, a1), X * s);
            }
            const Float3 in0 = onPulley(cog, 0.012f, a0), in1 = onPulley(cog, 0.012f, a1);
            mesh.addQuad(0x384353, in0 - X * 0.002f, in1 - X * 0.002f, in1 + X * 0.002f, in0 + X * 0.002f,
                         cog - (in0 + in1) * 0.5f);
            const Float3 o0 = onPulley(cog, r0, a0), o1 = onPulley(cog, r1, a1);
            mesh.addQuad(0x108496A6, o0 - X * 0.002f, o1 - X * 0.002f, o1 + X * 0.002f, o0 + X * 0.002f,
                         (o0 + o1) * 0.5f - cog);
        }
    }
    // Runs on across sections so inner and outer links keep alternating over the joins; the loop's
    // ends alternate too only if the total is even.
    int i = 0;
    for (std::size_t k = 0; k < path.size(); ++k) {
        const Section &s = path[k];
        mesh.joint = std::int8_t(arcJoint(int(k)));
        // Each section restarts from its own pulley, so rounding does not build up along the path.
        // The previous run has to end here, since nothing closes a gap.
        Float3 prev = onPulley(s.pulley.at, s.pulley.radius, s.start);
        for (int j = 1; j <= s.arcLinks; ++j) {
            const Float3 p = onPulley(s.pulley.at, s.pulley.radius, s.start + float(j) * s.angle);
            addChainLink(mesh, i++, C, prev, p);
            prev = p;
        }
        mesh.joint = std::int8_t(runJoint(int(k)));
        for (int j = 0; j < s.runLinks; ++j) {
            addChainLink(mesh, i++, C, prev, prev + s.step);
            prev = prev + s.step;
        }
    }
    mesh.joint = frameJoint;
}

} // namespace pm::BikeRunningGear
