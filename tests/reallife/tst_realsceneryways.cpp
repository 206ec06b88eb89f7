/*
 * Checks how map lines become road, path and water strips and how points and woodland become
 * trees. wayOf turns a feature's layer and tags into a Way, addWay lays that Way over a terrain as
 * coloured triangles, and addTrees appends trees to a mesh. The tests read the result back from
 * the vertices alone, telling surfaces, edge lines and trunks apart by colour. Mesh y is height
 * and mesh z is the negated map y, so map positions change sign when they are compared with
 * vertices.
 */
#include "reallife/RealSceneryWays.h"

#include "reallife/RealSceneryTerrain.h"
#include "geometry/WorldMesh.h"

#include "SceneryFixtures.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace pm;
using scenefixture::centre;
using scenefixture::feature;
using scenefixture::route;
using RealSceneryMesh::Way;

namespace {

// The track and terrain are built once, on first use, and shared by the tests, which only read
// them. The track comes first because the terrain is built from it, and as a static it lives as
// long as the terrain.
const RealSceneryTerrain &flatTerrain()
{
    static const auto track = route();
    static const RealSceneryTerrain terrain(*track, {}, {}, 200, centre);
    return terrain;
}

int count(const WorldMesh &mesh, std::uint32_t rgb)
{
    int n = 0;
    for (const auto &v : mesh.vertices)
        n += v.rgb == rgb;
    return n;
}

bool hasVertex(const WorldMesh &mesh, float x, float z)
{
    // Compares only the ground position, to within 1 mm, so height and colour do not matter. The
    // caller passes z already negated.
    for (const auto &v : mesh.vertices)
        if (std::abs(v.x - x) < 1e-3f && std::abs(v.z - z) < 1e-3f)
            return true;
    return false;
}

} // namespace

class TestRealSceneryWays : public QObject {
    Q_OBJECT

private slots:
    void wayClasses_data();
    void wayClasses();
    void strips_data();
    void strips();
    void stripLimits();
    void mitreCorner();
    void hostilePaths();
    void trees();
};

void TestRealSceneryWays::wayClasses_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<bool>("bridge");
    QTest::addColumn<double>("width"); // 0: no way
    QTest::addColumn<bool>("arterial");
    QTest::addColumn<bool>("path");
    QTest::addColumn<bool>("water");
    QTest::newRow("trunk") << "transportation" << "trunk" << false << 10.4 << true << false << false;
    QTest::newRow("secondary bridge") << "transportation" << "secondary" << true << 8.0 << true << false << false;
    QTest::newRow("busway") << "transportation" << "busway" << false << 7.0 << true << false << false;
    QTest::newRow("living street") << "transportation" << "living_street" << false << 5.7 << false << false << false;
    QTest::newRow("track") << "transportation" << "track" << false << 3.6 << false << false << false;
    QTest::newRow("cycleway") << "transportation" << "cycleway" << false << 2.25 << false << true << false;
    QTest::newRow("unknown class") << "transportation" << "ferry" << false << 0.0 << false << false << false;
    QTest::newRow("no class") << "transportation" << "" << false << 0.0 << false << false << false;
    QTest::newRow("river") << "waterway" << "river" << false << 8.0 << false << false << true;
    // Unlike roads, a waterway without a class still becomes a way and gets a width of 2.4 m.
    QTest::newRow("waterway without class") << "waterway" << "" << false << 2.4 << false << false << true;
    // A known road class in another layer gives no way, so the layer is tested as well as the
    // class.
    QTest::newRow("other layer") << "building" << "trunk" << false << 0.0 << false << false << false;
}

void TestRealSceneryWays::wayClasses()
{
    QFETCH(QString, layer);
    QFETCH(QString, cls);
    QFETCH(bool, bridge);
    QFETCH(double, width);
    QFETCH(bool, arterial);
    QFETCH(bool, path);
    QFETCH(bool, water);
    std::vector<std::pair<QString, QString>> tags;
    if (!cls.isEmpty())
        tags.push_back({QStringLiteral("class"), cls});
    if (bridge)
        tags.push_back({QStringLiteral("brunnel"), QStringLiteral("bridge")});
    const auto way = RealSceneryMesh::wayOf(feature(layer, 2, tags, {}));
    // Zero width in the table stands for no way, in which case there are no other fields to
    // compare.
    QCOMPARE(way.has_value(), width > 0);
    if (!way)
        return;
    QCOMPARE(way->width, width);
    QCOMPARE(way->arterial, arterial);
    QCOMPARE(way->path, path);
    QCOMPARE(way->water, water);
    QCOMPARE(way->bridge, bridge);
}

