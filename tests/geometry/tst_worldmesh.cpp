/*
 * Pins the building blocks of the world's geometry: the bytes of a vertex, the random sequence,
 * and the triangles that the mesh's shape methods append. Exact values are used where a small
 * change would alter the data without any visible error, such as the byte offsets, the generator's
 * state and the rounding of normals. The shape tests count vertices, three to a triangle with none
 * shared, and then check extents and the direction of the normals. Degenerate input is covered as
 * well, and is expected to append nothing or to give finite vertices.
 */
#include "geometry/LandscapeRandom.h"
#include "geometry/WorldMesh.h"

#include <QTest>

#include <cmath>
#include <cstring>

using namespace pm;

Q_DECLARE_METATYPE(std::uint64_t)

class TestWorldMesh : public QObject
{
    Q_OBJECT

private slots:
    void vertexBytes()
    {
        WorldVertex v;
        v.x = 1.5f;
        v.y = -2.0f;
        v.z = 0.25f;
        v.rgb = 0x08A1B2C3;
        v.normal[0] = -126;
        v.normal[1] = 5;
        v.normal[2] = 126;
        v.joint = 7;
        // Twelve bytes of position, four of colour, three of normal and one of joint make 20.
        // Reading them through a copy checks the real layout, so a reordered, widened or padded
        // field shows up here.
        unsigned char bytes[20];
        std::memcpy(bytes, &v, 20);
        float f;
        std::memcpy(&f, bytes + 4, 4);
        QCOMPARE(f, -2.0f);
        // Little-endian colour word: blue first, material code last.
        QCOMPARE(int(bytes[12]), 0xC3);
        QCOMPARE(int(bytes[14]), 0xA1);
        QCOMPARE(int(bytes[15]), 0x08);
        // The normal's bytes are signed: -126 is stored as 130 and only reads back correctly
        // through signed char.
        QCOMPARE(int(static_cast<signed char>(bytes[16])), -126);
        QCOMPARE(int(bytes[18]), 126);
        QCOMPARE(int(bytes[19]), 7);
    }

    void randomDraws_data()
    {
        // The draws are listed as whole numbers over 2^24 = 16777216. A float holds each such
        // fraction exactly, so the table needs no rounded decimals: 1312123 stands for about
        // 0.078.
        QTest::addColumn<std::uint64_t>("seed");
        QTest::addColumn<QList<int>>("tops");
        QTest::newRow("0") << std::uint64_t(0) << QList<int>{1312123, 1706222, 10155640};
        QTest::newRow("117 (block 0)") << std::uint64_t(117) << QList<int>{7436820, 13482416, 10746539};
        QTest::newRow("block 1") << LandscapeRandom::blockSeed(1) << QList<int>{9068422, 6172983, 12372163};
    }
    void randomDraws()
    {
        QFETCH(std::uint64_t, seed);
        QFETCH(QList<int>, tops);
        LandscapeRandom r{seed};
        for (int top : tops)
            QCOMPARE(r.next(), float(top) / 16777216.0f);
    }

    void randomDetails()
    {
        LandscapeRandom r{0};
        r.next();
        // A draw shows only 24 bits, so the full 64-bit state is pinned separately.
        QCOMPARE(r.state, std::uint64_t(0x14057B7EF767814FULL));
        QCOMPARE(LandscapeRandom::blockSeed(0), std::uint64_t(117));
        // This is 117 plus the constant in the next line: the last bytes add up as 0x15 + 0x75 =
        // 0x8A. Block -1 subtracts the constant instead and wraps around modulo 2^64, which
        // unsigned arithmetic allows.
        QCOMPARE(LandscapeRandom::blockSeed(1), std::uint64_t(0x9E3779B97F4A7C8AULL));
        QCOMPARE(LandscapeRandom::blockSeed(-1), std::uint64_t(117) - 0x9E3779B97F4A7C15ULL);
        // A one-element pick still advances the state one step.
        LandscapeRandom a{5}, b{5};
        // Skipping the draw for a single choice would look harmless but would shift all later
        // draws.
        QCOMPARE(a.element({0x123456}), 0x123456u);
        b.next();
        QCOMPARE(a.state, b.state);
        // The largest draw times n stays below n.
        const float top = float(16777215) / 16777216.0f;
        // The product is rounded to float, and if it rounded up to n, an index taken this way
        // would be one past the end.
        for (int n : {1, 2, 3, 7, 99, 1000, 65536})
            QVERIFY(int(top * float(n)) < n);
    }

