/*
 * Draws one building at a time with RealSceneryMesh::addBuilding and judges it by the vertices it
 * leaves behind: their colours, material bits, heights and roof area. building() makes the
 * feature, and draw() adds a terrain without elevation tiles, a viewing distance and a vertex
 * budget, then returns the mesh with what is left of the budget. Several tests rely on the mesh
 * order, walls first and roof last. draw() and groundAt() build their terrains from equal
 * arguments, so expected heights can be compared exactly.
 */
#include "reallife/RealSceneryBuildings.h"

#include "reallife/RealSceneryTerrain.h"
#include "geometry/WorldMesh.h"

#include "SceneryFixtures.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numbers>

using namespace pm;
using scenefixture::centre;
using scenefixture::route;

namespace {

// A null string leaves its tag out altogether, which is how the tests ask for defaults. The first
// ring is the outline; further rings are courtyards.
RealMapFeature building(std::vector<std::vector<Double2>> rings, const QString &height = {}, const QString &minHeight = {},
                        const QString &colour = {})
{
    RealMapFeature f;
    f.layer = QStringLiteral("building");
    f.kind = 3;
    if (!height.isNull())
        f.tags.push_back({QStringLiteral("render_height"), height});
    if (!minHeight.isNull())
        f.tags.push_back({QStringLiteral("render_min_height"), minHeight});
    if (!colour.isNull())
        f.tags.push_back({QStringLiteral("colour"), colour});
    f.paths = std::move(rings);
    // The bounds start inverted, so the first finite point sets both corners. Without points they
    // stay inverted.
    f.lo = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    f.hi = {-f.lo.x, -f.lo.y};
    for (const auto &ring : f.paths)
        for (const Double2 &p : ring) {
            // std::min and std::max return their first argument when a comparison fails, so a NaN
            // coordinate leaves the bounds unchanged. The NaN in hostileOutlines() therefore shows
            // in the ring but not in lo and hi.
            f.lo = {std::min(f.lo.x, p.x), std::min(f.lo.y, p.y)};
            f.hi = {std::max(f.hi.x, p.x), std::max(f.hi.y, p.y)};
        }
    return f;
}

// Runs anticlockwise with y pointing north, when x0 < x1 and y0 < y1, and leaves the ring open.
std::vector<Double2> rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Centred on (150, 150), far from the road at y = 4. k stops before points, so the ring holds
// exactly that many points and does not repeat the first.
std::vector<Double2> circle(int points, double radius)
{
    std::vector<Double2> ring;
    for (int k = 0; k < points; ++k) {
        const double a = 2 * std::numbers::pi * k / points;
        ring.push_back({150 + radius * std::cos(a), 150 + radius * std::sin(a)});
    }
    return ring;
}

// The outcome of one addBuilding call; budget holds what remains after it, not what was spent.
struct Drawn {
    bool drawn = false;
    WorldMesh mesh;
    int budget = 0;
};

// The default distance of 200 m is beyond the range of modelled doors and windows, so walls come
// out as plain quads with the shader-window material. colours() and courtyard() count on that.
Drawn draw(const RealMapFeature &f, double distance = 200, int budget = 90000)
{
    static const auto track = route();
    static const RealSceneryTerrain terrain(*track, {}, {}, 200, centre);
    Drawn d;
    d.budget = budget;
    d.drawn = RealSceneryMesh::addBuilding(f, terrain, d.budget, d.mesh, distance);
    return d;
}

// Gives the ground under a point as draw() sees it; the terrain arguments here must stay the same
// as there.
double groundAt(Double2 p)
{
    static const auto track = route();
    static const RealSceneryTerrain terrain(*track, {}, {}, 200, centre);
    return terrain.height(p);
}

// The default mask compares the 24-bit colour and ignores the material in the top byte. With the
// mask 0xFF000000 the material alone is compared, whatever the wall colour.
int countColour(const WorldMesh &mesh, std::uint32_t rgb, std::uint32_t mask = 0xFFFFFF)
{
    int n = 0;
    for (const auto &v : mesh.vertices)
        n += (v.rgb & mask) == rgb;
    return n;
}

// Height is y in the mesh. An empty mesh gives the start value -1e9, so callers check first that
// something was drawn.
float highest(const WorldMesh &mesh)
{
    float h = -1e9f;
    for (const auto &v : mesh.vertices)
        h = std::max(h, v.y);
    return h;
}

float lowest(const WorldMesh &mesh)
{
    float h = 1e9f;
    for (const auto &v : mesh.vertices)
        h = std::min(h, v.y);
    return h;
}

} // namespace

class TestRealSceneryBuildings : public QObject {
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void roadClearance();
    void colours_data();
    void colours();
    void facades_data();
    void facades();
    void courtyard();
    void budget();
    void hostileOutlines();
};

