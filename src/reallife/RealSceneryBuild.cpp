/*
 * Assembles one scenery snapshot from map features and height tiles around a stretch of a route.
 * Features are first cut down to a square ahead of the rider, then terrain, ways, buildings and
 * trees are appended to one mesh in that order. Ways and buildings are sorted by nearness to the
 * rider, so the vertex limits leave out the distant ones. A raised cancel flag seen at one of the
 * checks gives up the whole snapshot.
 */
#include "reallife/RealSceneryBuild.h"

#include "reallife/RealSceneryBuildings.h"
#include "reallife/RealSceneryTerrain.h"
#include "reallife/RealSceneryWays.h"
#include "reallife/RealTrack.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace pm::RealSceneryMesh {

namespace {

// Squared distance from a point to the nearest point of a feature's bounding box (0 inside).
double boxDistanceSquared(const RealMapFeature &f, Double2 p)
{
    // At most one of the two differences is positive: for a box from 10 to 20, x = 4 gives 6, x =
    // 23 gives 3 and x = 15 gives 0.
    const double dx = std::max({f.lo.x - p.x, 0.0, p.x - f.hi.x});
    const double dy = std::max({f.lo.y - p.y, 0.0, p.y - f.hi.y});
    return dx * dx + dy * dy;
}

bool isCancelled(const std::atomic<bool> *cancelled)
{
    // A null flag means that the build cannot be cancelled.
    return cancelled && cancelled->load();
}

} // namespace

std::optional<RealScenerySnapshot> build(const RealTrack &track, const std::vector<RealMapFeature> &features,
                                         const std::map<RealTileID, RealHeightTile> &elevations, bool mapAvailable,
                                         bool tilesMissing, int revision, double distance,
                                         const std::atomic<bool> *cancelled)
{
    // Near the finish the centre stops at the end of the route.
    const Double3 ahead = track.pose(std::min(distance + centreAhead, track.length())).position;
    const GeoPoint geo = track.map().geoPoint({ahead.x, -ahead.z}, 0);
    const Double2 centre = track.map().point(geo.latitude, geo.longitude);
    const Float3 riderFrame = track.roadFrame(float(distance)).position;
    const Double2 rider{double(riderFrame.x), -double(riderFrame.z)};

    RealScenerySnapshot snapshot;
    snapshot.trackID = track.id();
    snapshot.revision = revision;
    snapshot.partial = tilesMissing;

    std::vector<RealMapFeature> retained;
    // Starts at the reach and shrinks with each nearer name, so the nearest place within reach
    // gives the label and the first one wins a tie.
    double labelDistance = labelReach;
    for (const RealMapFeature &f : features) {
        if (f.layer == QLatin1String("place")) {
            const QString name = f.tag(u"name");
            if (!name.isEmpty()) {
                const double d = std::hypot(f.lo.x - rider.x, f.lo.y - rider.y);
                if (d < labelDistance) {
                    labelDistance = d;
                    snapshot.areaLabel = leadingCharacters(name, labelCharacters);
                }
                // Named places serve the label only; one without a name goes on to the box test
                // like other features.
                continue;
            }
        }
        // Keeps a feature whose box overlaps the square, even if none of its points lie inside;
        // merely touching the edge is not enough.
        if (centre.x - retainHalf < f.hi.x && centre.y - retainHalf < f.hi.y && centre.x + retainHalf > f.lo.x
            && centre.y + retainHalf > f.lo.y)
            retained.push_back(f);
    }
    if (isCancelled(cancelled))
        return std::nullopt;

    RealTerrainSource source;
    source.tiles = elevations;
    const RealSceneryTerrain terrain(track, std::move(source), retained, distance, centre);
    WorldMesh &mesh = snapshot.context;
    mesh.vertices.reserve(size_t(reservedVertices));
    terrain.appendMesh(mesh);

    // feature points into retained, which must not grow or be reordered while these entries are in
    // use.
    struct Keyed {
        double key;
        const RealMapFeature *feature;
        Way way;
    };
    std::vector<Keyed> ways;
    for (const RealMapFeature &f : retained) {
        if (f.kind != 2 || (f.layer != QLatin1String("transportation") && f.layer != QLatin1String("waterway")))
            continue;
        // The penalty is added to a squared distance, so it counts in square metres and moves
        // paths behind roads that are about as near.
        if (const auto way = wayOf(f))
            ways.push_back({boxDistanceSquared(f, rider) + (way->path ? pathPenalty : 0), &f, *way});
    }
    const auto byKey = [](const Keyed &a, const Keyed &b) { return a.key < b.key; };
    // Features whose box holds the rider all have distance 0; the stable sort keeps such ties in
    // input order, so equal input gives an equal order.
    std::stable_sort(ways.begin(), ways.end(), byKey);
    // Counted from the end of the terrain, so a large terrain does not use up the share of the
    // ways.
    const int wayLimit = int(mesh.vertices.size()) + wayVertices;
    for (const Keyed &w : ways) {
        if (isCancelled(cancelled))
            return std::nullopt;
        for (const auto &path : w.feature->paths) {
            if (path.size() < 2)
                continue;
            // Map lines have a limit of their own and are still collected once the mesh share is
            // used up, which is why the loop goes on instead of breaking off. Water is not listed
            // as a road.
            if (!w.way.water && int(snapshot.mapRoads.size()) < mapRoadLines)
                snapshot.mapRoads.push_back(path);
            if (int(mesh.vertices.size()) < wayLimit)
                addWay(path, terrain, mesh, wayLimit, w.way);
        }
    }
    // Terrain and ways lie before this index, buildings and trees from it on.
    snapshot.shadowStart = int(mesh.vertices.size());

    std::vector<Keyed> buildings;
    for (const RealMapFeature &f : retained)
        if (f.kind == 3 && f.layer == QLatin1String("building"))
            buildings.push_back({boxDistanceSquared(f, rider), &f, {}});
    std::stable_sort(buildings.begin(), buildings.end(), byKey);
    int budget = facadeBudget;
    std::set<std::vector<std::pair<double, double>>> outlines;
    for (const Keyed &b : buildings) {
        if (isCancelled(cancelled))
            return std::nullopt;
        // Unlike the limit for ways this one counts the whole mesh, terrain included. The
        // remaining buildings are no nearer, so the loop can end.
        if (int(mesh.vertices.size()) >= buildingStop)
            break;
        if (b.feature->paths.empty())
            continue;
        std::vector<std::pair<double, double>> ring;
        for (const Double2 &p : b.feature->paths.front())
            ring.emplace_back(p.x, p.y);
        // A building whose first ring repeats the points of an earlier one in the same order is
        // skipped. The ring is noted before the building is added, so an outline that addBuilding
        // turned down is not tried again.
        if (!outlines.insert(std::move(ring)).second)
            continue;
        // The key of a building holds no penalty, so its root is the distance to the rider in
        // metres.
        if (addBuilding(*b.feature, terrain, budget, mesh, std::sqrt(b.key)))
            ++snapshot.buildingCount;
    }

    if (isCancelled(cancelled))
        return std::nullopt;
    addTrees(retained, terrain, mesh, rider);

    // A map without height tiles, with some tiles missing, reads "Map only · partial".
    snapshot.description = mapAvailable ? (elevations.empty() ? QStringLiteral("Map only") : QStringLiteral("Map + terrain"))
                                        : QStringLiteral("Terrain only");
    if (tilesMissing)
        snapshot.description += QString::fromUtf8(" \u00b7 partial");
    return snapshot;
}

} // namespace pm::RealSceneryMesh
