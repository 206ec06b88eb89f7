/*
 * Runs the landscape prop builders on empty meshes and checks what they append: vertex counts,
 * colours and extents. A table drives each listed builder through one shared test, which also
 * compares the random generator's state before and after, since props drawn from one sequence
 * depend on how many draws the earlier ones took. The remaining tests look closer at single props,
 * often by cutting out a fixed range of vertices. They therefore rely on the order in which a
 * builder appends its parts, and reordering those parts breaks them even if the prop looks the
 * same.
 */
#include "geometry/LandscapeProps.h"

#include <QTest>

#include <cmath>
#include <functional>

using namespace pm;

namespace {

// A straight road heading along -z at the origin.
RoadFrame straightRoad()
{
    // With y up, right is tangent x up: (0, 0, -1) x (0, 1, 0) = (1, 0, 0). A rider on this road
    // comes from +z, so faces turned to the rider have the larger z.
    RoadFrame r;
    r.position = {0, 0, 0};
    r.tangent = {0, 0, -1};
    r.right = {1, 0, 0};
    return r;
}

struct Bounds
{
    // The box starts inside out, so the first vertex sets both ends on each axis. An empty mesh
    // returns it unchanged, with lo above hi.
    float lo[3] = {1e9f, 1e9f, 1e9f};
    float hi[3] = {-1e9f, -1e9f, -1e9f};
};

Bounds bounds(const WorldMesh &m, std::size_t from = 0)
{
    Bounds b;
    for (std::size_t i = from; i < m.size(); ++i) {
        const WorldVertex &v = m.vertices[i];
        const float p[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::min(b.lo[k], p[k]);
            b.hi[k] = std::max(b.hi[k], p[k]);
        }
    }
    return b;
}

// Compares the whole 32-bit word, including the top byte, so the same colour with another material
// code is not counted. The result is in vertices: one box counts as 36.
int countColour(const WorldMesh &m, std::uint32_t rgb)
{
    return int(std::count_if(m.vertices.begin(), m.vertices.end(), [&](const WorldVertex &v) { return v.rgb == rgb; }));
}

// Also fails on a vertex with a joint other than 0, so scenery that picked up a joint index is
// caught here too.
bool allFinite(const WorldMesh &m)
{
    return std::all_of(m.vertices.begin(), m.vertices.end(), [](const WorldVertex &v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && v.joint == 0;
    });
}

using Builder = std::function<void(WorldMesh &, LandscapeRandom &)>;

} // namespace

// Lets QTest carry a Builder in a data column. The macro has to stand outside any namespace and
// before the first addColumn<Builder>.
Q_DECLARE_METATYPE(Builder)

class TestLandscapeProps : public QObject
{
    Q_OBJECT

private slots:
    // Every builder takes its stated number of draws; its vertex count is pinned.
    void drawsAndSizes_data()
    {
        QTest::addColumn<Builder>("build");
        QTest::addColumn<int>("draws");
        QTest::addColumn<int>("vertices");
        // The lambdas below capture the road by value, because they run after this function has
        // returned and a reference would dangle.
        const RoadFrame road = straightRoad();
        QTest::newRow("start gantry") << Builder([road](WorldMesh &m, LandscapeRandom &) { Landscape::addGantry(m, false, road); }) << 0 << 732;
        QTest::newRow("finish gantry") << Builder([road](WorldMesh &m, LandscapeRandom &) { Landscape::addGantry(m, true, road); }) << 0 << 1476;
        QTest::newRow("kilometre board") << Builder([road](WorldMesh &m, LandscapeRandom &) { Landscape::addKilometreBoard(m, road); }) << 0 << 1440;
        QTest::newRow("banner flag") << Builder([road](WorldMesh &m, LandscapeRandom &) { Landscape::addBannerFlag(m, true, road, -1); }) << 0 << 54;
        QTest::newRow("conifer") << Builder([](WorldMesh &m, LandscapeRandom &r) { Landscape::addTree(m, r, {1, 2, 3}, 10); }) << 3 << 156;
        QTest::newRow("broadleaf") << Builder([](WorldMesh &m, LandscapeRandom &r) { Landscape::addBroadleafTree(m, r, {1, 2, 3}, 10); }) << 13 << 1224;
        QTest::newRow("house") << Builder([](WorldMesh &m, LandscapeRandom &r) { Landscape::addHouse(m, r, {0, 0, 0}, {0, 0, -1}); }) << 2 << 1386;
        QTest::newRow("balloon") << Builder([](WorldMesh &m, LandscapeRandom &r) { Landscape::addBalloon(m, r, {0, 30, 0}); }) << 1 << 372;
        QTest::newRow("sailboat") << Builder([](WorldMesh &m, LandscapeRandom &r) { Landscape::addSailboat(m, r, {0, 0, 0}); }) << 1 << 156;
        QTest::newRow("lighthouse") << Builder([](WorldMesh &m, LandscapeRandom &r) { Landscape::addLighthouseIsland(m, r, {0, 0, 0}); }) << 27 << 1824;
    }
    void drawsAndSizes()
    {
        QFETCH(Builder, build);
        QFETCH(int, draws);
        QFETCH(int, vertices);
        // Both generators start from the same seed. One is stepped by hand the stated number of
        // times, the other by the builder; equal states prove the draw count without counting
        // calls. One draw more or less would change everything drawn later from the same sequence.
        LandscapeRandom r{117}, expected{117};
        for (int i = 0; i < draws; ++i)
            expected.next();
        WorldMesh m;
        build(m, r);
        QCOMPARE(r.state, expected.state);
        QCOMPARE(int(m.size()), vertices);
        QVERIFY(allFinite(m));
        // The same seed gives the same vertices.
        LandscapeRandom again{117};
        WorldMesh n;
        build(n, again);
        QVERIFY(n.vertices == m.vertices);
    }

