/*
 * Builds the geometry of one traffic car as a single coloured mesh from its body kind, paint
 * colour and plate text. mesh() creates the WorldMesh and hands it to the add methods, which
 * append to it; the mesh's joint field is shared state, changed between the body parts and the
 * wheels. The body builders read the same carShape() values and deckTop() line, which keeps hood,
 * cabin, lamps and seams aligned when a dimension changes. Units are metres, y points up, the
 * front of the car lies towards -z, and mirrored parts are built by looping over signs.
 */
#include "scene/TrafficCarMesh.h"
#include "geometry/MeshAxisNames.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm {

namespace {

constexpr float degrees = float(std::numbers::pi / 180.0);

// Dimensions of a body kind (metres).
struct CarShape
{
    // L and W are half length and half width, S the height of the underside, F the half width of
    // the floor between the wheel wells, and H the height of the lip above the lower edge. B and K
    // give the deck height and the drop of the hood at the nose; Z0 is where hood and windshield
    // meet. r, a and g are the wheel arch's centre height, its distance from the car's middle and
    // its radius. carShape() fills the fields by position, so reordering them silently changes
    // every body.
    float L, W, F, S, H, B, K, Z0, r, a, g, shadowL, shadowW;
    // cabin
    float Xb, Xr, Yr, Zf, Zr, Zb, D, E;
};

CarShape carShape(TrafficCar::Body body)
{
    // The hatch breaks out to the final return, which also catches a value outside the named
    // cases, so there is always a usable shape.
    switch (body) {
    case TrafficCar::Body::wagon:
        return {2.15f, 0.88f, 0.62f, 0.157f, 0.036f, 0.956f, 0.122f, -1.091f, 0.319f, 1.36f, 0.367f, 2.131f,
                0.886f, 0.798f, 0.654f, 1.424f, -0.39f, 1.73f, 2.0f, 0.47f, 0.91f};
    case TrafficCar::Body::suv:
        return {2.07f, 0.899f, 0.639f, 0.23f, 0.068f, 1.095f, 0.07f, -1.02f, 0.354f, 1.33f, 0.402f, 2.051f,
                0.905f, 0.817f, 0.709f, 1.615f, -0.5f, 1.65f, 1.92f, 0.47f, 0.87f};
    case TrafficCar::Body::hatch:
        break;
    }
    return {1.94f, 0.862f, 0.602f, 0.157f, 0.036f, 0.917f, 0.122f, -1.091f, 0.306f, 1.24f, 0.354f, 1.921f,
            0.868f, 0.78f, 0.636f, 1.348f, -0.39f, 1.18f, 1.79f, 0.58f, 0.82f};
}

// The deck line: the top of the lower body at z.
float deckTop(const CarShape &c, float z)
{
    // A gentle slope over the whole length, minus a hood drop that grows linearly from 0 at Z0 to
    // the full K at the nose. For the hatch, z = -1.091 gives about 0.891 and z = -1.94 gives
    // 0.917 - 0.047 - 0.122 = 0.748. The max() keeps everything behind Z0 free of the drop, so the
    // line has a kink exactly at Z0.
    return 0.024f * z + c.B - c.K * std::max(0.0f, (c.Z0 - z) / (c.Z0 + c.L));
}

// A prism of radius rho between two points.
void rod(WorldMesh &m, std::uint32_t rgb, int sides, float rho, Float3 from, Float3 to)
{
    m.addTube(rgb, sides, from, to, rho);
}

// A closed disc or pipe of radius rho.
void closedPipe(WorldMesh &m, std::uint32_t rgb, int sides, float rho, Float3 from, Float3 to)
{
    // The profile starts and ends at radius 0, which closes both ends; the two middle entries form
    // the straight wall.
    m.addLathe(rgb, {{0, 0, 0}, {0, rho, rho}, {1, rho, rho}, {1, 0, 0}}, sides, from, to, xAxis);
}

Float3 lerp(Float3 a, Float3 b, float t)
{
    return a + (b - a) * t;
}

} // namespace

std::uint32_t TrafficCarMesh::darkShade(std::uint32_t paint)
{
    // Halves the three colour channels in one shift. The mask clears the bit that each channel
    // would otherwise pass down to its neighbour, and also clears the top byte.
    return (paint >> 1) & 0x7F7F7Fu;
}

std::uint32_t TrafficCarMesh::lightShade(std::uint32_t paint)
{
    // Moves each channel a quarter of the way to white: c - c/4 + 63. A channel of 0 becomes 63
    // and 255 stays 255, so none borrows from or carries into the next and no clamping is needed.
    return paint - ((paint >> 2) & 0x3F3F3Fu) + 0x3F3F3Fu;
}

WorldMesh TrafficCarMesh::mesh() const
{
    WorldMesh m;
    // Only capacity, to avoid repeated regrowth while parts are appended; a larger mesh still
    // works.
    m.vertices.reserve(20000);
    m.joint = 4;
    addShadow(m);
    addLowerBody(m);
    addCabin(m);
    addEnds(m);
    for (int i = 0; i < 4; ++i) {
        // Joints 5 to 8 belong to the wheels and 4 to the rest. addWheel() models around the
        // origin, so a wheel's position has to come from its joint. Even indices get the -x side
        // and odd ones the +x side, an order the user of the joints must share.
        m.joint = std::int8_t(5 + i);
        addWheel(m, i % 2 == 0 ? -1.0f : 1.0f);
    }
    m.joint = 4;
    return m;
}