void TestRealSceneryWays::strips_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("arterial");
    QTest::addColumn<bool>("path");
    QTest::addColumn<bool>("water");
    QTest::addColumn<bool>("bridge");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<double>("lift");
    QTest::addColumn<int>("edgeVertices");
    // 100 m at y = 200: 20 pieces, each two triangles and on arterials two edge lines.
    QTest::newRow("trunk") << 10.4 << true << false << false << false << 0x707681u << 0.15 << 20 * 12;
    QTest::newRow("trunk bridge") << 10.4 << true << false << false << true << 0x707681u << 0.23 << 20 * 12;
    QTest::newRow("minor") << 5.7 << false << false << false << false << 0x81858Au << 0.12 << 0;
    QTest::newRow("path") << 2.25 << false << true << false << false << 0xD8C6A9u << 0.085 << 0;
    QTest::newRow("path bridge") << 2.25 << false << true << false << true << 0xD8C6A9u << 0.23 << 0;
    // A bridge raises roads and paths to 0.23 m but not water, which stays at 0.055 m.
    QTest::newRow("water bridge") << 2.4 << false << false << true << true << 0x28A1C3u << 0.055 << 0;
}

void TestRealSceneryWays::strips()
{
    QFETCH(double, width);
    QFETCH(bool, arterial);
    QFETCH(bool, path);
    QFETCH(bool, water);
    QFETCH(bool, bridge);
    QFETCH(uint, colour);
    QFETCH(double, lift);
    QFETCH(int, edgeVertices);
    // Way is filled by position as width, water, path, bridge, arterial, which is not the order of
    // the table columns. Swapping two flags would still compile.
    const Way way{width, water, path, bridge, arterial};
    WorldMesh mesh;
    // The strip lies far from the road at y = 4, so the ground below it is level at 10 m. Its
    // farthest corner is about 207 m from the terrain centre, close enough for edge lines to be
    // drawn.
    RealSceneryMesh::addWay({{150, 200}, {250, 200}}, flatTerrain(), mesh, 1 << 30, way);
    QCOMPARE(count(mesh, colour), 20 * 6);
    QCOMPARE(count(mesh, RealSceneryMesh::edgeLineColour), edgeVertices);
    // The strip runs due east, so its extent in z is exactly its width, and the range of z over
    // its own colour measures it.
    float zLo = 1e9f, zHi = -1e9f;
    for (const auto &v : mesh.vertices) {
        if (v.rgb != colour)
            continue;
        zLo = std::min(zLo, v.z);
        zHi = std::max(zHi, v.z);
        QCOMPARE(v.y, float(10 + lift));
    }
    QVERIFY(std::abs((zHi - zLo) - width) < 1e-4);
    for (const auto &v : mesh.vertices)
        if (v.rgb == RealSceneryMesh::edgeLineColour)
            QCOMPARE(v.y, float(10 + lift + 0.026));
}

// Pieces beyond 510 m from the terrain centre (200, 4) are left out, edge lines beyond 280 m;
// the vertex limit is checked before each segment.
void TestRealSceneryWays::stripLimits()
{
    const Way trunk{10.4, false, false, false, true};
    WorldMesh far;
    // The line is 400 m long and would give 80 pieces; the distance limit leaves 22 of them.
    RealSceneryMesh::addWay({{200, 400}, {200, 800}}, flatTerrain(), far, 1 << 30, trunk);
    // Pieces end every 5 m from y = 405; the right edge lies on x = 205.2: within 510 m up to
    // y = 4 + sqrt(510^2 - 5.2^2) = 513.97, i.e. the pieces ending at 405 ... 510.
    QCOMPARE(count(far, 0x707681u), 22 * 6);
    // Edge lines up to 280 m: pieces ending at y = 405 ... 280 + 4 - no piece ends below 284.
    QCOMPARE(count(far, RealSceneryMesh::edgeLineColour), 0);

    WorldMesh limited;
    // With a limit of 1 the empty mesh lets the first 5 m segment through whole, edge lines
    // included. The mesh is then over the limit, so the second segment adds nothing. The limit can
    // therefore be passed by one segment's vertices.
    RealSceneryMesh::addWay({{150, 200}, {155, 200}, {160, 200}}, flatTerrain(), limited, 1, trunk);
    QCOMPARE(count(limited, 0x707681u), 6);
    WorldMesh none;
    RealSceneryMesh::addWay({{150, 200}, {155, 200}}, flatTerrain(), none, 0, trunk);
    QVERIFY(none.vertices.empty());
    // Segments of 0.1 m or less are skipped.
    WorldMesh tiny;
    RealSceneryMesh::addWay({{150, 200}, {150.1, 200}}, flatTerrain(), tiny, 1 << 30, trunk);
    QVERIFY(tiny.vertices.empty());
}

// A right-angle turn gets a mitre: the outer corner lies on the diagonal, half a width out on
// both axes.
void TestRealSceneryWays::mitreCorner()
{
    const Way minor{5.7, false, false, false, false};
    WorldMesh mesh;
    // The path goes east and then north, so the outer corner is to the south-east at (162.85,
    // 197.15) and the inner one at (157.15, 202.85). Each is 2.85 * sqrt(2), about 4.03 m, from
    // the turning point.
    RealSceneryMesh::addWay({{150, 200}, {160, 200}, {160, 210}}, flatTerrain(), mesh, 1 << 30, minor);
    QVERIFY(hasVertex(mesh, 160 + 2.85f, -(200 - 2.85f)));
    QVERIFY(hasVertex(mesh, 160 - 2.85f, -(200 + 2.85f)));
    // A hairpin (c = 0) keeps the segment's own normal.
    WorldMesh back;
    // The two directions almost cancel, so a mitre would reach out extremely far. The end of the
    // first segment stays square instead, 2.85 m north of x = 160.
    RealSceneryMesh::addWay({{150, 200}, {160, 200}, {150, 200.001}}, flatTerrain(), back, 1 << 30, minor);
    QVERIFY(hasVertex(back, 160, -(200 + 2.85f)));
}

