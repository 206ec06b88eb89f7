/*
 * Checks the vertices that TrafficCarMesh builds for a TrafficCar: the shade arithmetic, vertex
 * counts and bounds per body, parts that depend on the kind, and the number plates. makeCar
 * supplies the car, the builder turns it into a WorldMesh, and the tests read that mesh back,
 * finding parts by colour, joint and position. The rear is at +z and y grows upward from the
 * ground. Body parts sit on joint 4 and come first, the wheels follow on joints 5 to 8, so the
 * order of vertices matters here.
 */
#include "scene/TrafficCarMesh.h"

#include <QTest>

#include <cmath>
#include <cstring>

using namespace pm;

namespace {

// The raw body must be one that bodyFromRaw accepts, since its result is dereferenced at once; the
// tests pass 0, 1 and 2.
TrafficCar makeCar(int body, const QString &plate = QStringLiteral("RV 07"), std::uint32_t paint = 0xE54035)
{
    TrafficCar car;
    car.body = *TrafficCar::bodyFromRaw(body);
    car.plate = plate;
    car.paint = paint;
    return car;
}

// Literal values, so the z checks do not take their reference from the builder they test. The last
// one, 2.07, is for the suv.
float halfLength(TrafficCar::Body body)
{
    return body == TrafficCar::Body::hatch ? 1.94f : body == TrafficCar::Body::wagon ? 2.15f : 2.07f;
}

// The plate text pixels: ink squares in the plane 0.073 m beyond either end.
bool isPlateText(const WorldVertex &v, float L)
{
    // The inner fabs folds front and rear together: for a hatch both z = 2.013 and z = -2.013
    // match. The tolerance absorbs float rounding.
    return v.rgb == 0x121B2C && std::fabs(std::fabs(v.z) - (L + 0.073f)) < 1e-4f;
}

} // namespace

class TestTrafficCar : public QObject
{
    Q_OBJECT

private slots:
    void shades_data()
    {
        QTest::addColumn<uint>("paint");
        QTest::addColumn<uint>("dark");
        QTest::addColumn<uint>("light");
        // Each channel is worked out by itself and fractions are dropped: dark is half, light goes
        // a quarter of the way to 255. For red, 0xE5 = 229 gives 114 (0x72) and 229 + 26 / 4 = 235
        // (0xEB).
        QTest::newRow("red") << 0xE54035u << 0x72201Au << 0xEB6F67u;
        QTest::newRow("off-white") << 0xECEFE9u << 0x767774u << 0xF0F3EEu;
        QTest::newRow("amber") << 0xFFAF13u << 0x7F5709u << 0xFFC34Eu;
    }
    void shades()
    {
        QFETCH(uint, paint);
        QFETCH(uint, dark);
        QFETCH(uint, light);
        QCOMPARE(TrafficCarMesh::darkShade(paint), dark);
        QCOMPARE(TrafficCarMesh::lightShade(paint), light);
    }