void TrafficCarMesh::addShadow(WorldMesh &m) const
{
    // The shadow is an octagon, a rectangle with cut corners, lying 23 mm above y = 0. Each of its
    // eight edges yields two triangles for the lighter rim and one for the dark core, 24 in total.
    const CarShape c = carShape(body);
    const float l = c.shadowL, w = c.shadowW, y = 0.023f;
    const Float3 corners[8] = {{-w, y, -l + 0.32f}, {-w + 0.24f, y, -l}, {w - 0.24f, y, -l}, {w, y, -l + 0.32f},
                               {w, y, l - 0.32f},   {w - 0.24f, y, l},   {-w + 0.24f, y, l}, {-w, y, l - 0.32f}};
    const Float3 centre{0, y, 0};
    for (int i = 0; i < 8; ++i) {
        const Float3 p = corners[i], q = corners[(i + 1) % 8];
        // The inner ring is the outer one scaled towards the centre, by 0.89 across and 0.95
        // along, so the rim is a thin band of similar width all round.
        const Float3 pi{0.89f * p.x, y, 0.95f * p.z}, qi{0.89f * q.x, y, 0.95f * q.z};
        m.addTriangle(0x414651, p, q, qi, up);
        m.addTriangle(0x414651, p, qi, pi, up);
        m.addTriangle(0x202735, pi, qi, centre, up);
    }
}

