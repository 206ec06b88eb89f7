/*
 * Checks the limb geometry that RiderMesh writes into a WorldMesh: vertex counts, joint numbers,
 * colours, and where stripes, socks, cuffs and sleeve prints land. The data functions supply kits
 * or single design values with the expected results, and the matching tests build limbs with
 * addLeg or addArm and measure the vertices. The counts assume plain triangle lists: a band
 * between two rings of n sides takes 6n vertices and an end cap 3n. Vertex order matters as well,
 * because the arm tests find the upper arm, the forearm and the print by index.
 */
#include "rider/MeshChecks.h"
#include "rider/RiderMesh.h"

#include "kit/KitDecal.h"

#include <QTest>

using namespace pm;
using pm::test::coloursOf;
using pm::test::jointsOf;
using pm::test::kitWith;
using pm::test::meshFault;

namespace {

// Bounds per axis, indexed x, y, z. Both ends start inverted so that the first vertex replaces
// them.
struct Box
{
    float lo[3] = {1e9f, 1e9f, 1e9f};
    float hi[3] = {-1e9f, -1e9f, -1e9f};
};

Box boxOf(const WorldMesh &m)
{
    Box b;
    for (const WorldVertex &v : m.vertices) {
        const float p[3] = {v.x, v.y, v.z};
        for (int i = 0; i < 3; ++i) {
            b.lo[i] = std::min(b.lo[i], p[i]);
            b.hi[i] = std::max(b.hi[i], p[i]);
        }
    }
    return b;
}

// Lowest height (along the segment) of vertices of a colour on a joint.
float lowest(const WorldMesh &m, std::uint32_t colour, int joint)
{
    // If no vertex has this colour on this joint, the huge start value is returned, so a missing
    // stripe or sock fails the callers' tolerance checks.
    float y = 1e9f;
    for (const WorldVertex &v : m.vertices)
        if (v.rgb == colour && v.joint == joint)
            y = std::min(y, v.y);
    return y;
}

} // namespace

class TestRiderLimbs : public QObject
{
    Q_OBJECT
private slots:
    void legs_data();
    void legs();
    void legSidesMirror();
    void sockHeight_data();
    void sockHeight();
    void arms_data();
    void arms();
    void gloves_data();
    void gloves();
    void sleevePrint_data();
    void sleevePrint();
};

void TestRiderLimbs::legs_data()
{
    // QTest checks the type of each streamed value against its column, so the stripe literals need
    // their u suffix to match uint.
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<uint>("stripe"); // the shorts' contrast stripe
    RiderKit pearlShorts;
    pearlShorts.shorts = RiderKit::Finish::pearl;
    QTest::newRow("pearl finish") << pearlShorts << 0x152039u;
    RiderKit inkShorts;
    inkShorts.shorts = RiderKit::Finish::ink;
    QTest::newRow("ink finish") << inkShorts << 0xFFF8EAu;
    QTest::newRow("dark custom") << kitWith({{"shortsColor", "#101010"}}) << 0xFFFCF1u;
    QTest::newRow("light custom") << kitWith({{"shortsColor", "#F0F0F0"}}) << 0x101729u;
}

