/*
 * Builds one foot of the rider: the grip under it, a shoe skinned over a table of cross-sections,
 * and the trim and closure laid on top. addFoot chooses the joint and the mirror sign E, then
 * joins neighbouring table rows into quads. Details that lie on the shoe get their positions from
 * lastPoint, which interpolates between rows. Section data and surface offsets are in millimetres
 * and become metres as points are made, while free-standing parts are given in metres directly.
 * The toe is toward -z.
 */
#include "rider/RiderMesh.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

constexpr float halfPi = 3.1415925f / 2;

// Rows must stay in ascending z, because lastPoint takes the first row that reaches the wanted z
// as the end of its interval. addFoot compares z with values of these rows to choose colours, so
// moving a row can also move a colour edge.
constexpr RiderMesh::Last lastTable[17] = {
    {-98, -10, 5, 34, 4},  {-94, -10, 19, 32, 14}, {-86, -9, 32, 28, 21}, {-69, -6, 42, 24, 27},
    {-43, -3, 49, 21, 34}, {-16, -1, 52, 20, 41},  {6, 1, 51, 21, 49},    {26, 3, 48, 23, 58},
    {46, 4, 45, 26, 68},   {65, 5, 43, 29, 71},    {88, 4, 42, 30, 66},   {109, 2, 41, 29, 64},
    {129, 1, 39, 28, 65},  {146, 0, 33, 27, 64},   {157, 0, 23, 26, 58},  {163, 0, 12, 27, 44},
    {165, 0, 5, 28, 25},
};

// The point of one section at angle φ, `offset` mm outside it, in metres.
Float3 sectionPoint(const RiderMesh::Last &l, float phi, float offset, float E)
{
    // φ = 0 is the crown, at base + height + offset, and ±halfPi are the sides, level with base. E
    // = -1 mirrors the whole section, its sideways shift l.x included.
    return {E * (l.x + std::sin(phi) * (l.width + offset)) * 0.001f,
            (l.base + std::cos(phi) * (l.height + offset)) * 0.001f, l.z * 0.001f};
}

// A tube from a to b, lengthened by `extend` metres at both ends.
void tube(WorldMesh &mesh, std::uint32_t colour, Float3 a, Float3 b, float r, int sides, float extend = 0)
{
    // The unit direction carries the extension, so a and b must differ.
    const Float3 d = normalize(b - a);
    RiderMesh::addTube(mesh, colour, a - d * extend, b + d * extend, r, sides);
}

// A closed lathe along y, `length` long, centred on c, with the eyelet profile.
void eyelet(WorldMesh &mesh, std::uint32_t colour, Float3 c, float length)
{
    const float r = 0.00346f;
    // The radius is zero at both ends and full from a quarter to three quarters of the length,
    // which closes the eyelet without separate caps.
    mesh.addLathe(colour, {{0, 0, 0}, {0.25f, r, r}, {0.75f, r, r}, {1, 0, 0}}, 6, c - Float3{0, length / 2, 0},
                  c + Float3{0, length / 2, 0}, MeshAxes::x);
}

// Interpolates z and phi rather than the end points, so the line bends over the shoe instead of
// cutting through it. Six short tubes join seven points looked up on the surface.
void polylineAcross(WorldMesh &mesh, std::uint32_t colour, float z0, float phi0, float z1, float phi1, float offset,
                    float E, float r)
{
    Float3 prev = RiderMesh::lastPoint(z0, phi0, offset, E);
    for (int i = 1; i <= 6; ++i) {
        const float t = float(i) / 6;
        const Float3 p = RiderMesh::lastPoint(z0 + (z1 - z0) * t, phi0 + (phi1 - phi0) * t, offset, E);
        tube(mesh, colour, prev, p, r, 5);
        prev = p;
    }
}

} // namespace

std::span<const RiderMesh::Last> RiderMesh::shoeLast() { return lastTable; }

