/*
 * Checks the triangle meshes that Landscape builds for 100 m blocks of road and for the distant
 * backdrop in eight worlds, mainly by counting vertices of a known colour and measuring bounding
 * boxes. A world id becomes a RideWorld, a block is built from its index, and the mesh is compared
 * with recorded numbers or with positions taken from the road frame. Order inside a mesh matters:
 * ground strips come first and shadow casters begin at casterStart, so some checks read vertices
 * by computed index or count from that point. The slots share no state and can run in any order.
 */
#include "ride/RideWorld.h"
#include "scene/Landscape.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

using namespace pm;

namespace {

// The result of initRawValue is dereferenced without a test, so the id has to be one that
// RideWorld knows.
RideWorld worldNamed(const QString &id)
{
    return *RideWorld::initRawValue(id);
}

// Axis-aligned bounds, indexed 0 to 2 for x, y and z.
struct Box
{
    // Starting inside out lets the first point set both ends. A box that received no points keeps
    // lo at +infinity and hi at -infinity, which fjordIslandsOnTheSea uses to recognise an absent
    // colour.
    float lo[3] = {INFINITY, INFINITY, INFINITY};
    float hi[3] = {-INFINITY, -INFINITY, -INFINITY};
};

// Bounds of the vertices in the half-open range from..to. The end is clamped to the vector's size,
// so the default SIZE_MAX means "up to the last vertex", and an empty range returns the inside-out
// box.
Box boxOf(const std::vector<WorldVertex> &v, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    Box b;
    for (std::size_t i = from; i < std::min(to, v.size()); ++i) {
        const float p[3] = {v[i].x, v[i].y, v[i].z};
        for (int k = 0; k < 3; ++k) {
            b.lo[k] = std::min(b.lo[k], p[k]);
            b.hi[k] = std::max(b.hi[k], p[k]);
        }
    }
    return b;
}

// Counts vertices, not triangles or objects, in the half-open range from..to, clamped like boxOf.
// Callers therefore multiply out the geometry: a closed box of 6 faces with 2 triangles each
// contributes 6 * 2 * 3 = 36.
int countColour(const WorldMesh &m, std::uint32_t rgb, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    int n = 0;
    for (std::size_t i = from; i < std::min(to, m.size()); ++i)
        n += m.vertices[i].rgb == rgb;
    return n;
}

// The bounds of the vertices of one colour.
Box boxOfColour(const WorldMesh &m, std::uint32_t rgb)
{
    std::vector<WorldVertex> picked;
    // The matching vertices are copied out because they may be scattered over the mesh, while
    // boxOf takes one contiguous range. If none match, the caller gets the inside-out box.
    std::copy_if(m.vertices.begin(), m.vertices.end(), std::back_inserter(picked),
                 [rgb](const WorldVertex &v) { return v.rgb == rgb; });
    return boxOf(picked);
}

// True if each position is finite, each vertex is on joint 0 and each colour leaves its top 8 bits
// clear. Backdrop vertices would fail this, since they use joints 1 to 3.
bool finiteAndWorld(const WorldMesh &m)
{
    return std::all_of(m.vertices.begin(), m.vertices.end(), [](const WorldVertex &v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && v.joint == 0 && (v.rgb >> 24) == 0;
    });
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data, once per row. A failing QVERIFY or QCOMPARE returns from the slot at once, so later
// lines may rely on earlier checks.
class TestWorldBlocks : public QObject
{
    Q_OBJECT

private slots:
    // Vertex counts, shadow-caster start and bounds of a spread of blocks of every world.
    void blocks_data()
    {
        QTest::addColumn<QString>("world");
        // The value streamed into a row must have exactly the column's type, hence the qint64(...)
        // casts below. String literals are stored as QString by Qt Test itself.
        QTest::addColumn<qint64>("block");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<int>("casterStart");
        // The order has to stay lo x, y, z and then hi x, y, z, because blocks() reads the upper
        // bounds from box[3 + k].
        QTest::addColumn<QList<float>>("box"); // lo x y z, hi x y z (to 0.01 m)
        // clang-format off
        QTest::newRow("vuraz 0") << "vuraz" << qint64(0) << 50874 << 17160 << QList<float>{-188.34f, -66.33f, -138.00f, 161.91f, 217.97f, 11.40f};
        QTest::newRow("vuraz 40") << "vuraz" << qint64(40) << 47436 << 17328 << QList<float>{-219.15f, -62.58f, -4024.49f, 178.60f, 244.59f, -3828.62f};
        QTest::newRow("vuraz 79") << "vuraz" << qint64(79) << 59052 << 17400 << QList<float>{-211.66f, -68.09f, -7665.94f, 64.24f, 240.67f, -7544.70f};
        // Block -1 is the last block of the lap before, so it has the counts of block 79 and the
        // same box shifted by one lap. In z, -7665.94 becomes -11.40 and -7544.70 becomes 109.84,
        // both a move of 7654.54. The other worlds end with the same kind of pair.
        QTest::newRow("vuraz -1") << "vuraz" << qint64(-1) << 59052 << 17400 << QList<float>{-211.55f, -68.09f, -11.40f, 64.34f, 240.67f, 109.84f};
        QTest::newRow("dunes 0") << "dunes" << qint64(0) << 25182 << 10350 << QList<float>{-200.74f, -5.21f, -109.81f, 189.65f, 49.27f, 28.32f};
        QTest::newRow("dunes 20") << "dunes" << qint64(20) << 25182 << 10350 << QList<float>{-197.65f, -6.50f, -2102.81f, 197.98f, 54.14f, -1952.61f};
        QTest::newRow("dunes 39") << "dunes" << qint64(39) << 21078 << 10350 << QList<float>{-190.82f, -3.09f, -3978.13f, 203.95f, 52.38f, -3818.62f};
        QTest::newRow("dunes -1") << "dunes" << qint64(-1) << 21078 << 10350 << QList<float>{-189.65f, -3.09f, -29.11f, 205.12f, 52.38f, 130.41f};
        QTest::newRow("fjord 0") << "fjord" << qint64(0) << 29832 << 10350 << QList<float>{-181.89f, -346.56f, -99.08f, 243.90f, 360.09f, 51.70f};
        QTest::newRow("fjord 60") << "fjord" << qint64(60) << 29832 << 10350 << QList<float>{-107.29f, -390.87f, -5703.42f, 305.73f, 316.39f, -5576.05f};
        QTest::newRow("fjord 119") << "fjord" << qint64(119) << 23574 << 10350 << QList<float>{-225.48f, -335.69f, -11215.46f, 182.07f, 404.34f, -11096.94f};
        QTest::newRow("fjord -1") << "fjord" << qint64(-1) << 23574 << 10350 << QList<float>{-225.66f, -335.69f, -24.14f, 181.89f, 404.34f, 94.37f};
        QTest::newRow("alpine 0") << "alpine" << qint64(0) << 30666 << 10350 << QList<float>{-199.55f, 78.58f, -102.92f, 188.23f, 396.05f, 11.78f};
        QTest::newRow("alpine 120") << "alpine" << qint64(120) << 25818 << 10350 << QList<float>{-162.00f, 324.08f, -10895.23f, 239.41f, 641.33f, -10778.71f};
        QTest::newRow("alpine 239") << "alpine" << qint64(239) << 32442 << 10350 << QList<float>{-188.18f, 41.22f, -21580.99f, 230.83f, 428.76f, -21457.23f};
        QTest::newRow("alpine -1") << "alpine" << qint64(-1) << 32442 << 10350 << QList<float>{-188.23f, 41.22f, -11.78f, 230.78f, 428.76f, 111.98f};
        QTest::newRow("blossom 0") << "blossom" << qint64(0) << 47400 << 10350 << QList<float>{-182.89f, 32.62f, -99.59f, 235.85f, 85.49f, 22.76f};
        QTest::newRow("blossom 30") << "blossom" << qint64(30) << 47400 << 10350 << QList<float>{-157.37f, 30.45f, -2982.26f, 230.27f, 83.34f, -2868.88f};
        QTest::newRow("blossom 59") << "blossom" << qint64(59) << 30840 << 10350 << QList<float>{-232.11f, 21.22f, -5757.81f, 183.04f, 93.53f, -5639.08f};
        QTest::newRow("blossom -1") << "blossom" << qint64(-1) << 30840 << 10350 << QList<float>{-232.25f, 21.22f, -22.76f, 182.89f, 93.53f, 95.98f};
        QTest::newRow("canyon 0") << "canyon" << qint64(0) << 32247 << 10350 << QList<float>{-200.88f, 35.07f, -103.60f, 187.60f, 299.05f, 20.22f};
        QTest::newRow("canyon 80") << "canyon" << qint64(80) << 28887 << 10350 << QList<float>{-207.50f, 52.60f, -7479.07f, 180.97f, 310.78f, -7327.71f};
        QTest::newRow("canyon 159") << "canyon" << qint64(159) << 27531 << 10350 << QList<float>{-186.77f, 41.77f, -14750.44f, 233.39f, 329.18f, -14598.08f};
        QTest::newRow("canyon -1") << "canyon" << qint64(-1) << 27531 << 10350 << QList<float>{-187.60f, 41.77f, -39.42f, 232.56f, 329.18f, 112.94f};
        QTest::newRow("ember 0") << "ember" << qint64(0) << 34200 << 10350 << QList<float>{-188.53f, 118.08f, -100.95f, 216.94f, 287.21f, 10.74f};
        QTest::newRow("ember 100") << "ember" << qint64(100) << 34200 << 10350 << QList<float>{-207.97f, 100.07f, -9333.29f, 176.36f, 267.82f, -9222.96f};
        QTest::newRow("ember 199") << "ember" << qint64(199) << 28872 << 10350 << QList<float>{-197.79f, 118.92f, -18456.53f, 188.61f, 308.36f, -18336.31f};
        QTest::newRow("ember -1") << "ember" << qint64(-1) << 28872 << 10350 << QList<float>{-197.87f, 118.92f, -10.74f, 188.53f, 308.36f, 109.49f};
        QTest::newRow("midnight 0") << "midnight" << qint64(0) << 33450 << 10350 << QList<float>{-189.60f, -18.37f, -103.42f, 201.98f, 126.81f, 5.68f};
        QTest::newRow("midnight 50") << "midnight" << qint64(50) << 43710 << 10350 << QList<float>{-55.05f, -14.75f, -4870.44f, 336.52f, 123.66f, -4761.35f};
        QTest::newRow("midnight 99") << "midnight" << qint64(99) << 43062 << 10350 << QList<float>{-194.50f, -18.16f, -9541.27f, 189.60f, 121.87f, -9425.58f};
        QTest::newRow("midnight -1") << "midnight" << qint64(-1) << 43062 << 10350 << QList<float>{-194.50f, -18.16f, -7.20f, 189.60f, 121.87f, 108.50f};
        // clang-format on
    }
    // A change to the generated scenery that adds, drops or moves geometry shows up here first.
    // The recorded counts and boxes in blocks_data then have to be updated together, including
    // both rows of the last-block pair.
    void blocks()
    {
        QFETCH(QString, world);
        QFETCH(qint64, block);
        QFETCH(int, vertices);
        QFETCH(int, casterStart);
        QFETCH(QList<float>, box);
        const RideWorld w = worldNamed(world);
        const WorldBlock b = Landscape::buildBlock(block, w);
        QCOMPARE(int(b.mesh.size()), vertices);
        QCOMPARE(b.casterStart, casterStart);
        // Vertices are not shared through an index list, so each triangle takes three and the
        // total must divide by 3.
        QVERIFY(b.mesh.size() % 3 == 0);
        QVERIFY(finiteAndWorld(b.mesh));
        const Box bb = boxOf(b.mesh.vertices);
        for (int k = 0; k < 3; ++k) {
            // The table is rounded to 0.01 m, which alone can put a bound 0.005 off; 0.011 leaves
            // a little room for float error on top. The measured value is printed on failure so
            // that it can be compared with the row.
            QVERIFY2(std::fabs(bb.lo[k] - box[k]) < 0.011f, qPrintable(QString::number(bb.lo[k])));
            QVERIFY2(std::fabs(bb.hi[k] - box[3 + k]) < 0.011f, qPrintable(QString::number(bb.hi[k])));
        }
        // The same index gives byte-identical vertices.
        const WorldBlock again = Landscape::buildBlock(block, w);
        // Equal sizes have to be established first, because the memcmp below reads b.mesh.size()
        // vertices from both buffers.
        QCOMPARE(again.mesh.size(), b.mesh.size());
        QVERIFY(std::memcmp(again.mesh.vertices.data(), b.mesh.vertices.data(), b.mesh.size() * sizeof(WorldVertex)) == 0);
    }

    // Later laps and negative indexes repeat the first lap, moved by the laps' displacement.
    void lapRepeats_data()
    {
        QTest::addColumn<QString>("world");
        for (const char *id : {"vuraz", "dunes", "midnight"})
            QTest::newRow(id) << QString::fromLatin1(id);
    }
    // Compares block 0 with block n, and block n - 1 with block -1, where n is the number of
    // blocks in a lap. Each pair must be the same mesh apart from a shift.
    void lapRepeats()
    {
        QFETCH(QString, world);
        const RideWorld w = worldNamed(world);
        const int n = Landscape::blocksPerLap(w);
        const Float3 origin = Landscape::roadFrame(w, 0).position;
        // The shift is measured from the road itself: the position at n * 100 m minus the position
        // at 0 m. A lap ends somewhere else than it began, in height as well, so this is a full 3D
        // vector.
        const Float3 ahead = Landscape::roadFrame(w, float(n * 100)).position - origin;
        const Float3 back = Landscape::roadFrame(w, float(-n * 100)).position - origin;
        const WorldBlock first = Landscape::buildBlock(0, w), next = Landscape::buildBlock(n, w);
        const WorldBlock last = Landscape::buildBlock(n - 1, w), before = Landscape::buildBlock(-1, w);
        // The sizes must agree before the loops, which use one index for both meshes of a pair.
        QCOMPARE(next.mesh.size(), first.mesh.size());
        QCOMPARE(next.casterStart, first.casterStart);
        QCOMPARE(before.mesh.size(), last.mesh.size());
        QCOMPARE(before.casterStart, last.casterStart);
        // Sampling keeps the loop short. Since 97 is not a multiple of 3, successive samples fall
        // on different corners of their triangles: index 0 is a first corner, 97 a second and 194
        // a third.
        for (std::size_t i = 0; i < first.mesh.size(); i += 97) {
            const WorldVertex &a = first.mesh.vertices[i], &b = next.mesh.vertices[i];
            QVERIFY(std::fabs(b.x - (a.x + ahead.x)) < 1e-3f && std::fabs(b.y - (a.y + ahead.y)) < 1e-3f &&
                    std::fabs(b.z - (a.z + ahead.z)) < 1e-3f);
            QCOMPARE(b.rgb, a.rgb);
            // A lap moves the mesh without tilting it, so the vertical part of the normal must be
            // unchanged.
            QCOMPARE(b.normal[1], a.normal[1]);
        }
        // Here the shift goes the other way: block n - 1 moved by one lap backwards must land on
        // block -1.
        for (std::size_t i = 0; i < last.mesh.size(); i += 97) {
            const WorldVertex &c = last.mesh.vertices[i], &d = before.mesh.vertices[i];
            QVERIFY(std::fabs(d.x - (c.x + back.x)) < 1e-3f && std::fabs(d.z - (c.z + back.z)) < 1e-3f);
            QCOMPARE(d.rgb, c.rgb);
        }
    }

    // The ground and road of a themed block: 30 bands and 9 speckles on each of 50 strips,
    // a centre dash on every fourth strip, sprint gantries only in blocks 2 and 4.
    void themedLayout()
    {
        // Vuraz is left out because its strips have 29 bands instead of 30; coast() covers it.
        for (const char *id : {"dunes", "fjord", "alpine", "blossom", "canyon", "ember", "midnight"}) {
            const RideWorld w = worldNamed(QString::fromLatin1(id));
            const WorldPalette pal = Landscape::palette(w);
            for (qint64 block : {1, 2, 3, 4}) {
                const WorldBlock b = Landscape::buildBlock(block, w);
                // A strip has 30 bands of 6 vertices and 9 speckles of 3, so 180 + 27 = 207, and
                // 50 strips give 10350. The casters therefore start directly after the ground in
                // these worlds.
                QCOMPARE(b.casterStart, 10350);
                const WorldVertex *v = b.mesh.vertices.data();
                for (int strip = 0; strip < 50; ++strip) {
                    // First vertex of band 14, the one that carries the centre line. For strip 4
                    // this is 4 * 207 + 84 = 912, and since 4 % 4 is 0 that vertex must have the
                    // dash colour.
                    const int centre = strip * 207 + 14 * 6;
                    QCOMPARE(v[centre].rgb, strip % 4 == 0 ? pal.centreLine : pal.asphalt);
                    QCOMPARE(v[strip * 207].rgb, pal.groundBands[0]);
                    QCOMPARE(v[strip * 207 + 29 * 6].rgb, pal.groundBands[9]);
                    for (int k = 0; k < 9; ++k) {
                        // The speckles follow the 180 band vertices, and one vertex is read from
                        // each triangle. Its colour is the asphalt shifted by the same amount in
                        // all three channels, either lighter or darker.
                        const std::uint32_t s = v[strip * 207 + 180 + 3 * k].rgb;
                        QVERIFY(s == pal.asphalt + 0x101010 || s == pal.asphalt - 0x0B0B0B);
                    }
                }
                const int green = countColour(b.mesh, 0x25EC7C);
                // Both sides are bools, so this also fails if the colour turns up in block 1 or 3.
                QCOMPARE(green > 0, block == 2 || block == 4);
            }
        }
    }

    void roadside()
    {
        // Fjord: 20 posts, 20 upper and 20 lower rails and 10 reflector caps.
        const WorldBlock fjord = Landscape::buildBlock(1, worldNamed(QStringLiteral("fjord")));
        // Posts and upper rails share one colour and are both 36-vertex boxes, so they can only be
        // counted together: 720 + 720 = 1440. The lower rails have their own colour and 24
        // vertices each, that is 8 triangles.
        QCOMPARE(countColour(fjord.mesh, 0xB9CBD8, std::size_t(fjord.casterStart)), 20 * 36 + 20 * 36);
        QCOMPARE(countColour(fjord.mesh, 0x95C6D3, std::size_t(fjord.casterStart)), 20 * 24);
        QCOMPARE(countColour(fjord.mesh, 0xFF9642, std::size_t(fjord.casterStart)), 10 * 36);
        QCOMPARE(countColour(fjord.mesh, 0xFFEBCC), 5 * 72); // closed marker posts every 20 m
        // Blossom: neither rail nor marker posts.
        const WorldBlock blossom = Landscape::buildBlock(1, worldNamed(QStringLiteral("blossom")));
        QCOMPARE(countColour(blossom.mesh, 0xFFEBCC), 0);
        QCOMPARE(countColour(blossom.mesh, 0xFF9642), 0);
        // Alpine marker posts are 1.7 m tall.
        const WorldBlock alpine = Landscape::buildBlock(1, worldNamed(QStringLiteral("alpine")));
        // Block 1 begins 100 m along the road, so this is the frame at the foot of its first
        // marker post.
        const RoadFrame start = Landscape::roadFrame(worldNamed(QStringLiteral("alpine")), 100);
        float top = -INFINITY;
        for (std::size_t i = 0; i < 24; ++i) {
            // Finds the first vertex in the marker colour; the 24 vertices from there on must
            // belong to the first post and include its top. The search gives the same iterator on
            // each pass, and only the offset i changes.
            const auto it = std::find_if(alpine.mesh.vertices.begin(), alpine.mesh.vertices.end(),
                                         [](const WorldVertex &x) { return x.rgb == 0xFFEBCC; });
            top = std::max(top, (it + long(i))->y);
        }
        QVERIFY(std::fabs(top - (start.position.y + 1.7f)) < 0.01f);
        // Every kilometre a board; midnight has neither furniture nor boards.
        QVERIFY(countColour(Landscape::buildBlock(10, worldNamed(QStringLiteral("canyon"))).mesh, 0xFF6226) > 0);
        // Block 10 starts at 1000 m and has the board, while block 11 at 1100 m has none. Midnight
        // is tried with block 0, a position where vuraz does show a board.
        QCOMPARE(countColour(Landscape::buildBlock(11, worldNamed(QStringLiteral("canyon"))).mesh, 0xFF6226), 0);
        QCOMPARE(countColour(Landscape::buildBlock(0, worldNamed(QStringLiteral("midnight"))).mesh, 0xFF6226), 0);
    }

    // Vuraz has its own roadside: the kind of barrier changes from block to block, and the colours
    // tell which one was built. Steel is 0x636C73 and wood is 0x946241.
    void coast()
    {
        const RideWorld w = worldNamed(QStringLiteral("vuraz"));
        const WorldBlock b0 = Landscape::buildBlock(0, w);
        // Kilometre board, eight banner flags, lighthouse island, sailboat, steel rail.
        QVERIFY(countColour(b0.mesh, 0xFF6226) > 0);
        // A flag is one quad of 6 vertices in either of two colours. Adding both counts fixes the
        // total at 48 without depending on how the colours are shared out.
        QCOMPARE(countColour(b0.mesh, 0xFF5922) + countColour(b0.mesh, 0x165773), 8 * 6);
        QVERIFY(countColour(b0.mesh, 0xFFDA73) > 0);
        QVERIFY(countColour(b0.mesh, 0xFFFAEB) > 0);
        QVERIFY(countColour(b0.mesh, 0x636C73) > 0);
        QCOMPARE(countColour(b0.mesh, 0x946241), 0);
        // Block 2: the wooden fence. Block 3: an open verge with delineators on both sides.
        const WorldBlock b2 = Landscape::buildBlock(2, w);
        QVERIFY(countColour(b2.mesh, 0x946241) > 0 && countColour(b2.mesh, 0xB47C4C) > 0);
        const WorldBlock b3 = Landscape::buildBlock(3, w);
        // Counts cannot be negative, so a sum of 0 proves that both barrier colours are absent.
        QCOMPARE(countColour(b3.mesh, 0x636C73) + countColour(b3.mesh, 0x946241), 0);
        // Five delineators of 36 vertices on each of two sides make 360. Block 0, which has a
        // steel rail, has just half of that, 180.
        QCOMPARE(countColour(b3.mesh, 0xFFFCE9), 5 * 2 * 36);
        QCOMPARE(countColour(b0.mesh, 0xFFFCE9), 5 * 36);
        // Village houses: block 54 has one, block 22 has none.
        QVERIFY(countColour(Landscape::buildBlock(54, w).mesh, 0x305066) > 0);
        QCOMPARE(countColour(Landscape::buildBlock(22, w).mesh, 0x305066), 0);
        // Tufts lie before the shadow casters, the decoration after.
        QVERIFY(countColour(b0.mesh, 0xB4DC52, 0, std::size_t(b0.casterStart)) > 0);
        // Together with the line above, this pins the tufts to the part of the mesh before
        // casterStart. Emitting them later would turn them into shadow casters.
        QCOMPARE(countColour(b0.mesh, 0xB4DC52, std::size_t(b0.casterStart)), 0);
        // Azure has 29 bands per strip (none beyond 66 m on the right): speckles follow at once.
        const WorldPalette pal = Landscape::palette(w);
        // Band 28 is the last one here and has the colour that band 29 has in the themed worlds.
        // The first speckle then starts at 29 * 6 = 174 instead of 180, so the 207-vertex stride
        // does not apply to this world.
        QCOMPARE(b0.mesh.vertices[28 * 6].rgb, pal.groundBands[9]);
        const std::uint32_t s = b0.mesh.vertices[29 * 6].rgb;
        QVERIFY(s == pal.asphalt + 0x101010 || s == pal.asphalt - 0x0B0B0B);
    }

    void themes()
    {
        const RideWorld dunes = worldNamed(QStringLiteral("dunes"));
        // b mod 4 = 2: four palms (a trunk of 7 sides each) and a balloon; b mod 20 = 10 also the fort.
        const WorldBlock d2 = Landscape::buildBlock(2, dunes);
        // With 7 sides, the base disc gives 7 triangles and the side 14, so four trunks have 4 *
        // 21 * 3 = 252 vertices in this colour.
        QCOMPARE(countColour(d2.mesh, 0x985E38), 4 * 21 * 3); // base disc and side: 21 triangles
        QVERIFY(countColour(d2.mesh, 0xFFF1C9) > 0);
        // 2 mod 20 is 2, so the fort is absent. Block 10 satisfies both rules, as 10 mod 4 = 2 and
        // 10 mod 20 = 10, and must show fort and balloon together.
        QCOMPARE(countColour(d2.mesh, 0xDC9062), 0);
        const WorldBlock d10 = Landscape::buildBlock(10, dunes);
        QVERIFY(countColour(d10.mesh, 0xDC9062) > 0 && countColour(d10.mesh, 0xFFF1C9) > 0);
        QCOMPARE(countColour(Landscape::buildBlock(1, dunes).mesh, 0x985E38), 16 * 21 * 3);

        // Canyon: the arch on b mod 4 = 0 has 14 knobs; none elsewhere.
        const RideWorld canyon = worldNamed(QStringLiteral("canyon"));
        // Each knob has 64 triangles, so the 14 knobs give 2688 vertices.
        QCOMPARE(countColour(Landscape::buildBlock(4, canyon).mesh, 0xD55E30), 14 * 64 * 3);
        QCOMPARE(countColour(Landscape::buildBlock(5, canyon).mesh, 0xD55E30), 0);

        // Ember: on b mod 5 = 3 or 4 only the 30 left spires are built.
        const RideWorld ember = worldNamed(QStringLiteral("ember"));
        const WorldBlock e3 = Landscape::buildBlock(3, ember);
        // Block 3 covers 300 m to 400 m, so this frame is at its middle and serves as the
        // reference for left and right.
        const RoadFrame at = Landscape::roadFrame(ember, 350);
        int right = 0;
        for (std::size_t i = std::size_t(e3.casterStart); i < e3.mesh.size(); ++i) {
            const WorldVertex &v = e3.mesh.vertices[i];
            // The dot product with the road's right vector is the sideways distance in metres,
            // positive to the right. Spire-coloured vertices more than 30 m to that side are
            // counted, and none may exist.
            if (v.rgb == 0x39263E || v.rgb == 0x472E43 || v.rgb == 0x251D31 || v.rgb == 0x564350)
                right += dot(Float3{v.x, v.y, v.z} - at.position, at.right) > 30.0f;
        }
        QCOMPARE(right, 0);
        QVERIFY(countColour(Landscape::buildBlock(2, ember).mesh, 0xFF5514) > 0);
    }

    void backdrop_data()
    {
        QTest::addColumn<QString>("world");
        QTest::addColumn<QList<int>>("joints"); // vertices on joints 1, 2, 3
        QTest::addColumn<float>("top");
        // Vuraz and fjord have 6 vertices on joint 3 and 6912 on joint 1, while dunes, alpine and
        // canyon have 0 and 6918: the same total, split differently.
        QTest::newRow("vuraz") << "vuraz" << QList<int>{6912, 80388, 6} << 850.06f;
        QTest::newRow("dunes") << "dunes" << QList<int>{6918, 19800, 0} << 744.48f;
        QTest::newRow("fjord") << "fjord" << QList<int>{6912, 80388, 6} << 898.30f;
        QTest::newRow("alpine") << "alpine" << QList<int>{6918, 80388, 0} << 1115.26f;
        QTest::newRow("blossom") << "blossom" << QList<int>{7854, 80388, 0} << 875.58f;
        QTest::newRow("canyon") << "canyon" << QList<int>{6918, 80388, 0} << 983.77f;
        QTest::newRow("ember") << "ember" << QList<int>{8574, 80388, 0} << 1033.30f;
        QTest::newRow("midnight") << "midnight" << QList<int>{31722, 0, 0} << 682.65f;
    }
    // Compares the vertex count on each joint and the highest point with the recorded row, then
    // checks that a second build is identical.
    void backdrop()
    {
        QFETCH(QString, world);
        QFETCH(QList<int>, joints);
        QFETCH(float, top);
        const RideWorld w = worldNamed(world);
        const WorldMesh m = Landscape::backdrop(w);
        QList<int> counts{0, 0, 0};
        float hi = -INFINITY;
        for (const WorldVertex &v : m.vertices) {
            // This has to come before the count below: it keeps v.joint - 1 within the three
            // entries of the list.
            QVERIFY(v.joint >= 1 && v.joint <= 3);
            QVERIFY(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            ++counts[v.joint - 1];
            hi = std::max(hi, v.y);
        }
        QCOMPARE(counts, joints);
        QVERIFY(std::fabs(hi - top) < 0.011f);
        // The plane comes first: 2 triangles from -2800 to 2800 across.
        QCOMPARE(m.vertices[0].x, -2800.0f);
        // Midnight: the plane and 363 towers with their crowns, a mast and beacon on every fourth.
        if (world == QLatin1String("midnight"))
            QCOMPARE(counts[0], 6 + 363 * 2 * 36 + 93 * (36 + 24));
        // A fixed seed: the same vertices every time.
        QVERIFY(Landscape::backdrop(w).vertices == m.vertices);
    }

    void moreThemes()
    {
        // Blossom block 3 (b mod 7 = 3): nine cherry trees and the pagoda.
        const RideWorld blossom = worldNamed(QStringLiteral("blossom"));
        const WorldBlock b3 = Landscape::buildBlock(3, blossom);
        // Each tree has 42 vertices in this colour, so nine give 378. Block 1 has no pagoda and
        // twice as many trees.
        QCOMPARE(countColour(b3.mesh, 0x68444A), 9 * 42);
        QVERIFY(countColour(b3.mesh, 0x284553) > 0);
        QCOMPARE(countColour(Landscape::buildBlock(1, blossom).mesh, 0x68444A), 18 * 42);
        // Midnight block 8: portals; block 1 none.
        const RideWorld midnight = worldNamed(QStringLiteral("midnight"));
        QVERIFY(countColour(Landscape::buildBlock(8, midnight).mesh, 0x241E4C) > 0);
        QCOMPARE(countColour(Landscape::buildBlock(1, midnight).mesh, 0x241E4C), 0);
        // Fjord block 30: cliff, island with chalets and sailboat; block 2 no island.
        const RideWorld fjord = worldNamed(QStringLiteral("fjord"));
        const WorldBlock f30 = Landscape::buildBlock(30, fjord);
        QVERIFY(countColour(f30.mesh, 0x526372) > 0 && countColour(f30.mesh, 0xCA433A) > 0 &&
                countColour(f30.mesh, 0xFFFAEB) > 0);
        const WorldBlock f2 = Landscape::buildBlock(2, fjord);
        // 2 mod 3 is 2, the case in which fjordIslandsOnTheSea also expects no island. The zero
        // sum rules out both the rock and the sailboat colour.
        QCOMPARE(countColour(f2.mesh, 0x69848B) + countColour(f2.mesh, 0xFFFAEB), 0);
        // Alpine block 7: the cable car, not the chalet; block 1: the chalet.
        const RideWorld alpine = worldNamed(QStringLiteral("alpine"));
        const WorldBlock a7 = Landscape::buildBlock(7, alpine);
        QVERIFY(countColour(a7.mesh, 0xE64431) > 0);
        // The two features exclude each other, so block 7 must lack the chalet colour that block 1
        // has.
        QCOMPARE(countColour(a7.mesh, 0x995039), 0);
        QVERIFY(countColour(Landscape::buildBlock(1, alpine).mesh, 0x995039) > 0);
    }

    // Glacier Fjord's islands lie on the sea (height 0) all round the lap, also where the road
    // runs well above the water: the rock reaches 8 m above and below the sea level.
    void fjordIslandsOnTheSea()
    {
        const RideWorld fjord = worldNamed(QStringLiteral("fjord"));
        float highestRoad = 0;
        int islands = 0;
        for (std::int64_t b = 0; b < std::int64_t(fjord.lapLength() / 100); ++b) {
            const Box rock = boxOfColour(Landscape::buildBlock(b, fjord).mesh, 0x69848B);
            if (b % 3 == 2) {
                // No vertex had the rock colour, so the box still holds its initial infinity.
                QVERIFY(std::isinf(rock.lo[1]));
                continue;
            }
            ++islands;
            // The heights are absolute, not relative to the road: the rock must span -8 to 8 in
            // each block that has an island, however high the road is there.
            QVERIFY2(std::fabs(rock.lo[1] + 8) < 0.01f && std::fabs(rock.hi[1] - 8) < 0.01f,
                     qPrintable(QStringLiteral("block %1: %2 … %3").arg(b).arg(rock.lo[1]).arg(rock.hi[1])));
            highestRoad = std::max(highestRoad, fjord.pose(float(b) * 100 + 64).position.y);
        }
        // The lap has 120 blocks and one in three has no island, which leaves 80.
        QCOMPARE(islands, 80);
        // Guards the test itself. If the road stayed near sea level, islands placed relative to
        // the road would pass as well; a road above 20 m makes that mistake visible.
        QVERIFY(highestRoad > 20);
    }

    // Uses a hand-made road frame with axis-aligned directions, so that expected points can be
    // worked out by hand: along the road is +x and to the right is +z.
    void groundShaping()
    {
        const RideWorld dunes = worldNamed(QStringLiteral("dunes"));
        RoadFrame road;
        road.position = {10, 3, -20};
        road.tangent = {1, 0, 0};
        road.right = {0, 0, 1};
        road.phase = 0.7f;
        // Flat within 5 m of the centre line.
        for (float e : {-5.0f, -2.0f, 0.0f, 4.99f, 5.0f}) {
            QCOMPARE(Landscape::groundPoint(dunes, road, e), road.offsetPoint(e, 0));
            QCOMPARE(Landscape::coastGroundPoint(road, e), road.offsetPoint(e, 0));
        }
        // 40.5 m to the right of a road heading along +x: 40 m right and 0.5 m along x.
        const Float3 p = Landscape::groundPoint(dunes, road, 40.5f);
        QCOMPARE(p.x, 10.5f);
        QCOMPARE(p.z, 20.0f);
        QVERIFY(p.y != road.position.y);
        const Float3 c = Landscape::coastGroundPoint(road, -40.5f);
        // The split is symmetric about the centre line: -40.5 becomes -40 across and -0.5 along,
        // giving x = 10 - 0.5 and z = -20 - 40. Rounding down to -41 would give z = -61 instead.
        QCOMPARE(c.x, 9.5f);
        QCOMPARE(c.z, -60.0f);
        QVERIFY(c.y > road.position.y); // inland hills rise
        QVERIFY(Landscape::coastGroundPoint(road, 30).y < road.position.y); // the shore falls to the sea
    }
};

QTEST_APPLESS_MAIN(TestWorldBlocks)
#include "tst_worldblocks.moc"
