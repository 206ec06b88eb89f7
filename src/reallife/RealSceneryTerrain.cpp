/*
 * Builds the ground of one scenery build and turns it into triangles. The constructor fixes the
 * grid origin, paints land cover from polygon features, then fills the heights by blending tile
 * elevations into the road bed. That order matters, because painting needs the origin and the
 * height step looks up water cells. Tile elevations come from an interpolating lookup on a global
 * pixel grid that answers nothing where data is missing. Afterwards the height query and the mesh
 * read the same grid, so whatever is placed by height sits on the drawn surface.
 */
#include "reallife/RealSceneryTerrain.h"

#include "reallife/RealTrack.h"
#include "geometry/WorldMesh.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

// Width of the zoom 12 world in pixels: 4096 tiles of 256 pixels, 1048576 in all.
constexpr double globalPixels = 4096.0 * 256;

double finiteOr(double value, double otherwise)
{
    return std::isfinite(value) ? value : otherwise;
}

// A cell-row or column bound clamped into [lo, hi] before it becomes an integer.
int clampedIndex(double value, int lo, int hi)
{
    // NaN has to be caught first, since clamp would pass it through and converting it to int is
    // undefined. Infinities simply become the nearer bound.
    if (std::isnan(value))
        return lo;
    return int(std::clamp(value, double(lo), double(hi)));
}

} // namespace

std::optional<double> RealTerrainSource::sample(std::int64_t px, std::int64_t py) const
{
    // Columns wrap around the globe, while rows past the top or bottom have no tile. The shift
    // rounds down, so px = -1 gives column -1, which wraps to 4095, and px & 255 then picks that
    // tile's last pixel, 255.
    const std::int64_t tx = ((px >> 8) % 4096 + 4096) % 4096;
    const std::int64_t ty = py >> 8;
    if (ty < 0 || ty >= 4096)
        return std::nullopt;
    const auto it = tiles.find(RealTileID{zoom, int(tx), int(ty)});
    if (it == tiles.end() || it->second.heights.size() != size_t(RealHeightTile::size) * RealHeightTile::size)
        return std::nullopt;
    const double value = it->second.heights[size_t((py & 255) * 256 + (px & 255))];
    // Written as a negated range test so that NaN is rejected together with implausible values.
    if (!(value >= lowest && value <= highest))
        return std::nullopt;
    return value;
}

