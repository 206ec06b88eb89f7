/*
 * Feeds small hand-made map features to RealSceneryMesh::build and checks the snapshot that comes
 * back: its counts, texts, label, way order and split of the vertices. The helpers place, line and
 * house make the features, and built() adds the fixture track, revision 7 and the rider position,
 * then unwraps the result. Tests do not depend on one another; what they share is the track that
 * built() keeps. The cancellation test calls build itself, because built() needs a result to
 * unwrap.
 */
#include "reallife/RealSceneryBuild.h"

#include "reallife/RealSceneryWays.h"
#include "reallife/RealTrack.h"

#include "SceneryFixtures.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace pm;
using scenefixture::feature;
using scenefixture::route;

namespace {

// The fixture route runs east along y = 4 m for 400 m; with the rider at 200 m the scenery
// centre lies 90 m ahead, at (290, 4), and the rider at (200, 4).
constexpr double rider = 200;

// The position becomes a path of a single point, and the name travels as a tag.
RealMapFeature place(const QString &name, Double2 at)
{
    return feature(QStringLiteral("place"), 1, {{QStringLiteral("name"), name}}, {{at}});
}

RealMapFeature line(const QString &layer, const QString &cls, std::vector<Double2> points)
{
    return feature(layer, 2, {{QStringLiteral("class"), cls}}, {std::move(points)});
}

// (x, y) is the corner with the lowest coordinates of a 10 m square. The ring is left open: the
// first point is not repeated at the end.
RealMapFeature house(double x, double y)
{
    return feature(QStringLiteral("building"), 3, {}, {{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}}});
}

