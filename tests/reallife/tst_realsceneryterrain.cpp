/*
 * Checks how map polygons and height tiles become cell covers, point heights and a mesh. The
 * helpers make the input: flatTiles supplies tiles at one height, polygon wraps rings as a feature
 * with its bounds, and cellRect places rings on cell edges so that the expected counts can be
 * worked out by hand. The grid has 160 x 160 cells of 6.5 m but 161 x 161 height points, both
 * stored row by row, so covers and heights are indexed with different row lengths. Each test
 * builds its own track and terrain and shares no state with the others.
 */
#include "reallife/RealSceneryTerrain.h"

#include "reallife/RealTrack.h"
#include "SceneryFixtures.h"
#include "geometry/WorldMesh.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

using namespace pm;

namespace {

using Cover = RealSceneryTerrain::Cover;
using scenefixture::centre;
using scenefixture::route;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();


// Every zoom 12 terrain tile within 2.5 km of the scenery centre, at one height.
RealTerrainSource flatTiles(const RealTrack &track, float height)
{
    RealTerrainSource source;
    // The four corners of the 5 km square reach each tile it touches as long as a tile is at least
    // 5 km wide. Corners that fall in the same tile just write the same map entry again.
    for (double dx : {-2500.0, 2500.0})
        for (double dy : {-2500.0, 2500.0}) {
            const GeoPoint g = track.map().geoPoint({centre.x + dx, centre.y + dy}, 0);
            const auto [x, y] = RealTileID::mercator(12, g.latitude, g.longitude);
            RealHeightTile tile;
            tile.heights.assign(256 * 256, height);
            source.tiles[RealTileID{12, int(x), int(y)}] = tile;
        }
    return source;
}

RealMapFeature polygon(const QString &layer, const QString &cls, std::vector<std::vector<Double2>> rings)
{
    RealMapFeature f;
    f.layer = layer;
    f.kind = 3;
    // An empty class adds no tag at all, so the feature looks like one without a class rather than
    // one whose class is an empty string.
    if (!cls.isEmpty())
        f.tags.push_back({QStringLiteral("class"), cls});
    f.paths = std::move(rings);
    // The bounds start inverted, so the first finite point sets both ends, and a feature without
    // rings keeps the inverted box. A NaN coordinate never gets in, because std::min and std::max
    // return their first argument when the comparison with NaN is false.
    f.lo = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    f.hi = {-f.lo.x, -f.lo.y};
    for (const auto &ring : f.paths)
        for (const Double2 &p : ring) {
            f.lo = {std::min(f.lo.x, p.x), std::min(f.lo.y, p.y)};
            f.hi = {std::max(f.hi.x, p.x), std::max(f.hi.y, p.y)};
        }
    return f;
}

// A rectangle ring in grid units (cell edges) of the fixture's grid.
std::vector<Double2> cellRect(double c0, double r0, double c1, double r1)
{
    // The offsets are the grid's south-west corner, so column 10 starts at x = -325 + 65 = -260.
    // Arguments come as column, row, whereas coverAt takes row, column.
    const auto at = [](double c, double r) { return Double2{-325 + 6.5 * c, -520 + 6.5 * r}; };
    return {at(c0, r0), at(c1, r0), at(c1, r1), at(c0, r1)};
}

int painted(const RealSceneryTerrain &terrain)
{
    int n = 0;
    for (Cover c : terrain.cover())
        n += c != Cover::open;
    return n;
}

} // namespace

// Qt Test runs the private slots in order and calls a slot ending in _data first, then the slot of
// the same name once for each row. QFETCH must name the same type as the matching addColumn.
class TestRealSceneryTerrain : public QObject {
    Q_OBJECT

private slots:
    void coverClasses_data();
    void coverClasses();
    void paintRules();
    void hostilePolygons_data();
    void hostilePolygons();
    void heightsWithoutTiles();
    void heightsWithTiles();
    void tileSamples();
    void heightAtPoints();
};

