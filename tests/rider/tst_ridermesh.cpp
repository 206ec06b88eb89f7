/*
 * Checks how a rider's mesh is built, from small pieces to the whole torso: the colours taken from
 * a kit, the shape of single rings, colour bands put into a ring table, rings lofted into
 * triangles, and last the torso that combines them. Expected sizes are worked out from the numbers
 * of rings and sides, so a change to the tessellation has to be carried into the tables here. No
 * test leaves state for another; each builds its own kits, tables and meshes.
 */
#include "rider/RiderMesh.h"
#include "rider/MeshChecks.h"

#include <QTest>

using namespace pm;
using pm::test::coloursOf;
using pm::test::jointsOf;
using pm::test::kitWith;
using pm::test::meshFault;

namespace {

// The y, w and d values are thousandths of a mesh unit, and w and d are half extents: ring(100,
// 50, 40) reaches x 0.05 to the side and z 0.04 at the back. Front, back, tilt and fabric keep
// their defaults unless a test sets them afterwards.
RiderMesh::Ring ring(float y, float w, float d)
{
    RiderMesh::Ring r;
    r.y = y;
    r.w = w;
    r.d = d;
    return r;
}

} // namespace

// Qt Test pairs a slot with its table by name alone: colours_data() fills the rows and colours()
// then runs once for each. Both have to be renamed together.
class TestRiderMesh : public QObject
{
    Q_OBJECT
private slots:
    void colours_data();
    void colours();
    void mixColorTruncates();
    void ringPointAndInterpolation();
    void applyBands_data();
    void applyBands();
    void loftCountsCapsAndAnchors();
    void loftColourBands();
    void torso_data();
    void torso();
    void torsoFollowsBelly();
};

void TestRiderMesh::colours_data()
{
    // A column's type must be the one QFETCH names in the test, or the fetch fails at run time.
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<uint>("graphic");
    QTest::addColumn<uint>("jersey");
    QTest::addColumn<uint>("skin");
    // The expected jersey and skin carry a material tag in the top byte, 0x01 for the jersey and
    // 0x40 for skin; the graphic colour has none.
    RiderKit ember;
    ember.jersey = RiderKit::Finish::ember;
    ember.skin = RiderKit::Skin::fair;
    QTest::newRow("ember default") << ember << 0xFFF8EAu << 0x01FF5322u << 0x40FFD5BAu;
    RiderKit mint;
    mint.jersey = RiderKit::Finish::mint;
    mint.skin = RiderKit::Skin::deep;
    QTest::newRow("mint") << mint << 0x152039u << 0x014EEDCFu << 0x40542E26u;
    // No graphic colour is given here, so the ink has to contrast with the jersey: dark on white,
    // light on black in the next row.
    QTest::newRow("custom white jersey") << kitWith({{"jerseyColor", "#FFFFFF"}}) << 0x101729u << 0x01FFFFFFu
                                         << (0x40000000u | RiderMesh::skinTone(RiderKit().skin));
    QTest::newRow("custom black jersey") << kitWith({{"jerseyColor", "#000000"}}) << 0xFFFCF1u << 0x01000000u
                                         << (0x40000000u | RiderMesh::skinTone(RiderKit().skin));
    QTest::newRow("custom graphic and skin")
        << kitWith({{"graphicColor", "#12ab34"}, {"skinColor", "#a0b0c0"}}) << 0x12AB34u
        << (0x01000000u | RiderKit::finishRGB(RiderKit().jersey)) << 0x40A0B0C0u;
    // One string is a digit short and the other has no leading #. Each must be ignored on its own,
    // leaving the value that a kit without a design gives.
    QTest::newRow("malformed colours fall back")
        << kitWith({{"graphicColor", "#12ab3"}, {"jerseyColor", "FF0000x"}}) << RiderMesh(RiderKit(), {}).graphicColor()
        << (0x01000000u | RiderKit::finishRGB(RiderKit().jersey))
        << (0x40000000u | RiderMesh::skinTone(RiderKit().skin));
}

void TestRiderMesh::colours()
{
    QFETCH(RiderKit, kit);
    QFETCH(uint, graphic);
    QFETCH(uint, jersey);
    QFETCH(uint, skin);
    const RiderMesh m(kit, RiderBody::standard());
    QCOMPARE(m.graphicColor(), graphic);
    QCOMPARE(m.jerseyColor(), jersey);
    QCOMPARE(m.skinColor(), skin);
}