    void meshPerBody_data()
    {
        QTest::addColumn<int>("body");
        QTest::addColumn<QList<int>>("parts"); // shadow, lower body, cabin, ends, one wheel
        QTest::addColumn<int>("total");
        QTest::addColumn<float>("roof");
        // The total counts the first four parts once and the wheel four times: 72 + 4188 + 1338 +
        // 2640 + 4 * 2100 = 16638.
        QTest::newRow("hatch") << 0 << QList<int>{72, 4188, 1338, 2640, 2100} << 16638 << 1.494f;
        QTest::newRow("wagon") << 1 << QList<int>{72, 4368, 1626, 2640, 2136} << 17250 << 1.575f;
        QTest::newRow("suv") << 2 << QList<int>{72, 5136, 1626, 2856, 2112} << 18138 << 1.766f;
    }
    void meshPerBody()
    {
        QFETCH(int, body);
        QFETCH(QList<int>, parts);
        QFETCH(int, total);
        QFETCH(float, roof);
        const TrafficCar car = makeCar(body);
        const TrafficCarMesh builder(car);
        WorldMesh m;
        m.joint = 4;
        QList<int> sizes;
        builder.addShadow(m);
        sizes << int(m.size());
        builder.addLowerBody(m);
        // The parts append to one mesh, so each count is the new size less the counts taken before
        // it.
        sizes << int(m.size()) - sizes[0];
        builder.addCabin(m);
        sizes << int(m.size()) - sizes[0] - sizes[1];
        builder.addEnds(m);
        sizes << int(m.size()) - sizes[0] - sizes[1] - sizes[2];
        // The wheel gets a mesh of its own, so that m.size() stays the body's vertex count, which
        // marks where the wheels begin in the full mesh.
        WorldMesh wheel;
        builder.addWheel(wheel, -1);
        sizes << int(wheel.size());
        QCOMPARE(sizes, parts);

        const WorldMesh full = builder.mesh();
        QCOMPARE(int(full.size()), total);
        QCOMPARE(int(full.joint), 4);
        // Every vertex finite; body on joint 4, then wheels on 5, 6, 7, 8 in order.
        const std::size_t bodyCount = m.size();
        const float r = car.wheelRadius();
        float lowest = 1e9f, highest = -1e9f, maxZ = 0;
        for (std::size_t i = 0; i < full.size(); ++i) {
            const WorldVertex &v = full.vertices[i];
            QVERIFY(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            // Bounds are gathered from the body alone: wheel vertices are relative to their own
            // hub, so their y falls below zero and would spoil lowest.
            if (i < bodyCount) {
                QCOMPARE(int(v.joint), 4);
                lowest = std::min(lowest, v.y);
                highest = std::max(highest, v.y);
                maxZ = std::max(maxZ, std::fabs(v.z));
            } else {
                // Integer division gives the wheel number: in the hatch, vertex 10338 lies 2100
                // past the body's 8238, so it opens wheel 1 on joint 6.
                const int wheelIndex = int((i - bodyCount) / std::size_t(sizes[4]));
                QCOMPARE(int(v.joint), 5 + wheelIndex);
                QVERIFY(std::fabs(v.x) <= 0.117f + 1e-6f);
                QVERIFY(std::sqrt(v.y * v.y + v.z * v.z) <= r + 1e-5f);
                // Even wheels sit on the -x side, so their outer face is at negative x.
                if (std::fabs(v.x) > 0.116f)
                    QCOMPARE(v.x < 0, wheelIndex % 2 == 0);
            }
        }
        QCOMPARE(lowest, 0.023f); // the ground shadow
        QVERIFY(std::fabs(highest - roof) < 1e-3f);
        // The slack of 0.12 leaves room for what stands out beyond the body's ends, such as the
        // plate text at 0.073.
        QVERIFY(maxZ < halfLength(car.body) + 0.12f);

        // The same car gives byte-identical vertices.
        const WorldMesh again = TrafficCarMesh(car).mesh();
        QCOMPARE(again.size(), full.size());
        // Stricter than comparing floats, as it also tells 0.0 from -0.0. The size check above
        // keeps the read inside both buffers.
        QVERIFY(std::memcmp(again.vertices.data(), full.vertices.data(), full.size() * sizeof(WorldVertex)) == 0);
    }

    void kindParts()
    {
        auto has = [](const WorldMesh &m, std::uint32_t rgb) {
            return std::any_of(m.vertices.begin(), m.vertices.end(), [&](const WorldVertex &v) { return v.rgb == rgb; });
        };
        const WorldMesh hatch = TrafficCarMesh(makeCar(0)).mesh();
        const WorldMesh wagon = TrafficCarMesh(makeCar(1)).mesh();
        const WorldMesh suv = TrafficCarMesh(makeCar(2)).mesh();
        // Upright rear lamps only on the suv.
        QVERIFY(!has(hatch, 0xF72133) && !has(wagon, 0xF72133) && has(suv, 0xF72133));
        // The exhaust sits on the -x side of every car.
        for (const WorldMesh *m : {&hatch, &wagon, &suv}) {
            int left = 0, right = 0;
            for (const WorldVertex &v : m->vertices) {
                // Colour, joint and a low box near the rear pick out the exhaust together; taking
                // fabs of x lets both sides qualify equally.
                if (v.rgb == 0xC3D2DB && v.joint == 4 && v.z > 1.8f && std::fabs(v.x) > 0.485f && std::fabs(v.x) < 0.536f &&
                    v.y < 0.3f)
                    (v.x < 0 ? left : right)++;
            }
            // Guards the next check: if the filter matched nothing at all, right would be 0 as
            // well and prove nothing.
            QVERIFY(left > 0);
            QCOMPARE(right, 0);
        }
    }

    void plates()
    {
        const TrafficCar a = makeCar(1, QStringLiteral("RV 07"));
        const TrafficCar b = makeCar(1, QStringLiteral("RV 08"));
        const float L = halfLength(a.body);
        const WorldMesh ma = TrafficCarMesh(a).mesh(), mb = TrafficCarMesh(b).mesh();
        // The split keeps the mesh order, so comparing the rests demands the same vertices in the
        // same sequence, not just the same set.
        std::vector<WorldVertex> restA, restB, textA, textB;
        for (const auto &v : ma.vertices)
            (isPlateText(v, L) ? textA : restA).push_back(v);
        for (const auto &v : mb.vertices)
            (isPlateText(v, L) ? textB : restB).push_back(v);
        // Two plates; R 10 pixels, V 9, 0 12, 7 seven, 8 thirteen; six vertices per pixel.
        QCOMPARE(int(textA.size()), 2 * 6 * (10 + 9 + 12 + 7));
        // Changing 7 to 8 swaps 7 pixels for 13, so the text grows from 456 to 528 vertices.
        QCOMPARE(int(textB.size()), 2 * 6 * (10 + 9 + 12 + 13));
        QVERIFY(restA == restB); // only the text differs
        // The space at position 2 stays empty; position 3 holds the "0" (rear plate reads along +x).
        int atSpace = 0, atThree = 0;
        for (const auto &v : textA) {
            if (v.z < 0)
                continue;
            if (v.x > 0.0f && v.x < 0.058f)
                ++atSpace;
            if (v.x > 0.076f && v.x < 0.131f)
                ++atThree;
        }
        QCOMPARE(atSpace, 0);
        // One plate only, hence no factor 2: 12 pixels of 6 vertices make 72.
        QCOMPARE(atThree, 12 * 6);
        // The front plate reads along -x, so it mirrors the rear one.
        int frontThree = 0;
        for (const auto &v : textA)
            if (v.z < 0 && v.x < -0.076f && v.x > -0.131f)
                ++frontThree;
        QCOMPARE(frontThree, 12 * 6);
    }
};

QTEST_APPLESS_MAIN(TestTrafficCar)
#include "tst_trafficcar.moc"
