/*
 * Turns one building outline into mesh triangles: it vets the outline, heights and clearance from
 * the route, raises a wall on every edge longer than 0.09, adds facade detail to near walls and
 * covers the top with a flat roof. Plan coordinates (x, y) become mesh coordinates (x, height, -y)
 * throughout. The refusals in addBuilding come before its first triangle, so a refused building
 * changes neither the mesh nor the budget. The budget belongs to the caller and shrinks with each
 * detailed wall, so buildings passed in first get detail first.
 */
#include "reallife/RealSceneryBuildings.h"

#include "reallife/RealSceneryTerrain.h"
#include "geometry/WorldMesh.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace pm::RealSceneryMesh {

namespace {

constexpr std::uint32_t wallPalette[8] = {0xFFE6BE, 0xE7D3B9, 0xC57759, 0xECA579,
                                          0xC9D2CD, 0xB6CCD0, 0xF6D8B5, 0xF5EBD5};

// A height tag: absent when missing or not a number as a whole; a parsed value may be infinite.
std::optional<double> heightTag(const RealMapFeature &feature, QStringView key)
{
    // std::from_chars ignores the locale and skips no spaces. It stops at the first character it
    // can't use, so "12 m" ends before the text does and counts as absent.
    const QByteArray text = feature.tag(key).toLatin1();
    if (text.isEmpty())
        return std::nullopt;
    double value = 0;
    const char *end = text.constData() + text.size();
    const auto [ptr, ec] = std::from_chars(text.constData(), end, value);
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// Accepts "#" and exactly six hex digits. The result fits in the low 24 bits, which leaves the
// bits above them free for the material flags.
std::optional<std::uint32_t> colourTag(const RealMapFeature &feature)
{
    const QString text = feature.tag(u"colour");
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#')))
        return std::nullopt;
    bool ok = false;
    const uint value = text.mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // toUInt with base 16 also takes a prefix, so "#0x12AB" would pass as a number; checking each
    // character refuses it.
    for (QChar ch : text.mid(1))
        if (!std::isxdigit(ch.toLatin1()))
            return std::nullopt;
    return std::uint32_t(value);
}

// Draws one rectangle parallel to a wall. u runs along the wall from topStart and v runs up from
// the foot, so v = height lies on the top edge. The offset moves it out along the normal, in front
// of the wall.
void facadePart(WorldMesh &mesh, std::uint32_t rgb, Float3 topStart, Float3 along, Float3 normal, float height, float offset,
                float u0, float u1, float v0, float v1)
{
    const auto at = [&](float u, float v) { return topStart + along * u + normal * offset + Float3{0, v - height, 0}; };
    mesh.addTriangle(rgb, at(u0, v0), at(u1, v0), at(u1, v1), normal);
    mesh.addTriangle(rgb, at(u0, v0), at(u1, v1), at(u0, v1), normal);
}

} // namespace

// Lays a grid of windows over one wall, from the bottom row up. The limit is a total vertex count
// for the mesh, not a number of vertices to add.
void addFacade(bool detailed, std::uint32_t bandColour, int limit, WorldMesh &mesh, Float3 topStart, Float3 topEnd,
               float length, Float3 normal, float base)
{
    const float L = length;
    const float H = topStart.y - base;
    const Float3 along = (topEnd - topStart) * (1.0f / L);
    const auto part = [&](std::uint32_t rgb, float offset, float u0, float u1, float v0, float v1) {
        facadePart(mesh, rgb, topStart, along, normal, H, offset, u0, u1, v0, v1);
    };
    // Both bands are drawn before the limit is looked at; their 12 corners fit because addBuilding
    // asks for a budget of at least 24.
    part(bandColour, 0.065f, 0, L, H - 0.31f, H);
    part(plinthColour, 0.065f, 0, L, 0, 0.45f);

    // A wall 10 high and 10 long gets round(2.99) = 3 storeys and floor(3.33) = 3 columns. The
    // lower bound of 1 keeps the divisions below from dividing by zero.
    const int n = int(std::clamp(std::round(double(H) / 3.35), 1.0, 70.0));
    const float S = H / float(n);
    const int m = int(std::clamp(std::floor(double(L) / 3), 1.0, 42.0));
    const float B = L / float(m);
    // The lit pattern depends on position alone, so the same wall looks the same in every build.
    // The cap keeps the conversion to an integer in range.
    const auto q = std::int64_t(std::min(std::abs(double(topStart.x) + double(topStart.z)), 1e15));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            // A cell has at most three rectangles, 18 corners, so it is drawn whole or not at all.
            if (int(mesh.vertices.size()) + 18 > limit)
                return;
            // With q = 5, storey 1 and column 2 give 30 % 13 = 4, which is lit.
            const bool lit = (q + 11 * i + 7 * j) % 13 < 6;
            const bool door = L > 7 && i == 0 && j == m / 2;
            const float a = B * (float(j) + 0.21f);
            const float b = a + 0.58f * B;
            const float f = float(i) * S + 0.27f * S;
            const std::uint32_t material = lit ? litMaterial : 0;
            // The growing offsets stack the layers: bands 0.065, window 0.072, glass 0.092, sill
            // 0.115. A door starts at v = 0 and therefore covers the plinth.
            part(windowColour | material, 0.072f, a, b, door ? 0 : f, f + 0.48f * S);
            if (detailed) {
                part(glassColour | material, 0.092f, a + 0.1f, b - 0.1f, f + 0.18f * S, f + 0.48f * S - 0.11f);
                if (!door)
                    part(sillColour, 0.115f, a - 0.09f, b + 0.09f, f - 0.13f, f);
            }
        }
    }
}

