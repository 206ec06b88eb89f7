/*
 * Chooses the map tiles around a point slightly ahead of the rider, obtains them one by one and
 * hands the result to the mesh builder. Tile failures do not end a build: the tile is set aside
 * for a while and the snapshot is marked partial. The cancel flag is polled between tiles and
 * passed on to the loaders. Vector, elevation and recency records outlive a build and are kept in
 * step here.
 */
#include "reallife/RealScenerySource.h"

#include "reallife/RealSceneryBuild.h"
#include "reallife/RealTrack.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm {

namespace {

constexpr double equatorialCircumference = 40075016.686;
constexpr double mercatorLatitude = 85.051128;

} // namespace

std::vector<RealTileID> RealTileID::cover(int zoom, double latitude, double longitude, double radius)
{
    std::vector<RealTileID> tiles;
    if (zoom < 0 || zoom > 30 || !std::isfinite(latitude) || !std::isfinite(longitude) || !(radius >= 0))
        return tiles;
    const std::int64_t n = std::int64_t(1) << zoom;
    const auto [fx, fy] = mercator(zoom, latitude, longitude);
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::abs(fx) > 1e12)
        return tiles;
    // The radius becomes a fraction of a tile at this latitude; the clamp keeps the cosine away
    // from zero near the poles. At zoom 14 on the equator a tile is about 2446 m, so 500 m is
    // 0.204. Staying below half a tile limits the result to two columns and two rows.
    const double c = std::cos(std::clamp(latitude, -85.0, 85.0) * std::numbers::pi / 180);
    const double r = std::min(radius / (c * equatorialCircumference / double(n)), 0.499);
    const auto wrap = [n](std::int64_t x) { return int(((x % n) + n) % n); };
    for (auto x = std::int64_t(std::floor(fx - r)); x <= std::int64_t(std::floor(fx + r)); ++x)
        for (auto y = std::int64_t(std::floor(fy - r)); y <= std::int64_t(std::floor(fy + r)); ++y)
            if (y >= 0 && y <= n - 1)
                tiles.push_back({zoom, wrap(x), int(y)});
    // The tile holding the point goes to the front and the others keep their order; build() relies
    // on this to load it first.
    const RealTileID under{zoom, wrap(std::int64_t(std::floor(fx))), int(std::floor(fy))};
    if (auto it = std::find(tiles.begin(), tiles.end(), under); it != tiles.end())
        std::rotate(tiles.begin(), it, it + 1);
    return tiles;
}

std::optional<RealScenerySnapshot> RealScenerySource::build(const RealTrack &track, int revision, double distance,
                                                            const std::atomic<bool> *cancelled)
{
    const auto isCancelled = [cancelled] { return cancelled && cancelled->load(); };
    // Vector features are made for a given track, so they are dropped when the track changes.
    // Elevations do not depend on the track and stay.
    if (!mapID || *mapID != track.id()) {
        vectors.clear();
        mapID = track.id();
    }
    const Double3 ahead = track.pose(std::min(distance + 90, track.length())).position;
    const GeoPoint centre = track.map().geoPoint({ahead.x, -ahead.z}, 0);
    // Negated so that a NaN latitude also ends the build.
    if (!(std::abs(centre.latitude) <= mercatorLatitude))
        return std::nullopt;
    const auto vectorTiles = RealTileID::cover(14, centre.latitude, centre.longitude, vectorRadius);
    const auto terrainTiles = RealTileID::cover(12, centre.latitude, centre.longitude, terrainRadius);

    const double start = now();
    std::erase_if(unavailable, [start](const auto &entry) { return !(entry.second > start); });

    std::vector<RealTileID> order;
    if (!vectorTiles.empty())
        order.push_back(vectorTiles.front());
    order.insert(order.end(), terrainTiles.begin(), terrainTiles.end());
    if (vectorTiles.size() > 1)
        order.insert(order.end(), vectorTiles.begin() + 1, vectorTiles.end());

    std::vector<RealMapFeature> features;
    std::map<RealTileID, RealHeightTile> terrain;
    bool hasMap = false;
    bool partial = false;
    for (const RealTileID &tile : order) {
        if (isCancelled())
            return std::nullopt;
        if (unavailable.count(tile)) {
            partial = true;
            continue;
        }
        try {
            if (tile.z == 14) {
                auto tileFeatures = vectorFeatures(tile.z, tile.x, tile.y, track, cancelled);
                features.insert(features.end(), std::make_move_iterator(tileFeatures.begin()),
                                std::make_move_iterator(tileFeatures.end()));
                // Set even when the tile holds no features, because an empty map tile is still a
                // valid answer.
                hasMap = true;
            } else {
                // The right side is evaluated first, so a throwing load leaves no empty entry
                // behind to upset the terrain.empty() test below.
                terrain[tile] = heightTile(tile.z, tile.x, tile.y, cancelled);
            }
        } catch (...) {
            // Tested before the failure is recorded; otherwise a cancelled load would block its
            // tile for later builds.
            if (isCancelled())
                return std::nullopt;
            unavailable[tile] = now() + unavailableFor;
            partial = true;
            continue;
        }
        // A tile obtained again only moves to the end; a new one beyond ten evicts the oldest.
        std::erase(recent, tile);
        const bool full = recent.size() >= recentTiles;
        recent.push_back(tile);
        if (full) {
            const RealTileID oldest = recent.front();
            recent.erase(recent.begin());
            // The key includes the zoom, so both caches can be asked to drop it.
            vectors.erase(oldest);
            elevations.erase(oldest);
        }
    }
    if (isCancelled())
        return std::nullopt;
    if (!hasMap && terrain.empty())
        return std::nullopt;
    return RealSceneryMesh::build(track, features, terrain, hasMap, partial, revision, distance, cancelled);
}

} // namespace pm
