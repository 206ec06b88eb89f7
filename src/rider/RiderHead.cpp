// Head assembly: skin shell, ears, chin strap and nostrils, and the order in which the face,
// hair, eyewear and helmet are appended.

#include "rider/RiderMesh.h"
#include "rider/RiderMath.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pm {

namespace {

// Angles of the shell's ring, dense at the face and sparse at the back.
constexpr std::array<float, 34> shellAngles{
    -2.88f, -2.58f, -2.25f, -1.92f, -1.6f,   -1.37f,  -1.15f,  -0.96f, -0.78f,     -0.65f, -0.52f, -0.405f,
    -0.29f, -0.21f, -0.144f, -0.074f, 0.0f,  0.074f,  0.144f,  0.21f,  0.29f,      0.405f, 0.52f,  0.65f,
    0.78f,  0.96f,  1.15f,   1.37f,   1.6f,  1.92f,   2.25f,   2.58f,  2.88f,      3.1415925f,
};

// Appends one vertex with its own normal, so the shell can shade smoothly across triangles.
// Callers must push vertices in threes, in triangle order.
void pushVertex(WorldMesh &mesh, Float3 p, std::uint32_t colour, const std::int8_t n[3])
{
    WorldVertex v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.rgb = colour;
    v.normal[0] = n[0];
    v.normal[1] = n[1];
    v.normal[2] = n[2];
    v.joint = mesh.joint;
    mesh.vertices.push_back(v);
}

} // namespace

// The parts appended here share joint 15, so it has to be set before the first call and left alone
// by the helpers. Colours used by several parts are resolved once: the beard falls back to the
// hair colour, and nostrils and freckles start from the lip colour.
void RiderMesh::addHead(WorldMesh &mesh) const
{
    mesh.joint = 15;
    const FaceProfile profile = FaceProfile::forKit(kit, body.mass, body.softness);
    const FaceRows rows = profile.rows;
    const float span = profile.span, brow = profile.brow;

    const std::uint32_t skin = skinColor();
    const std::uint32_t lip = custom(u"lipColor").value_or(mixColor(skin, 0x621C28, 0.54f));
    const std::uint32_t hair = custom(u"hairColor").value_or(0x352331);
    const std::uint32_t blush = mixColor(skin, 0xC45C48, 0.11f) | skinMaterial;

    addHeadShell(mesh, skin, blush, rows, span, brow);
    addMouth(mesh, rows, lip, span, brow);
    addHair(mesh, hair);
    if (hasDesignKey(u"beard"))
        addBeard(mesh, rows, designValue(u"beard"), custom(u"beardColor").value_or(hair), span, brow);

    const std::uint32_t nostril = mixColor(lip, 0x351523, 0.64f);
    const bool freckles = hasDesignKey(u"freckles");
    const QString glasses = designValue(u"glasses");
    // Eyes are modelled only for None and Round; with other glasses addEye is skipped while
    // addEyewear still runs.
    const bool eyes = glasses == u"None" || glasses == u"Round";
    for (float s : {-1.0f, 1.0f}) {
        addEar(mesh, s);
        addChinStrap(mesh, rows, s, span, brow);
        addNostril(mesh, rows, s, nostril, span, brow);
        if (freckles)
            addFreckles(mesh, rows, s, lip, span, brow);
        if (eyes)
            addEye(mesh, rows, hair, span, brow, s);
    }
    addEyewear(mesh);
    addHelmet(mesh);
}

