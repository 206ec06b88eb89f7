/*
 * Checks the hand and glove geometry: vertex counts for each glove style, joints, colours, the
 * mirroring of the two sides and the effect of flat bars. The expected counts are worked out from
 * sides and segments, so a change of tessellation in RiderMesh has to be followed in the constants
 * here. The finger builder is also tested alone, with straight and with degenerate points.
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

// Palm: 14-sided lathe of 7 points closing on the axis; tab: 10 sides closed at both ends;
// cuff tube: 6 sides; five digits of five segments with 8 sides.
constexpr int palm = 5 * 28 * 3 + 14 * 3;
// Two caps of 10 triangles and 10 quads around the side: 40 triangles, 120 vertices.
constexpr int tab = (10 + 20 + 10) * 3;
// Six quads without end caps, 36 vertices.
constexpr int tube = 12 * 3;
// Each segment is a ring of 8 quads or 16 triangles, so the five digits take 25 × 48 = 1200
// vertices.
constexpr int digits = 5 * 5 * 16 * 3;

} // namespace

class TestRiderHands : public QObject
{
    Q_OBJECT
private slots:
    void hand_data();
    void hand();
    void flatBarsMoveOnlyTheGrip();
    void fingerTapersAndSurvivesRepeats();
};

void TestRiderHands::hand_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<bool>("bare");
    QTest::addColumn<bool>("fullTips");
    QTest::newRow("absent") << kitWith({}) << palm + tab + tube + digits << false << false;
    QTest::newRow("half") << kitWith({{"gloveStyle", "Half"}}) << palm + tab + tube + digits << false << false;
    // An unknown style is expected to match the absent key and Half: a glove that still shows
    // skin.
    QTest::newRow("other") << kitWith({{"gloveStyle", "Mitts"}}) << palm + tab + tube + digits << false << false;
    QTest::newRow("full") << kitWith({{"gloveStyle", "Full"}, {"gloveColor", "#204060"}})
                          << palm + tab + tube + digits << false << true;
    // A bare hand has neither tab nor cuff tube: 462 + 1200 = 1662 vertices instead of 1818.
    QTest::newRow("bare") << kitWith({{"gloveStyle", "Bare"}}) << palm + digits << true << false;
    QTest::newRow("flat bars by frame") << kitWith({}, ClubBike::kubikes) << palm + tab + tube + digits << false << false;
}

void TestRiderHands::hand()
{
    QFETCH(RiderKit, kit);
    QFETCH(int, vertices);
    QFETCH(bool, bare);
    QFETCH(bool, fullTips);
    const RiderMesh rider(kit, RiderBody::standard());
    for (int side = 0; side < 2; ++side) {
        WorldMesh m;
        rider.addHand(m, side);
        QCOMPARE(int(m.size()), vertices);
        QCOMPARE(meshFault(m), QString());
        // Side 0 hangs on joint 18, side 1 on joint 21.
        QCOMPARE(jointsOf(m), std::set<int>{18 + 3 * side});
        const std::uint32_t skin = rider.skinColor();
        const auto colours = coloursOf(m);
        if (bare) {
            QCOMPARE(colours, std::set<std::uint32_t>{skin});
        } else {
            const std::uint32_t glove = RiderKit::customColor(u"gloveColor", kit.design).value_or(0x101729);
            const std::uint32_t light = RiderMesh::mixColor(glove, 0xFFFCF1, 0.1f);
            std::set<std::uint32_t> expected{glove, light, rider.jerseyColor()};
            // Skin belongs in the set only if the glove leaves part of the digits open. With full
            // tips a single skin vertex makes the comparison fail.
            if (!fullTips)
                expected.insert(skin);
            QCOMPARE(colours, expected);
        }
    }
    // Side 1 mirrors side 0.
    WorldMesh a, b;
    rider.addHand(a, 0);
    rider.addHand(b, 1);
    QCOMPARE(a.size(), b.size());
    // The limits start inverted, at ±1 m, so that the first vertex replaces them.
    float aLo = 1, aHi = -1, bLo = 1, bHi = -1, aTop = -1, bTop = -1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        aLo = std::min(aLo, a.vertices[i].x);
        aHi = std::max(aHi, a.vertices[i].x);
        bLo = std::min(bLo, b.vertices[i].x);
        bHi = std::max(bHi, b.vertices[i].x);
        aTop = std::max(aTop, a.vertices[i].y);
        bTop = std::max(bTop, b.vertices[i].y);
    }
    // Mirroring in x swaps the extremes: the lowest x of one side is the negated highest x of the
    // other, while the height stays. Only these extents are compared, not vertex by vertex.
    QCOMPARE_LT(std::abs(aLo + bHi), 1e-4f);
    QCOMPARE_LT(std::abs(aHi + bLo), 1e-4f);
    QCOMPARE_LT(std::abs(aTop - bTop), 1e-4f);
}

// Bars may move vertices but not add, drop or recolour them: equal size and colours, different
// positions. Flat bars follow from the bars key or, without it, from the frame.
void TestRiderHands::flatBarsMoveOnlyTheGrip()
{
    const RiderMesh drop(kitWith({{"bars", "Compact"}}), RiderBody::standard());
    const RiderMesh flat(kitWith({{"bars", "Flat"}}), RiderBody::standard());
    QVERIFY(!drop.holdsFlatBars());
    QVERIFY(flat.holdsFlatBars());
    QVERIFY(RiderMesh(kitWith({}, ClubBike::muellrad), RiderBody::standard()).holdsFlatBars());
    WorldMesh a, b;
    drop.addHand(a, 0);
    flat.addHand(b, 0);
    QCOMPARE(a.size(), b.size());
    QCOMPARE(coloursOf(a), coloursOf(b));
    QVERIFY(!(a.vertices == b.vertices));
}

void TestRiderHands::fingerTapersAndSurvivesRepeats()
{
    WorldMesh m;
    // Six points 10 mm apart along −z make five segments of 48 vertices each.
    const Float3 straight[6] = {{0, 0, 0}, {0, 0, -0.01f}, {0, 0, -0.02f}, {0, 0, -0.03f}, {0, 0, -0.04f}, {0, 0, -0.05f}};
    RiderMesh::addFinger(m, straight, 1, 2, 0.01f, MeshAxes::x);
    QCOMPARE(int(m.size()), 5 * 16 * 3);
    QCOMPARE(meshFault(m), QString());
    // Segments 1 and 2 in colour a, the rest in b.
    QCOMPARE(coloursOf(m, 0, 2 * 48), std::set<std::uint32_t>{1});
    // The first two segments end at vertex 96; the remaining 144 carry the second colour.
    QCOMPARE(coloursOf(m, 2 * 48), std::set<std::uint32_t>{2});
    // Normals point away from the digit's axis.
    for (const WorldVertex &v : m.vertices)
        QCOMPARE_GE(v.x * v.normal[0] + v.y * v.normal[1], -1e-6f);
    // Repeated points or a direction along the axis drop triangles rather than writing bad ones.
    WorldMesh bad;
    // The first segment has no length because its points coincide, and the second runs parallel to
    // the x axis passed to addFinger. Only the soundness of the result is checked, not how many
    // triangles are left.
    const Float3 repeated[3] = {{0, 0, 0}, {0, 0, 0}, {0.01f, 0, 0}};
    RiderMesh::addFinger(bad, repeated, 1, 2, 0.01f, MeshAxes::x);
    QCOMPARE(meshFault(bad), QString());
}

QTEST_APPLESS_MAIN(TestRiderHands)
#include "tst_riderhands.moc"