void TestRiderLimbs::legs()
{
    QFETCH(RiderKit, kit);
    QFETCH(uint, stripe);
    const RiderMesh rider(kit, RiderBody::standard());
    for (int side = 0; side < 2; ++side) {
        WorldMesh m;
        rider.addLeg(m, side);
        QCOMPARE(meshFault(m), QString());
        // Thigh: 20 rings of 18 sides, capped at the hip, anchored at the knee; shin: 18 rings
        // and five sock bands, anchored at the knee and capped at the ankle.
        QCOMPARE(int(m.size()), 19 * 108 + 54 + 22 * 108 + 54);
        // Side 0 expects joints 9, 10 and 22, side 1 expects 12, 13 and 23: the segment joints
        // step by three per side, the last one by one.
        QCOMPARE(jointsOf(m), (std::set<int>{9 + 3 * side, 10 + 3 * side, 22 + side}));
        const auto colours = coloursOf(m);
        QVERIFY(colours.count(stripe));
        QVERIFY(colours.count(rider.shortsColor()));
        QVERIFY(colours.count(rider.skinColor()));
        QVERIFY(colours.count(rider.socksColor()));
        QVERIFY(colours.count(rider.jerseyColor()));
        // The stripe sits at 0.61 of the thigh.
        const float T = rider.legLengthsMm().first;
        // Vertices are in metres and the segment lengths in millimetres, hence the factor 1000.
        QCOMPARE_LT(std::abs(lowest(m, stripe, 9 + 3 * side) * 1000 - 0.61f * T), 1.5f);
    }
    // A second RiderMesh made from the same kit and body must give identical vertices in the same
    // order.
    WorldMesh a, b;
    rider.addLeg(a, 0);
    RiderMesh(kit, RiderBody::standard()).addLeg(b, 0);
    QVERIFY(a.vertices == b.vertices);
}

void TestRiderLimbs::legSidesMirror()
{
    const RiderMesh rider(RiderKit(), RiderBody::make(190, 90, 20));
    WorldMesh a, b;
    rider.addLeg(a, 0);
    rider.addLeg(b, 1);
    // Mirroring in x swaps the two ends of the range, so the lowest x of one leg is compared with
    // the negated highest x of the other. Heights and depths must agree without a sign change.
    const Box ba = boxOf(a), bb = boxOf(b);
    QCOMPARE_LT(std::abs(ba.lo[0] + bb.hi[0]), 1e-5f);
    QCOMPARE_LT(std::abs(ba.hi[0] + bb.lo[0]), 1e-5f);
    QCOMPARE_LT(std::abs(ba.lo[1] - bb.lo[1]), 1e-6f);
    QCOMPARE_LT(std::abs(ba.hi[2] - bb.hi[2]), 1e-6f);
    QCOMPARE(a.size(), b.size());
}

void TestRiderLimbs::sockHeight_data()
{
    QTest::addColumn<QString>("height");
    QTest::addColumn<float>("stature");
    // The ankle and mid heights are fixed distances, so the tall rider keeps the same 63 mm. The
    // other heights are shares of the shin length and grow with stature.
    QTest::addColumn<int>("fromAnkle"); // 0: relative to the shin instead
    QTest::addColumn<float>("share");
    QTest::newRow("absent") << QString() << 1.0f << 0 << 0.53f;
    QTest::newRow("ankle") << "Ankle" << 1.0f << 63 << 0.0f;
    QTest::newRow("ankle tall rider") << "Ankle" << 1.15f << 63 << 0.0f;
    QTest::newRow("mid") << "Mid" << 1.0f << 149 << 0.0f;
    QTest::newRow("tall") << "Tall" << 1.0f << 0 << 0.32f;
    QTest::newRow("tall short rider") << "Tall" << 0.85f << 0 << 0.32f;
    // An unlisted height must give the same 0.53 as an absent key.
    QTest::newRow("unknown") << "Knee" << 1.0f << 0 << 0.53f;
}

void TestRiderLimbs::sockHeight()
{
    QFETCH(QString, height);
    QFETCH(float, stature);
    QFETCH(int, fromAnkle);
    QFETCH(float, share);
    // The sock colour is set to a known value so that lowest can pick out the sock's vertices by
    // colour alone.
    RiderKit kit = kitWith({{"socksColor", "#123456"}});
    if (!height.isEmpty())
        kit.design->insert(QStringLiteral("sockHeight"), height);
    RiderBody body;
    body.stature = stature;
    const RiderMesh rider(kit, body);
    WorldMesh m;
    rider.addLeg(m, 0);
    const float S = rider.legLengthsMm().second;
    // Along the shin y grows from the knee to the ankle, so the smallest y in the sock colour is
    // the sock's top edge.
    const float top = lowest(m, 0x123456, 10) * 1000;
    // With a 400 mm shin, for instance, 63 from the ankle gives 337 mm, while a share of 0.32
    // gives 128 mm, nearer the knee.
    const float expected = fromAnkle ? S - float(fromAnkle) : share * S;
    QVERIFY2(std::abs(top - expected) < 0.5f, qPrintable(QString::number(top) + " vs " + QString::number(expected)));
}

