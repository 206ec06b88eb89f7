/*
 * Adds the rear and front derailleurs to a WorldMesh from a few anchor points given by the caller.
 * The rear one derives its knuckles from the hanger point and the wheel at u, then joins them with
 * links, a body plate and a two-wheel cage. Groupset names choose between a motor housing and a
 * cable-operated build, so changing a name can change geometry. The mesh's current joint is shared
 * state: the wheels switch it for their turning parts and put it back before later parts are
 * added.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeMeshParts.h"
#include "bike/BikeRunningGear.h"
#include "kit/BikeParts.h"

#include <algorithm>
#include <cmath>

namespace pm::BikeRunningGear {

namespace {

constexpr Float3 Yv{0, 1, 0};
constexpr Float3 Zv{0, 0, 1};

// Point on a circle around c in the plane x = c.x + dx; th = 0 is +y and a quarter turn is +z.
Float3 at(Float3 c, float dx, float r, float th) { return c + Float3{dx, r * std::cos(th), r * std::sin(th)}; }

void tube(WorldMesh &mesh, std::uint32_t rgb, int sides, Float3 p, Float3 q, float r)
{
    mesh.addTube(rgb, sides, p, q, r);
}

} // namespace

// Maps lettering coordinates to the body plate: a runs towards -z, b runs up, and the line drops
// by 0.19 per unit of a. For a = 0.01 and b = 0 the point is c moved by -0.01 in z and 0.0051 in
// y.
Float3 derailleurFacePoint(float a, float b, Float3 c) { return c - Zv * a + Yv * (b + 0.007f - 0.19f * a); }

void addJockeyWheel(WorldMesh &mesh, std::uint32_t accent, int joint, Float3 p)
{
    // The joint in force applies to the toothed face and accents, which must turn. It is restored
    // before the hub cylinders, so those stay with the caller's joint.
    const std::int8_t saved = mesh.joint;
    mesh.joint = std::int8_t(joint);
    for (int k = 0; k < 24; ++k) {
        const float a0 = twoPi * float(k) / 24.0f, a1 = twoPi * float(k + 1) / 24.0f;
        // Radii alternate between 0.025 and 0.021, so 24 steps give twelve teeth, and the even
        // step count lets the outline close.
        const float r0 = k % 2 == 0 ? 0.025f : 0.021f, r1 = k % 2 == 0 ? 0.021f : 0.025f;
        mesh.addQuad(0x141923, at(p, 0.002f, 0.016f, a0), at(p, 0.002f, r0, a0), at(p, 0.002f, r1, a1),
                     at(p, 0.002f, 0.016f, a1), X);
        // Six accent bars, at k = 0, 4, 8 and so on, lying 0.0005 in front of the toothed face.
        if (k % 4 == 0)
            mesh.addQuad(accent, at(p, 0.0025f, 0.006f, a0), at(p, 0.0025f, 0.017f, a0), at(p, 0.0025f, 0.017f, a1),
                         at(p, 0.0025f, 0.006f, a1), X);
    }
    mesh.joint = saved;
    cyl(mesh, 0x141923, 10, p - X * 0.011f, p + X * 0.011f, 0.009f);
    cyl(mesh, 0x10B5C3C9, 6, p + X * 0.011f, p + X * 0.012f, 0.0045f);
}

// c is the hanger point, u and d the centres of the two jockey wheels. K hangs from c and P sits
// beside u; the links, body and pivots all run between those two. u and d must differ, because the
// cage's width direction comes from d - u.
void addRearDerailleur(WorldMesh &mesh, const RiderKit &kit, Float3 c, Float3 u, Float3 d)
{
    const ClubBike f = kit.clubBikeOrDefault();
    const auto g = BikeGroupset::forDesign(QStringLiteral("derailleur"), kit.design);
    // Without a groupset, a kit that has no club bike counts as single-ring, although f falls back
    // to a default frame.
    const bool single = g ? g->single : (!kit.clubBike || isSingleRingFrame(f));
    const bool sram = g && g->name.startsWith(u"SRAM");
    const bool campa = g && g->name.startsWith(u"Campagnolo");
    const bool di2 = g && g->name.endsWith(u"Di2");
    const bool classic = f == ClubBike::retro || (g && g->name == u"Sugino 75");
    std::uint32_t Bc, Ac;
    if (g)
        Bc = g->color, Ac = g->spider;
    else if (classic)
        Bc = 0x10B5C3C9, Ac = 0x108795A7;
    else
        Bc = 0x242C38, Ac = 0x525F71;
    mesh.addLathe(0x108795A7, {{0, 0.004f, 0.011f}, {0.48f, 0.004f, 0.008f}, {1, 0.004f, 0.012f}}, 6,
                  c + Float3{0.023f, 0, 0}, c + Float3{0.023f, -0.032f, 0.009f}, X);
    const Float3 K = c + Float3{0.023f, -0.032f, 0.009f};
    cyl(mesh, Bc, 10, K - X * 0.008f, K + X * 0.011f, 0.013f);
    const Float3 M = K + Float3{0, -0.021f, 0.032f};
    const bool superRecord = g && g->name == u"Campagnolo Super Record";
    if (sram || di2 || superRecord) {
        // Half the motor housing's axis: it runs from M + E to M - E.
        const Float3 E = sram ? Float3{0, 0.024f, 0.014f} : Float3{0, 0.014f, -0.013f};
        const float R = sram ? 0.016f : 0.012f;
        // The zero-size rows at t = 0 and t = 1 close the housing's ends.
        mesh.addLathe(0x141923, {{0, 0, 0}, {0, 0.8f * R, 0.009f}, {0.12f, R, 0.015f}, {0.8f, R, 0.015f}, {1, 0.72f * R, 0.012f}, {1, 0, 0}},
                      8, M + E, M - E, X);
        mesh.addLathe(Ac, {{0.16f, R + 0.001f, 0.016f}, {0.23f, R + 0.001f, 0.016f}}, 8, M + E, M - E, X);
        tube(mesh, Bc, 6, M, K, 0.011f);
    } else {
        const Float3 Mp = M - Yv * 0.007f;
        // Control points of the cable: it leaves from the -z side of the hanger, swings out
        // towards +z and comes back to Mp from below.
        const Float3 p0 = c + Float3{0.023f, -0.013f, -0.069f}, p1 = c + Float3{0.023f, 0, 0.102f},
                     p2 = Mp + Zv * 0.076f - Yv * 0.038f, p3 = Mp;
        auto bez = [&](float t) {
            const float v = 1 - t;
            return p0 * (v * v * v) + p1 * (3 * v * v * t) + p2 * (3 * v * t * t) + p3 * (t * t * t);
        };
        Float3 prev = bez(0);
        for (int k = 1; k <= 12; ++k) {
            const Float3 q = bez(float(k) / 12.0f);
            // A piece shorter than 1e-5 has no dependable direction for a tube, so it is left out.
            if (length(q - prev) >= 1e-5f)
                tube(mesh, 0x141923, 6, prev, q, 0.0026f);
            prev = q;
        }
        tube(mesh, Bc, 6, Mp, K - Yv * 0.012f, 0.006f);
        cyl(mesh, 0x10B5C3C9, 6, Mp, Mp + Zv * 0.012f, 0.005f);
    }
    const Float3 P = u + Float3{0.018f, 0.006f, 0.003f};
    // Two parallel links, 0.026 apart in z, join the knuckles.
    for (float s : {-1.0f, 1.0f})
        mesh.addLathe(Ac, {{0, 0.007f, 0.005f}, {1, 0.006f, 0.006f}}, 6, K + Zv * (0.013f * s), P + Zv * (0.013f * s), X);
    const float W = campa ? 0.017f : 0.021f;
    mesh.addLathe(Bc, {{-0.15f, 0, 0}, {-0.04f, 0.008f, 0.014f}, {0.44f, 0.011f, W}, {0.9f, 0.008f, 0.016f}, {1.05f, 0, 0}},
                  8, K + X * 0.012f, P + X * 0.012f, X);
    // The body's axis is at x + 0.012 and its half thickness reaches 0.011, so 0.0238 places the
    // stripe and lettering just in front of its face.
    const Float3 Fc = (K + P) * 0.5f + X * 0.0238f;
    {
        const float h = campa ? 0.002f : 0.005f, l = campa ? 0.016f : 0.017f;
        const Float3 a = Fc - Float3{0, h, l}, b = Fc + Float3{0, h, l};
        mesh.addQuad(Ac, a, b, b - Yv * 0.004f, a - Yv * 0.004f, X);
    }
    if (g) {
        const QString text = di2 ? QStringLiteral("Di2") : (sram && !g->single) ? QStringLiteral("AXS") : g->word;
        const BikeDecal bm = BikeMesh::fallbackDecals().printedText(text);
        const int cols = bm.width, rows = bm.rows();
        if (cols >= 1 && rows >= 1) {
            // Square cells limited by height and width. With 7 rows the height decides up to 23
            // columns, the width from 24 on.
            const float cell = std::min(0.01f / float(rows), 0.034f / float(cols));
            const std::uint32_t inkc = BikeMesh::ink(Bc);
            for (int r = 0; r < rows; ++r) {
                const float b1 = cell * (float(rows) / 2.0f - float(r)), b2 = b1 - cell;
                int k = 0;
                while (k < cols) {
                    if (!bm.cells[std::size_t(r * cols + k)]) {
                        ++k;
                        continue;
                    }
                    int e = k;
                    while (e < cols && e - k < 5 && bm.cells[std::size_t(r * cols + e)])
                        ++e;
                    const float a0 = cell * (float(k) - float(cols) / 2.0f), a1 = cell * (float(e) - float(cols) / 2.0f);
                    mesh.addQuad(inkc, derailleurFacePoint(a0, b1, Fc), derailleurFacePoint(a1, b1, Fc),
                                 derailleurFacePoint(a1, b2, Fc), derailleurFacePoint(a0, b2, Fc), X);
                    k = e;
                }
            }
        }
    }
    // The cylinders at a pivot continue one another in x: body, accent cap, then a small bolt. P
    // gets the larger radius on single-ring sets.
    for (auto [pt, q] : {std::pair{K, 0.011f}, std::pair{P, single ? 0.018f : 0.011f}}) {
        cyl(mesh, Bc, 10, pt - X * 0.005f, pt + X * 0.021f, q);
        cyl(mesh, Ac, 8, pt + X * 0.021f, pt + X * 0.022f, 0.72f * q);
        cyl(mesh, 0x10B5C3C9, 6, pt + X * 0.022f, pt + X * 0.023f, 0.004f);
    }
    const Float3 n = normalize(cross(X, d - u));
    const float hw = single ? 0.016f : 0.012f;
    const Float3 m = (u + d) * 0.5f;
    // Eight tapering bars form the cage: two plates, two edges, and two halves meeting at m. Edges
    // widen from 0.33 to 0.65 of hw towards the middle, about 0.0053 to 0.0104 for single-ring
    // sets, and the 1.02 end makes the halves overlap.
    for (float s : {-1.0f, 1.0f})
        for (float t : {-1.0f, 1.0f}) {
            const std::uint32_t col = t > 0 ? Ac : Bc;
            const Float3 off = X * (s * 0.008f);
            for (Float3 from : {u, d})
                mesh.addLathe(col, {{0, 0.0025f, 0.006f}, {1.02f, 0.002f, 0.003f}}, 4, from + off + n * (0.33f * t * hw),
                              m + off + n * (0.65f * t * hw), X);
        }
    // The joint has to belong to the wheel's own centre, so the pairs u with 2 and d with 3 must
    // stay together.
    addJockeyWheel(mesh, Ac, arcJoint(2), u);
    addJockeyWheel(mesh, Ac, arcJoint(3), d);
}

// Clamps to the seat tube line and hangs the cage above the chain ring; c is the ring's centre and
// r its radius. Colour and type come from the groupset key, while the rear one reads the
// derailleur key.
void addFrontDerailleur(WorldMesh &mesh, const RiderKit &kit, Float3 c, float r)
{
    const ClubBike f = kit.clubBikeOrDefault();
    const FrameGeometry geo = f.frameGeometry();
    const auto g = BikeGroupset::forDesign(QStringLiteral("groupset"), kit.design);
    const std::uint32_t F = g ? g->color : f == ClubBike::retro ? 0x10B5C3C9u : 0x354153u;
    const Float3 bb{geo.bottomBracket.x, geo.bottomBracket.y, geo.bottomBracket.z};
    const Float3 ttr{geo.seatJoint.x, geo.seatJoint.y, geo.seatJoint.z};
    const Float3 o = normalize(ttr - bb);
    // The clamp's distance from the bottom bracket grows with r, so a larger ring pushes it up the
    // tube.
    const Float3 B = bb + o * (r + 0.044f);
    // Slightly more than the seat tube's half width in tubeSizes: 0.015 for the classic set, 0.021
    // for the usual frames.
    const float Rb = f.isClassicSet() ? 0.017f : 0.023f;
    tube(mesh, F, 10, B - o * 0.007f, B + o * 0.007f, Rb);
    const Float3 T = c + Yv * (r + 0.012f) + Zv * 0.02f;
    mesh.addLathe(F, {{0, 0.011f, 0.009f}, {0.56f, 0.014f, 0.015f}, {1, 0.01f, 0.013f}}, 8, B + X * 0.01f, T, Zv);
    if (g && (g->name.endsWith(u"Di2") || g->name.startsWith(u"SRAM"))) {
        const Float3 top = B + X * 0.037f + o * 0.022f;
        mesh.addLathe(F, {{0, 0, 0}, {0.14f, 0.012f, 0.016f}, {0.68f, 0.013f, 0.021f}, {0.94f, 0.01f, 0.013f}, {1, 0, 0}}, 8,
                      B + X * 0.037f - o * 0.016f, top, X);
        cyl(mesh, 0x354153, 6, top - X * 0.006f, top + X * 0.006f, 0.004f);
    }
    cyl(mesh, 0x10B5C3C9, 6, B + X * 0.037f, B + X * 0.052f, 0.005f);
    for (float s : {-1.0f, 1.0f}) {
        // The two cage plates stand 0.014 apart in x and 0.012 above the top of the ring.
        const Float3 Tp = c + Yv * (r + 0.012f) + X * (0.007f * s);
        mesh.addLathe(0x10B5C3C9, {{0, 0, 0}, {0.14f, 0.002f, 0.005f}, {0.74f, 0.002f, 0.005f}, {1, 0.002f, 0.011f}, {1, 0, 0}},
                      6, Tp - Zv * 0.024f, Tp + Zv * 0.068f, X);
        tube(mesh, 0x354153, 6, Tp + Zv * 0.013f, B + X * 0.024f, 0.005f);
    }
}

} // namespace pm::BikeRunningGear