void TestRiderMesh::mixColorTruncates()
{
    // Half of 255 is 127.5, and cutting off the fraction gives 127, which is 0x7F; rounding would
    // give 0x80.
    QCOMPARE(RiderMesh::mixColor(0x000000, 0xFFFFFF, 0.5f), 0x7F7F7Fu);
    // Equal colours must come back unchanged at a weight such as 0.3, and the differing top bytes
    // must not reach the result.
    QCOMPARE(RiderMesh::mixColor(0xFF000000u | 0x102030, 0x01000000u | 0x102030, 0.3f), 0x102030u);
    QCOMPARE(RiderMesh::mixColor(0xFF0000, 0x00FF00, 1), 0x00FF00u);
    // The luma threshold 144001 lies between these two greys.
    QCOMPARE(RiderMesh::contrastInk(0x909090), 0xFFFCF1u);
    // The greys are one step apart, so a threshold moved past either of them fails one of these
    // two lines.
    QCOMPARE(RiderMesh::contrastInk(0x919191), 0x101729u);
}

void TestRiderMesh::ringPointAndInterpolation()
{
    // The values differ from each other so that mixing up front, back and tilt shows in the
    // result.
    RiderMesh::Ring r = ring(100, 50, 40);
    r.front = 10;
    r.back = 20;
    r.tilt = 5;
    // Along +x, the back and the front.
    QCOMPARE(r.point(1, 0).x, 0.05f);
    QCOMPARE(r.point(0, 1).z, 0.04f);
    // The tilt raises the back by its full amount: (100 + 5) / 1000.
    QCOMPARE(r.point(0, 1).y, 0.105f);
    // At the back diagonal the bulge adds back·c²s² = 20/4.
    const float h = 0.70710678f;
    QCOMPARE_LT(std::abs(r.point(h, h).z - (40 * h + 5) / 1000), 1e-6f);
    // At the front the bulge is 10/4 = 2.5 and pushes the other way, toward -z.
    QCOMPARE_LT(std::abs(r.point(h, -h).z - (-40 * h - 2.5f) / 1000), 1e-6f);

    // Two rings at the same height: no division by zero.
    const RiderMesh::Ring a = ring(10, 10, 10), b = ring(10, 30, 30);
    // The gap between the rings counts as at least 0.001, so a height 0.0005 above them lies
    // halfway: 10 + 0.5 · 20 = 20. Floats near 10 are about 1e-6 apart, which is why the width is
    // compared with a tolerance.
    const RiderMesh::Ring i = RiderMesh::Ring::interpolate(a, b, 10.0005f, 7u);
    QVERIFY(std::isfinite(i.w));
    QCOMPARE_LT(std::abs(i.w - 20), 0.05f); // t = 0.0005 / 0.001
    // Neither ring has a fabric; the value comes from the argument.
    QCOMPARE(i.fabric, std::optional<std::uint32_t>(7u));
    // A quarter of the way up: w = 10 + 0.25 · 20 and d = 10 + 0.25 · 40.
    const RiderMesh::Ring mid = RiderMesh::Ring::interpolate(ring(0, 10, 10), ring(100, 30, 50), 25, {});
    QCOMPARE(mid.w, 15.0f);
    QCOMPARE(mid.d, 20.0f);
    QCOMPARE(mid.y, 25.0f);
}

void TestRiderMesh::applyBands_data()
{
    QTest::addColumn<float>("height");
    QTest::addColumn<int>("rings");    // ring count afterwards
    QTest::addColumn<int>("coloured"); // index of the ring with the fabric, -1 none
    QTest::newRow("below the first ring") << -5.0f << 3 << -1;
    QTest::newRow("at the first ring") << 0.0f << 3 << -1;
    QTest::newRow("above the last ring") << 250.0f << 3 << -1;
    QTest::newRow("between rings inserts") << 50.0f << 4 << 1;
    // This row and the next lie 0.005 to either side of the ring at 100. Both must colour that
    // ring, as an inserted one would make a strip of almost no height.
    QTest::newRow("near a ring recolours it") << 100.005f << 3 << 1;
    QTest::newRow("just above a ring recolours it") << 99.995f << 3 << 1;
    QTest::newRow("at the last ring") << 200.0f << 3 << 2;
}

