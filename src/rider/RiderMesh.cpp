/*
 * Turns stacks of rings into triangles bound to joints, and settles the colours used on them. loft
 * walks the rings from first to last, computes a row of vertices with Ring::point and joins it to
 * the row before; applyBands prepares a stack by marking or adding the rings where a colour
 * begins. The colour helpers look for a custom value in the kit's design first and then fall back
 * to the stock finish or skin tone. Jersey and skin colours also carry a material constant, which
 * travels with the colour into the vertex.
 */
#include "rider/RiderMesh.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

// Row vertex of a loft: position, packed normal, joint.
struct RowVertex
{
    Float3 p;
    std::int8_t n[3] = {0, 0, 0};
    std::int8_t joint = 0;
};

void packInto(RowVertex &v, Float3 n)
{
    v.n[0] = packNormal(n.x);
    v.n[1] = packNormal(n.y);
    v.n[2] = packNormal(n.z);
}

void emitVertex(WorldMesh &mesh, std::uint32_t colour, const RowVertex &v)
{
    WorldVertex w;
    w.x = v.p.x;
    w.y = v.p.y;
    w.z = v.p.z;
    w.rgb = colour;
    w.normal[0] = v.n[0];
    w.normal[1] = v.n[1];
    w.normal[2] = v.n[2];
    w.joint = v.joint;
    mesh.vertices.push_back(w);
}

} // namespace

// t is not limited to 0 to 1, so a height outside the pair extends the slope. Between y 207 with w
// 47 and y 227 with w 44, height 211 gives t = 0.2 and w = 46.4. The floor of 0.001 avoids a
// division by zero for rings at the same height.
RiderMesh::Ring RiderMesh::Ring::interpolate(const Ring &a, const Ring &b, float h,
                                             std::optional<std::uint32_t> fabric)
{
    const float t = (h - a.y) / std::max(b.y - a.y, 0.001f);
    auto mix = [t](float p, float q) { return p + t * (q - p); };
    Ring r;
    r.y = h;
    r.w = mix(a.w, b.w);
    r.d = mix(a.d, b.d);
    r.z = mix(a.z, b.z);
    r.tilt = mix(a.tilt, b.tilt);
    r.x = mix(a.x, b.x);
    r.front = mix(a.front, b.front);
    r.back = mix(a.back, b.back);
    r.fabric = fabric;
    return r;
}

// c and s are the cosine and sine of the angle around the ring. cs is zero on the axes and peaks
// at 1/4 halfway between them, so the bulge fills out the diagonals only.
Float3 RiderMesh::Ring::point(float c, float s) const
{
    const float cs = c * c * s * s;
    const float bulge = s < 0 ? -front * cs : back * cs;
    return {(x + w * c) / 1000, (y + tilt * s) / 1000, (z + d * s + bulge) / 1000};
}

RiderMesh::RiderMesh(const RiderKit &k, const RiderBody &b)
    : kit(k), body(b), size(Cyclist::Proportions::of(b)), shape(RiderAnatomy::make(k, b))
{
}