void TestRealSceneryTerrain::coverClasses_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("subclass");
    QTest::addColumn<int>("raw"); // -1: nothing
    QTest::newRow("water") << "water" << "lake" << "" << 8;
    QTest::newRow("park layer") << "park" << "" << "" << 6;
    QTest::newRow("forest") << "landcover" << "forest" << "" << 7;
    QTest::newRow("orchard") << "landuse" << "orchard" << "" << 7;
    // The subclass decides here: the feature gets 6, the same raw value as the park class,
    // although its class is grass.
    QTest::newRow("grass with park subclass") << "landcover" << "grass" << "park" << 6;
    QTest::newRow("wetland") << "landcover" << "wetland" << "" << 5;
    QTest::newRow("park class") << "landuse" << "park" << "" << 6;
    QTest::newRow("beach") << "landcover" << "beach" << "" << 3;
    QTest::newRow("scree") << "landcover" << "scree" << "" << 4;
    QTest::newRow("vineyard") << "landuse" << "vineyard" << "" << 2;
    QTest::newRow("railway") << "landuse" << "railway" << "" << 1;
    QTest::newRow("unknown class") << "landuse" << "quarry" << "" << -1;
    QTest::newRow("no class") << "landcover" << "" << "" << -1;
    // The class alone is not enough: wood in the building layer gives no cover, so the layer has
    // to match too.
    QTest::newRow("other layer") << "building" << "wood" << "" << -1;
}

void TestRealSceneryTerrain::coverClasses()
{
    QFETCH(QString, layer);
    QFETCH(QString, cls);
    QFETCH(QString, subclass);
    QFETCH(int, raw);
    RealMapFeature f = polygon(layer, cls, {});
    if (!subclass.isEmpty())
        f.tags.push_back({QStringLiteral("subclass"), subclass});
    const auto cover = RealSceneryTerrain::coverOf(f);
    QCOMPARE(cover.has_value(), raw >= 0);
    if (cover)
        QCOMPARE(int(*cover), raw);
    // The raw values just outside the range must give nothing instead of being cast to a cover
    // that does not exist.
    QVERIFY(!RealSceneryTerrain::coverFromRaw(9));
    QVERIFY(!RealSceneryTerrain::coverFromRaw(-1));
    QCOMPARE(RealSceneryTerrain::coverFromRaw(7), Cover::woodland);
}

void TestRealSceneryTerrain::paintRules()
{
    const auto track = route();
    const RealMapFeature wood = polygon(QStringLiteral("landcover"), QStringLiteral("wood"), {cellRect(10, 10, 20, 20)});
    const RealMapFeature park = polygon(QStringLiteral("park"), QString(), {cellRect(15, 15, 25, 25)});
    const RealMapFeature water = polygon(QStringLiteral("water"), QString(), {cellRect(18, 18, 19, 19)});
    // Both rings run the same way round, so the inner one has to count as a hole by lying inside
    // the outer one, not by its direction.
    const RealMapFeature holed = polygon(QStringLiteral("landuse"), QStringLiteral("farmland"),
                                         {cellRect(40, 40, 50, 50), cellRect(43, 43, 47, 47)});
    // The cells end at row 159, so a rectangle starting at edge 161 lies wholly north of the grid,
    // whose edge is at y = 520.
    const RealMapFeature north = polygon(QStringLiteral("water"), QString(), {cellRect(10, 161, 20, 170)});

    // A 10 x 10 cell square paints the 100 cells whose centres it holds.
    QCOMPARE(painted(RealSceneryTerrain(*track, {}, {wood}, 200, centre)), 100);
    // Feature order must not matter: woodland wins the shared cells whether it is painted before
    // or after the park.
    for (const auto &order : {std::vector{wood, park}, std::vector{park, wood}}) {
        const RealSceneryTerrain t(*track, {}, order, 200, centre);
        QCOMPARE(t.coverAt(17, 17), Cover::woodland); // overlap
        QCOMPARE(t.coverAt(22, 22), Cover::park);
        QCOMPARE(t.coverAt(12, 12), Cover::woodland);
        QCOMPARE(t.coverAt(9, 9), Cover::open);
        // The squares share columns and rows 15 to 19, which is 25 cells, so 175 cells are painted
        // and not 200.
        QCOMPARE(painted(t), 100 + 100 - 25);
    }
    const RealSceneryTerrain withWater(*track, {}, {water, wood, park}, 200, centre);
    QCOMPARE(withWater.coverAt(18, 18), Cover::water);
    QCOMPARE(withWater.coverAt(17, 17), Cover::woodland);

    const RealSceneryTerrain hole(*track, {}, {holed}, 200, centre);
    QCOMPARE(hole.coverAt(41, 41), Cover::farm);
    QCOMPARE(hole.coverAt(45, 45), Cover::open);
    QCOMPARE(painted(hole), 100 - 16);

    QCOMPARE(painted(RealSceneryTerrain(*track, {}, {north}, 200, centre)), 0);
    // Lines and points paint nothing even with a cover class.
    RealMapFeature line = wood;
    // The copy keeps the wood's class tag and ring, so the kind is the only difference that can
    // stop the painting.
    line.kind = 2;
    QCOMPARE(painted(RealSceneryTerrain(*track, {}, {line}, 200, centre)), 0);
}