// Limits are tried from both sides. A missing or unaccepted height text, " 12" included, falls
// back to 3 m, whereas "inf" and "nan" refuse the building. The width column has no effect on the
// circles and the two-point ring.
void TestRealSceneryBuildings::refusals_data()
{
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("minHeight");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("top"); // above the ground; negative: refused
    QTest::newRow("defaults") << QString() << QString() << 4 << 10.0 << 3.0;
    QTest::newRow("height not a number text") << "tall" << QString() << 4 << 10.0 << 3.0;
    QTest::newRow("height with a blank") << " 12" << QString() << 4 << 10.0 << 3.0;
    QTest::newRow("height infinite") << "inf" << QString() << 4 << 10.0 << -1.0;
    QTest::newRow("height nan") << "nan" << QString() << 4 << 10.0 << -1.0;
    // With the minimum at the height no wall would remain. A negative minimum, in the next row,
    // does not shift the top: it stays 5 m above the ground.
    QTest::newRow("minimum equals height") << "5" << "5" << 4 << 10.0 << -1.0;
    QTest::newRow("negative minimum") << "5" << "-3" << 4 << 10.0 << 5.0;
    // 1000 m is still accepted; the limit is inclusive, as is the one of 720 points.
    QTest::newRow("height 1000") << "1000" << QString() << 4 << 10.0 << 1000.0;
    QTest::newRow("height 1000.5") << "1000.5" << QString() << 4 << 10.0 << -1.0;
    QTest::newRow("720 points") << "6" << QString() << 720 << 0.0 << 6.0;
    QTest::newRow("721 points") << "6" << QString() << 721 << 0.0 << -1.0;
    QTest::newRow("2 points") << "6" << QString() << 2 << 10.0 << -1.0;
    // The rectangle is 10 m long, so these two rows cover 5.5 m² and 5.6 m², on either side of the
    // smallest outline drawn.
    QTest::newRow("0.55 m wide") << "6" << QString() << 4 << 0.55 << -1.0;
    QTest::newRow("0.56 m wide") << "6" << QString() << 4 << 0.56 << 6.0;
}

void TestRealSceneryBuildings::refusals()
{
    QFETCH(QString, height);
    QFETCH(QString, minHeight);
    QFETCH(int, points);
    QFETCH(double, width);
    QFETCH(double, top);
    std::vector<Double2> ring;
    if (points == 4)
        ring = rect(0, 150, width, 160);
    else if (points == 2)
        ring = {{150, 150}, {160, 160}};
    else
        ring = circle(points, 10);
    const Drawn d = draw(building({ring}, height, minHeight));
    QCOMPARE(d.drawn, top >= 0);
    if (top < 0) {
        // A refused building must leave nothing behind in the mesh, which in real use is shared
        // with other scenery.
        QVERIFY(d.mesh.vertices.empty());
        return;
    }
    // The fixture's ground is 10 m high here, so the default height of 3 m puts the roof at 13.
    QCOMPARE(highest(d.mesh), float(10 + top));
}

// The road runs along y = 4 m; ground-level outlines keep 4 m from it.
void TestRealSceneryBuildings::roadClearance()
{
    // 7.95 - 4 = 3.95 m is too close to the road; 8.05 below leaves 4.05 m and is drawn.
    const auto near = rect(100, 7.95, 110, 40);
    QVERIFY(!draw(building({near})).drawn);
    QVERIFY(draw(building({rect(100, 8.05, 110, 40)})).drawn);
    // Centre nearer than 3.9 m with the outline far: a ring around the road.
    const Drawn raised = draw(building({near}, QStringLiteral("12"), QStringLiteral("5")));
    // The outline refused above is accepted once its minimum height lifts it off the ground.
    QVERIFY(raised.drawn);
    // One ground height, taken at the middle of the outline, serves the whole building. Both tags
    // count from it: the walls run from g + 5 to g + 12, so they are 7 m high and not 12.
    const double g = groundAt({105, (7.95 + 40) / 2});
    QCOMPARE(lowest(raised.mesh), float(g + 5));
    QCOMPARE(highest(raised.mesh), float(g + 12));
}

void TestRealSceneryBuildings::colours_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("height");
    QTest::addColumn<uint>("wall");
    QTest::addColumn<uint>("roof");
    // lo = (100, 100): r = 5400, palette 5400 mod 8 = 0, and 5400 is divisible by 3.
    QTest::newRow("tag colour") << "#12ab9F" << "3" << 0x12AB9Fu << 0xA65745u;
    // A colour tag counts only as # followed by six hexadecimal digits. Other texts fall back to
    // the palette entry picked by the corner. The roof is the same in the first four rows, so the
    // tag does not reach it.
    QTest::newRow("six characters") << "12ab9F" << "3" << 0xFFE6BEu << 0xA65745u;
    QTest::newRow("seven without hash") << "x12ab9F" << "3" << 0xFFE6BEu << 0xA65745u;
    QTest::newRow("not hexadecimal") << "#12ab9G" << "3" << 0xFFE6BEu << 0xA65745u;
    // The corner is unchanged, so the different roof colour comes from the height of 15 m alone.
    QTest::newRow("tall roof") << QString() << "15" << 0xFFE6BEu << 0x778698u;
}