void TestRiderMesh::applyBands()
{
    QFETCH(float, height);
    QFETCH(int, rings);
    QFETCH(int, coloured);
    const std::vector<RiderMesh::Ring> table{ring(0, 10, 10), ring(100, 20, 20), ring(200, 30, 30)};
    // The span below only points at this pair, so it has to outlive the call.
    const std::pair<float, std::uint32_t> band{height, 0xABCDEFu};
    const auto out = RiderMesh::applyBands(table, std::span(&band, 1));
    QCOMPARE(int(out.size()), rings);
    // With -1 expected no index matches, so the same loop also checks that no ring was coloured.
    for (int i = 0; i < int(out.size()); ++i)
        QCOMPARE(out[i].fabric.has_value(), i == coloured);
    // Only the row at height 50 inserts a ring; halfway between widths 10 and 20 it must be 15
    // wide.
    if (rings == 4)
        QCOMPARE(out[1].w, 15.0f);
    QVERIFY(RiderMesh::applyBands({}, std::span(&band, 1)).empty());
}

void TestRiderMesh::loftCountsCapsAndAnchors()
{
    const std::vector<RiderMesh::Ring> table{ring(0, 40, 30), ring(50, 50, 40), ring(100, 30, 20)};
    WorldMesh closed;
    closed.joint = 9;
    // Without anchoring joints both ends are closed. The bottom cap is written first and the top
    // cap last, which the checks of the first and last vertex rely on.
    RiderMesh::loft(closed, 0x123456, table, 12);
    // Two strips of 12 quads and two caps of 12 triangles.
    QCOMPARE(closed.size(), std::size_t(2 * 12 * 6 + 2 * 12 * 3));
    QCOMPARE(meshFault(closed), QString());
    QCOMPARE(jointsOf(closed), std::set<int>{9});
    // Cap normals face down at the bottom and up at the top.
    QCOMPARE_LT(int(closed.vertices[0].normal[1]), 0);
    QCOMPARE_GT(int(closed.vertices.back().normal[1]), 0);

    WorldMesh anchored;
    anchored.joint = 10;
    // Joints at the ends replace the caps, so only the two strips are left: 2 · 12 · 6 = 144
    // vertices. The end rings go to joints 9 and 11, the middle stays on the mesh's own joint 10.
    RiderMesh::loft(anchored, 0x123456, table, 12, std::int8_t(9), std::int8_t(11));
    QCOMPARE(anchored.size(), std::size_t(2 * 12 * 6));
    QCOMPARE(meshFault(anchored), QString());
    QCOMPARE(jointsOf(anchored), (std::set<int>{9, 10, 11}));
    for (const WorldVertex &v : anchored.vertices) {
        if (v.joint == 9 || v.joint == 11) {
            QCOMPARE(v.y, 0.0f);          // height 0 of the anchoring joint
            QCOMPARE(int(v.normal[1]), 0); // horizontal normal
        }
    }

    // A prefix lies on the pelvis joint and the side normals point outward.
    WorldMesh prefixed;
    prefixed.joint = 5;
    const std::vector<RiderMesh::Ring> prefix{ring(-100, 30, 30), ring(-40, 45, 35)};
    RiderMesh::loft(prefixed, 0x123456, table, 16, {}, {}, prefix);
    QCOMPARE(jointsOf(prefixed), (std::set<int>{5, 26}));
    QCOMPARE(meshFault(prefixed), QString());
    for (const WorldVertex &v : prefixed.vertices) {
        // The rings are centred on x = z = 0, so a positive product of position and normal means
        // that the normal points away from the axis.
        const float radial = v.x * v.normal[0] + v.z * v.normal[2];
        // Normals are stored as small integers. Those with a steep y part, such as the caps', have
        // no useful outward direction and are left out.
        if (v.normal[1] == 0 || std::abs(int(v.normal[1])) < 100)
            QCOMPARE_GT(radial, -1e-6f);
    }
}

void TestRiderMesh::loftColourBands()
{
    std::vector<RiderMesh::Ring> table{ring(0, 40, 30), ring(50, 50, 40), ring(100, 30, 20)};
    // A ring's fabric colours what follows it upward, until another ring changes it.
    table[1].fabric = 0x00FF00u;
    WorldMesh m;
    RiderMesh::loft(m, 0xFF0000, table, 8);
    // Bottom cap and first strip in the start colour, the rest (and the top cap) in the fabric.
    const std::size_t firstPart = 8 * 3 + 8 * 6;
    QCOMPARE(coloursOf(m, 0, firstPart), std::set<std::uint32_t>{0xFF0000});
    QCOMPARE(coloursOf(m, firstPart), std::set<std::uint32_t>{0x00FF00});
}

