#pragma once

#include "reallife/RealHeightTile.h"
#include "reallife/RealMapFeature.h"
#include "reallife/RealRoadbed.h"
#include "reallife/RealScenerySource.h"
#include "reallife/TrackMap.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace pm {

class RealTrack;
struct WorldMesh;

// The loaded zoom 12 terrain tiles of one scenery build, answering heights at geographic points.
struct RealTerrainSource {
    static constexpr int zoom = 12;
    static constexpr double lowest = -600;
    static constexpr double highest = 9200;

    std::map<RealTileID, RealHeightTile> tiles;

    // Bilinear height between the four pixels around the point; nothing when one is missing.
    std::optional<double> height(double latitude, double longitude) const;
    // One pixel of the global zoom 12 pixel grid; nothing when its tile is not loaded or the
    // value is not a plausible height.
    std::optional<double> sample(std::int64_t px, std::int64_t py) const;
};

// The ground of a scenery build: a 161 x 161 grid of heights 6.5 m apart around the scenery
// centre, pressed into the road bed, with a land-cover class per cell. Map frame: x east, y north.
class RealSceneryTerrain {
public:
    static constexpr int points = 161;
    static constexpr int cells = 160;
    static constexpr double spacing = 6.5;
    static constexpr double roadDrop = 0.39;  // ground below the road bed near the road
    static constexpr double roadFlat = 12;    // metres from the centre line at road bed height
    static constexpr double roadBlend = 46;   // metres over which the ground returns to the tiles
    static constexpr int ringHalf = 39;       // outer ring points each side of the middle
    static constexpr double ringSpacing = 52;
    static constexpr double ringDrop = 0.25;
    static constexpr std::uint32_t ringColour = 0x80966E;

    enum class Cover : std::uint8_t { open, city, farm, sand, rock, grass, park, woodland, water };
    static std::optional<Cover> coverFromRaw(int raw);
    static std::optional<Cover> coverOf(const RealMapFeature &feature);
    static std::uint32_t colour(Cover cover);

    RealSceneryTerrain(const RealTrack &track, RealTerrainSource source, const std::vector<RealMapFeature> &features,
                       double distance, Double2 center);

    double height(Double2 point) const;
    void appendMesh(WorldMesh &mesh) const;
    void paint(const RealMapFeature &feature, Cover cover);

    Double2 origin() const { return m_origin; }
    Double2 center() const { return m_center; }
    double fallback() const { return m_fallback; }
    const RealRoadbed &road() const { return m_road; }
    const RealTerrainSource &source() const { return m_source; }
    const std::vector<double> &heights() const { return m_heights; }
    const std::vector<Cover> &cover() const { return m_cover; }
    Cover coverAt(int row, int column) const { return m_cover[size_t(row) * cells + size_t(column)]; }

private:
    TrackMap m_map;
    Double2 m_origin;
    Double2 m_center;
    RealTerrainSource m_source;
    RealRoadbed m_road;
    double m_fallback = 0;
    std::vector<double> m_heights;
    std::vector<Cover> m_cover;
};

} // namespace pm