void TestRealSceneryBuildings::colours()
{
    QFETCH(QString, colour);
    QFETCH(QString, height);
    QFETCH(uint, wall);
    QFETCH(uint, roof);
    const Drawn d = draw(building({rect(100, 100, 110, 110)}, height, QString(), colour));
    QVERIFY(d.drawn);
    // The first vertex belongs to a wall and the last to the roof. Walls carry the shader-window
    // material in the top byte at this distance; the roof has none.
    QCOMPARE(d.mesh.vertices.front().rgb, wall | RealSceneryMesh::shaderWindowsMaterial);
    QCOMPARE(d.mesh.vertices.back().rgb, roof);
    // An odd corner: r = 31 * 101 + 23 * 100 = 5431: palette 7, not divisible by 3.
    const Drawn other = draw(building({rect(101, 100, 110, 110)}));
    QCOMPARE(other.mesh.vertices.front().rgb, 0xF5EBD5u | RealSceneryMesh::shaderWindowsMaterial);
    // This building has the default height of 3 m, so its roof differs from the one above because
    // of r and not because of the height.
    QCOMPARE(other.mesh.vertices.back().rgb, 0x637386u);
}

void TestRealSceneryBuildings::facades_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("depth");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("minHeight");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("doors");
    QTest::addColumn<int>("windows"); // window vertices; -1: not checked
    QTest::addColumn<bool>("glass");
    QTest::addColumn<int>("plainWalls");
    // The door limit lies between 7.0 and 7.1 m of wall. Only the two long walls reach it, hence
    // two doors and not four.
    QTest::newRow("7.0 m wall: no door") << 7.0 << 2.0 << "6" << QString() << 50.0 << 0 << -1 << true << 0;
    QTest::newRow("7.1 m walls: a door each") << 7.1 << 2.0 << "6" << QString() << 50.0 << 2 << -1 << true << 0;
    // 144 vertices are 24 quads of six. That fits three columns by three storeys on a 9 m wall
    // with the door taking one place, 8 windows, and one column on a 3 m wall, 3 windows: 2 × (8 +
    // 3) + 2 doors = 24.
    QTest::newRow("69 m: glass and sills") << 9.0 << 3.0 << "10" << QString() << 69.0 << 2 << 144 << true << 0;
    QTest::newRow("70 m: no glass") << 9.0 << 3.0 << "10" << QString() << 70.0 << 2 << 144 << false << 0;
    QTest::newRow("156 m: shader windows") << 9.0 << 3.0 << "10" << QString() << 156.0 << 0 << 0 << false << 4;
    // Too low a wall gets no modelled windows even at 10 m distance.
    QTest::newRow("2.6 m high: shader windows") << 9.0 << 3.0 << "2.6" << QString() << 10.0 << 0 << 0 << false << 4;
    // The wall is 4 - 1.1 = 2.9 m high, enough for one storey: 2 × (2 + 1) windows and 2 doors
    // make 8 quads, 48 vertices.
    QTest::newRow("2.9 m wall above 1.1 m: one storey") << 9.0 << 3.0 << "4" << "1.1" << 100.0 << 2 << 48 << false << 0;
    // The 1.6 m walls stay plain and the long ones keep 8 windows and a door each: 18 quads, 108
    // vertices.
    QTest::newRow("short walls are plain") << 9.0 << 1.6 << "10" << QString() << 100.0 << 2 << 108 << false << 2;
}

void TestRealSceneryBuildings::facades()
{
    QFETCH(double, length);
    QFETCH(double, depth);
    QFETCH(QString, height);
    QFETCH(QString, minHeight);
    QFETCH(double, distance);
    QFETCH(int, doors);
    QFETCH(int, windows);
    QFETCH(bool, glass);
    QFETCH(int, plainWalls);
    const Drawn d = draw(building({rect(100, 100, 100 + length, 100 + depth)}, height, minHeight), distance);
    QVERIFY(d.drawn);
    // Must give the very float that addBuilding stores, because the loop below compares with ==. A
    // null minimum converts to 0.
    const float base = float(groundAt({100 + length / 2, 100 + depth / 2}) + std::max(0.0, minHeight.toDouble()));
    // Doors share their colour with windows and are told apart by vertices exactly at the base.
    // For the same reason the windows column includes the door vertices.
    int doorVertices = 0;
    for (const auto &v : d.mesh.vertices)
        doorVertices += (v.rgb & 0xFFFFFF) == RealSceneryMesh::windowColour && v.y == base;
    QCOMPARE(doorVertices, doors * 3); // each door has three corners at the base
    if (windows >= 0)
        QCOMPARE(countColour(d.mesh, RealSceneryMesh::windowColour), windows);
    QCOMPARE(countColour(d.mesh, RealSceneryMesh::glassColour) > 0, glass);
    QCOMPARE(countColour(d.mesh, RealSceneryMesh::sillColour) > 0, glass);
    // A plain wall is a single quad, six vertices, marked by its material.
    QCOMPARE(countColour(d.mesh, RealSceneryMesh::shaderWindowsMaterial, 0xFF000000), plainWalls * 6);
}

