#include "bike/BikeMesh.h"
#include "bike/BikeRunningGear.h"
#include "bike/BikeTestKits.h"
#include "rider/Cyclist.h"
#include "rider/MeshChecks.h"
#include "rider/RiderMesh.h"

#include <QTest>

#include <algorithm>

using namespace pm;
using pm::test::jointsOf;
using pm::test::meshFault;

Q_DECLARE_METATYPE(pm::RiderKit)
Q_DECLARE_METATYPE(pm::RiderBody)

namespace {

// Joints the figure must use, whatever its parts: torso and neck, legs, feet, arms, hands,
// knees, elbows and pelvis.
const std::set<int> &limbJoints()
{
    static const std::set<int> s{5, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26};
    return s;
}

// The joints a bike of this frame may carry: the frame and static parts, wheels, crankset,
// pedals and, with a chain, its sections and the cassette.
std::set<int> bikeJoints(ClubBike f)
{
    std::set<int> s{4, 6, 7, 8, 11, 14};
    const auto path = BikeRunningGear::chainPathOf(f);
    for (std::size_t k = 0; k < path.size(); ++k) {
        s.insert(BikeRunningGear::arcJoint(int(k)));
        s.insert(BikeRunningGear::runJoint(int(k)));
    }
    if (!path.empty())
        s.insert(BikeRunningGear::cassetteJoint);
    return s;
}

float maxY(const WorldMesh &m, int joint)
{
    float y = -1e9f;
    for (const WorldVertex &v : m.vertices)
        if (v.joint == joint)
            y = std::max(y, v.y);
    return y;
}

} // namespace

class TestCyclistMesh : public QObject
{
    Q_OBJECT
private slots:
    void riderOnBike_data();
    void riderOnBike();
    void noClubFrameBuildsOnTerraRace();
    void saddleFollowsStature();
    void riderBuildOrder();
};

void TestCyclistMesh::riderOnBike_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<RiderBody>("body");
    const RiderBody tall = RiderBody::make(198, 92, 18.0);
    const RiderBody small = RiderBody::make(156, 51, std::nullopt);
    int i = 0;
    for (ClubBike f : ClubBike::allCases())
        for (const bike_test::NamedKit &k : bike_test::kitTable(f)) {
            // Bodies rotate through the table so every frame meets every build.
            const RiderBody body = i % 3 == 0 ? RiderBody::standard() : i % 3 == 1 ? tall : small;
            ++i;
            QTest::newRow(qPrintable(f.key() + QLatin1String(": ") + k.name)) << k.kit << body;
        }
}

// The bike comes first, exactly as the bike-only mesh, then the rider from the torso joint on.
void TestCyclistMesh::riderOnBike()
{
    QFETCH(RiderKit, kit);
    QFETCH(RiderBody, body);
    const WorldMesh all = Cyclist::buildMesh(kit, body);
    const WorldMesh bike = Cyclist::buildBikeMesh(kit, body);
    QCOMPARE(meshFault(all), QString());
    QCOMPARE(bike.joint, std::int8_t(4));
    QVERIFY(!bike.vertices.empty());
    QVERIFY(all.size() > bike.size());
    QVERIFY(std::equal(bike.vertices.begin(), bike.vertices.end(), all.vertices.begin()));
    QCOMPARE(jointsOf(bike), bikeJoints(kit.clubBikeOrDefault()));
    // The torso opens the figure: its loft starts on the pelvis rings, joint 26, within the
    // torso part that set the mesh's joint to 5.
    const int first = all.vertices[bike.size()].joint;
    QVERIFY2(first == 5 || first == 26, qPrintable(QString::number(first)));

    std::set<int> rider = jointsOf(all, bike.size());
    QVERIFY(std::includes(rider.begin(), rider.end(), limbJoints().begin(), limbJoints().end()));
    rider.erase(15); // the head, once the figure has one
    QCOMPARE(rider, limbJoints());

    // The figure alone, appended by RiderMesh::build, is the tail of the mesh.
    WorldMesh figure;
    figure.joint = 4;
    RiderMesh(kit, body).build(figure);
    QCOMPARE(all.size(), bike.size() + figure.size());
    QVERIFY(std::equal(figure.vertices.begin(), figure.vertices.end(), all.vertices.begin() + bike.size()));
}

