/*
 * Builds the handlebars, stem, levers and the accessories mounted on them. cockpitPlan first
 * settles the rider's choices, the frame's defaults and the colours into one CockpitPlan, and
 * addCockpit then draws from it: the stem and its cap, optional computer, light and bag, and
 * finally the bars once per side. The sides are mirrored through a unit vector e pointing outward
 * along X, and -Z is forward. Curved parts follow cubic Béziers, either as plain tubes or as
 * striped tape from addBarTape. Positions hang on the clamp point and the frame's grip point, so
 * moving one of these shifts much of the assembly.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeMeshParts.h"
#include "kit/BikeParts.h"
#include "ride/BikePhysicsProfile.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace pm::BikeMesh {

namespace {

Float3 cubic(Float3 p0, Float3 p1, Float3 p2, Float3 p3, float t)
{
    const float u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

// Not unit length, and zero at an end whose two control points coincide. addBarTape normalises it,
// so its callers need p0 != p1 and p2 != p3.
Float3 cubicTangent(Float3 p0, Float3 p1, Float3 p2, Float3 p3, float t)
{
    const float u = 1.0f - t;
    return (p1 - p0) * (3.0f * u * u) + (p2 - p1) * (6.0f * u * t) + (p3 - p2) * (3.0f * t * t);
}

// Open tubes along the Bézier sampled at ten points.
void bezierTube(WorldMesh &mesh, Float3 p0, Float3 p1, Float3 p2, Float3 p3, float r, int sides, std::uint32_t rgb)
{
    Float3 prev = cubic(p0, p1, p2, p3, 0);
    for (int k = 1; k <= 9; ++k) {
        const Float3 next = cubic(p0, p1, p2, p3, float(k) / 9.0f);
        const Float3 d = next - prev;
        // Steps shorter than 0.01 mm are skipped because they give the tube no reliable direction.
        if (dot(d, d) > 1e-10f)
            mesh.addTube(rgb, sides, prev, next, r);
        prev = next;
    }
}

// The first station has radius zero, which closes the tube at a; there is no such station at b.
// Stations are a fraction of the way from a to b followed by two half-widths.
void baseCappedTube(WorldMesh &mesh, std::uint32_t rgb, int sides, Float3 a, Float3 b, float r)
{
    mesh.addLathe(rgb, {{0, 0, 0}, {0, r, r}, {1, r, r}}, sides, a, b, X);
}

bool isOneOf(ClubBike f, std::initializer_list<ClubBike::Case> cases)
{
    for (ClubBike::Case c : cases)
        if (f == c)
            return true;
    return false;
}

// The % operator keeps the sign of its left side: -1 % 6 is -1, and adding 6 before the second %
// makes it 5. m must be positive.
int nonNegativeMod(int a, int m) { return ((a % m) + m) % m; }

} // namespace

// Resolves the look without touching a mesh. An explicit design choice generally beats what the
// frame suggests, while unset choices fall back to the frame or a fixed default.
CockpitPlan cockpitPlan(const RiderKit &kit)
{
    CockpitPlan p;
    const ClubBike frame = kit.clubBikeOrDefault();
    const FrameGeometry g = frame.frameGeometry();
    const auto &design = kit.design;
    const std::optional<QString> bars = designValue(kit, QStringLiteral("bars"));
    const std::optional<QString> stem = designValue(kit, QStringLiteral("stem"));
    const bool flat = hasFlatBars(design, kit.clubBike);
    const bool ardix = frame == ClubBike::ardixRide;

    // Flat bars are decided first, so a Bullhorn choice has no effect on them; names other than
    // Bullhorn end up as drop bars.
    p.bars = flat ? CockpitPlan::Bars::flat
                  : bars && *bars == u"Bullhorn" ? CockpitPlan::Bars::bullhorn : CockpitPlan::Bars::drop;
    p.aeroTop = !flat && bars && *bars == u"Aero";
    // These three are filled in for flat and bullhorn bars as well, but addCockpit uses them just
    // to place the end of a drop bar.
    if (bars && *bars == u"Gravel flare")
        p.flare = 0.079f, p.drop = 0.133f, p.reach = 0.069f;
    else if (bars && *bars == u"Compact")
        p.flare = 0.009f, p.drop = 0.116f, p.reach = 0.05f;
    else if (bars && *bars == u"Track")
        p.flare = 0, p.drop = 0.188f, p.reach = 0.092f;
    else if (bars && *bars == u"Aero")
        p.flare = 0.016f, p.drop = 0.138f, p.reach = 0.061f;
    else {
        // The frame's own bend; a kit without a club frame gets the narrow one.
        const bool wide = kit.clubBike
                          && isOneOf(*kit.clubBike, {ClubBike::terraRace, ClubBike::brff, ClubBike::backroadAL,
                                                     ClubBike::lavender, ClubBike::muellrad, ClubBike::kubikes,
                                                     ClubBike::intec});
        p.flare = wide ? 0.037f : 0.013f, p.drop = 0.153f, p.reach = 0.066f;
    }

    // Offsets from the grip point to the clamp. On drop bars the clamp lies 113 mm behind the
    // grips and 31 mm below; on flat bars it is 35 mm ahead and 45 mm below.
    const float dy = flat ? -0.045f : -0.031f, dz = flat ? -0.035f : 0.113f;
    p.clamp = {0, g.grip.y + dy, g.grip.z + dz};
    // The base follows the clamp's height, not the head tube's, so the stem rises 7 mm whatever
    // the frame. addCockpit bridges the distance down to headTop with the steerer tube.
    p.stemBase = {0, p.clamp.y - 0.007f, g.headTop.z + 0.013f};

    const std::optional<QString> computer = designValue(kit, QStringLiteral("computer"));
    // A stored value other than None shows a unit, even a name headUnitLook does not know, which
    // then gets the default look. The frame decides only when nothing is stored.
    if (computer) {
        p.computer = *computer != u"None";
        p.computerModel = computer;
    } else {
        p.computer = isOneOf(frame, {ClubBike::brff, ClubBike::terraRace, ClubBike::ajcpt3, ClubBike::falkner,
                                     ClubBike::vanyon});
    }
    const std::optional<QString> lights = designValue(kit, QStringLiteral("lights"));
    p.frontLight = lights && (*lights == u"Front" || *lights == u"Front and rear");
    const std::optional<QString> bag = designValue(kit, QStringLiteral("bag"));
    p.barBag = bag && *bag == u"Bar bag";
    // Limited to drop bars because addCockpit draws the cables after the hoods, a point that flat
    // and bullhorn bars do not reach.
    p.cables = p.bars == CockpitPlan::Bars::drop && (frame.isClassicSet() || frame == ClubBike::huso);
    p.flatLevers = flat && frame != ClubBike::kubikes;

    auto custom = [&](const char16_t *key) { return RiderKit::customColor(QStringView(key), design); };
    // The tape colour has to be settled before the accent, whose fallback is ink of that same
    // colour.
    p.tape = custom(u"tapeColor").value_or(0x12161F);
    p.accent = custom(u"frameAccent").value_or(ink(p.tape));
    p.hood = custom(u"hoodColor").value_or(0x12161F);
    if (const auto c = custom(u"stemColor"))
        p.stem = *c;
    else
        p.stem = frame == ClubBike::retro || (stem && *stem == u"Classic quill") ? metal(0xB5C3C9) : 0x12161Fu;
    // One stemColor choice paints both stem and bar; without it the two have different defaults.
    // leverColor works alike for the drop and flat levers.
    p.bar = custom(u"stemColor").value_or(0x252C39);
    p.frame = kit.frameColorRGB();
    if (const auto c = custom(u"leverColor"))
        p.lever = *c;
    else
        p.lever = ardix ? 0xFF6A13u
                  : frame == ClubBike::falkner || frame == ClubBike::retro ? metal(0xB5C3C9) : 0x252C39u;
    p.flatLever = custom(u"leverColor").value_or(metal(0xB5C3C9));
    return p;
}

// R is the stem's base and C its clamp. The three discs stack without gaps: 19 to 22 mm above R,
// then to 23, then to 23.5, starting at the top of the collar addCockpit draws. An integrated stem
// ends there and shows no bolts.
void addStemCap(WorldMesh &mesh, bool integrated, Float3 R, Float3 C)
{
    baseCappedTube(mesh, 0x12161F, 12, R + Y * 0.019f, R + Y * 0.022f, 0.02f);
    baseCappedTube(mesh, metal(0xB5C3C9), 8, R + Y * 0.022f, R + Y * 0.023f, 0.0065f);
    baseCappedTube(mesh, 0x12161F, 6, R + Y * 0.023f, R + Y * 0.0235f, 0.0036f);
    if (integrated)
        return;
    for (float F : {-1.0f, 1.0f}) {
        // One clamp post per side, 16 mm from the middle and 14 mm ahead of C, with two bolts
        // pointing forward 12 mm above and below its centre.
        const Float3 P = C + X * (0.016f * F) - Z * 0.014f;
        addCappedCylinder(mesh, 0x252C39, 6, P - Y * 0.017f, P + Y * 0.017f, 0.007f, X);
        addCappedCylinder(mesh, metal(0xB5C3C9), 6, P - Y * 0.012f, P - Y * 0.012f - Z * 0.01f, 0.004f, X);
        addCappedCylinder(mesh, metal(0xB5C3C9), 6, P + Y * 0.012f, P + Y * 0.012f - Z * 0.01f, 0.004f, X);
    }
    baseCappedTube(mesh, metal(0xB5C3C9), 6, R - X * 0.022f + Z * 0.012f, R + X * 0.022f + Z * 0.012f, 0.004f);
}

// Sweeps a ring of m points along the Bézier and joins each ring to the one before, colouring
// facets a or b by the tape's pattern. Both ends stay open, so callers cover them where they would
// show.
void addBarTape(WorldMesh &mesh, Float3 p0, Float3 p1, Float3 p2, Float3 p3, float radius, std::uint32_t a,
                std::uint32_t b, const std::optional<QString> &tape)
{
    const QString style = tape.value_or(QStringLiteral("Smooth"));
    const bool smooth = style == u"Smooth";
    // Patterned tape needs the finer grid for its stripes to read. An unset tape counts as Smooth
    // here, so it gets the coarse grid, although its faint stripes are still drawn.
    const int n = smooth ? 14 : 24;
    const int m = smooth ? 8 : 12;
    // With no tape chosen the caller's accent is dropped for a faint shade derived from a.
    if (!tape)
        b = mixColor(a, ink(a), 0.085f);
    enum class Rule { chevron, spiral, twoTone, faint, plain };
    const Rule rule = !tape                  ? Rule::faint
                      : style == u"Chevron"  ? Rule::chevron
                      : style == u"Spiral"   ? Rule::spiral
                      : style == u"Two tone" ? Rule::twoTone
                                             : Rule::plain;
    // Patterns must meet where facet m - 1 joins facet 0. Spiral moves one ring per two facets, so
    // 12 facets shift it by 6, a full period; faint does the same with 8 facets and period 8.
    // Chevron folds about facet 6, so its stripe reaches facet 0 three rings before facet 6 and
    // forms a V. These rules rely on the m chosen above.
    auto striped = [&](int i, int k) {
        switch (rule) {
        case Rule::chevron: return nonNegativeMod(i + std::abs(k - 6) / 2, 6) < 2;
        case Rule::spiral: return nonNegativeMod(i + k / 2, 6) < 2;
        case Rule::twoTone: return i > n / 2;
        case Rule::faint: return nonNegativeMod(2 * i + k, 8) < 2;
        case Rule::plain: return false;
        }
        return false;
    };

    const auto circle = circleTable(m);
    std::array<Float3, 12> prev{}, cur{}; // m is 8 or 12
    Float3 r = Y;
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        const Float3 c = cubic(p0, p1, p2, p3, t);
        const Float3 T = normalize(cubicTangent(p0, p1, p2, p3, t));
        // A reference almost parallel to the tangent would make the cross product vanish, so
        // another axis is taken: X, or Z when the tangent itself runs close to X.
        if (std::abs(dot(r, T)) > 0.99f)
            r = std::abs(T.x) < 0.8f ? X : Z;
        const Float3 U = normalize(cross(r, T));
        // V is the part of r that lies across T, scaled to unit length.
        const Float3 V = cross(T, U);
        for (int k = 0; k < m; ++k) {
            const auto [cs, sn] = circle[std::size_t(k)];
            cur[std::size_t(k)] = c + (V * cs + U * sn) * radius;
        }
        // Carrying V on as the next reference lets the frame turn only as far as the curve does.
        // Starting from a fixed axis at each ring could twist the facets against one another.
        r = V;
        // The first ring has nothing behind it to join, so it is only stored for the next step.
        if (i > 0) {
            for (int k = 0; k < m; ++k) {
                const int k2 = (k + 1) % m;
                const std::uint32_t colour = striped(i, k) ? b : a;
                const Float3 ref = cur[std::size_t(k)] - c;
                mesh.addTriangle(colour, prev[std::size_t(k)], prev[std::size_t(k2)], cur[std::size_t(k2)], ref);
                mesh.addTriangle(colour, prev[std::size_t(k)], cur[std::size_t(k2)], cur[std::size_t(k)], ref);
            }
        }
        std::swap(prev, cur);
    }
}

// Draws the hood and brake lever for one side. G is the grip point, e the outward unit vector, h
// the hood colour and l the lever colour. Sideways offsets go through e, which is what makes left
// and right mirror images.
void addHoods(WorldMesh &mesh, const RiderKit &kit, Float3 G, Float3 e, std::uint32_t h, std::uint32_t l)
{
    const std::optional<BikeGroupset> groupset = BikeGroupset::forDesign(QStringLiteral("groupset"), kit.design);
    const QString brand = groupset ? groupset->name : QString();
    const bool sram = brand.startsWith(u"SRAM");
    const bool campagnolo = brand.startsWith(u"Campagnolo");
    const bool retro = kit.clubBikeOrDefault() == ClubBike::retro;

    // SRAM hoods get a taller, further forward nose: 47 mm up and 24 mm ahead of G instead of 36
    // and 18.
    const float u = sram ? 0.024f : 0.018f, v = sram ? 0.047f : 0.036f;
    const Float3 S = G - Y * 0.041f, N = G - Z * u + Y * v;
    // Stations run past 1, so the hood reaches 12 percent beyond N before closing to a point.
    mesh.addLathe(h, {{0, 0.016f, 0.012f}, {0.34f, 0.022f, 0.031f}, {0.69f, 0.019f, 0.025f}, {0.96f, 0.018f, 0.019f},
                      {1.09f, 0.012f, 0.013f}, {1.12f, 0, 0}},
                  10, S, N, X);
    const std::uint32_t rib = mixColor(h, ink(h), 0.2f);
    // The ribs must stand proud of the hood to be seen. At 0.62 the hood is about 19.6 by 26.2 mm
    // between its stations, and this band is 21 by 28.
    mesh.addLathe(rib, {{0.62f, 0.021f, 0.028f}, {0.646f, 0.021f, 0.028f}}, 10, S, N, X);
    mesh.addLathe(rib, {{0.716f, 0.0204f, 0.0265f}, {0.742f, 0.0204f, 0.0265f}}, 10, S, N, X);
    mesh.addLathe(rib, {{0.812f, 0.0198f, 0.025f}, {0.838f, 0.0198f, 0.025f}}, 10, S, N, X);

    const Float3 V = G - Z * 0.03f + Y * 0.001f;
    addCappedCylinder(mesh, l, 8, V - e * 0.019f, V + e * 0.02f, 0.01f, X);
    addCappedCylinder(mesh, metal(0xB5C3C9), 6, V + e * 0.02f, V + e * 0.021f, 0.0048f, X);

    struct Station { Float3 p; float a, b; };
    const Float3 E1 = G + Float3{0, -0.046f, -0.048f};
    const Float3 E2 = G + Float3{0, -0.094f, -0.05f} + e * 0.007f;
    const Float3 E3 = E2 - Y * 0.025f - Z * 0.012f + e * 0.005f;
    // The lever's centre line with two half-widths per point, bending outward by 7 mm at E2 and 12
    // mm at E3. Neighbouring pieces share a station, so their widths match at the bends.
    const Station lever[] = {{V, 0.011f, 0.014f}, {E1, 0.008f, 0.011f}, {E2, 0.006f, 0.007f}, {E3, 0.008f, 0.005f}};
    const std::uint32_t shine = mixColor(l, 0xF6F1DC, 0.3f);
    for (std::size_t i = 1; i < std::size(lever); ++i) {
        const Station &P = lever[i - 1], &Q = lever[i];
        mesh.addLathe(l, {{0, P.a, P.b}, {1, Q.a, Q.b}}, 8, P.p, Q.p, X);
        // The highlight starts on the lever's outer edge, one half-width a along e, and is a strip
        // 3 to 4 mm wide.
        const Float3 P1 = P.p + e * P.a, Q1 = Q.p + e * Q.a;
        mesh.addTriangle(shine, P1, Q1, Q1 - Z * 0.003f, e);
        mesh.addTriangle(shine, P1, Q1 - Z * 0.003f, P1 - Z * 0.004f, e);
    }
    // The last lever piece is left open, so a small closed bulb centred on E3 finishes the tip.
    mesh.addLathe(l, {{0, 0, 0}, {0.25f, 0.006928f, 0.005196f}, {0.75f, 0.006928f, 0.005196f}, {1, 0, 0}}, 6,
                  E3 - Y * 0.005f, E3 + Y * 0.005f, X);

    // Retro hoods stop at the single brake lever; the parts below are the extra shifting pieces.
    if (retro)
        return;
    const float w = sram ? 0.023f : 0.016f, c = sram ? 0.015f : 0.01f;
    // The second paddle sits 12 mm inboard of the brake lever and ends w behind it, so the two
    // stay distinct.
    mesh.addLathe(0x252C39, {{0, 0.005f, 0.007f}, {0.57f, 0.004f, 0.006f}, {0.83f, 0.006f, c}, {1, 0, 0}}, 6,
                  V - e * 0.012f, E2 - e * 0.012f + Z * w, X);
    if (campagnolo)
        mesh.addBox(l, G - e * 0.024f + Z * 0.018f, {0.027f, 0.009f, 0.025f}, X);
}

void addCockpit(WorldMesh &mesh, const RiderKit &kit)
{
    const CockpitPlan p = cockpitPlan(kit);
    const ClubBike frame = kit.clubBikeOrDefault();
    const FrameGeometry g = frame.frameGeometry();
    const bool ardix = frame == ClubBike::ardixRide;
    const Float3 C = p.clamp, R = p.stemBase, headTop = pt(g.headTop);
    const std::optional<QString> stem = designValue(kit, QStringLiteral("stem"));
    const std::optional<QString> tape = designValue(kit, QStringLiteral("tape"));

    // Steerer, stem clamp and stem.
    mesh.addTube(p.stem, 12, headTop, R, ardix ? 0.026f : 0.016f);
    addCappedCylinder(mesh, 0x252C39, 12, R - Y * 0.016f, R + Y * 0.019f, 0.022f, X);
    // An unset or unrecognised stem takes the last branch, which Forged shares before adding its
    // two bolts.
    if (stem && *stem == u"Integrated") {
        mesh.addLathe(p.stem, {{0, 0.027f, 0.021f}, {0.51f, 0.032f, 0.016f}, {1, 0.06f, 0.017f}}, 10, R, C, X);
    } else if (stem && *stem == u"Classic quill") {
        // Repeating C as the last two control points is fine here because bezierTube uses no
        // tangent. The first two points share the vertical line through R, so the quill leaves the
        // head tube straight up.
        bezierTube(mesh, R - Y * 0.032f, R + Y * 0.024f, C, C, 0.013f, 6, p.stem);
    } else if (stem && *stem == u"Adjustable") {
        const Float3 M = R + Float3{0, -0.022f, -0.026f};
        const Float3 line[] = {R, M, C};
        addPolylineTube(mesh, line, p.stem, 6, 0.017f);
        addCappedCylinder(mesh, 0x252C39, 12, M - X * 0.026f, M + X * 0.026f, 0.021f, X);
        addCappedCylinder(mesh, metal(0xB5C3C9), 6, M - X * 0.027f, M + X * 0.027f, 0.009f, X);
    } else {
        mesh.addLathe(p.stem, {{0, 0.019f, 0.019f}, {0.78f, 0.017f, 0.014f}, {1, 0.019f, 0.017f}}, 10, R, C, X);
        if (stem && *stem == u"Forged")
            for (float s : {-1.0f, 1.0f})
                addCappedCylinder(mesh, metal(0xB5C3C9), 6, C + X * (0.024f * s),
                                  C + X * (0.024f * s) - Z * 0.026f, 0.008f, X);
    }
    // This sleeve, at 22 mm radius, covers the place where stem and bars meet.
    addCappedCylinder(mesh, p.bar, 10, C - X * 0.023f, C + X * 0.023f, 0.022f, X);

    if (ardix) {
        // Passing true leaves out the clamp bolts for this frame whichever stem was chosen.
        addStemCap(mesh, true, R, C);
        const Float3 K{0, C.y + 0.062f, C.z - 0.047f};
        mesh.addBox(0x252C39, K, {0.298f, 0.018f, 0.171f}, X);
        mesh.addBox(0x12161F, K + Y * 0.01f, {0.265f, 0.006f, 0.15f}, X);
        mesh.addBox(0x252C39, K + Y * 0.013f + Z * 0.082f, {0.294f, 0.022f, 0.009f}, X);
        // Two posts carry the box, running from the clamp's height up to its centre.
        for (float x : {-0.08f, 0.08f})
            mesh.addTube(0x12161F, 6, C + X * x, K + X * x, 0.012f);
        mesh.addBox(0xFF6A00, headTop + Y * 0.018f + Z * 0.037f, {0.037f, 0.025f, 0.025f}, X);
    } else {
        addStemCap(mesh, stem && *stem == u"Integrated", R, C);
    }

    if (p.computer)
        addHeadUnit(mesh, ardix, p.computerModel, C);

    if (p.frontLight) {
        // The lamp hangs beside the stem, 40 mm below and 61 mm ahead of the clamp. Its lens
        // continues from the forward end of the housing.
        const Float3 L{0.061f, C.y - 0.04f, C.z - 0.061f};
        mesh.addTube(0x252C39, 6, Float3{0.061f, C.y, C.z}, L, 0.008f);
        addCappedCylinder(mesh, 0x12161F, 12, L + Z * 0.035f, L - Z * 0.029f, 0.025f, X);
        addCappedCylinder(mesh, 0xFFFAB2, 12, L - Z * 0.029f, L - Z * 0.033f, 0.021f, X);
    }

    if (p.barBag) {
        const std::uint32_t Q = RiderKit::customColor(u"bagColor", kit.design).value_or(0x526265);
        // The bag's radius is 63 mm, so a centre 68 mm down leaves its top 5 mm below the clamp's
        // centre. The straps use 65 mm to lie over the fabric.
        const Float3 B{0, C.y - 0.068f, C.z - 0.077f};
        addCappedCylinder(mesh, Q, 12, B - X * 0.12f, B + X * 0.12f, 0.063f, X);
        for (float s : {-1.0f, 1.0f}) {
            mesh.addTube(0x12161F, 12, B + X * (0.07f * s), B + X * (0.087f * s), 0.065f);
            mesh.addTube(0x252C39, 6, B + X * (0.08f * s), Float3{0.08f * s, C.y, C.z}, 0.01f);
        }
        mesh.addBox(0xF6F1DC, B - Z * 0.061f, {0.073f, 0.013f, 0.005f}, X);
    }

    for (float s : {-1.0f, 1.0f}) {
        const Float3 e = X * s;
        // grip.x is the distance from the middle, so the sign of s places the grip on its side.
        const Float3 G{s * g.grip.x, g.grip.y, g.grip.z};
        if (p.bars == CockpitPlan::Bars::flat) {
            // The grip is 164 mm long, 92 mm inboard of G and 72 mm outboard.
            const Float3 in = G - e * 0.092f, out = G + e * 0.072f;
            bezierTube(mesh, C, C + e * 0.1f, in - e * 0.054f - Z * 0.023f, in, 0.013f, 6, p.bar);
            addBarTape(mesh, in, in + e * 0.045f, out - e * 0.045f, out, 0.018f, p.tape, p.accent, tape);
            addCappedCylinder(mesh, p.frame, 8, out, out + e * 0.008f, 0.019f, X);
            if (p.flatLevers) {
                const Float3 line[] = {in, in - Z * 0.054f, G - Z * 0.061f};
                addPolylineTube(mesh, line, p.flatLever, 6, 0.006f);
            }
            continue;
        }
        // The straight top of the bar ends 57 mm inboard of the grip, still at clamp height; the
        // tape curves on from there to G.
        const Float3 A = C + e * (g.grip.x - 0.057f);
        // The bar runs along X, so the flattened section is oriented by Z; X would be parallel to
        // its axis.
        if (p.aeroTop)
            mesh.addLathe(p.bar, {{0, 0.038f, 0.014f}, {0.83f, 0.029f, 0.012f}, {1, 0.022f, 0.015f}}, 10, C, A, Z);
        else
            mesh.addTube(p.bar, 12, C, A, ardix ? 0.019f : 0.015f);
        addBarTape(mesh, A, A + e * 0.079f, G + Z * 0.081f - Y * 0.025f, G, 0.016f, p.tape, p.accent, tape);
        if (p.bars == CockpitPlan::Bars::bullhorn) {
            const Float3 H = G + Y * 0.043f - Z * 0.049f;
            addCappedCylinder(mesh, p.tape, 6, G, H, 0.018f, X);
            mesh.addTube(p.bar, 6, H, H - Y * 0.061f - Z * 0.052f, 0.006f);
            continue;
        }
        // End of the drop: out by the flare, down by the drop and back by the reach from G.
        const Float3 D = G + e * p.flare - Y * p.drop + Z * p.reach;
        // The third control point is 110 mm straight ahead of D, so the tape arrives level and
        // flows into the bar end drawn next.
        addBarTape(mesh, G, G - Y * 0.054f - Z * 0.018f, D - Z * 0.11f, D, 0.015f, p.tape, p.accent, tape);
        // Two-tone tape turns to the accent in its second half, so the bar end has to carry that
        // colour on.
        const bool twoTone = tape && *tape == u"Two tone";
        addCappedCylinder(mesh, twoTone ? p.accent : p.tape, 9, D, D + Z * 0.086f, 0.016f, X);
        addCappedCylinder(mesh, 0x252C39, 8, D + Z * 0.086f, D + Z * 0.091f, 0.015f, X);
        addCappedCylinder(mesh, p.frame, 8, D + Z * 0.091f, D + Z * 0.093f, 0.011f, X);
        // Reaches 1 mm further than the frame-coloured disc around it, which keeps it visible.
        addCappedCylinder(mesh, 0x12161F, 6, D + Z * 0.091f, D + Z * 0.094f, 0.005f, X);
        addCappedCylinder(mesh, 0x252C39, 10, A - e * 0.011f, A + e * 0.002f, 0.0175f, X);
        addHoods(mesh, kit, G, e, p.hood, p.lever);
        if (p.cables) {
            // The cable ends 47 mm below the head tube's top and 23 mm to its side, after a loop
            // that swings forward of the bars.
            const Float3 E = headTop + e * 0.023f - Y * 0.047f;
            bezierTube(mesh, G, G - Y * 0.146f - Z * 0.089f, E - Y * 0.08f - Z * 0.172f, E, 0.0026f, 6, 0x12161F);
        }
    }
}

} // namespace pm::BikeMesh