Float3 RiderMesh::lastPoint(float z, float phi, float offset, float E)
{
    std::size_t j = 0;
    while (j < std::size(lastTable) && !(lastTable[j].z >= z))
        ++j;
    // A z beyond the last row, or a NaN, runs off the table and is brought back to the last row.
    if (j == std::size(lastTable))
        j = std::size(lastTable) - 1;
    const Last &b = lastTable[j];
    const Last &a = lastTable[j == 0 ? 0 : j - 1];
    // For z = -60 the rows are -69 and -43, so t = 9 / 26, about 0.35. Before the first row a and
    // b are the same row: the lower bound of 1 avoids a division by zero and the result stays on
    // that row. Past the last row t exceeds 1, so the point is extrapolated.
    const float t = (z - a.z) / std::max(b.z - a.z, 1.0f);
    const float s = std::sin(phi), c = std::cos(phi);
    const float x = E * ((1 - t) * (a.x + s * (a.width + offset)) + t * (b.x + s * (b.width + offset)));
    const float y = (1 - t) * (a.base + c * (a.height + offset)) + t * (b.base + c * (b.height + offset));
    const float zz = (1 - t) * a.z + t * b.z;
    return {x * 0.001f, y * 0.001f, zz * 0.001f};
}

bool RiderMesh::hasFlatPedalGrip() const
{
    // An explicit pedal choice wins over the club bike. With neither, the terraRace fallback
    // reaches the default branch and gives false.
    if (designValue(u"pedals") == QLatin1StringView("Race Face Chester"))
        return true;
    switch (kit.clubBike.value_or(ClubBike::terraRace).value()) {
    case ClubBike::retro:
    case ClubBike::stahlmaschine:
    case ClubBike::muellrad:
    case ClubBike::kubikes:
    case ClubBike::intec:
        return true;
    default:
        return false;
    }
}