void TrafficCarMesh::addLowerBody(WorldMesh &m) const
{
    const CarShape c = carShape(body);
    const bool suv = body == Body::suv;
    const bool hatch = body == Body::hatch;
    const std::uint32_t dark = darkShade(paint), light = lightShade(paint);

    // 1. The outline along the bottom edge of the side, (z, y), sorted by z.
    struct ZY
    {
        float z, y;
    };
    // The underside is flat at S except over the axles, where the arch points added below raise
    // it. These four points are the two ends and the places where the flat underside begins.
    std::vector<ZY> outline{{-c.L, c.S}, {-(c.L - 0.095f), c.S}, {c.L - 0.095f, c.S}, {c.L, c.S}};
    for (float za : {-c.a, c.a}) {
        outline.push_back({za - c.g - 0.022f, c.S});
        // Thirteen steps of 15 degrees run over the half circle from -90 to 90. The extra points
        // 22 mm outside the arch return the edge to S, so the opening gets nearly upright sides
        // below the arch centre.
        for (int k = 0; k < 13; ++k) {
            const float theta = float(-90 + 15 * k) * degrees;
            outline.push_back({za + c.g * std::sin(theta), c.r + c.g * std::cos(theta)});
        }
        outline.push_back({za + c.g + 0.022f, c.S});
        if (za < 0)
            outline.push_back({0, c.S});
    }
    // Adds a point where the deck line kinks, so that a rib falls exactly on the base of the
    // windshield. Z0 lies inside the front arch, hence the height from the circle equation; this
    // needs |Z0 + a| < g, for the hatch 0.149 < 0.354. A shape breaking that would give the square
    // root a negative argument.
    outline.push_back({c.Z0, c.r + std::sqrt(c.g * c.g - (c.Z0 + c.a) * (c.Z0 + c.a))});
    // The skin joins neighbouring entries, so the points, appended group by group, must be in
    // order of z first.
    std::stable_sort(outline.begin(), outline.end(), [](const ZY &p, const ZY &q) { return p.z < q.z; });

    // Half the length of the sill between the arches, leaving a 38 mm gap at each; for the hatch
    // 1.24 - 0.354 - 0.038 = 0.848. The outer door seams are placed from it too.
    const float N = c.a - c.g - 0.038f;
    std::vector<float> seams;
    if (hatch)
        seams = {0.05f - N, 0.51f};
    else
        seams = {0.042f - N, 0.17f, N - 0.04f};
    const float sillX = hatch ? 0.853f : suv ? 0.89f : 0.871f;
    const float sillY = suv ? 0.271f : 0.198f;
    const float stripX = hatch ? 0.884f : suv ? 0.921f : 0.902f;
    const float stripY = suv ? 0.273f : 0.2f;
    const float seamX0 = hatch ? 0.865f : suv ? 0.902f : 0.883f;
    const float seamY0 = suv ? 0.316f : 0.243f;
    const float seamX1 = hatch ? 0.871f : suv ? 0.908f : 0.889f;
    const float handleX = hatch ? 0.874f : suv ? 0.911f : 0.892f;

    for (float s : signs) {
        // 2. Ribs of ten points at every outline point.
        std::vector<std::array<Float3, 10>> ribs;
        ribs.reserve(outline.size());
        for (const ZY &o : outline) {
            const float z = o.z, y = o.y;
            // Over the last 0.24 m at each end the body narrows, by up to 0.45 * 0.24 = 0.108 at
            // the very end.
            const float w = c.W - 0.45f * std::max(0.0f, std::fabs(z) - c.L + 0.24f);
            // Flare of the side around the arches: 0 where the edge is at S, reaching 1 once it is
            // half a metre higher. It pushes the lower lip out by up to about 46 mm and fades with
            // the height of the arch.
            const float f = std::clamp(2 * (y - c.S), 0.0f, 1.0f);
            const float t = deckTop(c, z);
            // Ten x, y pairs from the middle of the underside, out along the floor, up the inner
            // wall of the wheel well, across its roof, up the outer side and back over the deck to
            // the middle. Where y equals S the inner wall has no height, so the same rib layout
            // serves both flat underside and arch.
            const std::array<float, 20> xy{0,
                                           c.S,
                                           c.F,
                                           c.S,
                                           c.F,
                                           y,
                                           w - 0.028f + 0.045f * f,
                                           y,
                                           w - 0.012f + 0.046f * f,
                                           y + c.H,
                                           w,
                                           y + c.H + 0.45f * (t - y - c.H),
                                           w + 0.008f,
                                           t - 0.094f,
                                           w,
                                           t - 0.058f,
                                           w - 0.039f,
                                           t,
                                           0,
                                           t};
            std::array<Float3, 10> rib;
            for (int k = 0; k < 10; ++k)
                rib[k] = {s * xy[2 * k], xy[2 * k + 1], z};
            ribs.push_back(rib);
        }
        // 3. Skin.
        const std::uint32_t bandColour[9] = {ink, ink, ink, suv ? rubber : dark, paint, paint, dark, light, paint};
        const Float3 down{0, -1, 0}, side{s, 0, 0}, upper{s, 1, 0};
        // One outward direction per band of the rib. Mirroring by s reverses the order of the
        // points as seen from outside, so the outside is given here and not left to the point
        // order.
        const Float3 hint[9] = {down, side, down, side, side, side, side, upper, upper};
        for (std::size_t i = 1; i < ribs.size(); ++i) {
            const auto &p = ribs[i - 1];
            const auto &q = ribs[i];
            for (int k = 0; k < 9; ++k)
                m.addQuad(bandColour[k], p[k], p[k + 1], q[k + 1], q[k], hint[k]);
        }
        // 4. End caps.
        for (std::size_t i = 0; i < ribs.size(); ++i) {
            const float z = outline[i].z;
            // The exact comparison works because the two end points were stored as -L and L
            // unchanged. Each match is closed by a fan of nine triangles around a point at half
            // height; the other side's pass supplies the remaining half.
            if (std::fabs(z) != c.L)
                continue;
            const Float3 centre{0, (deckTop(c, z) + c.S) / 2, z};
            const Float3 facing{0, 0, z < 0 ? -1.0f : 1.0f};
            for (int k = 0; k < 9; ++k)
                m.addTriangle(paint, centre, ribs[i][k], ribs[i][k + 1], facing);
        }
        // 5. Sill and strip.
        m.addBox(suv ? rubber : dark, {s * sillX, sillY, 0}, {0.056f, 0.081f, 2 * N}, xAxis);
        m.addBox(suv ? metal : light, {s * stripX, stripY, 0}, {0.008f, 0.022f, 1.89f * N}, xAxis);
        // 6. Door seams.
        for (float z : seams)
            m.addLathe(dark, {{0, 0.0065f, 0.0065f}, {1, 0.0065f, 0.0065f}}, 4, {s * seamX0, seamY0, z},
                       {s * seamX1, deckTop(c, z) - 0.055f, z}, xAxis);
        // 7. Door handles.
        for (std::size_t i = 1; i < seams.size(); ++i) {
            const float z = seams[i] - 0.16f, y = deckTop(c, seams[i]) - 0.149f;
            m.addBox(dark, {s * handleX, y, z}, {0.024f, 0.04f, 0.165f}, xAxis);
            m.addBox(suv ? metal : light, {s * (handleX + 0.016f), y, z}, {0.018f, 0.026f, 0.141f}, xAxis);
        }
        // 8. Hood lines.
        const float yFront = deckTop(c, -c.L) + 0.006f, yBase = deckTop(c, c.Z0) + 0.006f;
        m.addQuad(light, {s * 0.474f, yFront, -c.L}, {s * 0.505f, yFront, -c.L}, {s * 0.634f, yBase, c.Z0},
                  {s * 0.616f, yBase, c.Z0}, up);
        // 9. Hood stripes of the hatch, both on the +x half.
        if (hatch) {
            // Here s selects which of the two stripes to draw and does not mirror x, so each pass
            // adds a different one.
            const bool first = s == signs[0];
            const float x0 = first ? 0.175f : 0.332f, x1 = first ? 0.31f : 0.37f;
            m.addQuad(rubber, {x0, yFront, -c.L}, {x1, yFront, -c.L}, {x1, yBase, c.Z0}, {x0, yBase, c.Z0}, up);
        }
        // 10. Wheel-arch trims of the suv.
        if (suv) {
            for (float za : {-c.a, c.a}) {
                auto at = [&](float radius, float theta, float x) {
                    return Float3{x, c.r + radius * std::cos(theta), za + radius * std::sin(theta)};
                };
                // Sixteen segments of 11.25 degrees cover the half circle. Each has a flat face 41
                // mm wide at x = 0.935, just outside the flared lip at 0.933, and a rim running
                // back to x = 0.88 to give the trim thickness.
                for (int k = 0; k < 16; ++k) {
                    const float t0 = (-90.0f + 11.25f * float(k)) * degrees;
                    const float t1 = (-90.0f + 11.25f * float(k + 1)) * degrees;
                    const float ro = c.g + 0.041f;
                    m.addQuad(rubber, at(c.g, t0, s * 0.935f), at(ro, t0, s * 0.935f), at(ro, t1, s * 0.935f),
                              at(c.g, t1, s * 0.935f), {s, 0, 0});
                    const float tm = (t0 + t1) / 2;
                    const Float3 outward{0, std::cos(tm), std::sin(tm)};
                    m.addQuad(ink, at(ro, t0, s * 0.88f), at(ro, t0, s * 0.935f), at(ro, t1, s * 0.935f),
                              at(ro, t1, s * 0.88f), outward);
                }
            }
        }
    }
}