// Walks the profile rows in index order, computing one ring of 34 vertices per row and stitching
// it to the ring before. Two buffers are enough: the swap turns the current ring into the previous
// one, and the next pass overwrites each entry of the other. A single row yields both caps and no
// wall.
void RiderMesh::addHeadShell(WorldMesh &mesh, std::uint32_t skin, std::uint32_t blush, FaceRows rows, float span,
                             float brow) const
{
    const std::size_t n = shellAngles.size();
    const std::size_t count = rows.size();
    if (count == 0)
        return;
    auto at = [&](std::size_t r, float angle) { return FaceProfile::pointOnRow(rows[r], angle, 0, span, brow); };

    struct RingVertex
    {
        Float3 p;
        std::int8_t n[3];
        std::uint32_t colour;
    };
    std::vector<RingVertex> prev(n), cur(n);

    // Closes an end with a fan round a point midway between the row's front and back extents. Row
    // values are millimetres, hence the 0.001; up is the side the fan faces, -1 for the bottom.
    auto cap = [&](std::size_t r, const std::vector<RingVertex> &ring, float up) {
        const FaceProfile::Row &row = rows[r];
        const Float3 centre = Float3{0, row.y, (row.back - row.front) / 2} * 0.001f;
        for (std::size_t j = 0; j < n; ++j)
            mesh.addTriangle(skin, centre, ring[j].p, ring[(j + 1) % n].p, Float3{0, up, 0});
    };

    for (std::size_t r = 0; r < count; ++r) {
        const FaceProfile::Row &row = rows[r];
        const std::size_t above = std::min(r + 1, count - 1);
        const std::size_t below = r > 0 ? r - 1 : 0;
        const bool cheekRow = row.y >= -37 && row.y <= -21;
        for (std::size_t j = 0; j < n; ++j) {
            const float a = shellAngles[j];
            RingVertex &v = cur[j];
            v.p = at(r, a);
            // Tangents along the ring and up the rows, the latter one-sided at the first and last
            // row. V x H points outwards: at angle 0, V is about +y and H about +x, which gives
            // -z, the front of the face.
            const Float3 H = at(r, a + 0.04f) - at(r, a - 0.04f);
            const Float3 V = at(above, a) - at(below, a);
            Float3 nrm = normalize(cross(V, H));
            // The comparison is negated so that a NaN length also takes the fallback instead of
            // being packed into the vertex.
            if (!(dot(nrm, nrm) > 0.5f) || !std::isfinite(nrm.x + nrm.y + nrm.z))
                nrm = {std::sin(a), 0, -std::cos(a)}; // no surface direction: face away from the axis
            v.n[0] = packNormal(nrm.x);
            v.n[1] = packNormal(nrm.y);
            v.n[2] = packNormal(nrm.z);
            const float abs = std::abs(a);
            // The limits pick the shell angles 0.405, 0.52, 0.65 and 0.78 on both sides; a change
            // to shellAngles therefore also moves the edge of the blush.
            v.colour = cheekRow && abs >= 0.36f && abs <= 0.9f ? blush : skin;
        }
        if (r == 0) {
            cap(r, cur, -1);
        } else {
            for (std::size_t j = 0; j < n; ++j) {
                // Wrapping from the last angle, pi, to the first, -2.88, closes the ring at the
                // back of the head.
                const std::size_t k = (j + 1) % n;
                pushVertex(mesh, prev[j].p, prev[j].colour, prev[j].n);
                pushVertex(mesh, cur[j].p, cur[j].colour, cur[j].n);
                pushVertex(mesh, cur[k].p, cur[k].colour, cur[k].n);
                pushVertex(mesh, prev[j].p, prev[j].colour, prev[j].n);
                pushVertex(mesh, cur[k].p, cur[k].colour, cur[k].n);
                pushVertex(mesh, prev[k].p, prev[k].colour, prev[k].n);
            }
        }
        if (r + 1 == count)
            cap(r, cur, 1);
        std::swap(prev, cur);
    }
}

// Point i on ring j, with 14 steps to a full turn, in millimetres until the final scale. k sizes
// the ring and d sets its distance from the middle of the head. The factor 3f + 16 makes the upper
// half wider than the lower. For k = 1 the ring spans y = 9 down to -45; for k = 0 it shrinks to
// the single point (d, -18, 4).
Float3 RiderMesh::earPoint(int i, int j, std::span<const EarRing> table, float s)
{
    const float phi = float(i) * rmath::pi7 / 7;
    const EarRing &e = table[std::size_t(j)];
    const float f = e.k * std::sin(phi);
    const float c = e.k * std::cos(phi) * (3 * f + 16);
    return Float3{s * (e.d + 2 * f + 0.1f * c), 27 * f - 18, 3 * f + c + 4} * 0.001f;
}

void RiderMesh::addEar(WorldMesh &mesh, float s) const
{
    const std::uint32_t skin = skinColor();
    const std::uint32_t shade = mixColor(skin, 0x721E22, 0.44f);
    // Rings grow from a point to full size at k = 1, then shrink to a point again while d falls
    // from 84 to 69, so the ear closes behind its rim.
    const std::array<EarRing, 8> table{{
        {0, 81, shade},
        {0.37f, 84, shade},
        {0.51f, 88, skin},
        {0.72f, 86, shade},
        {0.87f, 90, skin},
        {1.0f, 84, skin},
        {0.8f, 73, skin},
        {0, 69, skin},
    }};
    const Float3 side{s, 0, 0};
    for (int i = 0; i <= 13; ++i) {
        for (int j = 0; j <= 6; ++j) {
            // A strip between two rings takes the colour of the later one.
            const std::uint32_t colour = table[std::size_t(j + 1)].colour;
            const Float3 a = earPoint(i, j, table, s), b = earPoint(i + 1, j, table, s);
            const Float3 c = earPoint(i + 1, j + 1, table, s), d = earPoint(i, j + 1, table, s);
            mesh.addTriangle(colour, a, b, c, side);
            mesh.addTriangle(colour, a, c, d, side);
        }
    }
    // The bump of the ear lobe's base against the head.
    mesh.addLathe(skin,
                  {{0, 0, 0}, {0.1464f, 0.00318f, 0.00424f}, {0.5f, 0.0045f, 0.006f},
                   {0.8536f, 0.00318f, 0.00424f}, {1, 0, 0}},
                  7, Float3{86 * s, -32, -4} * 0.001f, Float3{86 * s, -14, -4} * 0.001f, MeshAxes::x);
}