// Cuts the outline into horizontal slabs at every distinct y. No edge starts or ends inside a
// slab, so the edges crossing it, paired from left to right, bound plain trapezoids. This even-odd
// pairing leaves inner rings open as holes, whatever their direction.
void addRoof(const std::vector<std::vector<Double2>> &rings, std::uint32_t colour, WorldMesh &mesh, float height)
{
    std::vector<double> ys;
    for (const auto &ring : rings)
        for (const Double2 &p : ring)
            ys.push_back(p.y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    if (ys.size() < 2)
        return;
    struct Crossing {
        double lower;
        double upper;
    };
    std::vector<std::vector<Crossing>> slabs(ys.size() - 1);
    const auto slabOf = [&ys](double y) { return size_t(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin()); };
    for (const auto &ring : rings) {
        const size_t n = ring.size();
        for (size_t k = 0; k < n; ++k) {
            Double2 p = ring[k];
            Double2 q = ring[(k + 1) % n];
            // A level edge spans no slab and would divide by zero in xAt.
            if (p.y == q.y)
                continue;
            if (p.y > q.y)
                std::swap(p, q);
            const auto xAt = [&p, &q](double y) { return p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y); };
            // With ys 0, 4, 10, an edge from (0, 0) to (5, 10) adds {0, 2} to the first slab and
            // {2, 5} to the second.
            for (size_t s = slabOf(p.y); s < slabOf(q.y); ++s)
                slabs[s].push_back({xAt(ys[s]), xAt(ys[s + 1])});
        }
    }
    const Float3 up{0, 1, 0};
    for (size_t s = 0; s < slabs.size(); ++s) {
        auto &list = slabs[s];
        // Ordering by the sum of both ends also separates edges that meet at one end: {0, 0} comes
        // before {0, 6}.
        std::sort(list.begin(), list.end(),
                  [](const Crossing &a, const Crossing &b) { return a.lower + a.upper < b.lower + b.upper; });
        const float y0 = float(-ys[s]);
        const float y1 = float(-ys[s + 1]);
        for (size_t i = 0; i + 1 < list.size(); i += 2) {
            const Crossing &u = list[i];
            const Crossing &t = list[i + 1];
            const Float3 p1{float(u.lower), height, y0};
            const Float3 p2{float(t.lower), height, y0};
            const Float3 p3{float(t.upper), height, y1};
            const Float3 p4{float(u.upper), height, y1};
            mesh.addTriangle(colour, p1, p2, p3, up);
            mesh.addTriangle(colour, p1, p3, p4, up);
        }
    }
}