    void gantries()
    {
        WorldMesh start, finish;
        Landscape::addGantry(start, false, straightRoad());
        Landscape::addGantry(finish, true, straightRoad());
        // 25 white banner boxes (36 vertices each) and 24 white road squares (6 each), besides
        // the 12 chevron arms of the posts (6 each) that both have.
        QCOMPARE(countColour(finish, 0xF6FFE8), 25 * 36 + 24 * 6 + 12 * 6);
        // The start gantry has this white on its chevrons only, 72 vertices, so its banner and
        // road line must use other colours.
        QCOMPARE(countColour(start, 0xF6FFE8), 12 * 6);
        // Everything outside the banner face and the road line is shared.
        QCOMPARE(start.vertices[0], finish.vertices[0]);
        // The beam spans 8.82 m across; the posts stand 4.02 m out, 5.25 m tall.
        const Bounds b = bounds(start);
        QCOMPARE(b.hi[1], 5.76f);
        QVERIFY(std::fabs(b.hi[0] - 4.41f) < 1e-5f);
    }

    void kilometreBoardCells()
    {
        WorldMesh m;
        Landscape::addKilometreBoard(m, straightRoad());
        QCOMPARE(countColour(m, 0xFFF4CE), 33 * 36);
        int low = 0, high = 0;
        // A box is 36 vertices in a row, so each step lands on the first vertex of the next box
        // and its colour stands for the whole box.
        for (std::size_t i = 0; i < m.size(); i += 36) {
            if (m.vertices[i].rgb != 0xFFF4CE)
                continue;
            // Copies the one box into a mesh of its own so that bounds() can measure it alone.
            const Bounds b = [&] {
                WorldMesh box;
                box.vertices.assign(m.vertices.begin() + long(i), m.vertices.begin() + long(i) + 36);
                return bounds(box);
            }();
            const float centre = (b.lo[1] + b.hi[1]) / 2;
            if (std::fabs(centre - 4.92f) < 1e-4f)
                ++low;
            else if (std::fabs(centre - 5.17f) < 1e-4f)
                ++high;
            QVERIFY(std::fabs((b.lo[2] + b.hi[2]) / 2 - 0.38f) < 1e-5f); // on the face toward the rider
        }
        // 17 and 16 add up to the 33 boxes counted by colour, so no light box lies outside these
        // two rows.
        QCOMPARE(low, 17);
        QCOMPARE(high, 16);
    }

    void treesHouseBalloon()
    {
        // The broadleaf tree's first blob is 0.22 x size wide whatever the draws.
        for (std::uint64_t seed : {1ULL, 99ULL, 12345ULL}) {
            LandscapeRandom r{seed};
            WorldMesh m;
            Landscape::addBroadleafTree(m, r, {0, 0, 0}, 10);
            // Trunk (6 sides x 2 triangles) and branch 0 (5 x 2) come first, then the blob (56).
            WorldMesh blob;
            // Skips 22 triangles, or 66 vertices, and takes the next 168. A change to the sides of
            // the trunk or branch moves this window.
            blob.vertices.assign(m.vertices.begin() + (12 + 10) * 3, m.vertices.begin() + (12 + 10 + 56) * 3);
            const Bounds b = bounds(blob);
            QVERIFY(b.hi[1] > 6.2f + 2.1f + 2.5f - 0.01f && b.hi[1] < 6.2f + 2.1f + 2.508f + 0.01f);
            // Half the width is 0.22 x 10 = 2.2. The lower limit is looser because a faceted blob
            // need not have a vertex exactly on the x axis.
            QVERIFY(b.hi[0] <= 2.2f + 1e-4f && b.hi[0] > 2.0f);
        }
        // The conifer's three cones share the first draw for their radii.
        LandscapeRandom r{42};
        WorldMesh tree;
        Landscape::addTree(tree, r, {0, 0, 0}, 10);
        // The size is the tree's full height above its base: 10 gives a tip at 10, whatever the
        // draws do to the radii.
        QCOMPARE(bounds(tree).hi[1], 10.0f);

        LandscapeRandom h{7};
        WorldMesh house;
        Landscape::addHouse(house, h, {0, 0, 0}, {0, 0, -1});
        const Bounds hb = bounds(house);
        // The house reaches 5 below the point it is placed at, so on sloping ground its walls
        // still go down into the terrain.
        QCOMPARE(hb.lo[1], -5.0f);
        // The first 36 vertices are the walls' box; the roof and the other parts follow.
        const Bounds body = bounds([&] {
            WorldMesh w;
            w.vertices.assign(house.vertices.begin(), house.vertices.begin() + 36);
            return w;
        }());
        QCOMPARE(body.hi[1], 5.0f);
        QVERIFY(hb.hi[1] >= 7.7f); // the ridge (and the chimney above it)

        LandscapeRandom b{3};
        WorldMesh balloon;
        Landscape::addBalloon(balloon, b, {0, 30, 0});
        // The given point is neither the bottom nor the middle: the balloon reaches 3.9 below it
        // and 19 above, here from 26.1 to 49.
        QVERIFY(std::fabs(bounds(balloon).lo[1] - (30 - 3.9f)) < 1e-5f);
        QCOMPARE(bounds(balloon).hi[1], 49.0f);
    }
};

QTEST_APPLESS_MAIN(TestLandscapeProps)
#include "tst_landscapeprops.moc"
