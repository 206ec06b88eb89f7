/*
 * Adds the rider's hair and glasses to the mesh. addHair reads the chosen style, lays a cap around
 * the head and then adds lathes and strands for the longer styles. addEyewear builds the side arms
 * and, for each side, either a pair of rims or a curved lens sampled column by column. Most
 * surfaces go through the mesh helpers with a reference direction, but curved glass is appended
 * vertex by vertex with its own normals. Several constants repeat points computed elsewhere in the
 * code, so shapes that touch must be changed together.
 */
#include "rider/RiderMesh.h"
#include "rider/RiderMath.h"

#include <cmath>
#include <numbers>

// Hair styles and glasses, built in head space: x lateral, y up, z backward (the face looks
// toward -z). Tables are in millimetres; every point and radius is converted to metres before
// it reaches the mesh. The caller has set the head joint; nothing here changes it.

namespace pm {

namespace {

using rmath::pi;
// Lies above the 24 colour bits, so it can be combined with a colour by OR without altering it.
constexpr std::uint32_t lensMaterial = 0x20000000;

// A point given in millimetres, in metres.
Float3 mm(float x, float y, float z)
{
    return {x * 0.001f, y * 0.001f, z * 0.001f};
}

// Appends one finished vertex with its own normal.
void appendVertex(WorldMesh &mesh, std::uint32_t colour, Float3 p, Float3 n)
{
    // No triangle is formed here: callers append vertices in threes, in the order they want. The
    // joint is copied from the mesh at this moment, so it must already be set.
    WorldVertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.rgb = colour;
    v.normal[0] = packNormal(n.x);
    v.normal[1] = packNormal(n.y);
    v.normal[2] = packNormal(n.z);
    v.joint = mesh.joint;
    mesh.vertices.push_back(v);
}

// A vertical spindle (a half-sine in four steps) from y0 to y1 at (x, z), in millimetres.
void addSpindle(WorldMesh &mesh, std::uint32_t colour, int sides, float x, float z, float y0, float y1, float A,
                float B)
{
    const float a = A * 0.001f, b = B * 0.001f;
    // The stations are (1 - cos a) / 2 with radius sin a, for a in steps of 45 degrees. At 45
    // degrees that gives 0.14645 and 0.7071, which rounds the ends like an ellipsoid instead of
    // making them pointed.
    mesh.addLathe(colour,
                  {{0, 0, 0},
                   {0.14645f, 0.7071f * a, 0.7071f * b},
                   {0.5f, a, b},
                   {0.85355f, 0.7071f * a, 0.7071f * b},
                   {1, 0, 0}},
                  sides, mm(x, y0, z), mm(x, y1, z), MeshAxes::x);
}

// An open cylinder of radius r (millimetres).
void addOpenCylinder(WorldMesh &mesh, std::uint32_t colour, int sides, float r, Float3 from, Float3 to)
{
    const float m = r * 0.001f;
    // Without zero-radius stations the ends stay open, so they should be buried in other geometry
    // or covered.
    mesh.addLathe(colour, {{0, m, m}, {1, m, m}}, sides, from, to, MeshAxes::x);
}

// A cylinder of radius r (millimetres) closed at both ends.
void addClosedCylinder(WorldMesh &mesh, std::uint32_t colour, int sides, float r, Float3 from, Float3 to)
{
    const float m = r * 0.001f;
    // The doubled stations at 0 and 1 add a flat disc at each end.
    mesh.addLathe(colour, {{0, 0, 0}, {0, m, m}, {1, m, m}, {1, 0, 0}}, sides, from, to, MeshAxes::x);
}

// hair is the base colour; addHair mixes dark and light from it, and takes tie from the accent
// colour.
struct HairColours
{
    std::uint32_t hair, dark, light, tie;
};

// Spreads the curls over about 68 degrees to each side of the back of the head: an inner row, a
// lower and wider outer row, and small extra curls at odd n.
void addCurls(WorldMesh &mesh, const HairColours &c)
{
    for (int n = -5; n <= 5; ++n) {
        const float theta = 0.238f * float(n);
        const float S = std::sin(theta), C = std::cos(theta);
        addSpindle(mesh, n % 2 == 0 ? c.hair : c.dark, 7, 79 * S, 95 * C, -54, -10, 19, 21);
        // Makes the lower row wavy: y0 is -60 at n = 0 and about -48 at n = ±3.
        const float y0 = -60 + 6 * (1 - std::cos(4 * theta));
        const float lx = 86 * S, lz = 108 * C;
        // The remainder tests compare only with zero, so they also work for negative n.
        addSpindle(mesh, n % 3 == 0 ? c.light : c.hair, 7, lx, lz, y0 - 18, y0 + 18, 18, 18);
        if (n % 2 != 0) {
            const float cy = y0 - 9;
            addSpindle(mesh, c.dark, 6, lx + 8, lz + 12, cy - 13, cy + 13, 13, 13);
        }
    }
}

void addBun(WorldMesh &mesh, const HairColours &c)
{
    addOpenCylinder(mesh, c.dark, 10, 26, mm(0, -38, 84), mm(0, -56, 136));
    // The tie is 4 mm wider than the stem and covers its last 14 mm in depth.
    addOpenCylinder(mesh, c.tie, 12, 30, mm(0, -56, 122), mm(0, -56, 136));
    std::vector<LathePoint> bun;
    for (int k = 0; k <= 7; ++k) {
        const float a = float(k) * pi / 7;
        // The sine of the rounded pi is not exactly zero, so the poles are set to zero by hand to
        // close the bun.
        const float s = k == 0 || k == 7 ? 0.0f : std::sin(a);
        bun.push_back({(1 - std::cos(a)) / 2, 0.050f * s, 0.044f * s});
    }
    // The bun is 90 mm tall and centred on y -56, the height at which the stem ends.
    mesh.addLathe(c.hair, bun, 12, mm(0, -101, 172), mm(0, -11, 172), MeshAxes::x);
    std::vector<Float3> wrap;
    // Seventeen points in steps of 45 / 2 degrees make one full turn, with the last on the first,
    // so the open strand looks like a closed loop. The 2 * phi term sways it 15 mm forward and
    // back twice per turn.
    for (int k = 0; k <= 16; ++k) {
        const float phi = float(k) * pi / 8;
        wrap.push_back(mm(43 * std::sin(phi), -56 + 34 * std::cos(phi), 172 + 15 * std::sin(2 * phi)));
    }
    const std::vector<float> radii(wrap.size(), 0.012f);
    RiderMesh::addStrand(mesh, c.dark, wrap, radii);
}

void addLong(WorldMesh &mesh, const HairColours &c)
{
    // The last radius of zero draws the strand to a point; addStrand adds no end caps.
    static constexpr float radii[8] = {0.018f, 0.021f, 0.023f, 0.022f, 0.022f, 0.019f, 0.014f, 0};
    for (int i = -4; i <= 4; ++i) {
        const float u = 18.0f * float(std::abs(i));
        // The remainder keeps the sign of i, so odd strands are shifted up by 8 mm for positive i
        // and down by 8 mm for negative i, while even ones stay put.
        const float o = float(i % 2) * 8;
        const float x = 18.0f * float(i);
        // The growing factors on x fan the strands out: for i = 4 x goes from 72 to about 132 mm.
        // The u terms pull the outer strands forward, so at the tip i = 4 reaches z 351 against
        // 390 in the middle.
        const Float3 points[8] = {
            mm(x, -27, 86 - 0.6f * u),
            mm(1.14f * x, -51 + o, 119 - 0.46f * u),
            mm(1.28f * x, -55 + o, 161 - 0.2f * u),
            mm(1.33f * x, -37 + o, 204),
            mm(1.43f * x, -44, 242),
            mm(1.54f * x, -72, 282),
            mm(1.77f * x, -103 + o, 321 - 0.2f * u),
            mm(1.83f * x, -145 + o, 390 - 0.54f * u),
        };
        // For negative i the remainder is 0, -1 or -2, so the light colour appears only at i = 1
        // and i = 4. The rest are dark at multiples of 3 and plain otherwise.
        const int r = i % 3;
        const std::uint32_t colour = r == 0 ? c.dark : r == 1 ? c.light : c.hair;
        RiderMesh::addStrand(mesh, colour, points, radii);
    }
}

// The gathered root of a ponytail or braid with its tie.
void addGatheredRoot(WorldMesh &mesh, const HairColours &c)
{
    // Ends at (0, -56, 136), the point where the ponytail and the braid begin; moving one means
    // moving the others.
    addOpenCylinder(mesh, c.hair, 12, 22, mm(0, -38, 84), mm(0, -56, 136));
    addClosedCylinder(mesh, c.tie, 12, 24, mm(0, -56, 124), mm(0, -56, 136));
}

void addPonytail(WorldMesh &mesh, const HairColours &c)
{
    static constexpr float radii[7] = {0.012f, 0.017f, 0.021f, 0.020f, 0.017f, 0.010f, 0};
    for (int m = -1; m <= 1; ++m) {
        const float M = float(m);
        // From the fourth point on, a constant of 11 to 55 mm is added to x for all three strands,
        // so the tail sweeps to one side while the strands stay 24 mm apart.
        const Float3 points[7] = {
            mm(8.88f * M, -56, 136),
            mm(24 * M, -50, 166),
            mm(26.4f * M, -34, 212),
            mm(11 + 24 * M, -48, 253),
            mm(23 + 24 * M, -80, 294),
            mm(36 + 24 * M, -121, 347),
            mm(55 + 24 * M, -147, 370 + 24 * M),
        };
        RiderMesh::addStrand(mesh, m == 0 ? c.hair : c.dark, points, radii);
    }
}

// Weaves three strands along a sagging centre line, starting at the gathered root and ending at
// the lower tie.
void addBraid(WorldMesh &mesh, const HairColours &c)
{
    const std::uint32_t colours[3] = {c.hair, c.dark, c.light};
    for (int i = 0; i < 3; ++i) {
        std::vector<Float3> points;
        std::vector<float> radii;
        for (int j = 0; j <= 20; ++j) {
            const float D = float(j) / 20;
            // The strands are a third of a turn apart and make two and a half turns along the
            // braid.
            const float phi = pi * (2.0f * float(i) / 3 + 5 * D);
            const float w = 16 - 9 * D;
            // Height oscillates at twice the rate of the sideways motion, which traces a flat
            // figure of eight and makes the strands pass over and under each other. The half-width
            // w shrinks from 16 to 7 mm, and the strand radius follows it.
            points.push_back(mm(w * std::cos(phi),
                                35 * std::sin(pi * D) - 50 * D + 0.49f * w * std::sin(2 * phi) - 56,
                                136 + 201 * D));
            radii.push_back(0.85f * w * 0.001f);
        }
        RiderMesh::addStrand(mesh, colours[i], points, radii);
    }
    // At D = 1 the centre line is at y -56 - 50 = -106 and z 136 + 201 = 337, so the tie and the
    // tuft start exactly there.
    addClosedCylinder(mesh, c.tie, 10, 15, mm(0, -106, 337), mm(0, -114, 345));
    const Float3 tuft[3] = {mm(0, -106, 337), mm(0, -124, 359), mm(8, -150, 379)};
    const float tuftRadii[3] = {0.012f, 0.015f, 0};
    RiderMesh::addStrand(mesh, c.hair, tuft, tuftRadii);
}

// The wrap or shield lens with its brow flange, hinge plate and nose pad, for one side.
void addWrapLens(WorldMesh &mesh, bool shield, float s, std::uint32_t frame, const std::uint32_t bands[7])
{
    // Each step needs the previous column as well, so column 0 is computed first and prev is
    // advanced at the end of the loop.
    auto prev = RiderMesh::lensColumn(0, shield, s);
    for (int a = 1; a <= 14; ++a) {
        const auto next = RiderMesh::lensColumn(a, shield, s);
        for (int k = 0; k < 7; ++k) {
            const auto &A0 = prev[k], &A1 = prev[k + 1];
            const auto &B0 = next[k], &B1 = next[k + 1];
            // Two triangles per cell share the diagonal A0 to B1. Colours change sharply at the
            // rows because corners are not shared between bands, while the normals still vary
            // smoothly.
            appendVertex(mesh, bands[k], A0.first, A0.second);
            appendVertex(mesh, bands[k], B0.first, B0.second);
            appendVertex(mesh, bands[k], B1.first, B1.second);
            appendVertex(mesh, bands[k], A0.first, A0.second);
            appendVertex(mesh, bands[k], B1.first, B1.second);
            appendVertex(mesh, bands[k], A1.first, A1.second);
        }
        const Float3 aTop = prev[7].first, bTop = next[7].first;
        // The flange runs 2 mm down and 6 mm back from the lens's top edge.
        const Float3 d = mm(0, -2, 6);
        mesh.addQuad(frame, aTop, bTop, bTop + d, aTop + d, MeshAxes::y);
        prev = next;
    }
    const Float3 side{s, 0, 0};
    // These are lensPoint's results on the top edge at columns 13 and 14, rounded. At column 14, x
    // = 96 * sin(1.12) = 86.41. They must be updated whenever lensPoint changes.
    mesh.addQuad(frame, mm(82.79f * s, 18.47f, -57.23f), mm(86.41f * s, 15.2f, -49.26f),
                 mm(86.41f * s, 13.2f, -43.26f), mm(82.79f * s, 16.47f, -51.23f), MeshAxes::y);
    // The hinge plate uses the bottom and top lens corners at column 14. The bottom is 9 mm lower
    // for a shield, the difference between its lift of -40 and the -31 of the other lens.
    mesh.addQuad(frame, mm(81.91f * s, shield ? -12.07f : -3.07f, -50.89f), mm(86.41f * s, 15.2f, -49.26f),
                 mm(85 * s, 18, -55), mm(85 * s, 1, -55), side);
    // The pad follows the lower lens edge at columns 0 and 2, again with rounded values from
    // lensPoint.
    mesh.addQuad(frame, mm(0, shield ? -8.0f : -7.0f, -116.8f), mm(14.5f * s, shield ? -32.23f : -25.17f, -115.31f),
                 mm(14 * s, -28, -105), mm(0, -7, -105), -MeshAxes::y);
}

// Round or sport frames of one side.
void addRoundFrame(WorldMesh &mesh, bool round, float s, std::uint32_t frame, std::uint32_t lens)
{
    // R and Q are the half-width and half-height of the rim, and T tilts it by raising the outer
    // side and lowering the inner one.
    const float R = round ? 25.5f : 30.5f;
    const float Q = round ? 23.0f : 20.0f;
    const float T = round ? 1.0f : 6.6f;
    // Depth grows with the square of the distance c from the midline, so the frame wraps back
    // around the face.
    auto z = [](float c, float k) { return (c * c - 780) * 0.0065f - 112 + k; };
    // A point on the rim ellipse scaled by `scale`, `k` the depth term of the lens curvature.
    auto rim = [&](float phi, float scale, float k) {
        const float c = scale * R * std::cos(phi) + 36;
        return mm(s * c, scale * T * std::cos(phi) + scale * Q * std::sin(phi) - 4, z(c, k));
    };
    // The depth term is 4.4 times the square of the scale: 1.15 gives 5.819. The centre uses a
    // term of zero and lies 4.4 mm further forward than the inner rim, which makes the lens domed.
    auto inner = [&](float phi) { return rim(phi, 1, 4.4f); };
    auto outer = [&](float phi) { return rim(phi, 1.15f, 5.819f); };
    const Float3 back{0, 0, 0.004f};
    const Float3 centre = mm(36 * s, -4, -108.65f);
    // Matches rimNormal without its angle terms, so shading runs evenly from the centre to the
    // rim.
    const Float3 centreNormal = normalize(Float3{0.37f * s, 0.13f, -1});
    auto rimNormal = [&](float phi) {
        return normalize(Float3{s * (0.38f * std::cos(phi) + 0.37f), 0.48f * std::sin(phi) + 0.13f, -1});
    };
    for (int i = 0; i < 24; ++i) {
        const float t0 = float(i) * pi / 12, t1 = float(i + 1) * pi / 12;
        const Float3 i0 = inner(t0), i1 = inner(t1), o0 = outer(t0), o1 = outer(t1);
        mesh.addTriangle(frame, i0, i1, o1, -MeshAxes::z);
        mesh.addTriangle(frame, i0, o1, o0, -MeshAxes::z);
        mesh.addQuad(frame, o0, o1, o1 + back, o0 + back, Float3{s * std::cos(t0), std::sin(t0), 0});
        // Segments 14 to 20 cover 210 to 315 degrees, the lower part of the rim. Their depth terms
        // are the usual 4.4 * scale² less 0.5, which puts the coloured arc half a millimetre in
        // front of the frame so the two do not flicker.
        if (round && i >= 14 && i <= 20) {
            const Float3 a0 = rim(t0, 1.04f, 4.25904f), a1 = rim(t1, 1.04f, 4.25904f);
            const Float3 b0 = rim(t0, 1.13f, 5.11836f), b1 = rim(t1, 1.13f, 5.11836f);
            mesh.addTriangle(lens, a0, a1, b1, -MeshAxes::z);
            mesh.addTriangle(lens, a0, b1, b0, -MeshAxes::z);
        }
        // Only the sport model gets a glass surface, a fan of triangles around the centre; round
        // frames are left open.
        if (!round) {
            const std::uint32_t glass = lens | lensMaterial;
            appendVertex(mesh, glass, i0, rimNormal(t0));
            appendVertex(mesh, glass, i1, rimNormal(t1));
            appendVertex(mesh, glass, centre, centreNormal);
        }
    }
    // The start is the rim at 15 degrees and scale 1.07, rounded for each model, so it has to
    // follow changes to R, Q or T. The end is where the side arm from addEyewear begins.
    mesh.addLathe(frame, {{0, 0.005f, 0.003f}, {1, 0.009f, 0.004f}}, 6,
                  round ? mm(62.36f * s, 3.40f, -86.76f) : mm(67.52f * s, 8.36f, -82.40f), mm(85 * s, 10, -55),
                  MeshAxes::y);
    // Half of the bridge, from the rim at 165 degrees and scale 1.07 to the midline, where it
    // meets the half from the other side.
    mesh.addLathe(frame, {{0, 0.0033f, 0.0033f}, {1, 0.0033f, 0.0033f}}, 6,
                  round ? mm(9.64f * s, 1.34f, -111.43f) : mm(4.48f * s, -5.28f, -111.90f), mm(0, 2, -112),
                  MeshAxes::x);
}

} // namespace

void RiderMesh::addHairCap(WorldMesh &mesh, std::uint32_t colour, bool crop)
{
    // One row per position around the head, from the temple to the middle of the back: a is the
    // sideways distance, b the depth, and c or cropC the height of the lower hair edge.
    struct Row
    {
        float a, b, c, cropC;
    };
    // The last row has a = 0, so the left and right halves meet there without a seam.
    static constexpr Row rows[16] = {
        {62, -57, 32, 32},   {69, -51, 12, 12},   {74, -42, -1, -1},   {76, -36, -27, -13},
        {79, -22, -33, -16}, {81, -15, 2, 2},     {81, 0, 9, 9},       {81, 16, 0, 0},
        {80, 21, -24, -24},  {78, 30, -35, -35},  {72, 49, -41, -41},  {61, 68, -44, -44},
        {46, 84, -50, -50},  {29, 92, -51, -51},  {14, 96, -53, -53},  {0, 97, -53, -53},
    };
    const std::uint32_t streak = mixColor(colour, 0xFFFCF1, 0.06f);
    for (const float s : {-1.0f, 1.0f}) {
        std::array<std::array<Float3, 5>, 16> ring;
        for (int i = 0; i < 16; ++i) {
            const Row &r = rows[i];
            const float c = crop ? r.cropC : r.c;
            const float e = r.b >= 0 ? r.b / 97 : 0.0f;
            // A crop lifts the edge gradually behind b = 0, by up to 15 mm at the back: the last
            // row goes from -53 to -38.
            const float l = crop ? c + 15 * e : c;
            // The points run from a lip turned in under the edge, over the edge, up to y 41 at the
            // front and 34 at the back. The cap is a band that ends there and has no top.
            ring[i] = {
                mm(0.82f * s * r.a, l, 0.75f * r.b),
                mm(s * r.a, l, r.b),
                mm(1.05f * s * r.a, 0.55f * l, 1.12f * r.b),
                mm(1.046f * s * r.a, std::max(c, 9.0f), 1.1f * r.b),
                mm(1.03f * s * r.a, 41 - 7 * e, 1.06f * r.b),
            };
        }
        for (int i = 1; i < 16; ++i) {
            const Float3 ref{s * rows[i].a, -12, rows[i].b};
            // Picks segments 2, 6, 10 and 14 for lighter streaks.
            const std::uint32_t c = i % 4 == 2 ? streak : colour;
            for (int j = 0; j < 4; ++j) {
                mesh.addTriangle(c, ring[i - 1][j], ring[i - 1][j + 1], ring[i][j + 1], ref);
                mesh.addTriangle(c, ring[i - 1][j], ring[i][j + 1], ring[i][j], ref);
            }
        }
    }
}

void RiderMesh::addStrand(WorldMesh &mesh, std::uint32_t colour, std::span<const Float3> points,
                          std::span<const float> radii)
{
    // Surplus points or radii are ignored, and a strand of fewer than two points draws nothing.
    const std::size_t n = std::min(points.size(), radii.size());
    if (n < 2)
        return;
    const std::uint32_t shine = mixColor(colour, 0xFFFCF1, 0.11f);
    std::array<Float3, 8> prev{}, cur{};
    for (std::size_t i = 0; i < n; ++i) {
        // The direction at an inner point comes from both its neighbours, which keeps the tube
        // from kinking; the end points use their single neighbour.
        const Float3 d = points[std::min(i + 1, n - 1)] - points[i == 0 ? 0 : i - 1];
        // For a strand running straight back this gives V up and U sideways, so the 0.78 below
        // flattens the section vertically. A unit vector has a squared length of 1, so a result
        // under 0.5 marks a failed cross product.
        Float3 V = normalize(cross(d, MeshAxes::x));
        if (dot(V, V) < 0.5f)
            V = MeshAxes::y; // a strand along x has no frame of its own: keep a fixed one
        Float3 U = normalize(cross(V, d));
        if (dot(U, U) < 0.5f)
            U = MeshAxes::z;
        for (int k = 0; k < 8; ++k) {
            const float a = float(k) * pi / 4;
            cur[k] = points[i] + radii[i] * (std::cos(a) * U + 0.78f * std::sin(a) * V);
        }
        if (i > 0) {
            for (int k = 0; k < 8; ++k) {
                const int k1 = (k + 1) % 8;
                // The offset from the previous centre is the outward direction. It vanishes where
                // the previous radius is zero, so a zero radius belongs only at the last point.
                const Float3 ref = prev[k] - points[i - 1];
                // Strip 2 starts at 90 degrees, along V, which puts the highlight on top of
                // strands that run backward.
                const std::uint32_t c = k == 2 ? shine : colour;
                mesh.addTriangle(c, prev[k], prev[k1], cur[k1], ref);
                mesh.addTriangle(c, prev[k], cur[k1], cur[k], ref);
            }
        }
        prev = cur;
    }
}

void RiderMesh::addHair(WorldMesh &mesh, std::uint32_t hairColour) const
{
    const QString style = designValue(u"hair");
    // Shaved is the only style without a cap. Crop, and any name not matched below, gets the cap
    // alone.
    if (style == QLatin1StringView("Shaved"))
        return;
    const std::uint32_t h = hairColour;
    addHairCap(mesh, h, style == QLatin1StringView("Crop"));
    const HairColours c{h, mixColor(h, ink, 0.32f), mixColor(h, pearl, 0.105f),
                        custom(u"accentColor").value_or(0x4EEDCF)};
    if (style == QLatin1StringView("Curls")) {
        addCurls(mesh, c);
    } else if (style == QLatin1StringView("Bun")) {
        addBun(mesh, c);
    } else if (style == QLatin1StringView("Long")) {
        addLong(mesh, c);
    } else if (style == QLatin1StringView("Ponytail")) {
        addGatheredRoot(mesh, c);
        addPonytail(mesh, c);
    } else if (style == QLatin1StringView("Braid")) {
        addGatheredRoot(mesh, c);
        addBraid(mesh, c);
    }
}

// Maps a column from 0 at the nose to 14 at the temple, and v from 0 at the bottom edge to 1 at
// the top, onto the lens. Column 0 has x = 0 for either side, so the two halves join at the
// midline.
Float3 RiderMesh::lensPoint(int column, bool shield, float v, float side)
{
    const float E = float(column) / 14;
    const float x = (91 + 5 * v) * std::sin(1.12f * E) * side;
    const float dv = v - 0.33f;
    // The lens bulges most at v = 0.33 and falls back toward both edges.
    const float z = -(118 - 11 * dv * dv) * std::cos(1.12f * E);
    const float lift = shield ? -40.0f : -31.0f;
    // The bottom edge is level up to E = 0.51 and then climbs, by about 28 mm at the temple: for
    // the wrap lens from -31 to -3.07.
    const float B = E < 0.51f ? lift : 57 * (E - 0.51f) + lift;
    const float K = shield ? 32.0f : 24.0f;
    // Cuts the notch for the nose. It lifts the edge by K at the midline and fades to nothing at E
    // = 1 / 5.3, between columns 2 and 3.
    const float y0 = B + K * std::max(1 - 5.3f * E, 0.0f);
    const float y1 = 18.5f + 6.8f * std::sin(0.88f * pi * E) - 29 * std::max(E - 0.8f, 0.0f);
    return mm(x, y0 + (y1 - y0) * v, z);
}

std::array<std::pair<Float3, Float3>, 8> RiderMesh::lensColumn(int column, bool shield, float side)
{
    const float E = float(column) / 14;
    const float d = 0.47f + 0.07f * std::sin(5 * E) - 0.07f * E;
    const float e = 0.76f + 0.09f * std::sin(2.4f * E);
    // Heights of the band borders, which must keep rising or bands would fold over each other.
    // Column 0 gives 0, 0.055, 0.39, 0.47, 0.64, 0.705, 0.76 and 1. The sines in d and e make the
    // coloured bands wavy across the lens.
    const float rows[8] = {0, 0.055f, d - 0.08f, d, e - 0.12f, e - 0.055f, e, 1};
    std::array<std::pair<Float3, Float3>, 8> out;
    for (int k = 0; k < 8; ++k) {
        const float v = rows[k];
        out[k] = {lensPoint(column, shield, v, side),
                  normalize(Float3{side * std::sin(1.12f * E), 0.91f * (v - 0.32f), -std::cos(1.12f * E)})};
    }
    return out;
}

void RiderMesh::addEyewear(WorldMesh &mesh) const
{
    const QString model = designValue(u"glasses");
    if (model == QLatin1StringView("None"))
        return;
    const bool round = model == QLatin1StringView("Round");
    const bool sport = model == QLatin1StringView("Sport");
    const bool shield = model == QLatin1StringView("Shield");

    const std::uint32_t frame = custom(u"eyewearColor").value_or(ink);
    const auto customLens = custom(u"lensColor");
    const std::uint32_t lens = customLens.value_or(0x1675B5);
    // Without a custom lens colour the dark and light tones are fixed; with one they are mixed
    // from it so the whole gradient follows the choice.
    const std::uint32_t dark = customLens ? mixColor(lens, ink, 0.65f) : 0x232E68u;
    const std::uint32_t light = customLens ? mixColor(lens, pearl, 0.53f) : 0x37CEDAu;
    const std::uint32_t mid = mixColor(lens, dark, 0.38f);
    const std::uint32_t lightest = mixColor(light, pearl, 0.75f);
    // One entry per gap between the eight rows of lensColumn, from bottom to top. The first and
    // last are frame colour without the lens flag, so they form the solid edges.
    const std::uint32_t bands[7] = {frame,
                                    dark | lensMaterial,
                                    mid | lensMaterial,
                                    lens | lensMaterial,
                                    light | lensMaterial,
                                    lightest | lensMaterial,
                                    frame};
    const std::uint32_t accent = jerseyColor();

    for (const float s : {-1.0f, 1.0f}) {
        // The arm runs from the hinge back to z 3, and the next piece bends down from that same
        // point toward the ear.
        mesh.addLathe(frame, {{0, 0.009f, 0.0045f}, {0.42f, 0.007f, 0.004f}, {1, 0.004f, 0.0035f}}, 6,
                      mm(85 * s, 10, -55), mm(89 * s, 9, 3), MeshAxes::y);
        mesh.addLathe(frame, {{0, 0.0042f, 0.0042f}, {1, 0.0042f, 0.0042f}}, 6, mm(89 * s, 9, 3),
                      mm(87 * s, 2, 21), MeshAxes::x);
        const Float3 side{s, 0, 0};
        mesh.addQuad(accent, mm(90 * s, 14, -53), mm(93 * s, 12, -21), mm(93 * s, 8, -17), mm(90 * s, 9, -45),
                     side);
        mesh.addQuad(pearl, mm(90 * s, 14, -57), mm(90 * s, 14, -54), mm(90 * s, 8, -49), mm(90 * s, 8, -52),
                     side);
        // A model other than Round, Sport, Shield or None gets the wrap lens with its higher lower
        // edge. lens is passed without the flag, because addRoundFrame adds it only for glass.
        if (round || sport)
            addRoundFrame(mesh, round, s, frame, lens);
        else
            addWrapLens(mesh, shield, s, frame, bands);
    }
}

} // namespace pm