void TestRealSceneryTerrain::hostilePolygons_data()
{
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<int>("cells");
    QTest::newRow("covers the world") << -1e300 << 1e300 << 160 * 160;
    QTest::newRow("not a number") << notANumber << 10.0 << 0;
    QTest::newRow("beyond the south edge") << -1e9 << -1e8 << 0;
    // Cell centres lie at x = -325 + 6.5 * (c + 0.5). Column 49 is at -3.25 and column 50 at 3.25,
    // so 50 columns lie west of x = 0, each 160 cells high.
    QTest::newRow("half outside the west") << -1e6 << 0.0 << 160 * 50;
}

// Far-off, huge or not-finite polygons paint within the grid only and never fail.
void TestRealSceneryTerrain::hostilePolygons()
{
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(int, cells);
    const auto track = route();
    // lo and hi are the x limits of the rectangle, while y runs from -1e300 to 1e300 in each row
    // of the table.
    const RealMapFeature f = polygon(QStringLiteral("landuse"), QStringLiteral("residential"),
                                     {{{lo, -1e300}, {hi, -1e300}, {hi, 1e300}, {lo, 1e300}}});
    RealMapFeature g = f;
    // polygon keeps NaN out of the bounds, so it is put there by hand to test a feature whose box
    // is not finite as well as its points.
    if (std::isnan(lo))
        g.lo.y = notANumber;
    const RealSceneryTerrain t(*track, {}, {g}, 200, centre);
    QCOMPARE(painted(t), cells);
    for (double h : t.heights())
        QVERIFY(std::isfinite(h));
}

void TestRealSceneryTerrain::heightsWithoutTiles()
{
    const auto track = route();
    const RealSceneryTerrain t(*track, {}, {}, 200, centre);
    // The origin lies on whole multiples of 6.5 m, -50 and -80 cells, and not exactly 520 m from
    // the centre.
    QCOMPARE(t.origin().x, -325.0);
    QCOMPARE(t.origin().y, -520.0);
    QCOMPARE(t.fallback(), 10.0);
    // A row holds 161 points, one more than its cells; using 160 here would shift each row by one
    // more point than the row before.
    const auto h = [&t](int r, int c) { return t.heights()[size_t(r) * 161 + size_t(c)]; };
    // Row 80 lies 4 m from the centre line, row 81 2.5 m: on the road bed, 0.39 m down.
    QVERIFY(std::abs(h(80, 80) - 9.61) < 1e-9);
    QVERIFY(std::abs(h(81, 80) - 9.61) < 1e-9);
    // Far from the road: the route's height at the rider.
    QCOMPARE(h(0, 0), 10.0);
    QCOMPARE(h(160, 160), 10.0);
    WorldMesh mesh;
    t.appendMesh(mesh);
    // Each cell gives two triangles with vertices of their own, six per cell and 153,600 in all.
    QCOMPARE(int(mesh.vertices.size()), 160 * 160 * 6); // no outer ring
    QCOMPARE(mesh.vertices.front().rgb, 0x9BAD78u);
}

void TestRealSceneryTerrain::heightsWithTiles()
{
    const auto track = route();
    const RealSceneryTerrain t(*track, flatTiles(*track, 30), {}, 200, centre);
    const auto h = [&t](int r, int c) { return t.heights()[size_t(r) * 161 + size_t(c)]; };
    QVERIFY(std::abs(h(80, 80) - 9.61) < 1e-9);
    // Row 86 (y = 39 m) is 35 m away: halfway between road bed and tile height.
    QVERIFY(std::abs(h(86, 80) - (9.61 + 30) / 2) < 1e-9);
    QVERIFY(std::abs(h(0, 80) - 30) < 1e-9);
    WorldMesh mesh;
    t.appendMesh(mesh);
    // With tiles loaded, an outer ring of coarser cells joins the mesh: a 78 x 78 square with a 20
    // x 20 hole, so 5,684 cells and 34,104 more vertices.
    QCOMPARE(int(mesh.vertices.size()), 160 * 160 * 6 + (78 * 78 - 20 * 20) * 6);
    QCOMPARE(mesh.vertices.back().rgb, 0x80966Eu);
    // The last vertex, which belongs to the outer ring, lies 0.25 m below the 30 m tiles.
    QCOMPARE(mesh.vertices.back().y, 29.75f);

    // Water below the road bed keeps its own height; land beside it is pressed to the road bed.
    const RealMapFeature lake = polygon(QStringLiteral("water"), QString(), {cellRect(60, 70, 70, 90)});
    const RealSceneryTerrain low(*track, flatTiles(*track, 5), {lake}, 200, centre);
    const auto l = [&low](int r, int c) { return low.heights()[size_t(r) * 161 + size_t(c)]; };
    QCOMPARE(low.coverAt(80, 65), Cover::water);
    QVERIFY(std::abs(l(80, 65) - 5) < 1e-9);
    QVERIFY(std::abs(l(80, 90) - 9.61) < 1e-9);
    WorldMesh lowMesh;
    low.appendMesh(lowMesh);
    // Cells are written row by row with six vertices each, so cell (80, 65) starts at vertex (80 *
    // 160 + 65) * 6 = 77,190.
    QCOMPARE(lowMesh.vertices[size_t(80 * 160 + 65) * 6].rgb, 0x08249AC0u);
}