void TestRiderMesh::torso_data()
{
    QTest::addColumn<RiderKit>("kit");
    // Vertices before the jersey's graphics. The body's 30 strips and two caps give 30 · 32 · 6 +
    // 2 · 32 · 3 = 5952, the neck's 5 · 18 · 6 + 2 · 18 · 3 = 648.
    QTest::addColumn<int>("vertices");
    QTest::addColumn<bool>("crewBand");
    RiderKit plain;
    plain.jersey = RiderKit::Finish::ember;
    // 31 rings of 32 sides with two caps, then the neck: 6 rings of 18 sides with two caps.
    QTest::newRow("no design") << plain << 5952 + 648 << false;
    QTest::newRow("crew") << kitWith({{"collarStyle", "Crew"}}) << 5952 + 648 << true;
    // The high collar adds two strips: 2 · 32 · 6 = 384 vertices.
    QTest::newRow("high") << kitWith({{"collarStyle", "High"}}) << 6336 + 648 << false;
    QTest::newRow("v-neck") << kitWith({{"collarStyle", "V-neck"}}) << 5952 + 648 << false;
    // Style names are matched by case, so this one gets the collar of a kit without a style.
    QTest::newRow("unknown style") << kitWith({{"collarStyle", "crew"}}) << 5952 + 648 << false;
}

void TestRiderMesh::torso()
{
    QFETCH(RiderKit, kit);
    QFETCH(int, vertices);
    QFETCH(bool, crewBand);
    const RiderMesh rider(kit, RiderBody::standard());
    WorldMesh mesh;
    rider.addTorso(mesh);
    // The lofted body comes first; the jersey's graphics follow on the torso joint.
    const std::size_t body = std::size_t(vertices);
    QCOMPARE_GT(mesh.size(), body);
    QCOMPARE(meshFault(mesh), QString());
    QCOMPARE(jointsOf(mesh, 0, body), (std::set<int>{5, 26}));
    QCOMPARE(jointsOf(mesh, body), std::set<int>{5});
    QCOMPARE(mesh.joint, std::int8_t(5));

    const std::uint32_t shorts = rider.shortsColor(), jersey = rider.jerseyColor(),
                        collar = rider.graphicColor(), skin = rider.skinColor();
    // The sets must be equal, so an extra colour fails as well as a missing one.
    QCOMPARE(coloursOf(mesh, 0, body), (std::set<std::uint32_t>{shorts, 0x101729u, jersey, collar, skin}));
    // The skin is the neck; the pelvis is in the shorts.
    for (std::size_t i = 0; i < body; ++i) {
        if (mesh.vertices[i].joint == 26)
            QCOMPARE(mesh.vertices[i].rgb, shorts);
    }
    // Where the collar band starts: the crew collar begins at ring 17 (y 583), otherwise ring 20.
    float lowestCollar = 1;
    // The start value 1 lies above the collar. That some vertex has the collar's colour is already
    // known from the set compared above.
    for (std::size_t i = 0; i < body; ++i)
        if (mesh.vertices[i].rgb == collar && mesh.vertices[i].joint == 5)
            lowestCollar = std::min(lowestCollar, mesh.vertices[i].y);
    QVERIFY2(crewBand ? lowestCollar < 0.59f : lowestCollar > 0.61f, qPrintable(QString::number(lowestCollar)));

    // The same kit and body build the same vertices.
    WorldMesh again;
    RiderMesh(kit, RiderBody::standard()).addTorso(again);
    QVERIFY(again.vertices == mesh.vertices);
}

void TestRiderMesh::torsoFollowsBelly()
{
    RiderKit kit;
    RiderBody heavy = RiderBody::make(178, 110, 35);
    const RiderMesh a(kit, RiderBody::standard()), b(kit, heavy);
    // The ring comparisons below mean something only if the heavier body really has the larger
    // abdomen.
    QVERIFY(b.shape.abdomen > a.shape.abdomen);
    // Rings are picked by position, and 5 and 6 are belly rings; a ring added below them in the
    // table shifts these numbers.
    const auto ta = a.torsoTable(), tb = b.torsoTable();
    // A belly moves the belly rings forward (toward -z) and widens them.
    QCOMPARE_LT(tb[5].z, ta[5].z);
    QCOMPARE_GT(tb[6].d, ta[6].d);
    WorldMesh m;
    b.addTorso(m);
    QCOMPARE(meshFault(m), QString());
    // A tall rider's torso is longer.
    const RiderMesh tall(kit, RiderBody::make(205, 85, {}));
    WorldMesh mt, ms;
    tall.addTorso(mt);
    a.addTorso(ms);
    auto top = [](const WorldMesh &w) {
        float t = 0;
        for (const WorldVertex &v : w.vertices)
            t = std::max(t, v.y);
        return t;
    };
    QCOMPARE_GT(top(mt), top(ms));
}

// Nothing here needs an application object. The moc include after it is required because the
// Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestRiderMesh)
#include "tst_ridermesh.moc"
