/*
 * Checks the foot geometry of RiderMesh: the cross-section of the shoe last, the cleat or grip
 * blocks that follow from frame and pedals, and the closures and colours of the shoe. Data
 * functions fill tables of kits, and the matching test reads one row at a time with QFETCH. Feet
 * are built into fresh meshes, so their sizes can be compared with those of a reference kit.
 */
#include "rider/MeshChecks.h"
#include "rider/RiderMesh.h"

#include <QTest>

using namespace pm;
using pm::test::coloursOf;
using pm::test::jointsOf;
using pm::test::kitWith;
using pm::test::meshFault;

namespace {

// Counts the vertices of the side 0 foot, three to a triangle, so the difference of two results
// shows how many triangles one kit has more than the other.
std::size_t footSize(const RiderKit &kit)
{
    WorldMesh m;
    RiderMesh(kit, RiderBody::standard()).addFoot(m, 0);
    return m.size();
}

} // namespace

class TestRiderFeet : public QObject
{
    Q_OBJECT
private slots:
    void lastPoint();
    void grip_data();
    void grip();
    void shoe_data();
    void shoe();
};

void TestRiderFeet::lastPoint()
{
    // On a section: its half-ellipse; at the top φ = 0 the arch height above the base.
    const RiderMesh::Last s5 = RiderMesh::shoeLast()[5];
    const Float3 top = RiderMesh::lastPoint(s5.z, 0, 0, 1);
    QCOMPARE_LT(std::abs(top.y - (s5.base + s5.height) / 1000), 1e-6f);
    QCOMPARE_LT(std::abs(top.x - s5.x / 1000), 1e-6f);
    // Here φ is π/2, where the half-ellipse reaches its full width. The third argument pushes the
    // surface out by 2 mm and side −1 negates x, so adding the expected distance must give zero.
    // Sections are in millimetres, points in metres.
    const Float3 side = RiderMesh::lastPoint(s5.z, 1.5707963f, 2, -1);
    QCOMPARE_LT(std::abs(side.x + (s5.x + s5.width + 2) / 1000), 1e-5f);
    // Halfway between sections 5 and 6; before the toe the first section, past the heel the
    // last pair extended.
    const Float3 mid = RiderMesh::lastPoint(-5, 0, 0, 1);
    QCOMPARE_LT(std::abs(mid.z + 0.005f), 1e-6f);
    // In front of the toe z stays at the first section, −98 mm, while past the heel it is not
    // held: 500 mm comes back as 0.5 m.
    QCOMPARE(RiderMesh::lastPoint(-500, 0, 0, 1).z, -0.098f);
    QCOMPARE_LT(std::abs(RiderMesh::lastPoint(500, 0, 0, 1).z - 0.5f), 1e-5f);
}

void TestRiderFeet::grip_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<bool>("flat");
    QTest::newRow("road frame") << kitWith({}) << false;
    QTest::newRow("chester on road frame") << kitWith({{"pedals", "Race Face Chester"}}) << true;
    QTest::newRow("clipless") << kitWith({{"pedals", "Look Keo"}}) << false;
    QTest::newRow("retro") << kitWith({}, ClubBike::retro) << true;
    // The frame wins here: the same pedals give a cleat on the road frame.
    QTest::newRow("kubikes with clipless pedals") << kitWith({{"pedals", "Look Keo"}}, ClubBike::kubikes) << true;
    QTest::newRow("intec") << kitWith({}, ClubBike::intec) << true;
    QTest::newRow("ardixRide") << kitWith({}, ClubBike::ardixRide) << false;
}

// The reference kit has flat pedals, so a flat row must differ by 0 vertices and a cleat row by 40
// × 3 − 36 × 3 = 12. The sizes become int first because an unsigned difference would wrap below
// zero.
void TestRiderFeet::grip()
{
    QFETCH(RiderKit, kit);
    QFETCH(bool, flat);
    const RiderMesh rider(kit, RiderBody::standard());
    QCOMPARE(rider.hasFlatPedalGrip(), flat);
    // A cleat (10-sided lathe, 40 triangles) against three blocks (36 triangles).
    QCOMPARE(int(footSize(kit)) - int(footSize(kitWith({{"pedals", "Race Face Chester"}}))), flat ? 0 : 12);
}

void TestRiderFeet::shoe_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<QString>("closure");
    QTest::newRow("dials") << kitWith({}) << "dial";
    QTest::newRow("straps") << kitWith({{"shoeStyle", "Straps"}, {"shoeColor", "#202020"}}) << "straps";
    QTest::newRow("laces") << kitWith({{"shoeStyle", "Laces"}, {"jerseyColor", "#AA0000"}}) << "laces";
    QTest::newRow("unknown closure") << kitWith({{"shoeStyle", "Velcro"}}) << "dial";
}

void TestRiderFeet::shoe()
{
    QFETCH(RiderKit, kit);
    QFETCH(QString, closure);
    const RiderMesh rider(kit, RiderBody::standard());
    const std::uint32_t shoe = RiderKit::customColor(u"shoeColor", kit.design).value_or(0xFFFCF1);
    const std::uint32_t shade = RiderMesh::mixColor(shoe, 0x101729, 0.17f);
    const std::uint32_t dark = RiderMesh::mixColor(shoe, 0x101729, 0.48f);
    for (int side = 0; side < 2; ++side) {
        WorldMesh m;
        rider.addFoot(m, side);
        QCOMPARE(meshFault(m), QString());
        // Side 0 hangs on joint 11, side 1 on joint 14.
        QCOMPARE(jointsOf(m), std::set<int>{11 + 3 * side});
        const auto colours = coloursOf(m);
        // Comparing whole sets also catches a colour that should not be there, not just a missing
        // one.
        std::set<std::uint32_t> expected{shoe, shade, 0x101729u, 0x293449u, rider.jerseyColor(), dark};
        QCOMPARE(colours, expected);
        // The sole rests on the pedal: nothing sinks far below the foot frame's origin.
        for (const WorldVertex &v : m.vertices)
            QCOMPARE_GT(v.y, -0.001f);
    }
    // The closures differ in size; an unknown style is the dial closure.
    if (closure == QLatin1String("dial"))
        QCOMPARE(footSize(kit), footSize(kitWith({})));
    else
        QVERIFY(footSize(kit) != footSize(kitWith({})));
    // The same kit builds the same shoe.
    WorldMesh a, b;
    rider.addFoot(a, 1);
    // A second RiderMesh builds this one, so the result may depend on kit and body but not on the
    // object used.
    RiderMesh(kit, RiderBody::standard()).addFoot(b, 1);
    QVERIFY(a.vertices == b.vertices);
}

QTEST_APPLESS_MAIN(TestRiderFeet)
#include "tst_riderfeet.moc"
