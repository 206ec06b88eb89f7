/*
 * Checks the meshes of the road, built in blocks of 100 m along a route, and how a ride world made
 * from a route uses them. The test routes are flat and run due east along z = 0, so a vertex's x
 * is its distance along the route, its z the distance from the centre line and its y a plain
 * height around 10. A block's vertices hold the road first and then, in one block of a route, the
 * gantry at its end.
 */
#include "reallife/RealTrackRoad.h"

#include "TrackFixtures.h"

#include "ride/RideWorld.h"
#include "scene/Landscape.h"

#include <QTest>

using namespace pm;

namespace {

// A straight flat route heading east (+x), length metres long, samples 4 m apart (or less).
std::shared_ptr<const RealTrack> eastRoute(double length)
{
    // Rounding up keeps the samples at most 4 m apart while they still end exactly at the length:
    // 250 m gives 63 steps of about 3.97 m, 300 m gives 75 steps of 4 m.
    const int steps = int(std::ceil(length / 4));
    const double spacing = length / steps;
    auto samples = trackfixture::eastward(steps + 1, spacing, [](int) { return 10.0; });
    return RealTrack::make(QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("fedcba9876543210fedcba9876543210"),
                           QStringLiteral("East"), QString(), length, TrackMap(53.5, 10), std::move(samples));
}

// Looks at the road vertices only, so a gantry in the block cannot affect the width. It holds only
// for routes along z = 0.
float maxLateral(const RoadBlockMesh &block)
{
    float most = 0;
    for (int i = 0; i < block.roadVertexCount; ++i)
        most = std::max(most, std::abs(block.mesh.vertices[size_t(i)].z));
    return most;
}

} // namespace

class TestRealTrackRoad : public QObject {
    Q_OBJECT

private slots:
    void blockCover();
    void gantryBlock_data();
    void gantryBlock();
    void centreDashes();
    void verges();
    void routeWorldBlocks();
};

void TestRealTrackRoad::blockCover()
{
    auto route = eastRoute(250);
    const auto block0 = roadBlockVertices(0, *route, false);
    QCOMPARE(block0.roadVertexCount, int(block0.mesh.vertices.size())); // no gantry
    // 100 steps along the block, 38 triangles in each, three vertices per triangle. With verges
    // there are 46 triangles per step, as gantryBlock checks.
    QCOMPARE(block0.roadVertexCount, 100 * 38 * 3);
    float lo = 1e9f, hi = -1e9f;
    for (const auto &v : block0.mesh.vertices) {
        lo = std::min(lo, v.x);
        hi = std::max(hi, v.x);
        QCOMPARE(v.joint, std::int8_t(0));
        QVERIFY(v.normal[1] > 0); // faced upwards
    }
    QCOMPARE(lo, 0.0f);
    QCOMPARE(hi, 100.0f);
    // Block 2 goes on straight beyond the end at 250 m.
    const auto block2 = roadBlockVertices(2, *route, false);
    hi = -1e9f;
    for (int i = 0; i < block2.roadVertexCount; ++i)
        hi = std::max(hi, block2.mesh.vertices[size_t(i)].x);
    QCOMPARE(hi, 300.0f);
    // The extension past the end keeps the height of the flat route.
    QCOMPARE(block2.mesh.vertices.front().y, 10.0f);
}

void TestRealTrackRoad::gantryBlock_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<int>("block");
    QTest::addColumn<bool>("gantry");
    QTest::newRow("250 m, block 0") << 250.0 << 0 << false;
    QTest::newRow("250 m, block 2") << 250.0 << 2 << true;
    // An end that falls on a block boundary belongs to the block that starts there: 300 / 100 = 3,
    // so block 2, which ends at 300 m, has no gantry.
    QTest::newRow("300 m, block 2") << 300.0 << 2 << false;
    QTest::newRow("300 m, block 3") << 300.0 << 3 << true;
}