void TestRealSceneryTerrain::tileSamples()
{
    RealTerrainSource source;
    QVERIFY(!source.height(53.5, 10));
    RealHeightTile west, east;
    west.heights.assign(256 * 256, 100);
    east.heights.assign(256 * 256, 200);
    // The first four pixels probe the accepted range: -700, 9300 and NaN count as missing, while
    // -600 is still a valid height.
    west.heights[0] = -700;
    west.heights[1] = 9300;
    west.heights[2] = float(notANumber);
    west.heights[3] = -600;
    source.tiles[RealTileID{12, 4095, 1000}] = west;
    // Samples are addressed by world pixel, the tile number times 256 plus the pixel within the
    // tile.
    const std::int64_t px = 4095 * 256, py = 1000 * 256;
    QVERIFY(!source.sample(px, py));
    QVERIFY(!source.sample(px + 1, py));
    QVERIFY(!source.sample(px + 2, py));
    QCOMPARE(*source.sample(px + 3, py), -600.0);
    QCOMPARE(*source.sample(px + 4, py), 100.0);
    QVERIFY(!source.sample(px, py - 1)); // the tile to the north is not loaded
    // Just west of longitude 180 the eastern neighbour pixel is in column 0.
    const double lat = [&] {
        // The latitude of the middle of tile row 1000.
        const double n = std::numbers::pi * (1 - 2 * 1000.5 / 4096);
        // This inverts the Mercator row formula. Taking the middle of the row keeps the pixels
        // above and below inside tile row 1000, so only the column wrap is tested.
        return std::atan(std::sinh(n)) * 180 / std::numbers::pi;
    }();
    // One missing neighbour is enough to give no height; the loaded western pixels are not used
    // alone.
    QVERIFY(!source.height(lat, 179.99999)); // column 0 missing
    source.tiles[RealTileID{12, 0, 1000}] = east;
    // Columns wrap at 4096 * 256 pixels: the pixel after the last is column 0 of the eastern tile,
    // and pixel -1 is the last column of tile 4095.
    QCOMPARE(*source.sample(4096 * 256, py + 5), 200.0);
    QCOMPARE(*source.sample(-1, py + 5), 100.0);
    const auto h = source.height(lat, 179.99999);
    // A value strictly between 100 and 200 shows that pixels on both sides of longitude 180 were
    // blended.
    QVERIFY(h && *h > 100 && *h < 200);
    QVERIFY(!source.height(notANumber, 10));
    QVERIFY(!source.height(lat, std::numeric_limits<double>::infinity()));
}

void TestRealSceneryTerrain::heightAtPoints()
{
    const auto track = route();
    const RealSceneryTerrain t(*track, flatTiles(*track, 30), {}, 200, centre);
    // The grid's edge extends outward.
    QCOMPARE(t.height({-425, 2.5}), t.height({-325, 2.5}));
    QCOMPARE(t.height({200, 620}), t.height({200, 520}));
    // Grid points answer their own heights; on the road the road bed.
    QCOMPARE(t.height({-325 + 6.5 * 80, -520 + 6.5 * 85}), t.heights()[85 * 161 + 80]);
    // y = 4 lies between rows 80 and 81, which are both on the road bed, so blending between them
    // still gives 9.61.
    QVERIFY(std::abs(t.height({100, 4}) - 9.61) < 1e-9);
    for (const Double2 p : {Double2{notANumber, 0}, Double2{0, std::numeric_limits<double>::infinity()}, Double2{1e300, -1e300}})
        QVERIFY(std::isfinite(t.height(p)));
}

QTEST_GUILESS_MAIN(TestRealSceneryTerrain)
#include "tst_realsceneryterrain.moc"