void RiderMesh::addFoot(WorldMesh &mesh, int side) const
{
    const float E = side == 0 ? 1.0f : -1.0f;
    // Joint 11 for side 0 and 14 for side 1. It is set before any geometry is added and stays set
    // on return.
    mesh.joint = std::int8_t(11 + 3 * side);
    const std::uint32_t shoe = custom(u"shoeColor").value_or(pearl);
    const std::uint32_t shade = mixColor(shoe, ink, 0.17f);
    const std::uint32_t dark = mixColor(shoe, ink, 0.48f);
    const std::uint32_t jersey = jerseyColor();

    // Grip under the ball of the foot.
    if (hasFlatPedalGrip()) {
        for (float z : {-0.03f, 0.0f, 0.03f})
            mesh.addBox(graphite, {0, 0.01f, z}, {0.086f, 0.008f, 0.027f}, MeshAxes::x);
    } else {
        mesh.addLathe(graphite, {{0, 0.021f, 0.024f}, {0.5f, 0.030f, 0.032f}, {1, 0.032f, 0.035f}}, 10,
                      {0, 0.003f, 0}, {0, 0.015f, 0}, MeshAxes::x);
    }
    // Heel pad.
    mesh.addBox(ink, {0, 0.015f, 0.138f}, {0.041f, 0.009f, 0.021f}, MeshAxes::x);

    // Upper and sole.
    auto lowEdge = [E](const Last &l, float phi) {
        // The bottom edge lies 10 mm under the section's base and 3 mm further in, so the sole
        // wall leans inward going down.
        const float s = std::sin(phi);
        return Float3{E * (l.x + s * (l.width - 3)) * 0.001f, (l.base - 10) * 0.001f, l.z * 0.001f};
    };
    const std::size_t n = std::size(lastTable);
    for (std::size_t j = 1; j < n; ++j) {
        const Last &a = lastTable[j - 1], &b = lastTable[j];
        for (float phi : {-halfPi, halfPi}) {
            const Float3 out{E * std::sin(phi), 0, 0};
            mesh.addQuad(ink, sectionPoint(a, phi, 0, E), sectionPoint(b, phi, 0, E), lowEdge(b, phi), lowEdge(a, phi),
                         out);
        }
        mesh.addQuad(graphite, lowEdge(a, -halfPi), lowEdge(b, -halfPi), lowEdge(b, halfPi), lowEdge(a, halfPi),
                     {0, -1, 0});
        // The factor 0.0005 averages the two rows and converts millimetres to metres in one step.
        const Float3 centre{E * (a.x + b.x) * 0.0005f, (a.base + b.base) * 0.0005f, (a.z + b.z) * 0.0005f};
        for (int i = -7; i <= 6; ++i) {
            // Fourteen strips of halfPi / 7 cover the upper from one side over the crown to the
            // other.
            const float p0 = float(i) * halfPi / 7, p1 = float(i + 1) * halfPi / 7;
            std::uint32_t colour = shoe;
            // The toe and heel segments are shaded all the way round. The segments next to them
            // are shaded only in the strips nearest the sole, which steps the colour edge. Tests
            // use the front row a, so a segment takes its colour from where it starts.
            if (a.z < -86 || a.z >= 129)
                colour = shade;
            else if ((a.z < -69 || (a.z >= 88 && a.z < 129)) && (i <= -5 || i >= 5))
                colour = shade;
            const Float3 q0 = sectionPoint(a, p0, 0, E), q1 = sectionPoint(b, p0, 0, E), q2 = sectionPoint(b, p1, 0, E),
                         q3 = sectionPoint(a, p1, 0, E);
            // The direction from the segment's centre line to the middle of the quad serves as its
            // outward reference, for either value of E.
            mesh.addQuad(colour, q0, q1, q2, q3, (q0 + q1 + q2 + q3) * 0.25f - centre);
        }
    }
    // Toe and heel caps with the sole's end walls.
    for (int end = 0; end < 2; ++end) {
        // The skin is open at the first and last rows. A fan from the middle of the base line
        // closes the upper there, and one quad closes the sole below it.
        const Last &l = lastTable[end == 0 ? 0 : n - 1];
        const Float3 facing{0, 0, end == 0 ? -1.0f : 1.0f};
        const Float3 mid{E * l.x * 0.001f, l.base * 0.001f, l.z * 0.001f};
        for (int i = -7; i <= 6; ++i) {
            const float p0 = float(i) * halfPi / 7, p1 = float(i + 1) * halfPi / 7;
            mesh.addTriangle(shade, mid, sectionPoint(l, p0, 0, E), sectionPoint(l, p1, 0, E), facing);
        }
        mesh.addQuad(ink, sectionPoint(l, -halfPi, 0, E), sectionPoint(l, halfPi, 0, E), lowEdge(l, halfPi),
                     lowEdge(l, -halfPi), facing);
    }

    // Collar round the ankle opening.
    for (float s : {-1.0f, 1.0f}) {
        Float3 prev{};
        for (int k = 0; k <= 10; ++k) {
            const float alpha = float(k) * 3.1415925f / 10;
            // Each half runs from the front (y 0.102, z 0.049) to the back (y 0.092, z 0.145) and
            // dips to y 0.076 at the side. Both halves have x near 0 at their ends, so they meet
            // in a ring.
            const Float3 p{0.035f * s * std::sin(alpha), 0.097f + 0.005f * std::cos(alpha) - 0.021f * std::sin(alpha),
                           0.097f - 0.048f * std::cos(alpha)};
            // The first point only starts the chain. Lengthening each tube by 1.4 mm overlaps
            // neighbours and fills the gaps at the bends.
            if (k > 0)
                tube(mesh, ink, prev, p, 0.0045f, 6, 0.0014f);
            prev = p;
        }
    }
    // Heel tab and stripe.
    mesh.addLathe(graphite, {{0, 0.012f, 0.004f}, {0.65f, 0.009f, 0.009f}, {1, 0.007f, 0.005f}}, 8,
                  {0, 0.031f, 0.163f}, {0, 0.097f, 0.147f}, MeshAxes::x);
    tube(mesh, jersey, {0, 0.045f, 0.165f}, {0, 0.065f, 0.162f}, 0.004f, 6);

    // Toe vents.
    for (float z : {-60.0f, -50.0f, -40.0f}) {
        // Shifts the middle row by 0.12 rad so the vents are staggered. The exact comparison holds
        // because z comes from the same literal.
        const float o = z == -50.0f ? 0.12f : 0.0f;
        for (float phi : {o - 0.26f, o, o + 0.26f})
            tube(mesh, dark, lastPoint(z, phi, 1, E), lastPoint(z + 4, phi, 1, E), 0.0018f, 5);
    }
    // Side bands.
    for (int row = 0; row < 2; ++row) {
        const float z0 = row == 0 ? 64 : 79;
        const std::uint32_t colour = row == 0 ? graphite : jersey;
        for (int k = 0; k < 4; ++k) {
            // Each step moves 0.161 rad down the side and 7 mm back, so q3 and q2 of one quad are
            // q0 and q1 of the next and the band has no gaps. At equal phi the rows cover z 64 to
            // 74 and 79 to 89, 5 mm apart.
            const float phi = 0.87f + 0.161f * float(k), z = z0 + 7 * float(k);
            const Float3 q0 = lastPoint(z, phi, 1.3f, E), q1 = lastPoint(z + 10, phi, 1.3f, E),
                         q2 = lastPoint(z + 17, phi + 0.161f, 1.3f, E), q3 = lastPoint(z + 7, phi + 0.161f, 1.3f, E);
            mesh.addQuad(colour, q0, q1, q2, q3, {E * std::sin(phi), std::cos(phi), 0});
        }
    }

    // Closure.
    const QString style = designValue(u"shoeStyle");
    if (style == QLatin1StringView("Straps")) {
        for (int j = 0; j < 3; ++j) {
            // Straps are 18 mm wide with 9 mm between them: -30 to -12, -3 to 15 and 24 to 42.
            const float z0 = float(27 * j - 30), z1 = float(27 * j - 12);
            const std::uint32_t colour = j == 0 ? jersey : graphite;
            for (int i = 0; i < 12; ++i) {
                // Twelve steps of 0.18 rad run from -1.08 to 1.08, short of the sole on both
                // sides.
                const float p0 = -1.08f + 0.18f * float(i), p1 = p0 + 0.18f;
                mesh.addQuad(colour, lastPoint(z0, p0, 2, E), lastPoint(z0, p1, 2, E), lastPoint(z1, p1, 2, E),
                             lastPoint(z1, p0, 2, E), {E * std::sin((p0 + p1) / 2), std::cos((p0 + p1) / 2), 0});
            }
        }
    } else if (style == QLatin1StringView("Laces")) {
        for (int r = 0; r < 4; ++r) {
            // Rows start at z -29, -13, 3 and 19. Each lace ends 16 mm further back on the other
            // side, where the next row's eyelet sits, so the two values of s form a cross.
            const float z = float(16 * r - 29);
            for (float s : {-1.0f, 1.0f}) {
                polylineAcross(mesh, ink, z, 0.51f * s, z + 16, -0.51f * s, 1.9f, E, 0.002f);
                eyelet(mesh, dark, lastPoint(z, 0.51f * s, 2, E), 0.008f);
            }
        }
    } else {
        // Any style other than Straps or Laces, an empty one included, gets two dials. From each
        // dial two cables spread to anchors 14 mm in front of and behind it on the other side.
        for (float z : {-12.0f, 25.0f}) {
            for (float end : {-14.0f, 14.0f}) {
                polylineAcross(mesh, dark, z, 0.91f, z + end, -0.74f, 1.9f, E, 0.002f);
                eyelet(mesh, graphite, lastPoint(z + end, -0.74f, 2, E), 0.008f);
            }
            const Float3 c = lastPoint(z, 0.91f, 1, E);
            const Float3 axis = normalize(Float3{E, 0.42f, -0.23f});
            auto cylinder = [&](std::uint32_t colour, float r, int sides, float from, float to) {
                // Repeating stations 0 and 1 with zero radius closes both ends with flat discs.
                mesh.addLathe(colour, {{0, 0, 0}, {0, r, r}, {1, r, r}, {1, 0, 0}}, sides, c + axis * from,
                              c + axis * to, MeshAxes::y);
            };
            // The base starts 3 mm below the mounting point so that no gap shows on the curved
            // shoe. The next two pieces start where the previous one ends, at 6 and 8 mm.
            cylinder(ink, 0.012f, 12, -0.003f, 0.006f);
            cylinder(jersey, 0.008f, 10, 0.006f, 0.008f);
            cylinder(graphite, 0.004f, 7, 0.008f, 0.009f);
        }
    }
}

} // namespace pm