// The defaults describe a complete map without terrain tiles. fields() expects the fixed revision
// 7 passed below.
RealScenerySnapshot built(const std::vector<RealMapFeature> &features, bool map = true, bool missing = false,
                          const std::map<RealTileID, RealHeightTile> &elevations = {})
{
    // Static, so the route is made once, on the first call, and reused by the later ones.
    static const auto track = route();
    auto snapshot = RealSceneryMesh::build(*track, features, elevations, map, missing, 7, rider);
    // A cancelled build returns no value, so only calls without a stop flag may go through this
    // helper.
    Q_ASSERT(snapshot);
    return std::move(*snapshot);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data supplies the rows
// for the slot with the same name without that ending.
class TestRealSceneryBuild : public QObject {
    Q_OBJECT

private slots:
    void fields();
    void description_data();
    void description();
    void areaLabel_data();
    void areaLabel();
    void wayOrder();
    void mapRoadCap();
    void buildings();
    void cancelled();
};

void TestRealSceneryBuild::fields()
{
    const RealScenerySnapshot s = built({house(250, 100)}, true, true);
    // route() is called anew here, so this also needs two calls to agree on the id.
    QCOMPARE(s.trackID, route()->id());
    QCOMPARE(s.revision, 7);
    QVERIFY(s.partial);
    QCOMPARE(s.buildingCount, 1);
    // No terrain tiles: the fine grid alone, no ways; the building follows.
    QCOMPARE(s.shadowStart, 160 * 160 * 6);
    // shadowStart is 153,600: 160 × 160 cells of two triangles, six vertices a cell. Whatever lies
    // beyond that index was added by the house.
    QVERIFY(int(s.context.vertices.size()) > s.shadowStart);
    for (const auto &v : s.context.vertices)
        QCOMPARE(int(v.joint), 0);
}

// The text joins two independent parts: which sources are present, and whether something is
// missing. The rows cover both parts without trying the case of no source at all.
void TestRealSceneryBuild::description_data()
{
    QTest::addColumn<bool>("map");
    QTest::addColumn<bool>("elevation");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("text");
    QTest::newRow("map only") << true << false << false << "Map only";
    QTest::newRow("map only, partial") << true << false << true << QString::fromUtf8("Map only \u00b7 partial");
    QTest::newRow("map and terrain") << true << true << false << "Map + terrain";
    QTest::newRow("terrain only, partial") << false << true << true << QString::fromUtf8("Terrain only \u00b7 partial");
}

void TestRealSceneryBuild::description()
{
    QFETCH(bool, map);
    QFETCH(bool, elevation);
    QFETCH(bool, missing);
    QFETCH(QString, text);
    std::map<RealTileID, RealHeightTile> tiles;
    if (elevation)
        tiles[RealTileID{12, 0, 0}] = RealHeightTile{}; // far away: no heights, but present
    const RealScenerySnapshot s = built({}, map, missing, tiles);
    QCOMPARE(s.description, text);
    // Only the missing argument makes a snapshot partial. Lacking terrain does not: the "map only"
    // row expects false.
    QCOMPARE(s.partial, missing);
}

// The 1500 m limit is exclusive and counts from the rider, not from the scenery centre. The first
// place is 1499 m from the rider but about 1501.7 m from the centre, 90 m further east, and it
// must still give a label.
void TestRealSceneryBuild::areaLabel_data()
{
    QTest::addColumn<double>("north"); // the place's distance north of the rider
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label"); // null: none
    QTest::newRow("1499 m") << 1499.0 << "Moorby" << "Moorby";
    QTest::newRow("1500 m") << 1500.0 << "Moorby" << QString();
    // Long names are cut to 48 characters, not rejected.
    QTest::newRow("60 characters") << 10.0 << QString(60, QLatin1Char('a')) << QString(48, QLatin1Char('a'));
    QTest::newRow("empty name") << 10.0 << "" << QString();
}

void TestRealSceneryBuild::areaLabel()
{
    QFETCH(double, north);
    QFETCH(QString, name);
    QFETCH(QString, label);
    const RealScenerySnapshot s = built({place(name, {200, 4 + north})});
    // A null label column stands for "no label expected", so the test asks isNull() and not
    // isEmpty().
    QCOMPARE(s.areaLabel.has_value(), !label.isNull());
    if (s.areaLabel)
        QCOMPARE(*s.areaLabel, label);
    // The nearer of two places wins; on a tie the earlier.
    const RealScenerySnapshot two = built({place(QStringLiteral("Far"), {200, 504}), place(QStringLiteral("Near"), {200, 104}),
                                           place(QStringLiteral("Tie"), {200, 104})});
    // Near and Tie are both 100 m from the rider and Far is 500 m away. Far comes first in the
    // input, so input order decides only between the two equal ones.
    QCOMPARE(*two.areaLabel, QStringLiteral("Near"));
}

// Ways are drawn nearest first, paths with a 110,000 m² penalty; water never reaches the map.
void TestRealSceneryBuild::wayOrder()
{
    // The lines run from x = 180 to 220, so their nearest point is straight north of the rider at
    // x = 200. Squared distances: the path 20² + 110,000 = 110,400, the road 330² = 108,900, the
    // nearer road 300² = 90,000. That puts the footway last although it is the closest.
    const RealMapFeature path = line(QStringLiteral("transportation"), QStringLiteral("footway"), {{180, 24}, {220, 24}});
    const RealMapFeature road = line(QStringLiteral("transportation"), QStringLiteral("minor"), {{180, 334}, {220, 334}});
    const RealMapFeature nearer = line(QStringLiteral("transportation"), QStringLiteral("minor"), {{180, 304}, {220, 304}});
    const RealMapFeature river = line(QStringLiteral("waterway"), QStringLiteral("river"), {{180, 100}, {220, 100}});
    const RealMapFeature ferry = line(QStringLiteral("transportation"), QStringLiteral("ferry"), {{180, 50}, {220, 50}});
    const RealScenerySnapshot s = built({path, road, river, ferry, nearer});
    // Five features go in; the river and the ferry are left out of the map.
    QCOMPARE(int(s.mapRoads.size()), 3);
    QCOMPARE(s.mapRoads[0].front().y, 304.0);
    QCOMPARE(s.mapRoads[1].front().y, 334.0); // 330² < 20² + 110,000
    QCOMPARE(s.mapRoads[2].front().y, 24.0);
    // Ways add their vertices to the part before shadowStart, so the index moves past the bare
    // grid.
    QVERIFY(s.shadowStart > 160 * 160 * 6);
    // The river is missing from mapRoads but must still be drawn, as water-coloured vertices among
    // the ground.
    int water = 0;
    for (int i = 0; i < s.shadowStart; ++i)
        water += s.context.vertices[size_t(i)].rgb == RealSceneryMesh::waterColour;
    QVERIFY(water > 0);
}

void TestRealSceneryBuild::mapRoadCap()
{
    std::vector<RealMapFeature> features;
    // 310 separate half-metre pieces, starting 1 m apart from x = 200 to 509, are ten more than
    // the cap of 300.
    for (int k = 0; k < 310; ++k)
        features.push_back(line(QStringLiteral("transportation"), QStringLiteral("service"),
                                {{200.0 + k, 100}, {200.5 + k, 100}}));
    // A feature far outside the 520 m square is not retained.
    features.push_back(line(QStringLiteral("transportation"), QStringLiteral("service"), {{900, 100}, {950, 100}}));
    const RealScenerySnapshot s = built(features);
    QCOMPARE(int(s.mapRoads.size()), 300);
    // The near pieces start at x = 509 at most, so a start at 900 could only be the far feature.
    for (const auto &road : s.mapRoads)
        QVERIFY(road.front().x < 900);
}

void TestRealSceneryBuild::buildings()
{
    // Identical first rings give one building; a refused outline (too near the road) counts none.
    const RealScenerySnapshot s = built({house(250, 100), house(250, 100), house(250, 5), house(300, 100)});
    // The second house repeats the first, and the third begins 1 m from the road line at y = 4.
    // The houses at x = 250 and x = 300 remain.
    QCOMPARE(s.buildingCount, 2);
    // Trees and buildings come after shadowStart: woodland trees add to the casters.
    const RealMapFeature wood = feature(QStringLiteral("landcover"), 3, {{QStringLiteral("class"), QStringLiteral("wood")}},
                                        {{{100, 100}, {300, 100}, {300, 300}, {100, 300}}});
    const RealScenerySnapshot trees = built({wood});
    QCOMPARE(trees.buildingCount, 0);
    // The wood leaves the ground part at its bare size, so the extra vertices checked next are the
    // trees.
    QCOMPARE(trees.shadowStart, 160 * 160 * 6);
    QVERIFY(int(trees.context.vertices.size()) > trees.shadowStart);
}

void TestRealSceneryBuild::cancelled()
{
    const auto track = route();
    // The flag is set before the call, so the result does not depend on timing.
    std::atomic<bool> stop{true};
    QVERIFY(!RealSceneryMesh::build(*track, {house(250, 100)}, {}, true, false, 1, rider, &stop));
    // The counterpart: passing a flag that stays false must not stop the build.
    std::atomic<bool> go{false};
    QVERIFY(RealSceneryMesh::build(*track, {house(250, 100)}, {}, true, false, 1, rider, &go));
}

// Runs on QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRealSceneryBuild)
#include "tst_realscenerybuild.moc"