// An end with a joint of its own is moved to that joint and left open; an end without one is
// closed with a fan. Rings have to rise in y, because the normals would otherwise point inward.
// Prefix rings come first and belong to joint 26, the table's rings to mesh.joint, which has its
// old value again on return.
void RiderMesh::loft(WorldMesh &mesh, std::uint32_t colour, std::span<const Ring> table, int sides,
                     std::optional<std::int8_t> startJoint, std::optional<std::int8_t> endJoint,
                     std::span<const Ring> prefix)
{
    const auto circle = circleTable(sides);
    const std::size_t n = circle.size();
    const std::size_t count = prefix.size() + table.size();
    if (n == 0 || count == 0)
        return;
    auto ring = [&](std::size_t i) -> const Ring & {
        return i < prefix.size() ? prefix[i] : table[i - prefix.size()];
    };
    const std::int8_t tableJoint = mesh.joint;

    std::vector<RowVertex> prev(n), cur(n);
    std::uint32_t current = colour;
    const std::int8_t saved = mesh.joint;

    for (std::size_t i = 0; i < count; ++i) {
        const Ring &r = ring(i);
        const bool fromPrefix = i < prefix.size();
        const std::int8_t rowJoint = fromPrefix ? std::int8_t(26) : tableJoint;
        const bool startAnchor = i == 0 && startJoint;
        const bool endAnchor = i + 1 == count && endJoint;
        // Neighbours along the surface; the seam between prefix and table is not crossed.
        const bool firstOfPart = i == 0 || i == prefix.size();
        const bool lastOfPart = i + 1 == count || i + 1 == prefix.size();
        const Ring &below = firstOfPart ? r : ring(i - 1);
        const Ring &above = lastOfPart ? r : ring(i + 1);

        for (std::size_t k = 0; k < n; ++k) {
            const float c = circle[k].first, s = circle[k].second;
            RowVertex &v = cur[k];
            if (startAnchor || endAnchor) {
                // Height and tilt are dropped and the normal points straight out, so two lofts
                // that end on the same joint with equal cross-sections get identical rims and no
                // crease in the shading.
                Ring flat = r;
                flat.y = 0;
                flat.tilt = 0;
                v.p = flat.point(c, s);
                v.joint = startAnchor ? *startJoint : *endJoint;
                packInto(v, {c, 0, s});
                continue;
            }
            v.p = r.point(c, s);
            v.joint = rowJoint;
            const Float3 V = above.point(c, s) - below.point(c, s);
            const float bulge = s < 0 ? -r.front : r.back;
            // The derivative of Ring::point by the angle; the bulge term is the slope of c * c * s
            // * s. It stays in millimetres, since only its direction counts.
            const Float3 A{-r.w * s, r.tilt * c, r.d * c + 2 * c * s * (c * c - s * s) * bulge};
            Float3 nrm = normalize(cross(V, A));
            if (!(dot(nrm, nrm) > 0.5f) || !std::isfinite(nrm.x + nrm.y + nrm.z))
                nrm = {c, 0, s}; // a flat or pinched ring has no surface direction: face outward
            packInto(v, nrm);
        }

        if (i > 0) {
            for (std::size_t k = 0; k < n; ++k) {
                // Wraps from the last side to the first, which closes the tube.
                const std::size_t k1 = (k + 1) % n;
                emitVertex(mesh, current, prev[k]);
                emitVertex(mesh, current, cur[k]);
                emitVertex(mesh, current, cur[k1]);
                emitVertex(mesh, current, prev[k]);
                emitVertex(mesh, current, cur[k1]);
                emitVertex(mesh, current, prev[k1]);
            }
        }
        const bool capBottom = i == 0 && !startJoint;
        const bool capTop = i + 1 == count && !endJoint;
        if (capBottom || capTop) {
            const Float3 centre{r.x / 1000, r.y / 1000, r.z / 1000};
            // A cap on a prefix ring belongs to joint 26, so mesh.joint is switched for the
            // addTriangle calls and put back afterwards.
            mesh.joint = rowJoint;
            const Float3 ref{0, capBottom ? -1.0f : 1.0f, 0};
            for (std::size_t k = 0; k < n; ++k)
                mesh.addTriangle(current, centre, cur[k].p, cur[(k + 1) % n].p, ref);
            if (capBottom && capTop) {
                // A single ring: only one cap is meaningful.
            }
            mesh.joint = saved;
        }
        // Read only after the strip and the caps are drawn, so a ring's colour begins at the ring
        // and not below it.
        if (r.fabric)
            current = *r.fabric;
        std::swap(prev, cur);
    }
}

// Needs rings in ascending y. A band at or below the first ring, or above the last, is dropped.
// With rings at 240 and 256, a band at 240 recolours the existing ring, while one at 244 adds a
// ring a quarter of the way up. A later band at the same height replaces the earlier colour.
std::vector<RiderMesh::Ring> RiderMesh::applyBands(std::vector<Ring> rings,
                                                   std::span<const std::pair<float, std::uint32_t>> bands)
{
    for (const auto &[h, colour] : bands) {
        if (rings.empty())
            break;
        std::size_t j = 0;
        while (j < rings.size() && !(h <= rings[j].y))
            ++j;
        if (j == rings.size() || j == 0)
            continue;
        if (std::abs(rings[j].y - h) <= 0.01f)
            rings[j].fabric = colour;
        else if (std::abs(rings[j - 1].y - h) <= 0.01f)
            rings[j - 1].fabric = colour;
        else
            rings.insert(rings.begin() + std::ptrdiff_t(j), Ring::interpolate(rings[j - 1], rings[j], h, colour));
    }
    return rings;
}