void TestRiderLimbs::arms_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<int>("upper");   // vertices of the upper arm
    QTest::addColumn<int>("forearm"); // vertices of the forearm
    // Upper arm: 19 rings of 16 sides, capped at the shoulder, plus the cuff bands;
    // forearm: 14 rings, capped at the wrist, plus the cuff bands on a long sleeve.
    // The standard cuff's first band (153) falls on ring 10 and recolours it.
    QTest::newRow("standard cuff") << RiderKit() << 21 * 96 + 48 << 13 * 96 + 48;
    QTest::newRow("plain cuff") << kitWith({{"cuffStyle", "Plain"}}) << 20 * 96 + 48 << 13 * 96 + 48;
    QTest::newRow("twin cuff") << kitWith({{"cuffStyle", "Twin"}}) << 22 * 96 + 48 << 13 * 96 + 48;
    // Without a cuff the upper arm has its 19 rings, so 18 bands. The four cuff rings go to the
    // forearm instead: 14 + 4 rings make 17 bands.
    QTest::newRow("long sleeve") << kitWith({{"sleeveLength", "Long"}}) << 18 * 96 + 48 << 17 * 96 + 48;
    // Here no cuff ring falls on an existing one: 19 + 4 rings make 22 bands, one more than the
    // standard cuff.
    QTest::newRow("cap sleeve") << kitWith({{"sleeveLength", "Cap"}}) << 22 * 96 + 48 << 13 * 96 + 48;
}

void TestRiderLimbs::arms()
{
    QFETCH(RiderKit, kit);
    QFETCH(int, upper);
    QFETCH(int, forearm);
    const RiderMesh rider(kit, RiderBody::standard());
    for (int side = 0; side < 2; ++side) {
        WorldMesh m;
        rider.addArm(m, side);
        QCOMPARE(meshFault(m), QString());
        QCOMPARE(int(m.size()), upper + forearm);
        // The upper arm must be written first, since its vertex count is used as the index where
        // the forearm begins. Joint 24 + side occurs in both parts.
        QCOMPARE(jointsOf(m, 0, std::size_t(upper)), (std::set<int>{16 + 3 * side, 24 + side}));
        QCOMPARE(jointsOf(m, std::size_t(upper)), (std::set<int>{17 + 3 * side, 24 + side}));
        // addArm leaves the mesh's current joint on the forearm.
        QCOMPARE(m.joint, std::int8_t(17 + 3 * side));
    }
    // A long sleeve keeps the upper arm in the sleeve colour; its cuff ends on the forearm at 253 mm.
    WorldMesh m;
    rider.addArm(m, 0);
    const bool longSleeve = rider.sleeveEnd().second;
    const auto upperColours = coloursOf(m, 0, std::size_t(upper));
    // Shorter sleeves must show more than one colour on the upper arm, so a single colour is
    // expected exactly when the sleeve is long.
    QCOMPARE(upperColours.size() == 1, longSleeve);
    if (longSleeve)
        QCOMPARE_LT(std::abs(lowest(m, rider.skinColor(), 17) * 1000 - 253 * rider.size.arm), 0.5f);
}

void TestRiderLimbs::gloves_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("bare");
    QTest::newRow("absent") << QString() << false;
    QTest::newRow("half") << "Half" << false;
    QTest::newRow("full") << "Full" << false;
    QTest::newRow("bare") << "Bare" << true;
}