void TestRealTrackRoad::gantryBlock()
{
    QFETCH(double, length);
    QFETCH(int, block);
    QFETCH(bool, gantry);
    auto route = eastRoute(length);
    const auto mesh = roadBlockVertices(block, *route, true);
    QCOMPARE(mesh.roadVertexCount, 100 * 46 * 3);
    // Whatever follows the road vertices is the gantry, so a larger total means that one was
    // built.
    QCOMPARE(int(mesh.mesh.vertices.size()) > mesh.roadVertexCount, gantry);
    if (gantry) {
        // The gantry stands at the route's end.
        float lo = 1e9f, hi = -1e9f;
        for (size_t i = size_t(mesh.roadVertexCount); i < mesh.mesh.vertices.size(); ++i) {
            lo = std::min(lo, mesh.mesh.vertices[i].x);
            hi = std::max(hi, mesh.mesh.vertices[i].x);
        }
        QVERIFY(lo < float(length) + 0.01f && hi > float(length) - 0.01f);
        QVERIFY(hi - lo < 5);
    }
}

void TestRealTrackRoad::centreDashes()
{
    auto route = eastRoute(250);
    const auto block = roadBlockVertices(0, *route, false);
    const size_t perStep = 38 * 3;
    for (int step : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) {
        const std::uint32_t colour = block.mesh.vertices[size_t(step) * perStep].rgb;
        // The first vertex of each step shows the centre line's colour. Steps 0 to 2 are a dash
        // and 3 to 7 a gap, and the pattern starts again at step 8; twelve steps reach into the
        // second gap.
        const bool dash = step % 8 <= 2;
        QCOMPARE(colour, dash ? 0xFFE69Fu : 0x656E79u);
    }
}

void TestRealTrackRoad::verges()
{
    auto route = eastRoute(250);
    // Block 1 covers 100 to 200 m, clear of both route ends and of the gantry, so the numbers here
    // describe the road and its verges alone.
    QVERIFY(qAbs(maxLateral(roadBlockVertices(1, *route, false)) - 4.68f) < 1e-4f);
    const auto wide = roadBlockVertices(1, *route, true);
    QVERIFY(qAbs(maxLateral(wide) - 80) < 1e-3f);
    float lowest = 0;
    for (const auto &v : wide.mesh.vertices)
        lowest = std::min(lowest, v.y - 10);
    QVERIFY(qAbs(lowest + 8.2f) < 1e-4f);
}

// A route world's blocks are its road blocks with verges, the gantry casting shadows; the
// scene's own builder leaves route worlds to them.
void TestRealTrackRoad::routeWorldBlocks()
{
    // The end at 252 m lies in block 2, so the loop below sees one block without a gantry and one
    // with it.
    auto route = eastRoute(252);
    const RideWorld world = RideWorld::route(route);
    QVERIFY(world.isRoute());
    for (int block : {0, 2}) {
        const WorldBlock b = routeWorldBlock(block, world);
        const RoadBlockMesh road = roadBlockVertices(block, *route, true);
        // Vertices from casterStart on cast shadows. In block 0 it equals the vertex count, so
        // nothing does.
        QCOMPARE(b.casterStart, road.roadVertexCount);
        QVERIFY(b.mesh.vertices == road.mesh.vertices);
        QVERIFY(!b.mesh.vertices.empty());
        QVERIFY(Landscape::buildBlock(block, world).mesh.vertices.empty());
    }
    // A block far past the route and a world that is not a route both give an empty mesh rather
    // than an error.
    QVERIFY(routeWorldBlock(std::int64_t(1) << 40, world).mesh.vertices.empty());
    QVERIFY(routeWorldBlock(0, *RideWorld::initRawValue(QStringLiteral("vuraz"))).mesh.vertices.empty());
    // The backdrop of a route: the 8 km square 55 m below its lowest point.
    const WorldMesh back = Landscape::backdrop(world);
    QCOMPARE(int(back.size()), 6);
    QCOMPARE(back.vertices[0].y, 10.0f - 55.0f);
    QCOMPARE(int(back.vertices[0].joint), 1);
}

QTEST_GUILESS_MAIN(TestRealTrackRoad)
#include "tst_realtrackroad.moc"