// Both limits are excluded and the input order is kept.
std::vector<float> RiderMesh::heightsBetween(std::span<const float> heights, float lo, float hi)
{
    std::vector<float> out;
    for (float h : heights)
        if (h > lo && h < hi)
            out.push_back(h);
    return out;
}

// Channels are cut, not rounded: halfway from 0 to 255 gives 127. Limiting v covers a t outside 0
// to 1, and the negated test also turns a NaN into 0 before the cast. Bits above the low 24 are
// lost.
std::uint32_t RiderMesh::mixColor(std::uint32_t a, std::uint32_t b, float t)
{
    std::uint32_t out = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const float A = float((a >> shift) & 0xFF), B = float((b >> shift) & 0xFF);
        float v = std::trunc(A + (B - A) * t);
        if (!(v >= 0))
            v = 0;
        if (v > 255)
            v = 255;
        out |= std::uint32_t(v) << shift;
    }
    return out;
}

// Uses the same limit as isLight: a sum of 144000 still counts as dark and gets the light ink.
// graphicColor compares the result with 0xFFFCF1, so that value has to change in both places.
std::uint32_t RiderMesh::contrastInk(std::uint32_t c)
{
    const int R = (c >> 16) & 0xFF, G = (c >> 8) & 0xFF, B = c & 0xFF;
    return 299 * R + 587 * G + 114 * B < 144001 ? 0xFFFCF1u : 0x101729u;
}

std::uint32_t RiderMesh::skinTone(RiderKit::Skin skin)
{
    switch (skin) {
    case RiderKit::Skin::fair: return 0xFFD5BA;
    case RiderKit::Skin::sand: return 0xEEB687;
    case RiderKit::Skin::tan: return 0xD88755;
    case RiderKit::Skin::bronze: return 0xAC643D;
    case RiderKit::Skin::umber: return 0x7D432F;
    case RiderKit::Skin::deep: return 0x542E26;
    }
    // Reached only by a value outside the cases above, which gets the same tone as tan.
    return 0xD88755;
}

// Without a design the string is null and matches none of the named options, so callers end up
// with their defaults.
QString RiderMesh::designValue(QStringView key) const
{
    if (!kit.design)
        return {};
    return kit.design->value(key.toString());
}

std::optional<std::uint32_t> RiderMesh::custom(QStringView key) const
{
    return RiderKit::customColor(key, kit.design);
}

// A custom graphic colour wins, then the contrast to a custom jersey colour, then a fixed choice
// by stock finish, where a finish not listed gets the dark colour.
std::uint32_t RiderMesh::graphicColor() const
{
    if (auto g = custom(u"graphicColor"))
        return *g;
    const auto jersey = custom(u"jerseyColor");
    if (!jersey) {
        switch (kit.jersey) {
        case RiderKit::Finish::ember:
        case RiderKit::Finish::cobalt:
        case RiderKit::Finish::ink:
        case RiderKit::Finish::raspberry:
        case RiderKit::Finish::violet:
        case RiderKit::Finish::crimson:
            return 0xFFF8EA;
        default:
            return 0x152039;
        }
    }
    return contrastInk(*jersey) == 0xFFFCF1u ? pearl : ink;
}

// The material constant is added after the fallback is chosen, so custom and stock colours both
// carry it.
std::uint32_t RiderMesh::jerseyColor() const
{
    return custom(u"jerseyColor").value_or(RiderKit::finishRGB(kit.jersey)) | jerseyMaterial;
}

std::uint32_t RiderMesh::shortsColor() const
{
    return custom(u"shortsColor").value_or(RiderKit::finishRGB(kit.shorts));
}

std::uint32_t RiderMesh::skinColor() const
{
    return custom(u"skinColor").value_or(skinTone(kit.skin)) | skinMaterial;
}

} // namespace pm