void TestRiderLimbs::gloves()
{
    QFETCH(QString, style);
    QFETCH(bool, bare);
    RiderKit kit = kitWith({});
    if (!style.isEmpty())
        kit.design->insert(QStringLiteral("gloveStyle"), style);
    const RiderMesh rider(kit, RiderBody::standard());
    WorldMesh m;
    rider.addArm(m, 1);
    // This is the upper-arm count for the standard cuff, 2064 vertices, as in the first row of
    // arms_data. It must follow that row if the default cuff or ring count changes, or the colours
    // below would be read from the wrong part of the arm.
    const std::size_t upper = 21 * 96 + 48;
    const auto fore = coloursOf(m, upper);
    if (bare)
        QCOMPARE(fore, std::set<std::uint32_t>{rider.skinColor()});
    else
        QCOMPARE(fore, (std::set<std::uint32_t>{rider.skinColor(), 0x101729u}));
}

void TestRiderLimbs::sleevePrint_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<uint>("ink");
    // Light sleeves take ink, dark ones pearl, unless the print colour is set.
    QTest::newRow("light sleeve") << kitWith({{"sleeveLogo", "Cross"}, {"sleeveColor", "#F0F0F0"}}) << 0x101729u;
    QTest::newRow("dark sleeve") << kitWith({{"sleeveLogo", "Bolt"}, {"sleeveColor", "#202020"}}) << 0xFFFCF1u;
    QTest::newRow("print colour") << kitWith({{"sleeveLogo", "Sun"}, {"printColor", "#00FF00"}}) << 0x00FF00u;
    // An unlisted logo gives a decal without runs, so the test stops before comparing the ink and
    // the 0 in this row is not used.
    QTest::newRow("unknown logo draws nothing") << kitWith({{"sleeveLogo", "Star"}}) << 0u;
}

void TestRiderLimbs::sleevePrint()
{
    QFETCH(RiderKit, kit);
    QFETCH(uint, ink);
    const RiderMesh rider(kit, RiderBody::standard());
    RiderKit plainKit = kit;
    // Removing only the logo leaves both arms alike except for the print, so the difference in
    // size is the print's vertex count.
    plainKit.design->remove(QStringLiteral("sleeveLogo"));
    const KitDecal decal = KitDecal::fromText(kit.design->value(QStringLiteral("sleeveLogo")));
    for (int side = 0; side < 2; ++side) {
        WorldMesh with, without;
        rider.addArm(with, side);
        RiderMesh(plainKit, RiderBody::standard()).addArm(without, side);
        // Two triangles per run of up to five cells, on the upper-arm joint.
        const std::size_t extra = with.size() - without.size();
        QCOMPARE(extra, decal.runs().size() * 6);
        QCOMPARE(meshFault(with), QString());
        if (extra == 0)
            continue;
        // The first vertex that differs between the two arms marks the start of the print. This
        // relies on the print being written before the forearm, so that a mismatch comes before
        // the shorter mesh ends.
        std::size_t printStart = 0;
        while (printStart < with.size() && with.vertices[printStart] == without.vertices[printStart])
            ++printStart;
        QCOMPARE(coloursOf(with, printStart, printStart + extra), std::set<std::uint32_t>{ink});
        QCOMPARE(jointsOf(with, printStart, printStart + extra), std::set<int>{16 + 3 * side});
        // On the outer side of the arm, facing out.
        for (std::size_t i = printStart; i < printStart + extra; ++i) {
            // The outer side is +x for side 0 and -x for side 1. The sign factor makes both
            // position and normal positive when the print is on the outside and faces away from
            // the body.
            QCOMPARE_GT(with.vertices[i].x * (side == 0 ? 1 : -1), 0.0f);
            QCOMPARE_GT(with.vertices[i].normal[0] * (side == 0 ? 1 : -1), 0);
        }
    }
}

// Runs without creating a Qt application object, so a test added here cannot depend on one, for
// example for an event loop.
QTEST_APPLESS_MAIN(TestRiderLimbs)
#include "tst_riderlimbs.moc"