// Builds one side's straps. They all meet at the buckle point A, which follows the face profile,
// while the upper ends are fixed positions at the helmet.
void RiderMesh::addChinStrap(WorldMesh &mesh, FaceRows rows, float s, float span, float brow) const
{
    const std::uint32_t colour = custom(u"strapColor").value_or(ink);
    const Float3 ref{s, 0, 0};
    const Float3 A = FaceProfile::surfacePoint(rows, 1.6f * s, -66, 4, span, brow);

    // Front strap from the helmet down to the buckle.
    const Float3 f1{0.0821f * s, 0.026f, -0.0485f}, f2{0.0879f * s, 0.026f, -0.0375f};
    const Float3 f3{0.0849f * s, -0.024f, -0.0255f}, f4{0.0791f * s, -0.024f, -0.0365f};
    mesh.addTriangle(colour, f1, f2, f3, ref);
    mesh.addTriangle(colour, f1, f3, f4, ref);
    // fa - fb equals f2 - f1, so the strap keeps its width and slant down to the buckle.
    const Float3 fa = A + Float3{0.0029f * s, 0, 0.0055f}, fb = A + Float3{-0.0029f * s, 0, -0.0055f};
    mesh.addTriangle(colour, f4, f3, fa, ref);
    mesh.addTriangle(colour, f4, fa, fb, ref);

    // Rear strap.
    const float x = 0.084f * s;
    const Float3 r1{x, 0.014f, 0.0496f}, r2{x, 0.014f, 0.0624f}, r3{x, -0.028f, 0.0344f}, r4{x, -0.028f, 0.0216f};
    mesh.addTriangle(colour, r1, r2, r3, ref);
    mesh.addTriangle(colour, r1, r3, r4, ref);
    const Float3 ra = A + Float3{0, 0, 0.0064f}, rb = A - Float3{0, 0, 0.0064f};
    mesh.addTriangle(colour, r4, r3, ra, ref);
    mesh.addTriangle(colour, r4, ra, rb, ref);

    // Under the chin to the middle, where the two sides meet.
    const std::array<Float3, 5> stations{
        A,
        FaceProfile::surfacePoint(rows, 1.52f * s, -84, 6, span, brow),
        FaceProfile::surfacePoint(rows, 1.59f * s, -98, 6, span, brow),
        Float3{0.025f * s, -0.107f, -0.046f},
        Float3{0, -0.111f, -0.052f},
    };
    // Half of the strap's 13 mm width, laid along z. The last station has x = 0, so both sides end
    // on the same edge and leave no gap.
    const Float3 half{0, 0, 0.0065f};
    for (std::size_t i = 1; i < stations.size(); ++i) {
        const Float3 p = stations[i - 1], q = stations[i];
        mesh.addTriangle(colour, p - half, p + half, q + half, ref);
        mesh.addTriangle(colour, p - half, q + half, q - half, ref);
    }

    // Buckle and tongue.
    mesh.addBox(graphite, A, Float3{0.009f, 0.016f, 0.016f}, MeshAxes::x);
    mesh.addBox(colour, A + Float3{0.0048f * s, 0, 0}, Float3{0.002f, 0.007f, 0.010f}, MeshAxes::x);
}

// Draws a crescent between two sine arches that share their ends. The arches rise 1.6 and 3.25, so
// the opening is 1.65 mm high in the middle and closes at t = 0 and t = 1.
void RiderMesh::addNostril(WorldMesh &mesh, FaceRows rows, float s, std::uint32_t colour, float span,
                           float brow) const
{
    const QString nose = designValue(u"nose");
    // Scales position and width together: the nostril runs from 5 to 13 mm off centre by default,
    // and from about 6.4 to 16.5 mm for Broad.
    const float q = nose == u"Petite" ? 0.78f : nose == u"Broad" ? 1.27f : 1.0f;
    auto edge = [&](float t, float rise) {
        return FaceProfile::facePoint(rows, q * s * (5 + 8 * t), -44 + rise * std::sin(rmath::pi7 * t), 2.2f, span, brow);
    };
    for (int k = 0; k < 4; ++k) {
        const float t0 = float(k) / 4, t1 = float(k + 1) / 4;
        const Float3 l0 = edge(t0, 1.6f), l1 = edge(t1, 1.6f);
        const Float3 u0 = edge(t0, 3.25f), u1 = edge(t1, 3.25f);
        mesh.addTriangle(colour, l0, l1, u1, Float3{0, 0, -1});
        mesh.addTriangle(colour, l0, u1, u0, Float3{0, 0, -1});
    }
}

} // namespace pm