void TestRealSceneryBuildings::courtyard()
{
    const RealMapFeature f = building({rect(100, 100, 120, 120), rect(105, 105, 115, 115)});
    const Drawn d = draw(f);
    QVERIFY(d.drawn);
    // Four outer walls and four facing the courtyard, six vertices each.
    QCOMPARE(countColour(d.mesh, RealSceneryMesh::shaderWindowsMaterial, 0xFF000000), 8 * 6);
    // The roof covers the ring between the courtyard and the outline: 400 - 100 m².
    double area = 0;
    // The roof starts after the 48 wall vertices. The sum takes half the cross product of two
    // edges in the x-z plane; abs() makes it independent of the winding.
    for (size_t i = 8 * 6; i + 2 < d.mesh.vertices.size(); i += 3) {
        const auto &a = d.mesh.vertices[i], &b = d.mesh.vertices[i + 1], &c = d.mesh.vertices[i + 2];
        area += std::abs((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / 2;
    }
    QVERIFY(std::abs(area - 300) < 1e-3);
    // No roof triangle has its centre in the courtyard.
    for (size_t i = 8 * 6; i + 2 < d.mesh.vertices.size(); i += 3) {
        const double cx = (d.mesh.vertices[i].x + d.mesh.vertices[i + 1].x + d.mesh.vertices[i + 2].x) / 3;
        // Mesh z is map y negated, so the sign is turned back before comparing with the courtyard.
        // The limits are drawn in by 1 cm for float rounding.
        const double cy = -(d.mesh.vertices[i].z + d.mesh.vertices[i + 1].z + d.mesh.vertices[i + 2].z) / 3;
        QVERIFY(!(cx > 105.01 && cx < 114.99 && cy > 105.01 && cy < 114.99));
    }
}

// Facades stop 18 vertices short of the shared budget; an exhausted budget leaves plain walls.
void TestRealSceneryBuildings::budget()
{
    const RealMapFeature f = building({rect(100, 100, 130, 110)}, QStringLiteral("30"));
    const Drawn full = draw(f, 50);
    // draw() starts with 90,000, so the difference is what the facades used. Over 1000 means that
    // the 300 below cannot cover the same detail.
    const int spent = 90000 - full.budget;
    QVERIFY(spent > 1000);
    const Drawn tight = draw(f, 50, 300);
    // Some detail was paid for, and the budget never went below zero; the next check shows that at
    // least one wall fell back to plain.
    QVERIFY(tight.budget >= 0 && tight.budget < 300);
    QCOMPARE(countColour(tight.mesh, RealSceneryMesh::shaderWindowsMaterial, 0xFF000000) > 0, true);
    const Drawn none = draw(f, 50, 23);
    // The four plain walls are drawn although only 23 vertices remain, and the budget is
    // untouched: plain walls are not charged to it.
    QCOMPARE(none.budget, 23);
    QCOMPARE(countColour(none.mesh, RealSceneryMesh::shaderWindowsMaterial, 0xFF000000), 4 * 6);
}

void TestRealSceneryBuildings::hostileOutlines()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(!draw(building({{{150, 150}, {nan, 160}, {160, 160}}})).drawn);
    // Three equal points enclose no area.
    QVERIFY(!draw(building({{{150, 150}, {150, 150}, {150, 150}}})).drawn);
    // A crossing outline, coordinates far beyond the range of float, and an edge of 5 cm. Whether
    // they are drawn is left open; what is drawn must have finite coordinates. The distance of 20
    // m asks for full facade detail.
    for (const auto &ring : {std::vector<Double2>{{150, 150}, {160, 160}, {160, 150}, {150, 160}},
                             std::vector<Double2>{{-1e300, 150}, {1e300, 150}, {0, 1e300}},
                             std::vector<Double2>{{150, 150}, {150.05, 150}, {160, 160}, {150, 160}}}) {
        const Drawn d = draw(building({ring}, QStringLiteral("8")), 20);
        for (const auto &v : d.mesh.vertices)
            QVERIFY(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
}

QTEST_GUILESS_MAIN(TestRealSceneryBuildings)
#include "tst_realscenerybuildings.moc"