std::optional<double> RealTerrainSource::height(double latitude, double longitude) const
{
    if (tiles.empty() || !std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    const auto [X, Y] = RealTileID::mercator(zoom, latitude, longitude);
    // Pixel values belong to pixel centres, so half a pixel is taken off to put the centres on
    // whole numbers. For X = 1.0 this gives 255.5, halfway between the last pixel of tile 0 and
    // the first of tile 1, and both count equally.
    const double px = 256 * X - 0.5;
    const double py = 256 * Y - 0.5;
    // Far outside the world there is nothing loaded.
    if (!(std::abs(px) < 4 * globalPixels) || !(std::abs(py) < 4 * globalPixels))
        return std::nullopt;
    const double x0 = std::floor(px);
    const double y0 = std::floor(py);
    const double fx = px - x0;
    const double fy = py - y0;
    const auto ix = std::int64_t(x0);
    const auto iy = std::int64_t(y0);
    const auto s00 = sample(ix, iy);
    if (!s00)
        return std::nullopt;
    const auto s10 = sample(ix + 1, iy);
    if (!s10)
        return std::nullopt;
    const auto s01 = sample(ix, iy + 1);
    if (!s01)
        return std::nullopt;
    const auto s11 = sample(ix + 1, iy + 1);
    if (!s11)
        return std::nullopt;
    return (1 - fy) * (*s00 + fx * (*s10 - *s00)) + fy * (*s01 + fx * (*s11 - *s01));
}

std::optional<RealSceneryTerrain::Cover> RealSceneryTerrain::coverFromRaw(int raw)
{
    // Water is the last enumerator, so 0 to 8 are accepted and 9 is refused. A cover added after
    // water would need this bound moved.
    if (raw < 0 || raw > int(Cover::water))
        return std::nullopt;
    return Cover(raw);
}

// The water and park layers decide by themselves; landuse and landcover are sorted by their class
// tag. An unlisted class gives nothing, which leaves the cells under the feature as they were.
std::optional<RealSceneryTerrain::Cover> RealSceneryTerrain::coverOf(const RealMapFeature &feature)
{
    if (feature.layer == QLatin1String("water"))
        return Cover::water;
    if (feature.layer == QLatin1String("park"))
        return Cover::park;
    if (feature.layer != QLatin1String("landuse") && feature.layer != QLatin1String("landcover"))
        return std::nullopt;
    const QString cls = feature.tag(u"class");
    const auto among = [&cls](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (cls == QLatin1String(name))
                return true;
        return false;
    };
    if (among({"wood", "forest", "orchard"}))
        return Cover::woodland;
    if (among({"wetland", "grass", "grassland", "meadow", "pitch", "cemetery", "park"}))
        return feature.tag(u"subclass") == QLatin1String("park") || cls == QLatin1String("park") ? Cover::park
                                                                                               : Cover::grass;
    if (among({"sand", "beach"}))
        return Cover::sand;
    if (among({"rock", "bare_rock", "scree"}))
        return Cover::rock;
    if (among({"farmland", "vineyard", "farm"}))
        return Cover::farm;
    if (among({"residential", "industrial", "commercial", "retail", "school", "university", "hospital", "railway"}))
        return Cover::city;
    return std::nullopt;
}

std::uint32_t RealSceneryTerrain::colour(Cover cover)
{
    switch (cover) {
    case Cover::open: return 0x9BAD78;
    case Cover::city: return 0xB9B5A7;
    case Cover::farm: return 0xC3BB5A;
    case Cover::sand: return 0xE9CB92;
    case Cover::rock: return 0x9B9792;
    case Cover::grass: return 0x8DBF5E;
    case Cover::park: return 0x81B958;
    case Cover::woodland: return 0x467C4B;
    case Cover::water: return 0x08249AC0; // material 8: water surface
    }
    return 0x9BAD78;
}

RealSceneryTerrain::RealSceneryTerrain(const RealTrack &track, RealTerrainSource source,
                                       const std::vector<RealMapFeature> &features, double distance, Double2 center)
    : m_map(track.map()), m_center{finiteOr(center.x, 0), finiteOr(center.y, 0)}, m_source(std::move(source)),
      m_road(track, distance), m_cover(size_t(cells) * cells, Cover::open)
{
    m_fallback = finiteOr(track.pose(finiteOr(distance, 0)).position.y, 0);
    // Snapping to whole multiples of the spacing keeps grid points at the same map positions while
    // the centre moves within a cell. For a centre at x = 100, floor(15.38) - 80 = -65, so the
    // grid starts at -422.5 and the centre lies in column 80.
    m_origin = {(std::floor(m_center.x / spacing) - 80) * spacing, (std::floor(m_center.y / spacing) - 80) * spacing};

    for (const RealMapFeature &feature : features) {
        if (feature.kind != 3)
            continue;
        if (const auto cover = coverOf(feature))
            paint(feature, *cover);
    }

    m_heights.resize(size_t(points) * points);
    for (int r = 0; r < points; ++r) {
        for (int c = 0; c < points; ++c) {
            const Double2 m{m_origin.x + spacing * c, m_origin.y + spacing * r};
            const GeoPoint geo = m_map.geoPoint(m, 0);
            const double v = m_source.height(geo.latitude, geo.longitude).value_or(m_fallback);
            const RealRoadbed::Nearest near = m_road.nearest(m);
            // Up to 12 m from the centre line s is 0 and the ground is the road bed less roadDrop;
            // from 58 m on s is 1 and the tile height stands alone. The smoothstep between has no
            // kink at either end: at 35 m, s = 0.5 and the result is the mean of both.
            const double b = near.height - roadDrop;
            const double s = std::clamp((near.distance - roadFlat) / roadBlend, 0.0, 1.0);
            const double w = b + (v - b) * s * s * (3 - 2 * s);
            // There is one more point than cells each way, so the last row and column borrow the
            // cell before them. In water the lower height wins, which keeps a raised road from
            // lifting the water surface beside it.
            const bool water = coverAt(std::min(r, cells - 1), std::min(c, cells - 1)) == Cover::water;
            m_heights[size_t(r) * points + size_t(c)] = water && v < w ? v : w;
        }
    }
}

// Scanline fill by the even-odd rule: each row collects where the rings cross its centre line,
// then fills between pairs of crossings. Inner rings go into the same lists and so cut holes.
// Heights are not recomputed, so painting after construction changes the cover but not the ground.
void RealSceneryTerrain::paint(const RealMapFeature &feature, Cover cover)
{
    const double loRow = (feature.lo.y - m_origin.y) / spacing;
    const double hiRow = (feature.hi.y - m_origin.y) / spacing;
    if (!std::isfinite(loRow) || !std::isfinite(hiRow))
        return;
    const int first = clampedIndex(std::floor(loRow), 0, cells);
    int end = clampedIndex(std::ceil(hiRow), -1, cells + 1);
    if (end > cells - 1) {
        if (std::floor(loRow) > cells - 1)
            return;
        end = cells;
    } else if (first >= end) {
        return;
    }

    std::vector<std::vector<double>> crossings(size_t(end - first));
    for (const auto &ring : feature.paths) {
        const size_t n = ring.size();
        for (size_t i = 0; i < n; ++i) {
            const Double2 &p = ring[i];
            // The modulo closes the ring. If the first point is repeated at the end, the extra
            // edge has v1 == v2 and is skipped.
            const Double2 &q = ring[(i + 1) % n];
            // With half a cell taken off, whole numbers fall on cell centres, so row k is tested
            // at v = k.
            const double u1 = (p.x - m_origin.x) / spacing - 0.5;
            const double v1 = (p.y - m_origin.y) / spacing - 0.5;
            const double u2 = (q.x - m_origin.x) / spacing - 0.5;
            const double v2 = (q.y - m_origin.y) / spacing - 0.5;
            if (!std::isfinite(u1) || !std::isfinite(v1) || !std::isfinite(u2) || !std::isfinite(v2) || v1 == v2)
                continue;
            // The row range is half open, so a vertex lying exactly on a row is not counted by
            // both of its edges, which would break the pairing. An edge from v = 2.3 to 5.0 covers
            // rows 3 and 4, and the next one upwards from 5.0 starts at row 5.
            const int k0 = std::max(clampedIndex(std::ceil(std::min(v1, v2)), first, end), first);
            const int k1 = std::min(clampedIndex(std::ceil(std::max(v1, v2)), first, end), end);
            for (int k = k0; k < k1; ++k)
                crossings[size_t(k - first)].push_back(u1 + (u2 - u1) / (v2 - v1) * (k - v1));
        }
    }

    for (int k = first; k < end; ++k) {
        auto &row = crossings[size_t(k - first)];
        std::sort(row.begin(), row.end());
        for (size_t i = 0; i + 1 < row.size(); i += 2) {
            // A cell is filled when its centre lies between the crossings: 3.2 and 6.0 fill
            // columns 4 and 5.
            const double a = std::ceil(row[i]);
            const double b = std::ceil(row[i + 1]);
            if (a > cells - 1)
                continue;
            const int from = clampedIndex(a, 0, cells);
            const int to = clampedIndex(b, 0, cells);
            for (int c = from; c < to; ++c) {
                Cover &cell = m_cover[size_t(k) * cells + size_t(c)];
                // The higher enumerator wins where features overlap, so the result does not depend
                // on feature order. The order of Cover is therefore a priority list, with water on
                // top.
                cell = std::max(cell, cover);
            }
        }
    }
}

double RealSceneryTerrain::height(Double2 point) const
{
    const double gx = finiteOr((point.x - m_origin.x) / spacing, 0);
    const double gy = finiteOr((point.y - m_origin.y) / spacing, 0);
    // Stopping at cells - 1 keeps i + 1 and j + 1 inside the grid. Points beyond the border get
    // the height at the nearest edge.
    const int i = clampedIndex(std::floor(gx), 0, cells - 1);
    const int j = clampedIndex(std::floor(gy), 0, cells - 1);
    const double f = std::clamp(gx - i, 0.0, 1.0);
    const double e = std::clamp(gy - j, 0.0, 1.0);
    const auto at = [this](int row, int column) { return m_heights[size_t(row) * points + size_t(column)]; };
    const double h00 = at(j, i), h10 = at(j, i + 1), h01 = at(j + 1, i), h11 = at(j + 1, i + 1);
    // Each cell is split along the diagonal from h00 to h11, exactly as appendMesh draws it;
    // change one and the other must follow. With f = 0.5, e = 0.25, h00 = 0, h10 = 4 and h11 = 8
    // the height is 0 + 2 + 1 = 3.
    if (e <= f)
        return h00 + f * (h10 - h00) + e * (h11 - h10);
    return h00 + e * (h01 - h00) + f * (h11 - h01);
}

void RealSceneryTerrain::appendMesh(WorldMesh &mesh) const
{
    const Float3 up{0, 1, 0};
    const auto P = [this](int r, int c) {
        return Float3{float(m_origin.x + spacing * c), float(m_heights[size_t(r) * points + size_t(c)]),
                      float(-(m_origin.y + spacing * r))};
    };
    for (int r = 1; r < points; ++r) {
        for (int c = 1; c < points; ++c) {
            const std::uint32_t rgb = colour(coverAt(r - 1, c - 1));
            mesh.addTriangle(rgb, P(r - 1, c - 1), P(r - 1, c), P(r, c), up);
            mesh.addTriangle(rgb, P(r - 1, c - 1), P(r, c), P(r, c - 1), up);
        }
    }

    if (m_source.tiles.empty())
        return;
    constexpr int side = 2 * ringHalf + 1;
    std::vector<std::optional<Float3>> ring(size_t(side) * side);
    for (int j = -ringHalf; j <= ringHalf; ++j) {
        for (int k = -ringHalf; k <= ringHalf; ++k) {
            // 520 is 80 cells of 6.5 m, the middle of the fine grid. The coarse ring reaches 39 *
            // 52 = 2028 m each way from there and takes tile heights alone, without road bed or
            // fallback.
            const Double2 m{m_origin.x + 520 + ringSpacing * k, m_origin.y + 520 + ringSpacing * j};
            const GeoPoint geo = m_map.geoPoint(m, 0);
            if (const auto h = m_source.height(geo.latitude, geo.longitude))
                ring[size_t(j + ringHalf) * side + size_t(k + ringHalf)] =
                    Float3{float(m.x), float(*h - ringDrop), float(-m.y)};
        }
    }
    const auto Q = [&ring](int j, int k) -> const std::optional<Float3> & {
        return ring[size_t(j + ringHalf) * side + size_t(k + ringHalf)];
    };
    for (int j = -ringHalf + 1; j <= ringHalf; ++j) {
        for (int k = -ringHalf + 1; k <= ringHalf; ++k) {
            // Quad j spans points j - 1 to j, so -9 to 10 covers -520 m to 520 m, precisely the
            // area of the fine grid.
            if (j >= -9 && j <= 10 && k >= -9 && k <= 10)
                continue;
            const auto &a = Q(j - 1, k - 1), &b = Q(j - 1, k), &c = Q(j, k), &d = Q(j, k - 1);
            // A quad with a missing corner is left out, so absent tiles leave a gap instead of
            // invented ground.
            if (!a || !b || !c || !d)
                continue;
            mesh.addTriangle(ringColour, *a, *b, *c, up);
            mesh.addTriangle(ringColour, *a, *c, *d, up);
        }
    }
}

} // namespace pm
