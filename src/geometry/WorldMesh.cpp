/*
 * Turns boxes, lathes and ellipsoids into flat-shaded triangles appended to one vertex array. An
 * ellipsoid is reduced to a lathe profile, and lathes and boxes end in addTriangle, the one place
 * where vertices are written. There the normal is computed, turned toward a reference direction
 * from the caller, and packed into bytes. Ring points come from a table of circle points shared by
 * all meshes. The joint has to be set before a shape is added, since it is copied into its
 * vertices.
 */
#include "geometry/WorldMesh.h"

#include <QtGlobal>

#include <array>
#include <cmath>

namespace pm {

namespace {

// Unit-circle points for 1 to 64 sides, indexed directly by the side count; entry 0 exists only to
// keep that indexing simple.
struct CircleTable
{
    std::array<std::vector<std::pair<float, float>>, 65> entries;

    CircleTable()
    {
        for (int n = 1; n <= 64; ++n) {
            auto &e = entries[n];
            e.reserve(n);
            const float step = 6.283185f / float(n);
            for (int k = 0; k < n; ++k) {
                // Each angle is multiplied out from k, not summed step by step, so rounding errors
                // do not build up around the ring.
                const float a = step * float(k);
                e.emplace_back(std::cos(a), std::sin(a));
            }
        }
    }
};

} // namespace

std::span<const std::pair<float, float>> circleTable(int n)
{
    // Built once, on the first call, and kept until the program ends, so the returned spans stay
    // valid.
    static const CircleTable table;
    if (n < 0 || n > 64)
        return {};
    return table.entries[n];
}

std::int8_t packNormal(float v)
{
    const float p = 126.0f * v;
    // The negated test catches NaN as well, which packs to 0. Together with the upper check it
    // keeps the cast in range and the result within -126 to 126; for example 0.7071 gives 89.09
    // and packs to 89.
    if (!(p > -127.0f))
        return p != p ? 0 : -126;
    if (p >= 127.0f)
        return 126;
    return static_cast<std::int8_t>(p);
}

void WorldMesh::addTriangle(std::uint32_t rgb, Float3 a, Float3 b, Float3 c, Float3 r)
{
    Float3 n = cross(b - a, c - a);
    // The squared length of the cross product is four times the squared area, so triangles below
    // about 5e-9 square metres are dropped before the division that would blow up on them.
    const float l2 = dot(n, n);
    if (!(l2 >= 1e-16f))
        return; // degenerate (or not finite): dropped
    n = n * (1.0f / std::sqrt(l2));
    // Only the normal is flipped; the vertices keep the order a, b, c, so winding does not tell
    // which side faces out. With a zero reference the normal stays as the cross product gave it.
    if (dot(n, r) < 0.0f)
        n = -n;
    WorldVertex v;
    v.rgb = rgb;
    v.normal[0] = packNormal(n.x);
    v.normal[1] = packNormal(n.y);
    v.normal[2] = packNormal(n.z);
    v.joint = joint;
    for (const Float3 &p : {a, b, c}) {
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        vertices.push_back(v);
    }
}

void WorldMesh::addQuad(std::uint32_t rgb, Float3 p0, Float3 p1, Float3 p2, Float3 p3, Float3 r)
{
    addTriangle(rgb, p0, p1, p2, r);
    addTriangle(rgb, p0, p2, p3, r);
}

void WorldMesh::addBox(std::uint32_t rgb, Float3 c, Float3 size, Float3 forward)
{
    // Half extents along the three box directions. The up direction is fixed to y, so forward must
    // be a unit horizontal vector for the sizes to hold; with forward = x the side direction is
    // +z.
    const Float3 F = forward * (size.x / 2);
    const Float3 U = MeshAxes::y * (size.y / 2);
    const Float3 S = cross(forward, MeshAxes::y) * (size.z / 2);
    // Picks a corner by the signs of its forward, side and up arguments.
    auto P = [&](float f, float s, float u) {
        Float3 p = c;
        p = f > 0 ? p + F : p - F;
        p = s > 0 ? p + S : p - S;
        p = u > 0 ? p + U : p - U;
        return p;
    };
    // top
    addTriangle(rgb, P(-1, -1, 1), P(1, -1, 1), P(1, 1, 1), U);
    addTriangle(rgb, P(-1, -1, 1), P(1, 1, 1), P(-1, 1, 1), U);
    // bottom
    addTriangle(rgb, P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), -U);
    addTriangle(rgb, P(-1, -1, -1), P(1, 1, -1), P(-1, 1, -1), -U);
    // side -S
    addTriangle(rgb, P(-1, -1, -1), P(1, -1, -1), P(1, -1, 1), -S);
    addTriangle(rgb, P(-1, -1, -1), P(1, -1, 1), P(-1, -1, 1), -S);
    // end +F
    addTriangle(rgb, P(1, -1, -1), P(1, 1, -1), P(1, 1, 1), F);
    addTriangle(rgb, P(1, -1, -1), P(1, 1, 1), P(1, -1, 1), F);
    // side +S
    addTriangle(rgb, P(1, 1, -1), P(-1, 1, -1), P(-1, 1, 1), S);
    addTriangle(rgb, P(1, 1, -1), P(-1, 1, 1), P(1, 1, 1), S);
    // end -F
    addTriangle(rgb, P(-1, 1, -1), P(-1, -1, -1), P(-1, -1, 1), -F);
    addTriangle(rgb, P(-1, 1, -1), P(-1, -1, 1), P(-1, 1, 1), -F);
}