    void triangleNormal()
    {
        WorldMesh m;
        m.joint = 3;
        // The cross product of the two edges is (0, -1, 0), against the reference (0, 1, 0), so
        // the normal is flipped to +y. The points stay in the order given, as the positions below
        // show.
        m.addTriangle(0xABCDEF, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
        QCOMPARE(m.vertices.size(), std::size_t(3));
        QCOMPARE(m.vertices[1].x, 1.0f);
        QCOMPARE(m.vertices[2].z, 1.0f);
        for (const auto &v : m.vertices) {
            QCOMPARE(int(v.normal[0]), 0);
            QCOMPARE(int(v.normal[1]), 126);
            QCOMPARE(int(v.normal[2]), 0);
            QCOMPARE(int(v.joint), 3);
            QCOMPARE(v.rgb, 0xABCDEFu);
        }
        // A reference perpendicular to the normal keeps the computed one (0, -1, 0).
        WorldMesh k;
        k.addTriangle(1, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0});
        QCOMPARE(int(k.vertices[0].normal[1]), -126);
        // Collinear points append nothing.
        k.addTriangle(1, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 0});
        // Still the three vertices of the triangle before: with no area there is no normal to
        // compute.
        QCOMPARE(k.vertices.size(), std::size_t(3));
    }

    void packing()
    {
        // Scales by 126 and cuts toward zero: 0.999 x 126 = 125.87 gives 125, where rounding would
        // give 126.
        QCOMPARE(int(packNormal(0.999f)), 125);
        QCOMPARE(int(packNormal(-0.5f)), -63);
        QCOMPARE(int(packNormal(1.0f)), 126);
        QCOMPARE(int(packNormal(-1.0f)), -126);
    }

    void box()
    {
        WorldMesh m;
        m.addBox(0x102030, {0, 0, 0}, {2, 2, 2}, {1, 0, 0});
        QCOMPARE(m.vertices.size(), std::size_t(36));
        float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
        for (const auto &v : m.vertices) {
            const float p[3] = {v.x, v.y, v.z};
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], p[i]);
                hi[i] = std::max(hi[i], p[i]);
            }
        }
        // The box is given by its centre and full size, so a size of 2 reaches 1 to each side.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(lo[i], -1.0f);
            QCOMPARE(hi[i], 1.0f);
        }
        // The top face comes first, which fixes the order of the faces.
        QCOMPARE(int(m.vertices[0].normal[1]), 126);
        QCOMPARE(m.vertices[0].y, 1.0f);
        // Every face points away from the centre.
        for (std::size_t i = 0; i < m.vertices.size(); i += 3) {
            const auto &v = m.vertices[i];
            const auto &w = m.vertices[i + 1];
            const auto &u = m.vertices[i + 2];
            const float cx = (v.x + w.x + u.x) / 3, cy = (v.y + w.y + u.y) / 3, cz = (v.z + w.z + u.z) / 3;
            // The box is centred on the origin, so a triangle's centroid is also its direction
            // from the centre, and a positive dot product means the normal points outward.
            QVERIFY(cx * v.normal[0] + cy * v.normal[1] + cz * v.normal[2] > 0);
        }
    }

    void circle()
    {
        QCOMPARE(circleTable(0).size(), std::size_t(0));
        QCOMPARE(circleTable(64).size(), std::size_t(64));
        QCOMPARE(circleTable(4)[0].first, 1.0f);
        // This cosine is almost zero but not quite, and QCOMPARE is relative, so the table must
        // use the same float constant; a more precise circle constant would give another tiny
        // value and fail.
        QCOMPARE(circleTable(4)[1].first, std::cos(6.283185f / 4.0f));
    }

    void lathe()
    {
        // A disc facing along the axis where the radius shrinks.
        WorldMesh disc;
        disc.addLathe(1, {{0, 1, 1}, {0, 0, 0}}, 8, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
        QCOMPARE(disc.vertices.size(), std::size_t(8 * 3)); // the second triangle of each step is degenerate
        // Packing cuts off the fraction, so a length just under 1 gives 125 instead of 126.
        for (const auto &v : disc.vertices)
            QVERIFY(v.normal[1] >= 125); // unit length up to rounding
        // One profile point appends nothing; an ellipsoid with one step nothing either.
        WorldMesh none;
        none.addLathe(1, {{0, 1, 1}}, 8, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
        none.addEllipsoid(1, 8, 1, {0, 0, 0}, {1, 1, 1});
        QCOMPARE(none.vertices.size(), std::size_t(0));
        // A side reference parallel to the axis: the frame comes from z and a tube still appears.
        WorldMesh tube;
        // The axis and the side reference are parallel, so their cross product is zero and can't
        // be normalised; without another reference the vertices would be NaN.
        tube.addLathe(1, {{0, 1, 1}, {1, 1, 1}}, 6, {0, 0, 0}, {0, 2, 0}, {0, 1, 0});
        // Six sides of two triangles each: the tube is open, with no caps at its ends.
        QCOMPARE(tube.vertices.size(), std::size_t(6 * 2 * 3));
        for (const auto &v : tube.vertices) {
            QVERIFY(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            QCOMPARE(int(v.normal[1]), 0); // side walls face outward, not along the axis
        }
    }

    void ellipsoid()
    {
        WorldMesh e;
        e.addEllipsoid(2, 12, 6, {1, 2, 3}, {0.5f, 1.0f, 2.0f});
        // Two caps of 12 triangles and four bands of 24.
        QCOMPARE(e.vertices.size(), std::size_t((12 + 12 + 4 * 24) * 3));
        for (const auto &v : e.vertices) {
            // The centre's y is 2 and the radius there 1, so y runs from 1 to 3; each axis is held
            // to its own radius, which would catch swapped radii.
            QVERIFY(v.y >= 1.0f - 1e-5f && v.y <= 3.0f + 1e-5f);
            QVERIFY(std::fabs(v.x - 1) <= 0.5f + 1e-5f);
            QVERIFY(std::fabs(v.z - 3) <= 2.0f + 1e-5f);
        }
    }
};

QTEST_APPLESS_MAIN(TestWorldMesh)
#include "tst_worldmesh.moc"
