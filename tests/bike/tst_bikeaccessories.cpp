/*
 * Checks what is mounted on the bike besides frame, cockpit and saddle: bags, bottles and cages,
 * guards, rack, basket and rear lamp. The choice of parts is tested first as a plan computed from
 * the kit, then in the mesh, where parts are recognised by their colour. Further tests measure
 * guard width and the bottles' distance from their tubes. The last one builds a bike step by step
 * and expects the same vertices, in the same order, as the single call that builds it whole.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeRunningGear.h"
#include "BikeTestKits.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace pm;
using namespace bike_test;
using Rack = BikeMesh::AccessoryPlan::Rack;
using Guards = BikeMesh::AccessoryPlan::Guards;

// Lets these types travel through the test tables as column values. The macro specialises a Qt
// template, so it has to stand outside any other namespace.
Q_DECLARE_METATYPE(pm::RiderKit)
Q_DECLARE_METATYPE(Rack)
Q_DECLARE_METATYPE(Guards)

namespace {

// Goes through clubBikeOrDefault(), so a kit without a club frame has a seat point too.
Float3 seatOf(const RiderKit &kit) { return BikeMesh::standardSeatPoint(kit.clubBikeOrDefault()); }

// The joint is set before anything is added, so that the parts can take it over; the tests then
// look for joint 4 on the vertices.
WorldMesh accessories(const RiderKit &kit)
{
    WorldMesh m;
    m.joint = 4;
    BikeMesh::addAccessories(m, kit, seatOf(kit));
    return m;
}

} // namespace

class TestBikeAccessories : public QObject
{
    Q_OBJECT
private slots:
    void soundOnEveryFrame_data();
    void soundOnEveryFrame();
    void plan_data();
    void plan();
    void bottleColours();
    void partsInTheMesh();
    void guardWidth();
    void bottlesStandOffTheirTubes();
    void bikeAssemblyOrder();
};

void TestBikeAccessories::soundOnEveryFrame_data()
{
    addKitRows();
}

void TestBikeAccessories::soundOnEveryFrame()
{
    QFETCH(RiderKit, kit);
    const WorldMesh m = accessories(kit);
    // The accessories must leave the mesh's current joint as they found it, since later parts are
    // added to the same mesh.
    QCOMPARE(m.joint, std::int8_t(4));
    QString why;
    QVERIFY2(meshIsSound(m, &why), qPrintable(why));
    // Some kits have no accessories at all, and an empty mesh yields an empty joint set, not {4}.
    if (!m.vertices.empty())
        QCOMPARE(joints(m), std::set<int>{4});
    // Everything stays on the bike: above the ground, within the bike's length.
    for (const WorldVertex &v : m.vertices)
        QVERIFY(v.y > -0.01f && v.y < 1.4f && std::abs(v.x) < 0.35f && std::abs(v.z) < 1.3f);
}

void TestBikeAccessories::plan_data()
{
    // A seat pack of 0 means none. In the two bit columns 3 stands for both tubes and 1 for the
    // down tube alone; cages and bottles are separate because a cage may be empty.
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<float>("seatPack");
    QTest::addColumn<bool>("frameBag");
    QTest::addColumn<int>("cages");   // bit 0 down tube, bit 1 seat tube
    QTest::addColumn<int>("bottles"); // the same for bottles in them
    QTest::addColumn<Guards>("guards");
    QTest::addColumn<Rack>("rack");
    QTest::addColumn<bool>("basket");
    QTest::addColumn<bool>("redLamp");
    // A kit without a frame and without a design; its row expects the same plan as the plain
    // terraRace.
    RiderKit noFrame = kitFor(ClubBike::terraRace, {}, false);
    noFrame.clubBike.reset();
    // clang-format off
    QTest::newRow("terraRace plain") << kitFor(ClubBike::terraRace, {}) << 0.151f << false << 3 << 3 << Guards::none << Rack::none << false << true;
    QTest::newRow("no club frame") << noFrame << 0.151f << false << 3 << 3 << Guards::none << Rack::none << false << true;
    QTest::newRow("bar bag: no seat pack") << kitFor(ClubBike::terraRace, {{"bag", "Bar bag"}}) << 0.0f << false << 3 << 3 << Guards::none << Rack::none << false << true;
    QTest::newRow("saddle roll") << kitFor(ClubBike::huso, {{"bag", "Saddle roll"}}) << 0.204f << false << 1 << 1 << Guards::none << Rack::none << false << true;
    QTest::newRow("bag colour gives a pack") << kitFor(ClubBike::falkner, {{"bagColor", "#334455"}}) << 0.151f << false << 3 << 3 << Guards::none << Rack::none << false << true;
    QTest::newRow("intec plain") << kitFor(ClubBike::intec, {}) << 0.0f << false << 3 << 3 << Guards::full << Rack::panniers << false << true;
    // On falkner the bag colour alone brings a seat pack; on intec, which has panniers, the same
    // key must not.
    QTest::newRow("intec bag colour: no pack") << kitFor(ClubBike::intec, {{"bagColor", "#334455"}}) << 0.0f << false << 3 << 3 << Guards::full << Rack::panniers << false << true;
    QTest::newRow("stahlmaschine bare rack") << kitFor(ClubBike::stahlmaschine, {}) << 0.0f << false << 3 << 3 << Guards::full << Rack::bare << false << true;
    QTest::newRow("kubikes no bottles") << kitFor(ClubBike::kubikes, {}) << 0.0f << false << 0 << 0 << Guards::none << Rack::none << false << true;
    // Naming a bottle colour is enough to give this frame cages and bottles on both tubes, though
    // it has none of its own.
    QTest::newRow("kubikes bottle colour") << kitFor(ClubBike::kubikes, {{"bottleColor", "#FF00FF"}}) << 0.0f << false << 3 << 3 << Guards::none << Rack::none << false << true;
    QTest::newRow("muellrad basket and guards") << kitFor(ClubBike::muellrad, {}) << 0.0f << false << 0 << 0 << Guards::full << Rack::none << true << true;
    QTest::newRow("muellrad clip-on, no bag") << kitFor(ClubBike::muellrad, {{"guards", "Clip-on"}, {"bag", "None"}}) << 0.0f << false << 0 << 0 << Guards::clipOn << Rack::none << true << true;
    // Cages without bottles: bits 3 for the cages, 0 for the bottles.
    QTest::newRow("retro empty cages") << kitFor(ClubBike::retro, {}) << 0.0f << false << 3 << 0 << Guards::none << Rack::none << false << true;
    QTest::newRow("vanyon one bottle") << kitFor(ClubBike::vanyon, {}) << 0.0f << false << 1 << 1 << Guards::none << Rack::none << false << true;
    QTest::newRow("single on a two-bottle frame") << kitFor(ClubBike::backroadAL, {{"bottles", "Single"}}) << 0.0f << false << 1 << 1 << Guards::none << Rack::none << false << true;
    // Unlisted values do not fall back to the frame's own parts. "Two" is read like "Single",
    // although this frame's label speaks of two bottles.
    QTest::newRow("unlisted bottles: single") << kitFor(ClubBike::backroadAL, {{"bottles", "Two"}}) << 0.0f << false << 1 << 1 << Guards::none << Rack::none << false << true;
    QTest::newRow("empty everywhere") << kitFor(ClubBike::lavender, {{"bottles", "Empty"}}) << 0.0f << false << 3 << 0 << Guards::none << Rack::none << false << true;
    QTest::newRow("double on vanyon") << kitFor(ClubBike::vanyon, {{"bottles", "Double"}}) << 0.0f << false << 3 << 3 << Guards::none << Rack::none << false << true;
    QTest::newRow("none") << kitFor(ClubBike::terraRace, {{"bottles", "None"}, {"guards", "None"}}) << 0.151f << false << 0 << 0 << Guards::none << Rack::none << false << true;
    QTest::newRow("frame bag and panniers no") << kitFor(ClubBike::brff, {{"bag", "Frame bag"}}) << 0.0f << true << 3 << 3 << Guards::none << Rack::none << false << true;
    QTest::newRow("panniers") << kitFor(ClubBike::ajcpt3, {{"bag", "Panniers"}, {"guards", "Full"}}) << 0.0f << false << 3 << 0 << Guards::full << Rack::panniers << false << true;
    // Here an unlisted value switches the part off: the plain intec has full guards, with "Mud" it
    // has none.
    QTest::newRow("unlisted guards") << kitFor(ClubBike::intec, {{"guards", "Mud"}}) << 0.0f << false << 3 << 3 << Guards::none << Rack::panniers << false << true;
    QTest::newRow("front light: reflector") << kitFor(ClubBike::terraRace, {{"lights", "Front"}}) << 0.151f << false << 3 << 3 << Guards::none << Rack::none << false << false;
    QTest::newRow("lights none: reflector") << kitFor(ClubBike::terraRace, {{"lights", "None"}}) << 0.151f << false << 3 << 3 << Guards::none << Rack::none << false << false;
    // For lights an unlisted value keeps the red lamp, as if the key were missing.
    QTest::newRow("unlisted lights: red") << kitFor(ClubBike::terraRace, {{"lights", "Blinky"}}) << 0.151f << false << 3 << 3 << Guards::none << Rack::none << false << true;
    // clang-format on
}

void TestBikeAccessories::plan()
{
    QFETCH(RiderKit, kit);
    QFETCH(float, seatPack);
    QFETCH(bool, frameBag);
    QFETCH(int, cages);
    QFETCH(int, bottles);
    QFETCH(Guards, guards);
    QFETCH(Rack, rack);
    QFETCH(bool, basket);
    QFETCH(bool, redLamp);
    const BikeMesh::AccessoryPlan p = BikeMesh::accessoryPlan(kit);
    // QCOMPARE allows floats a small relative error, so an expected 0 is met only by exactly 0.
    QCOMPARE(p.seatPack, seatPack);
    QCOMPARE(p.frameBag, frameBag);
    // The shift binds tighter than the or: with both cages this is 1 | (1 << 1) = 3.
    QCOMPARE(int(p.downCage) | int(p.seatCage) << 1, cages);
    QCOMPARE(int(p.downBottle) | int(p.seatBottle) << 1, bottles);
    QCOMPARE(p.guards, guards);
    QCOMPARE(p.rack, rack);
    QCOMPARE(p.basket, basket);
    // The lamp is compared only where there is a seat pack; in the other rows the value in that
    // column has no effect.
    if (seatPack > 0)
        QCOMPARE(p.redLamp, redLamp);
}

void TestBikeAccessories::bottleColours()
{
    const auto terra = BikeMesh::accessoryPlan(kitFor(ClubBike::terraRace, {}));
    QCOMPARE(terra.downColour, 0xD7FA56u);
    QCOMPARE(terra.seatColour, 0x75DFC5u);
    QCOMPARE(terra.bag, 0x252C39u);
    const auto intec = BikeMesh::accessoryPlan(kitFor(ClubBike::intec, {}));
    QCOMPARE(intec.downColour, 0x252C39u);
    QCOMPARE(intec.seatColour, 0x12161Fu);
    // One colour key paints both bottles, unlike the frames above, whose two bottles differ.
    const auto custom = BikeMesh::accessoryPlan(kitFor(ClubBike::kubikes, {{"bottleColor", "#FF00FF"}}));
    QCOMPARE(custom.downColour, 0xFF00FFu);
    QCOMPARE(custom.seatColour, 0xFF00FFu);
}

// What the plan says is what the mesh holds.
void TestBikeAccessories::partsInTheMesh()
{
    // terraRace plain: lime and mint bottles, a red lamp on the seat pack.
    const WorldMesh terra = accessories(kitFor(ClubBike::terraRace, {}));
    QVERIFY(countColour(terra, 0xD7FA56) > 0 && countColour(terra, 0x75DFC5) > 0);
    // 36 vertices are 12 triangles, what one box takes, so a second lamp or a lost one would show.
    QVERIFY(countColour(terra, 0xFF3858) == 36);
    QCOMPARE(countColour(accessories(kitFor(ClubBike::terraRace, {{"lights", "None"}})), 0xFF3858), std::size_t(0));
    // The bar bag belongs to the cockpit: nothing of the bag colour here.
    const WorldMesh barBag = accessories(kitFor(ClubBike::terraRace, {{"bag", "Bar bag"}, {"bagColor", "#ABCDEF"}}));
    QCOMPARE(countColour(barBag, 0xABCDEF), std::size_t(0));
    // Empty cages: no bottle colour, but the cages.
    const WorldMesh empty = accessories(kitFor(ClubBike::terraRace, {{"bottles", "Empty"}}));
    // The counts are unsigned, so a sum of 0 means that both are 0.
    QCOMPARE(countColour(empty, 0xD7FA56) + countColour(empty, 0x75DFC5), std::size_t(0));
    QVERIFY(countColour(empty, 0x12161F) > 0);
    // Bare rack: tail plate and reflector; panniers: no reflector but the top bag.
    QVERIFY(countColour(accessories(kitFor(ClubBike::stahlmaschine, {})), 0xE43224) == 36);
    // The bag colour is one that no part has by default, so any vertex carrying it belongs to a
    // bag.
    const WorldMesh intec = accessories(kitFor(ClubBike::intec, {{"bagColor", "#ABCDEF"}}));
    QCOMPARE(countColour(intec, 0xE43224), std::size_t(0));
    QVERIFY(countColour(intec, 0xABCDEF) > 0);
    // The basket on muellrad, whatever the keys.
    const WorldMesh basket = accessories(kitFor(ClubBike::muellrad, {{"bag", "None"}, {"guards", "None"}}));
    // The expected colour goes through metal() as well, because the mesh holds its result and not
    // the plain number.
    QVERIFY(countColour(basket, BikeMesh::metal(0xB5C3C9)) > 0);
    QVERIFY(!basket.vertices.empty());
    // With the bag ruled out nothing is left on this frame, the case the joint check in
    // soundOnEveryFrame allows for.
    QVERIFY(accessories(kitFor(ClubBike::kubikes, {{"bag", "None"}})).vertices.empty());
}

// Guard half-width is 0.61 of the catalogue tyre's width, else the frame's stock value.
void TestBikeAccessories::guardWidth()
{
    // Finds the widest vertex in the guards' colour, measured sideways from the bike's middle
    // plane. Without such a vertex the result is 0 and the comparisons below fail.
    auto halfWidth = [](const RiderKit &kit) {
        float h = 0;
        // The loop holds on to a member of a temporary mesh, which keeps the whole mesh alive
        // until the loop ends.
        for (const WorldVertex &v : accessories(kit).vertices)
            if (v.rgb == 0x252C39 && std::abs(v.z) < 2)
                h = std::max(h, std::abs(v.x));
        return h;
    };
    // Only guards on these kits carry 0x252C39 wider than the rack's rails (no rack, no bag).
    const float wide = halfWidth(kitFor(ClubBike::terraRace, {{"guards", "Full"}, {"tyres", "WTB Riddler"}, {"bag", "None"}, {"bottles", "None"}}));
    QVERIFY(std::abs(wide - 0.61f * 0.045f) < 1e-5f);
    // No tyre is named, so the frame's stock value counts. Bottles need no key here: this frame
    // has none by itself.
    const float stock = halfWidth(kitFor(ClubBike::kubikes, {{"guards", "Clip-on"}, {"bag", "None"}}));
    QVERIFY(std::abs(stock - 0.04026f) < 1e-5f);
}

// The bottle stands off the down tube on its upper side and off the seat tube to the front.
void TestBikeAccessories::bottlesStandOffTheirTubes()
{
    const FrameGeometry g = ClubBike(ClubBike::terraRace).frameGeometry();
    const Float3 bb{g.bottomBracket.x, g.bottomBracket.y, g.bottomBracket.z};
    // The two bottles have different colours, so averaging the vertices of each colour gives the
    // middle of each bottle.
    const WorldMesh m = accessories(kitFor(ClubBike::terraRace, {{"bag", "None"}}));
    Float3 down{}, seat{};
    float nd = 0, ns = 0;
    for (const WorldVertex &v : m.vertices) {
        if (v.rgb == 0xD7FA56)
            down = down + Float3{v.x, v.y, v.z}, ++nd;
        if (v.rgb == 0x75DFC5)
            seat = seat + Float3{v.x, v.y, v.z}, ++ns;
    }
    // Must come before the divisions: a missing bottle would otherwise divide by 0.
    QVERIFY(nd > 0 && ns > 0);
    down = down * (1 / nd);
    seat = seat * (1 / ns);
    // The down tube is taken to end 0.029 above the lower end of the head tube.
    const Float3 head{g.headBottom.x, g.headBottom.y + 0.029f, g.headBottom.z};
    const Float3 d1 = normalize(head - bb);
    // Crossing the x axis with a direction (0, y, z) gives (0, -z, y). Forward is negative z, so a
    // tube direction of (0, 0.6, -0.8) gives (0, 0.8, 0.6), which points up and away from the
    // tube.
    const Float3 up1 = normalize(cross(Float3{1, 0, 0}, d1));
    // The bottom bracket lies on the tube's line, so this projection is the bottle's distance from
    // that line, whatever its place along the tube.
    QVERIFY(dot(down - bb, up1) > 0.05f);
    const Float3 d2 = normalize(Float3{g.seatJoint.x, g.seatJoint.y, g.seatJoint.z} - bb);
    const Float3 back2 = normalize(cross(Float3{1, 0, 0}, d2)); // points to the rear
    QVERIFY(back2.z > 0);
    // Negative because the normal points to the rear and the bottle sits in front.
    QVERIFY(dot(seat - bb, back2) < -0.05f);
}

// The bike alone: frame, cockpit, saddle, accessories, then the running gear, all from joint 4.
void TestBikeAccessories::bikeAssemblyOrder()
{
    for (ClubBike f : {ClubBike::terraRace, ClubBike::muellrad, ClubBike::ardixRide}) {
        const RiderKit kit = kitFor(f, {{"bag", "Frame bag"}, {"lights", "Front and rear"}, {"guards", "Clip-on"}});
        const Float3 seat = seatOf(kit);
        WorldMesh m;
        m.joint = 4;
        BikeMesh::addFrame(m, kit, seat);
        BikeMesh::addCockpit(m, kit);
        BikeMesh::addSaddle(m, kit, seat);
        BikeMesh::addAccessories(m, kit, seat);
        // Marks where the static parts end; everything after it comes from the drivetrain.
        const std::size_t statics = m.size();
        QCOMPARE(joints(m), std::set<int>{4});
        BikeRunningGear::buildDrivetrain(m, kit);
        const WorldMesh bike = BikeMesh::buildBike(kit);
        // Vertices are compared one by one in sequence, so the same parts added in another order
        // would fail. A change to the order in buildBike() has to be repeated in this test.
        QVERIFY(bike.vertices == m.vertices);
        QCOMPARE(bike.joint, std::int8_t(4));
        // The running gear must bring in joint 6, so the drivetrain does not hang on joint 4
        // alone.
        QVERIFY(joints(bike, statics).count(6) == 1);
    }
}

QTEST_GUILESS_MAIN(TestBikeAccessories)
#include "tst_bikeaccessories.moc"