void WorldMesh::addLathe(std::uint32_t rgb, std::span<const LathePoint> profile, int sides, Float3 from,
                         Float3 to, Float3 sideReference)
{
    Q_ASSERT(sides >= 1 && sides <= 64);
    Q_ASSERT(!profile.empty());
    // Repeats the assertions as a real check, because Q_ASSERT does nothing in release builds. A
    // single-point profile also ends here, since a band needs two rings.
    if (sides < 1 || sides > 64 || profile.size() < 2)
        return;
    const Float3 axis = to - from;
    const Float3 D = normalize(axis);
    // A reference almost parallel to the axis would make the cross product below vanish, so z
    // replaces it.
    if (std::fabs(dot(sideReference, D)) > 0.99f)
        sideReference = MeshAxes::z;
    // U and V span the ring plane, and V is the side reference made perpendicular to the axis. For
    // an upward axis and reference x, V is x and U is z, so ra runs along x and rb along z.
    const Float3 U = normalize(cross(sideReference, D));
    const Float3 V = cross(D, U);
    const auto circle = circleTable(sides);
    for (std::size_t p = 0; p + 1 < profile.size(); ++p) {
        const LathePoint P0 = profile[p];
        const LathePoint P1 = profile[p + 1];
        const Float3 c0 = from + axis * P0.t;
        const Float3 c1 = from + axis * P1.t;
        auto ring0 = [&](int k) {
            // The modulo maps k = sides back to point 0, so the last panel closes on exactly the
            // same coordinates as the first.
            const auto &cs = circle[k % sides];
            return c0 + V * (P0.ra * cs.first) + U * (P0.rb * cs.second);
        };
        auto ring1 = [&](int k) {
            const auto &cs = circle[k % sides];
            return c1 + V * (P1.ra * cs.first) + U * (P1.rb * cs.second);
        };
        const bool flat = std::fabs(P1.t - P0.t) < 0.00001f;
        // In a flat band the outward radial direction is perpendicular to the true normal and
        // cannot decide its sign. The change of radius does: a shrinking radius faces along D, a
        // growing one against it, so a disc opening at the start faces backward and one closing at
        // the end faces forward.
        const Float3 flatReference = D * (P0.ra - P1.ra);
        for (int k = 1; k <= sides; ++k) {
            const Float3 a0 = ring0(k - 1), b0 = ring0(k);
            const Float3 a1 = ring1(k - 1), b1 = ring1(k);
            const Float3 r = flat ? flatReference : (a0 - c0) + (b0 - c0) + (a1 - c1) + (b1 - c1);
            // Where a ring has radius 0 its two corners coincide, so one of these two triangles is
            // degenerate and gets dropped, leaving a clean fan at the tip.
            addTriangle(rgb, a0, a1, b1, r);
            addTriangle(rgb, a0, b1, b0, r);
        }
    }
}

void WorldMesh::addEllipsoid(std::uint32_t rgb, int sides, int steps, Float3 centre, Float3 radii)
{
    Q_ASSERT(steps >= 1);
    if (steps < 1)
        return;
    std::vector<LathePoint> profile;
    profile.reserve(steps + 1);
    profile.push_back({0, 0, 0});
    for (int k = 1; k < steps; ++k) {
        // Equal steps of angle, not of height, from the bottom pole to the top. With 4 steps, k =
        // 1 gives t of about 0.146 and 0.707 of the full radii. The poles are added outside the
        // loop with exact zero radii; sides = 6 and steps = 3 yield 24 triangles.
        const float theta = (float(k) / float(steps)) * 3.1415925f;
        const float s = std::sin(theta);
        profile.push_back({(1.0f - std::cos(theta)) / 2.0f, radii.x * s, radii.z * s});
    }
    profile.push_back({1, 0, 0});
    addLathe(rgb, profile, sides, centre - Float3{0, radii.y, 0}, centre + Float3{0, radii.y, 0}, MeshAxes::x);
}

} // namespace pm