bool addBuilding(const RealMapFeature &feature, const RealSceneryTerrain &terrain, int &budget, WorldMesh &mesh,
                 double distance)
{
    size_t count = 0;
    for (const auto &ring : feature.paths) {
        count += ring.size();
        for (const Double2 &p : ring)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
    }
    // The limit counts the points of all rings together.
    if (count < 3 || count > size_t(maxOutlinePoints))
        return false;
    const Double2 lo = feature.lo, hi = feature.hi;
    if (!std::isfinite(lo.x) || !std::isfinite(lo.y) || !std::isfinite(hi.x) || !std::isfinite(hi.y))
        return false;
    if (std::min(hi.x - lo.x, hi.y - lo.y) <= 0.55)
        return false;

    const auto heightValue = heightTag(feature, u"render_height");
    const auto minValue = heightTag(feature, u"render_min_height");
    // heightTag lets infinite values through, so they are refused here.
    if ((heightValue && !std::isfinite(*heightValue)) || (minValue && !std::isfinite(*minValue)))
        return false;
    const double height = heightValue.value_or(3);
    const double minHeight = minValue.value_or(0);
    if (!(std::max(minHeight, 0.0) < height && height <= maxBuildingHeight))
        return false;

    const Double2 middle{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
    const double g = terrain.height(middle);

    // Parts that start 4 or more above the ground skip the clearance test and may span the route.
    if (minHeight < 4) {
        if (terrain.road().nearest(middle).distance < 3.9)
            return false;
        for (const auto &ring : feature.paths) {
            const size_t n = ring.size();
            for (size_t k = 0; k < n; ++k) {
                const Double2 p = ring[k];
                const Double2 q = ring[(k + 1) % n];
                const double length = std::hypot(q.x - p.x, q.y - p.y);
                // Samples lie at most 6 apart up to a length of 576: an edge of 20 is tested at 0,
                // 5, 10 and 15. Its end is the first sample of the next edge.
                const int parts = int(std::clamp(std::ceil(length / 6), 1.0, 96.0));
                for (int s = 0; s < parts; ++s) {
                    const double t = double(s) / parts;
                    if (terrain.road().nearest({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t}).distance < 4)
                        return false;
                }
            }
        }
    }

    // The low corner picks the colours, so they repeat between builds. For (10, 20), r is 770:
    // wall palette entry 770 % 8 = 2, and 770 % 3 = 2 picks the second low-roof colour.
    const double rValue = std::round(std::clamp(31 * lo.x + 23 * lo.y, -1e15, 1e15));
    const auto r = std::int64_t(std::abs(rValue));
    const std::uint32_t wall = colourTag(feature).value_or(wallPalette[r % 8]);
    const std::uint32_t roof = height > 14 ? 0x778698u : (r % 3 == 0 ? 0xA65745u : 0x637386u);

    const double top = g + height;
    const double base = g + std::max(minHeight, 0.0);
    const double H = top - base;

    for (const auto &ring : feature.paths) {
        const size_t n = ring.size();
        for (size_t k = 0; k < n; ++k) {
            const Double2 p = ring[k];
            const Double2 q = ring[(k + 1) % n];
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            // Also drops the empty closing edge of a ring that repeats its first point, before the
            // divisions by length.
            if (length <= 0.09)
                continue;
            const Float3 topStart{float(p.x), float(top), float(-p.y)};
            const Float3 topEnd{float(q.x), float(top), float(-q.y)};
            // Walls on the ground reach 0.52 below the terrain at each corner, so a slope opens no
            // gap under them. Raised parts get a level bottom.
            const float startBottom = minHeight > 0 ? float(base) : float(terrain.height(p) - 0.52);
            const float endBottom = minHeight > 0 ? float(base) : float(terrain.height(q) - 0.52);
            const Float3 bottomStart{topStart.x, startBottom, topStart.z};
            const Float3 bottomEnd{topEnd.x, endBottom, topEnd.z};
            const double ex = (q.x - p.x) / length;
            const double ez = -(q.y - p.y) / length;
            const Float3 normal{float(ez), 0, float(-ex)}; // up x edge direction
            const bool detailed = distance <= detailDistance && length >= 1.7 && budget >= 24 && H >= 2.65;
            const std::uint32_t rgb = detailed ? wall : (wall | shaderWindowsMaterial);
            mesh.addTriangle(rgb, bottomStart, bottomEnd, topEnd, normal);
            mesh.addTriangle(rgb, bottomStart, topEnd, topStart, normal);
            if (detailed) {
                const int before = int(mesh.vertices.size());
                // With 1000 vertices and a budget of 300 the limit is 1300. If the facade ends at
                // 1282, 18 remain, too few for another detailed wall.
                addFacade(distance < glassDistance, roof, before + budget, mesh, topStart, topEnd, float(length), normal,
                          float(base));
                budget -= int(mesh.vertices.size()) - before;
            }
        }
    }
    addRoof(feature.paths, roof, mesh, float(top));
    return true;
}

} // namespace pm::RealSceneryMesh