// Same geometry as terraRace: the running gear, which reads nothing but the frame, is identical.
void TestCyclistMesh::noClubFrameBuildsOnTerraRace()
{
    RiderKit none = bike_test::kitFor(ClubBike::terraRace, {}, false);
    none.clubBike.reset();
    const RiderKit terra = bike_test::kitFor(ClubBike::terraRace, {}, false);
    const WorldMesh a = Cyclist::buildMesh(none, RiderBody::standard());
    const WorldMesh b = Cyclist::buildMesh(terra, RiderBody::standard());
    QCOMPARE(meshFault(a), QString());
    QCOMPARE(a.size(), b.size());
    std::size_t wheels = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        QCOMPARE(a.vertices[i].joint, b.vertices[i].joint);
        if (a.vertices[i].joint != 4 && a.vertices[i].joint != 5) {
            QCOMPARE(a.vertices[i], b.vertices[i]);
            ++wheels;
        }
    }
    QVERIFY(wheels > 1000);
}

// The saddle stands on the seat cluster raised along the seat tube by the saddle lift: 0.102
// higher for a stature of 1.15. On terraRace the saddle is the highest part of the bike.
void TestCyclistMesh::saddleFollowsStature()
{
    const RiderKit kit = bike_test::kitFor(ClubBike::terraRace, {{"computer", "None"}}, false);
    RiderBody tall = RiderBody::standard();
    tall.stature = 1.15f;
    const WorldMesh standard = Cyclist::buildBikeMesh(kit, RiderBody::standard());
    const WorldMesh raised = Cyclist::buildBikeMesh(kit, tall);
    QCOMPARE(standard.size(), raised.size());
    QVERIFY(std::abs(maxY(raised, 4) - maxY(standard, 4) - 0.102f) < 1e-4f);
    const FrameGeometry g = ClubBike(ClubBike::terraRace).frameGeometry();
    const Float3 seat = Cyclist::seatPoint(g, 1.0f);
    QCOMPARE(seat, (Float3{g.seatTop.x, g.seatTop.y, g.seatTop.z}));
    QCOMPARE(seat, BikeMesh::standardSeatPoint(ClubBike::terraRace));
    // The bike without a body is the standard rider's bike.
    QVERIFY(BikeMesh::buildBike(kit).vertices == standard.vertices);
}

// Torso first; then per side leg, foot, arm and hand, side 0 (+x) before side 1.
void TestCyclistMesh::riderBuildOrder()
{
    const RiderKit kit = bike_test::kitFor(ClubBike::falkner, {}, false);
    const RiderMesh rider(kit, RiderBody::standard());
    WorldMesh all;
    rider.build(all);
    std::vector<int> order;
    for (const WorldVertex &v : all.vertices)
        if (order.empty() || order.back() != v.joint)
            order.push_back(v.joint);
    auto firstOf = [&](int j) { return std::find(order.begin(), order.end(), j) - order.begin(); };
    QCOMPARE(order.front(), 26); // the pelvis opens the torso
    QVERIFY(firstOf(5) < firstOf(9));
    QVERIFY(firstOf(9) < firstOf(11));  // thigh before foot
    QVERIFY(firstOf(11) < firstOf(16)); // foot before upper arm
    QVERIFY(firstOf(16) < firstOf(18)); // arm before hand
    QVERIFY(firstOf(18) < firstOf(12)); // side 0 before side 1
    QVERIFY(firstOf(12) < firstOf(14) && firstOf(14) < firstOf(19) && firstOf(19) < firstOf(21));
}

QTEST_GUILESS_MAIN(TestCyclistMesh)
#include "tst_cyclistmesh.moc"