void TestRealSceneryWays::hostilePaths()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Way trunk{10.4, false, false, false, true};
    // Only finite vertices are asked for, not a number of them. The second path is 2e300 m long,
    // about 4e299 pieces of 5 m, so the call must also return without stepping through them all.
    for (const auto &path : {std::vector<Double2>{{150, 200}, {nan, 200}, {160, 200}},
                             std::vector<Double2>{{-1e300, 200}, {1e300, 200}},
                             std::vector<Double2>{{150, 200}, {150, 200}, {150, 200}},
                             std::vector<Double2>{{150, 200}}, std::vector<Double2>{}}) {
        WorldMesh mesh;
        RealSceneryMesh::addWay(path, flatTerrain(), mesh, 1 << 30, trunk);
        for (const auto &v : mesh.vertices)
            QVERIFY(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
}

void TestRealSceneryWays::trees()
{
    const auto track = route();
    const Double2 rider{200, 4};
    // Tree points 6 m and 6.1 m from the road (y = 4): only the farther one stands.
    const RealMapFeature at6 = feature(QStringLiteral("poi"), 1, {}, {{{100, 10}}});
    const RealMapFeature at61 = feature(QStringLiteral("poi"), 1, {}, {{{300, 10.1}}});
    WorldMesh points;
    RealSceneryMesh::addTrees({at6, at61}, flatTerrain(), points, rider);
    QVERIFY(!points.vertices.empty());
    // The two points are at x = 100 and x = 300, so a vertex west of 250 could only come from the
    // tree that must not stand.
    for (const auto &v : points.vertices)
        QVERIFY(v.x > 250);
    int trunks = 0;
    // Trunks start 0.23 m below the ground at the tree. The upper bound of 0.62 * 15 = 9.3 m
    // limits the trunk's height above that base.
    const float base = float(flatTerrain().height({300, 10.1}) - 0.23);
    for (const auto &v : points.vertices)
        if (v.rgb == RealSceneryMesh::trunkColour) {
            ++trunks;
            QVERIFY(v.y >= base - 1e-4f && v.y <= base + 0.62f * 15 + 1e-3f);
        }
    QVERIFY(trunks > 0);

    // A woodland gets trees on the 13 m lattice, none on the road; without woodland none.
    const RealMapFeature wood = feature(QStringLiteral("landcover"), 3, {{QStringLiteral("class"), QStringLiteral("forest")}},
                                        {{{0, -100}, {400, -100}, {400, 100}, {0, 100}}});
    // The same feature goes to the terrain, which paints it as woodland cover, and to addTrees, so
    // the two agree on where the forest is.
    const RealSceneryTerrain forest(*track, {}, {wood}, 200, centre);
    WorldMesh woods;
    RealSceneryMesh::addTrees({wood}, forest, woods, rider);
    for (const auto &v : woods.vertices) {
        // The forest spans x from 0 to 400 and y from -100 to 100. The extra 10 m on each side
        // leaves room for the parts of a tree that reach beyond its trunk.
        QVERIFY(v.x >= -10 && v.x <= 410 && -v.z >= -110 && -v.z <= 110);
        if (v.rgb == RealSceneryMesh::trunkColour) // trunks (0.24 m radius) stand more than 6 m off the road
            QVERIFY(std::abs(-v.z - 4) > 6 - 0.25f);
    }
    QVERIFY(!woods.vertices.empty());
    WorldMesh bare;
    RealSceneryMesh::addTrees({}, flatTerrain(), bare, rider);
    QVERIFY(bare.vertices.empty());

    // A large forest stops at 64,000 tree vertices beyond the start, plus at most one tree.
    const RealMapFeature big = feature(QStringLiteral("landcover"), 3, {{QStringLiteral("class"), QStringLiteral("wood")}},
                                       {{{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}});
    const RealSceneryTerrain bigForest(*track, {}, {big}, 200, centre);
    WorldMesh many;
    // Starting with 1,000 vertices shows that the limit counts what this call adds, not the size
    // of the whole mesh.
    many.vertices.resize(1000);
    RealSceneryMesh::addTrees({big}, bigForest, many, rider);
    // A single point tree measures how many vertices one tree takes, so the upper bound below
    // needs no fixed number.
    WorldMesh one;
    RealSceneryMesh::addTrees({at61}, flatTerrain(), one, rider);
    // Reaching 65,000 proves that the limit ended the planting and not a lack of woodland. The
    // last tree starts below that size and is finished, so the excess stays under one tree.
    QVERIFY(many.vertices.size() >= 1000 + 64000);
    QVERIFY(many.vertices.size() < 1000 + 64000 + one.vertices.size());
}

QTEST_GUILESS_MAIN(TestRealSceneryWays)
#include "tst_realsceneryways.moc"