void TrafficCarMesh::addCabin(WorldMesh &m) const
{
    const CarShape c = carShape(body);
    const bool suv = body == Body::suv;
    const bool hatch = body == Body::hatch;
    const std::uint32_t light = lightShade(paint);

    const float yBelt0 = deckTop(c, c.Z0), yBelt1 = deckTop(c, c.Zb);
    // Maps a position on the cabin's side to space: u runs from front to rear and v from the belt
    // at half width Xb up to the roof edge at Xr. For the hatch, P(1, 0, 1) is (0.636, 1.348,
    // -0.39), the front roof corner. Windows, pillars and trims all go through it, so they follow
    // the lean of the side.
    auto P = [&](float s, float u, float v) {
        const Float3 belt = lerp(Float3{c.Xb, yBelt0, c.Z0}, Float3{c.Xb, yBelt1, c.Zb}, u);
        const Float3 roof = lerp(Float3{c.Xr, c.Yr, c.Zf}, Float3{c.Xr, c.Yr, c.Zr}, u);
        Float3 p = lerp(belt, roof, v);
        p.x *= s;
        return p;
    };
    auto patch = [&](std::uint32_t rgb, float s, float u0, float u1, float v0, float v1) {
        m.addQuad(rgb, P(s, u0, v0), P(s, u1, v0), P(s, u1, v1), P(s, u0, v1), {s, 0, 0});
    };

    // The windshield (front) or the rear window: a slanted quad between the belt and the roof edge.
    auto glass = [&](bool front) {
        const float zBase = front ? c.Z0 : c.Zb, yBase = front ? yBelt0 : yBelt1;
        const float zRoof = front ? c.Zf : c.Zr;
        const Float3 facing{0, 0.55f, front ? -1.0f : 1.0f};
        auto h = [&](float v) { return c.Xb + (c.Xr - c.Xb) * v; };
        // Point on the slanted pane at height fraction v; x is passed through as is, so callers
        // scale it by h(v), the half width at that height.
        auto G = [&](float x, float v) { return Float3{x, yBase + (c.Yr - yBase) * v, zBase + (zRoof - zBase) * v}; };
        // A-pillar (or C-pillar) faces on the outer 7 %.
        for (float s : signs)
            m.addQuad(paint, G(s * c.Xb, 0), G(s * 0.93f * c.Xb, 0), G(s * 0.93f * c.Xr, 1), G(s * c.Xr, 1), facing);
        const float cuts[5] = {0, 0.07f, 0.43f, 0.91f, 1};
        const std::uint32_t bands[4] = {rubber, front ? 0x284255u : 0x1B2B40u, front ? 0x426883u : 0x344C61u, ink};
        for (int b = 0; b < 4; ++b) {
            const float v0 = cuts[b], v1 = cuts[b + 1];
            // The glass fills 93 % of the half width and meets the pillar faces at the same line.
            // The bands share their cuts, so there is no gap between them.
            const float x0 = 0.93f * h(v0), x1 = 0.93f * h(v1);
            m.addQuad(bands[b], G(-x0, v0), G(x0, v0), G(x1, v1), G(-x1, v1), facing);
        }
        // Lifts the reflections off the pane so that they do not coincide with it. facing is not
        // of unit length, so the real offset is about 4.6 mm.
        const Float3 lift = facing * 0.004f;
        for (float k : {-0.77f, -0.61f}) {
            const float xb = k * h(0.19f), xt = (k + 0.36f) * h(0.89f);
            m.addQuad(0x65899E, G(xb, 0.19f) + lift, G(xb + 0.051f, 0.19f) + lift, G(xt + 0.049f, 0.89f) + lift,
                      G(xt, 0.89f) + lift, facing);
        }
        if (front) {
            rod(m, ink, 5, 0.014f, G(-0.78f * h(0.157f), 0.157f), G(-0.1f * h(0.086f), 0.086f));
            rod(m, ink, 5, 0.014f, G(0, 0.157f), G(0.68f * h(0.086f), 0.086f));
        } else {
            rod(m, ink, 5, 0.015f, G(-0.12f * h(0.1f), 0.1f), G(0.62f * h(0.23f), 0.23f));
        }
    };

    const float cuts[6] = {0, 0.074f, 0.51f, 0.895f, 0.93f, 1};
    const std::uint32_t windowBands[5] = {rubber, 0x223447, 0x38556E, 0x6D98AA, rubber};
    const float Xm = hatch ? 0.934f : suv ? 0.971f : 0.952f;
    const float Ym = hatch ? 1.022f : suv ? 1.2f : 1.061f;
    const float Zm = suv ? -0.771f : -0.842f;
    const float top = c.Yr + 0.06f;
    const float xIn = c.Xr - 0.09f, zFront = c.Zf + 0.08f, zRear = c.Zr - 0.08f;

    for (std::size_t side = 0; side < signs.size(); ++side) {
        const float s = signs[side];
        // 1-2. Windows, each followed by its reflection.
        for (auto [u0, u1] : {std::pair{0.046f, c.D - 0.027f}, std::pair{c.D + 0.027f, c.E}}) {
            for (int b = 0; b < 5; ++b)
                patch(windowBands[b], s, u0, u1, cuts[b], cuts[b + 1]);
            const Float3 out{s * 0.006f, 0, 0}, dz{0, 0, 0.049f};
            const Float3 a = P(s, u0 + 0.046f, 0.17f) + out, b = P(s, u0 + 0.118f, 0.88f) + out;
            m.addQuad(0x52748A, a, a + dz, b + dz, b, {s, 0, 0});
        }
        // 3. Pillars.
        patch(paint, s, 0, 0.046f, 0, 1);
        patch(rubber, s, c.D - 0.027f, c.D + 0.027f, 0, 1);
        patch(paint, s, c.E, 1, 0, 1);
        if (!hatch)
            rod(m, rubber, 6, 0.027f, P(s, 0.75f, 0.05f), P(s, 0.75f, 0.97f));
        // 4. Belt trim.
        rod(m, suv ? rubber : metal, 6, 0.017f, P(s, 0, 0), P(s, c.E, 0));
        // 5. Mirror.
        const Float3 M{s * Xm, Ym, Zm};
        rod(m, ink, 6, 0.034f, P(s, 0.072f, 0.105f), M);
        m.addEllipsoid(paint, 8, 5, M, {0.112f, 0.062f, 0.072f});
        // Shifted towards +z, the rear, so the smaller mirror glass shows on the side facing the
        // driver.
        m.addEllipsoid(0x92ACBC, 8, 4, M + Float3{0, 0, 0.042f}, {0.094f, 0.052f, 0.039f});
        // The glass at the matching end.
        glass(side == 0);
        // This side's half of the roof.
        const std::uint32_t topColour = hatch ? rubber : paint;
        const std::uint32_t sideColour = hatch ? rubber : light;
        const std::uint32_t endColour = hatch ? ink : paint;
        // The roof is a flat panel 60 mm above the roof edge, set in by 90 mm at the side and 80
        // mm at front and rear, with sloping faces between. Both halves end at x = 0, where they
        // join.
        m.addQuad(sideColour, {s * c.Xr, c.Yr, c.Zf}, {s * c.Xr, c.Yr, c.Zr}, {s * xIn, top, zRear}, {s * xIn, top, zFront},
                  {s, 1, 0});
        m.addQuad(endColour, {0, c.Yr, c.Zf}, {s * c.Xr, c.Yr, c.Zf}, {s * xIn, top, zFront}, {0, top, zFront},
                  {0, 0.55f, -1});
        m.addQuad(endColour, {0, c.Yr, c.Zr}, {s * c.Xr, c.Yr, c.Zr}, {s * xIn, top, zRear}, {0, top, zRear},
                  {0, 0.55f, 1});
        m.addQuad(topColour, {0, top, zFront}, {s * xIn, top, zFront}, {s * xIn, top, zRear}, {0, top, zRear}, up);
        // Roof rail.
        if (!hatch) {
            const float x = s * (c.Xr - 0.14f);
            const Float3 a{x, top, c.Zf + 0.21f}, b{x, c.Yr + 0.126f, c.Zf + 0.35f};
            const Float3 d{x, c.Yr + 0.126f, c.Zr - 0.32f}, e{x, top, c.Zr - 0.18f};
            rod(m, ink, 6, 0.032f, a, b);
            rod(m, suv ? metal : rubber, 6, 0.024f, b, d);
            rod(m, ink, 6, 0.032f, d, e);
        }
    }
    // Spoiler, brake light and antenna.
    const float spoilerZ = c.Zr + 0.063f;
    m.addBox(hatch ? ink : paint, {0, c.Yr + 0.022f, spoilerZ}, {2.08f * c.Xr, 0.057f, hatch ? 0.266f : 0.176f}, xAxis);
    m.addBox(0xFF2E36, {0, c.Yr + 0.022f, spoilerZ + (hatch ? 0.135f : 0.091f)}, {0.51f, 0.027f, 0.012f}, xAxis);
    m.addLathe(ink, {{0, 0.03f, 0.079f}, {1, 0.007f, 0.011f}}, 6, {0, top, c.Zr - 0.38f},
               {0, top + 0.079f, c.Zr - 0.38f + 0.084f}, xAxis);
}

