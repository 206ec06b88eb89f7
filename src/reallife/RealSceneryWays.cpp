/*
 * Turns map features into scenery geometry lying on the terrain. Line features are first
 * classified into a width and a few flags, and these then pick the colour and lift of a strip
 * whose corners take their height from the terrain grid. Trees come from map points and from
 * woodland cells, are sorted by distance to the rider and are added until a vertex budget is
 * spent. The terrain must be fully built beforehand, since its heights, cover and road are read
 * here. Random choices are seeded from positions, so a tree looks the same in each build.
 */
#include "reallife/RealSceneryWays.h"

#include "reallife/RealSceneryTerrain.h"
#include "geometry/LandscapeRandom.h"
#include "geometry/WorldMesh.h"

#include <algorithm>
#include <cmath>

namespace pm::RealSceneryMesh {

namespace {

constexpr std::uint32_t crownColours[4] = {0x51984C, 0x257B54, 0x659F3D, 0x408954};

bool among(const QString &value, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (value == QLatin1String(name))
            return true;
    return false;
}

LandscapeRandom sceneryRandom(std::int64_t seed)
{
    LandscapeRandom random;
    // The arithmetic is unsigned so that overflow wraps instead of being undefined. Equal seeds
    // give equal sequences, which is what keeps trees in place from one build to the next.
    random.state = 117ULL - std::uint64_t(seed) * 7046029254386353131ULL;
    return random;
}

double squared(Double2 a, Double2 b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

} // namespace

std::optional<Way> wayOf(const RealMapFeature &feature)
{
    Way way;
    way.bridge = feature.tag(u"brunnel") == QLatin1String("bridge");
    const QString cls = feature.tag(u"class");
    if (feature.layer == QLatin1String("waterway")) {
        way.water = true;
        // Any waterway class other than river gets the narrow width.
        way.width = cls == QLatin1String("river") ? 8.0 : 2.4;
        return way;
    }
    if (feature.layer != QLatin1String("transportation"))
        return std::nullopt;
    if (among(cls, {"motorway", "trunk"})) {
        way.width = 10.4;
        way.arterial = true;
    } else if (among(cls, {"primary", "secondary"})) {
        way.width = 8.0;
        way.arterial = true;
    } else if (among(cls, {"tertiary", "busway"})) {
        way.width = 7.0;
        way.arterial = true;
    } else if (among(cls, {"minor", "unclassified", "residential", "living_street"})) {
        way.width = 5.7;
    } else if (among(cls, {"service", "track"})) {
        way.width = 3.6;
    } else if (among(cls, {"path", "footway", "cycleway", "pedestrian"})) {
        way.width = 2.25;
        way.path = true;
    } else {
        return std::nullopt;
    }
    return way;
}

void addWay(const std::vector<Double2> &path, const RealSceneryTerrain &terrain, WorldMesh &mesh, int limit,
            const Way &way)
{
    std::uint32_t colour = roadColour;
    // The lifts differ by kind so that crossing strips do not share a height and flicker: water
    // 0.055, path 0.085, road 0.12, arterial 0.15, bridge 0.23. Water is tested first, so the
    // bridge flag does not raise it.
    double lift = way.bridge ? 0.23 : 0.12;
    if (way.water) {
        colour = waterColour;
        lift = 0.055;
    } else if (way.path) {
        colour = pathColour;
        lift = way.bridge ? 0.23 : 0.085;
    } else if (way.arterial) {
        colour = arterialColour;
        lift = way.bridge ? 0.23 : 0.15;
    }
    const double half = way.width / 2;
    const double edgeLift = lift + 0.026;
    const Double2 centre = terrain.center();
    const Float3 up{0, 1, 0};
    const auto scene = [&terrain](Double2 p, double above) {
        return Float3{float(p.x), float(terrain.height(p) + above), float(-p.y)};
    };
    const auto leftNormal = [](Double2 a, Double2 b, double &length) {
        const Double2 d{b.x - a.x, b.y - a.y};
        length = std::hypot(d.x, d.y);
        // A zero length makes this NaN, so callers must check the length before using the normal.
        return Double2{-d.y / length, d.x / length};
    };

    bool first = true;
    Double2 previousEnd{};
    for (size_t i = 1; i < path.size(); ++i) {
        // Checked once per segment, so a long segment can still run past the limit before the way
        // is cut off.
        if (int(mesh.vertices.size()) >= limit)
            return;
        const Double2 a = path[i - 1], b = path[i];
        double length = 0;
        const Double2 r = leftNormal(a, b, length);
        if (!(length > 0.1))
            continue;
        Double2 t = r;
        if (i + 1 < path.size()) {
            double nextLength = 0;
            const Double2 q = leftNormal(b, path[i + 1], nextLength);
            if (nextLength > 0.1) {
                // Mitre join: dividing the summed normals by 1 + cos of the turn keeps both edges
                // at half width from the centre line. For a right angle with r = (0, 1) and q =
                // (-1, 0), c = 1 and t = (-1, 1). Turns beyond about 127 degrees fail the 0.4 test
                // and end square, which keeps the mitre below 2.24 half widths.
                const double c = r.x * q.x + r.y * q.y + 1;
                if (c > 0.4)
                    t = {(r.x + q.x) / c, (r.y + q.y) / c};
            }
        }
        // Starting from the normal that ended the previous segment leaves no crack at the joint.
        const Double2 s = first ? r : previousEnd;
        first = false;
        previousEnd = t;

        const Double2 d{b.x - a.x, b.y - a.y};
        // Short pieces let the strip follow the ground: 12 m becomes three pieces of 4 m. The cap
        // of 512 means that segments over 2560 m get longer pieces.
        const int k = int(std::clamp(std::ceil(length / 5), 1.0, 512.0));
        const auto edge = [&](double f, double side) {
            const Double2 n{s.x + (t.x - s.x) * f, s.y + (t.y - s.y) * f};
            return Double2{a.x + d.x * f + n.x * half * side, a.y + d.y * f + n.y * half * side};
        };
        for (int j = 1; j <= k; ++j) {
            const double f0 = double(j - 1) / k;
            const double f1 = double(j) / k;
            const Double2 rs = edge(f0, -1), ls = edge(f0, 1), le = edge(f1, 1), re = edge(f1, -1);
            const double reach = squared(re, centre);
            // Negated so that a NaN distance is skipped too. Nearness is judged by the right end
            // corner alone.
            if (!(reach < wayReachSquared))
                continue;
            mesh.addTriangle(colour, scene(rs, lift), scene(ls, lift), scene(le, lift), up);
            mesh.addTriangle(colour, scene(rs, lift), scene(le, lift), scene(re, lift), up);
            if (!way.arterial || !(reach < edgeLineReachSquared))
                continue;
            const auto across = [](Double2 right, Double2 left, double phi) {
                return Double2{right.x + (left.x - right.x) * phi, right.y + (left.y - right.y) * phi};
            };
            // Fractions of the width counted from the right edge, one line near each side. On a
            // 10.4 m road a line is 0.016 * 10.4, about 0.17 m wide, and the right one starts 0.26
            // m in.
            for (const double from : {0.025, 0.96}) {
                const double to = from + 0.016;
                const Float3 p1 = scene(across(rs, ls, from), edgeLift), p2 = scene(across(rs, ls, to), edgeLift);
                const Float3 p3 = scene(across(re, le, to), edgeLift), p4 = scene(across(re, le, from), edgeLift);
                mesh.addTriangle(edgeLineColour, p1, p2, p3, up);
                mesh.addTriangle(edgeLineColour, p1, p3, p4, up);
            }
        }
    }
}

void addTrees(const std::vector<RealMapFeature> &features, const RealSceneryTerrain &terrain, WorldMesh &mesh,
              Double2 rider)
{
    std::vector<Double2> candidates;
    for (const RealMapFeature &f : features)
        if (f.kind == 1 && f.layer == QLatin1String("poi") && std::isfinite(f.lo.x) && std::isfinite(f.lo.y))
            candidates.push_back(f.lo);
    const Double2 origin = terrain.origin();
    const double step = RealSceneryTerrain::spacing;
    for (int r = 0; r < RealSceneryTerrain::cells; r += 2) {
        for (int c = 0; c < RealSceneryTerrain::cells; c += 2) {
            // Steps of two cells are 13 m, so each step lands in a new 13 m block of the map.
            // Seeding by block rather than by grid index keeps a tree where it is when the grid
            // origin moves.
            const double cx = std::floor((origin.x + (c + 0.5) * step) / 13) * 13;
            const double cy = std::floor((origin.y + (r + 0.5) * step) / 13) * 13;
            LandscapeRandom random = sceneryRandom(47 * std::int64_t(cx) + 31 * std::int64_t(cy));
            const double u1 = random.next();
            const double u2 = random.next();
            const Double2 e{cx + 2 + 9 * u1, cy + 2 + 9 * u2};
            const double gx = std::floor((e.x - origin.x) / step);
            const double gy = std::floor((e.y - origin.y) / step);
            // Snapping down can leave the grid: with the origin at -422.5 the first block starts
            // at -429. This must come before coverAt, which does not check its indices.
            if (gx < 0 || gy < 0 || gx >= RealSceneryTerrain::cells || gy >= RealSceneryTerrain::cells)
                continue;
            if (terrain.coverAt(int(gy), int(gx)) == RealSceneryTerrain::Cover::woodland)
                candidates.push_back(e);
        }
    }
    // Nearest first, so that the vertex budget goes to the trees closest to the rider. The stable
    // sort keeps equally distant ones in a fixed order.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [rider](Double2 a, Double2 b) { return squared(a, rider) < squared(b, rider); });

    const size_t stop = mesh.vertices.size() + size_t(treeVertices);
    for (const Double2 &e : candidates) {
        if (mesh.vertices.size() >= stop)
            return;
        if (terrain.road().nearest(e).distance <= treeRoadClearance)
            continue;
        // The foot is sunk a little so that the trunk does not hover on sloping ground.
        const double base = terrain.height(e) - 0.23;
        // Clamped before the conversion, and small enough that the products with 37 and 47 still
        // fit in 64 bits.
        const auto whole = [](double v) { return std::int64_t(std::clamp(std::trunc(v), -1e15, 1e15)); };
        LandscapeRandom random = sceneryRandom(37 * whole(e.x) + 47 * whole(e.y));
        // The order of the draws is part of the look: size first, then crown. A draw of 0.5 gives
        // a size of 10.5, with the trunk ending 6.51 above the base, inside a crown that spans
        // 2.73 to 11.55.
        const double size = 6 + 9 * double(random.next());
        const std::uint32_t crown = crownColours[std::min(3, int(std::floor(4 * double(random.next()))))];
        const float x = float(e.x), z = float(-e.y);
        const float b = float(base), C = float(size);
        mesh.addLathe(trunkColour, {{0, 0.24f, 0.24f}, {1, 0.24f, 0.24f}}, 5, {x, b, z}, {x, b + 0.62f * C, z},
                      {1, 0, 0});
        const float rho = 0.35f * C * 0.8660254f;
        mesh.addLathe(crown, {{0, 0, 0}, {0.25f, rho, rho}, {0.75f, rho, rho}, {1, 0, 0}}, 6, {x, b + 0.26f * C, z},
                      {x, b + 1.10f * C, z}, {1, 0, 0});
    }
}

} // namespace pm::RealSceneryMesh