void TrafficCarMesh::addEnds(WorldMesh &m) const
{
    const CarShape c = carShape(body);
    const bool suv = body == Body::suv;
    const bool hatch = body == Body::hatch;
    const std::uint32_t dark = darkShade(paint);
    const float L = c.L, W = c.W, S = c.S;
    // Yt and Yh are the lamp heights at the tail and nose. Taken from the deck line, they move
    // lamps, grille, badge and rear plate along with the body's height.
    const float Yt = deckTop(c, L) - 0.145f;
    const float Yh = deckTop(c, -L) - 0.125f;

    // Two quads through three upright edges (x, z, bottom, top).
    struct Edge
    {
        float x, z, bottom, top;
    };
    // The three edges are in order around the corner and the two quads share the middle one.
    // Members are x, z, bottom, top, so z comes before the heights.
    auto wrap = [&](std::uint32_t rgb, const Edge (&e)[3], Float3 facing) {
        for (int i = 0; i < 2; ++i)
            m.addQuad(rgb, {e[i].x, e[i].bottom, e[i].z}, {e[i + 1].x, e[i + 1].bottom, e[i + 1].z},
                      {e[i + 1].x, e[i + 1].top, e[i + 1].z}, {e[i].x, e[i].top, e[i].z}, facing);
    };

    // 1. Tailgate band and light bar.
    m.addBox(suv ? rubber : dark, {0, Yt, L + 0.009f}, {2 * (W - 0.123f), 0.158f, 0.036f}, xAxis);
    m.addBox(0xDC2736, {0, Yt + 0.029f, L + 0.029f}, {1.37f, 0.026f, 0.012f}, xAxis);

    for (float s : signs) {
        // 2. Tail lamp cluster.
        const Float3 housing = hatch ? Float3{0.335f, 0.14f, 0.042f} : Float3{0.413f, 0.126f, 0.046f};
        m.addBox(0xB91832, {s * (W - 0.285f), Yt, L + 0.032f}, housing, xAxis);
        m.addBox(0xFF514B, {s * (W - 0.285f), Yt + 0.027f, L + 0.057f}, {hatch ? 0.284f : 0.346f, 0.035f, 0.016f}, xAxis);
        m.addBox(0xFF4A40, {s * (W - 0.185f), Yt - 0.025f, L + 0.057f}, {0.068f, 0.073f, 0.017f}, xAxis);
        m.addBox(0xFFDFCE, {s * (W - 0.335f), Yt - 0.025f, L + 0.057f}, {0.136f, 0.024f, 0.016f}, xAxis);
        // 3. The lamp wrapping around the corner, its top faces and light strip.
        const Edge tail[3] = {{s * (W - 0.109f), L + 0.039f, Yt - 0.049f, Yt + 0.052f},
                              {s * (W - 0.024f), L - 0.095f, Yt - 0.03f, Yt + 0.071f},
                              {s * (W + 0.014f), L - 0.256f, Yt - 0.012f, Yt + 0.089f}};
        wrap(0xE82437, tail, {s, 0, 1});
        for (int i = 0; i < 2; ++i) {
            const Float3 p{tail[i].x, tail[i].top, tail[i].z}, q{tail[i + 1].x, tail[i + 1].top, tail[i + 1].z};
            // Horizontal inward normal of this face.
            Float3 inward = normalize(Float3{-(q.z - p.z), 0, q.x - p.x});
            if (dot(inward, Float3{s, 0, 1}) > 0)
                inward = -inward;
            inward = inward * 0.054f;
            m.addQuad(0xB91832, p, q, q + inward, p + inward, up);
        }
        for (int i = 0; i < 2; ++i)
            rod(m, 0xFF5B40, 5, 0.014f, {tail[i].x, tail[i].top - 0.018f, tail[i].z},
                {tail[i + 1].x, tail[i + 1].top - 0.018f, tail[i + 1].z});
        // 4. Tailgate seam.
        const float seamZ = L + 0.005f, seamBottom = suv ? 0.404f : 0.331f;
        // Each side draws an upright part from just under the tailgate band and a lower part to x
        // = 0, where the two halves meet.
        m.addLathe(dark, {{0, 0.007f, 0.007f}, {1, 0.007f, 0.007f}}, 4, {s * 0.461f, Yt - 0.078f, seamZ},
                   {s * 0.437f, seamBottom, seamZ}, xAxis);
        m.addLathe(dark, {{0, 0.007f, 0.007f}, {1, 0.007f, 0.007f}}, 4, {s * 0.437f, seamBottom, seamZ},
                   {0, seamBottom, seamZ}, xAxis);
        // 5. Upright rear lamps of the suv.
        if (suv)
            m.addBox(0xF72133, {s * (W - 0.154f), Yt - 0.089f, L + 0.032f}, {0.079f, 0.219f, 0.051f}, xAxis);
        // 6. Headlamp.
        m.addBox(ink, {s * (W - 0.263f), Yh, -(L + 0.019f)}, {0.321f, 0.139f, 0.049f}, xAxis);
        m.addBox(0xE5FAFF, {s * (W - 0.263f), Yh + 0.021f, -(L + 0.044f)}, {0.277f, 0.057f, 0.019f}, xAxis);
        m.addBox(0xA4EBFF, {s * (W - 0.183f), Yh - 0.026f, -(L + 0.044f)}, {0.114f, 0.035f, 0.017f}, xAxis);
        m.addBox(0xFF9242, {s * (W - 0.111f), Yh, -(L + 0.036f)}, {0.032f, 0.099f, 0.024f}, xAxis);
        // 7. Headlamp wrap.
        const Edge head[3] = {{s * (W - 0.11f), -(L + 0.019f), Yh - 0.063f, Yh + 0.068f},
                              {s * (W - 0.028f), -(L - 0.095f), Yh - 0.016f, Yh + 0.079f},
                              {s * (W + 0.004f), -(L - 0.191f), Yh + 0.035f, Yh + 0.093f}};
        wrap(0xE3F6FF, head, {s, 0, -1});
        // 8. Front fog lamp.
        m.addBox(rubber, {s * 0.619f, S + 0.148f, -(L + 0.031f)}, {0.197f, 0.105f, 0.054f}, xAxis);
        m.addBox(0xFFFCD3, {s * 0.619f, S + 0.148f, -(L + 0.06f)}, {0.112f, 0.029f, 0.007f}, xAxis);
        // 9. Rear fog lamp.
        m.addBox(0xFF4132, {s * 0.614f, S + 0.139f, L + 0.035f}, {0.142f, 0.033f, 0.028f}, xAxis);
    }

    // 10. Grille.
    const float grilleHeight = Yh - S - 0.012f;
    // For the hatch the height is about 0.454 and the centre about 0.425, so the grille reaches
    // from roughly 0.198 to 0.652, slightly above the centre of the headlamps.
    const float grilleY = (S + Yh + 0.069f) / 2;
    m.addBox(ink, {0, grilleY, -(L + 0.011f)}, {0.854f, grilleHeight, 0.043f}, xAxis);
    if (!suv) {
        for (int k = -2; k <= 2; ++k)
            m.addBox(k == 2 ? metal : 0x434A53u, {0, grilleY + 0.068f * float(k), -(L + 0.036f)},
                     {0.784f, 0.016f, 0.018f}, xAxis);
    } else {
        for (float x : {-0.342f, -0.228f, -0.114f, 0.0f, 0.114f, 0.228f, 0.342f})
            m.addBox(metal, {x, grilleY, -(L + 0.032f)}, {0.027f, 0.86f * grilleHeight, 0.021f}, xAxis);
    }

    // In this loop e picks the end of the car, not the side: it multiplies z, with negative for
    // the nose.
    for (float e : signs) {
        // 11. Bumper and skid plate.
        const float d = suv ? 0.151f : 0.094f;
        m.addBox(rubber, {0, S + 0.37f * d, e * L}, {2 * W - 0.171f, d, 0.128f}, xAxis);
        if (suv)
            m.addBox(metal, {0, S + 0.37f * d, e * (L + 0.067f)}, {0.966f, 0.069f, 0.011f}, xAxis);
        // 12. Badge.
        const float Y = e < 0 ? Yh : Yt;
        closedPipe(m, ink, 8, 0.071f, {0, Y, e * (L + 0.035f)}, {0, Y, e * (L + 0.067f)});
        for (float x : {-0.045f, 0.045f})
            rod(m, metal, 4, 0.012f, {x, Y + 0.019f, e * (L + 0.069f)}, {0, Y - 0.023f, e * (L + 0.069f)});
        // 13. Plate.
        addPlate(m, {0, e < 0 ? grilleY - 0.037f : Yt - 0.235f, e * (L + 0.051f)}, {e, 0, 0});
    }

    // 14. Exhaust on the -x side.
    const float ey = suv ? 0.242f : 0.169f;
    // The dark disc starts where the pipe ends and is narrower, leaving a metal ring around what
    // looks like the opening.
    closedPipe(m, metal, 10, 0.045f, {-0.49f, ey, L - 0.078f}, {-0.49f, ey, L + 0.067f});
    closedPipe(m, ink, 10, 0.034f, {-0.49f, ey, L + 0.067f}, {-0.49f, ey, L + 0.071f});
}

namespace {

// Rows of the 3 x 5 plate font, top to bottom (4 left, 2 middle, 1 right); zero for no glyph.
const std::array<std::uint8_t, 5> *plateGlyph(QChar ch)
{
    static const std::array<std::uint8_t, 5> digits[10] = {
        {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
        {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
    static const std::array<std::uint8_t, 5> letterR{6, 5, 6, 5, 5};
    static const std::array<std::uint8_t, 5> letterV{5, 5, 5, 5, 2};
    const char16_t u = ch.unicode();
    if (u >= u'0' && u <= u'9')
        return &digits[u - u'0'];
    if (u == u'R')
        return &letterR;
    if (u == u'V')
        return &letterV;
    return nullptr;
}

} // namespace

void TrafficCarMesh::addPlate(WorldMesh &m, Float3 p, Float3 d) const
{
    // d runs along the text and n points away from the car; because d is ±x, its x also gives the
    // sign of n.
    const Float3 n{0, 0, d.x};
    m.addBox(ink, p - n * 0.022f, {0.489f, 0.145f, 0.063f}, xAxis);
    m.addBox(0xFFF5DC, p + n * 0.013f, {0.453f, 0.122f, 0.014f}, xAxis);
    m.addBox(0x2264D7, p - d * 0.198f + n * 0.021f, {0.054f, 0.126f, 0.008f}, xAxis);
    // The letters lie 2 mm in front of the cream panel, whose face ends at 20 mm.
    const Float3 plane = p + n * 0.022f;
    const float h = 0.009f;
    for (qsizetype ci = 0; ci < plate.size(); ++ci) {
        const auto *glyph = plateGlyph(plate.at(ci));
        if (!glyph)
            continue;
        for (int i = 0; i < 5; ++i) {
            for (int j = -1; j <= 1; ++j) {
                // Column j = -1 tests bit 4, 0 tests bit 2 and 1 tests bit 1, matching left to
                // right along d.
                if (!((*glyph)[std::size_t(i)] & (4 >> (j + 1))))
                    continue;
                // Characters are 75 mm apart, and the first is centred at -0.121, clear of the
                // blue strip. The fifth is centred at 0.179, while a sixth would be at 0.254,
                // beyond the panel's half width of 0.2265, so the layout holds five. Dots are 18
                // mm wide at a pitch of 17 by 18 mm, so neighbours join up without gaps.
                const Float3 centre = plane + d * (float(ci - 2) * 0.075f + 0.029f + 0.017f * float(j)) +
                                      up * (float(2 - i) * 0.018f);
                m.addQuad(ink, centre - d * h - up * h, centre + d * h - up * h, centre + d * h + up * h,
                          centre - d * h + up * h, n);
            }
        }
    }
}

void TrafficCarMesh::addWheel(WorldMesh &m, float s) const
{
    const float r = wheelRadius();
    const bool suv = body == Body::suv;
    // Radius of the rim; the suv's smaller share of the wheel leaves a taller tyre.
    const float q = (suv ? 0.625f : 0.728f) * r;
    // The axle runs along x through the origin, and s turns the outer face away from the car.
    const Float3 inner{-0.097f * s, 0, 0}, outer{0.097f * s, 0, 0};
    // The first number of each entry is the fraction of the way from inner to outer, the others
    // the radius. The profile closes the inner side, rounds both shoulders of the tread and steps
    // down to the rim on the outside.
    m.addLathe(0x151B26,
               {{0, 0, 0},
                {0, r - 0.029f, r - 0.029f},
                {0.083f, r - 0.008f, r - 0.008f},
                {0.21f, r, r},
                {0.79f, r, r},
                {0.917f, r - 0.008f, r - 0.008f},
                {1, r - 0.029f, r - 0.029f},
                {1, q, q},
                {1, 0, 0}},
               24, inner, outer, xAxis);
    auto disc = [&](std::uint32_t rgb, int sides, float radius, float x0, float x1) {
        closedPipe(m, rgb, sides, radius, {x0 * s, 0, 0}, {x1 * s, 0, 0});
    };
    // Each disc begins where the previous one ends and has a smaller radius, so the wheel face
    // builds outwards and every layer stays visible as a ring around the next.
    disc(metal, 24, q, 0.097f, 0.103f);
    disc(ink, 24, q - 0.016f, 0.103f, 0.104f);
    disc(0x465366, 16, 0.62f * q, 0.104f, 0.105f);
    disc(metal, 12, 0.054f, 0.105f, 0.114f);
    disc(ink, 10, 0.03f, 0.114f, 0.117f);

    const int n = body == Body::hatch ? 5 : suv ? 6 : 8;
    const float R = body == Body::hatch ? 0.04f : suv ? 0.036f : 0.019f;
    // The spokes lie between the dark face at 0.105 and the front of the hub at 0.114. They start
    // at radius 0.034, inside the hub's 0.054, so their inner ends are hidden.
    const Float3 plane{0.109f * s, 0, 0}, facing{s, 0, 0};
    for (int k = 0; k < n; ++k) {
        const float theta = (360.0f * float(k) / float(n)) * degrees;
        const Float3 e{0, std::cos(theta), std::sin(theta)};
        // Scaling the tangent by s keeps e, tau and facing in the same handedness, so the uneven
        // spokes lean the same way when either side is seen from outside.
        const Float3 tau = Float3{0, -std::sin(theta), std::cos(theta)} * s;
        const Float3 hub = plane + e * 0.034f, tip = plane + e * (q - 0.009f);
        m.addQuad(metal, hub - tau * 0.009f, hub + tau * 0.021f, tip + tau * R, tip - tau * 0.006f, facing);
        // A darker strip that shares the spoke's edge from -0.009 to -0.006 and widens to -R, so
        // together the two quads span -R to R at the tip.
        m.addQuad(0x738091, hub - tau * 0.014f, hub - tau * 0.009f, tip - tau * 0.006f, tip - tau * R, facing);
    }
}

} // namespace pm
