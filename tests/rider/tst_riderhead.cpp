/*
 * Checks the head geometry on two levels. Single parts such as shell, ear, chin strap and nostril
 * are built alone and held to exact sizes, positions or normals, with the profile taken from
 * Parts. Whole heads come from head() and are searched by colour, joint, marker or total size.
 * Since features of a whole head are mostly found by their vertex colour, a changed default colour
 * or triangle count in RiderMesh makes tests fail here.
 */
#include "rider/MeshChecks.h"
#include "rider/RiderMesh.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

using namespace pm;
using pm::test::coloursOf;
using pm::test::jointsOf;
using pm::test::kitWith;
using pm::test::meshFault;

namespace {

// Builds a complete head into a fresh mesh. The joint is set to another value beforehand, so a
// head that kept the incoming joint would be noticed.
WorldMesh head(const RiderKit &kit, const RiderBody &body = RiderBody::standard())
{
    WorldMesh m;
    m.joint = 5; // as the torso leaves it
    RiderMesh(kit, body).addHead(m);
    return m;
}

// Counts vertices that carry all bits of the blink marker. Testing the masked value against the
// marker, not against zero, keeps out colours that share only some of its bits.
int blinkCount(const WorldMesh &m)
{
    return int(std::count_if(m.vertices.begin(), m.vertices.end(), [](const WorldVertex &v) {
        return (v.rgb & RiderMesh::blinkMarker) == RiderMesh::blinkMarker;
    }));
}

// Compares the whole value including the material bits, so callers looking for skin must add
// skinMaterial, while lips and eyebrows are sought as plain colours.
bool hasColour(const WorldMesh &m, std::uint32_t colour)
{
    return std::any_of(m.vertices.begin(), m.vertices.end(), [colour](const WorldVertex &v) { return v.rgb == colour; });
}

// Positions are in metres, so the default tolerance is two thousandths of a millimetre.
bool near(float a, float b, float tolerance = 2e-6f)
{
    return std::abs(a - b) <= tolerance;
}

// Pairs a rider with the face profile made from the same kit and the rider's own body. The rider
// must stay declared before the profile: members are initialised in declaration order, and the
// profile reads rider.body.
struct Parts
{
    RiderMesh rider;
    FaceProfile profile;
    explicit Parts(const RiderKit &kit)
        : rider(kit, RiderBody::standard()), profile(FaceProfile::forKit(kit, rider.body.mass, rider.body.softness))
    {
    }
};

} // namespace

class TestRiderHead : public QObject
{
    Q_OBJECT
private slots:
    void partSizes();
    void shellNormalsFaceOut();
    void cheekBlush();
    void headOrderAndJoint();
    void colours_data();
    void colours();
    void eyesOnlyWithoutCoveringGlasses_data();
    void eyesOnlyWithoutCoveringGlasses();
    void nostrils_data();
    void nostrils();
    void chinStrapBothSides_data();
    void chinStrapBothSides();
    void beardAndFrecklesOnlyWithTheirKeys();
    void everyVariantIsSound_data();
    void everyVariantIsSound();
};

// Collapsed triangles are left out of the mesh, so a quad pinched to a point counts as one
// triangle. The nostril shows it: 1 + 2 + 2 + 1 = 6 triangles, 18 vertices. The other sums are
// 4284 + 204 = 4488 for the shell, 504 + 126 = 630 for the ear and 120 for the strap.
void TestRiderHead::partSizes()
{
    const Parts p(kitWith({}));
    WorldMesh shell, ear, strap, nostril;
    p.rider.addHeadShell(shell, p.rider.skinColor(), 0x40AA0000, p.profile.rows, p.profile.span, p.profile.brow);
    p.rider.addEar(ear, -1);
    p.rider.addChinStrap(strap, p.profile.rows, 1, p.profile.span, p.profile.brow);
    p.rider.addNostril(nostril, p.profile.rows, -1, 0x331122, p.profile.span, p.profile.brow);
    // 21 bands of 34 quads and two caps of 34 triangles.
    QCOMPARE(int(shell.size()), 21 * 34 * 6 + 2 * 34 * 3);
    // 14 × 7 quads of which the first triangle of the centre ring and the last of the
    // attachment ring collapse; the bump: 4 × 7 quads less the 7 collapsed at each pole.
    QCOMPARE(int(ear.size()), (14 * 7 * 2 - 28) * 3 + (4 * 7 * 2 - 14) * 3);
    // Front and rear straps 4 + 4, the ribbon under the chin 4 × 2, buckle and tongue 2 × 12.
    QCOMPARE(int(strap.size()), (8 + 8 + 24) * 3);
    // Four quads pinched at both ends.
    QCOMPARE(int(nostril.size()), 6 * 3);
    for (const WorldMesh *m : {&shell, &ear, &strap, &nostril})
        QCOMPARE(meshFault(*m), QString());
}

void TestRiderHead::shellNormalsFaceOut()
{
    const Parts p(kitWith({{"faceShape", "Angular"}, {"nose", "Aquiline"}}));
    WorldMesh shell;
    p.rider.addHeadShell(shell, p.rider.skinColor(), 0x40AA0000, p.profile.rows, p.profile.span, p.profile.brow);
    // A cap is 102 vertices. One lies at the start of the shell and one at its end, so the loop
    // skips that many on both sides.
    const std::size_t capSize = 34 * 3;
    // The smooth bands between the two caps: every normal leans away from the head axis.
    for (std::size_t i = capSize; i + capSize < shell.size(); ++i) {
        const WorldVertex &v = shell.vertices[i];
        const FaceProfile::Row row = p.profile.sample(v.y * 1000);
        // The section reaches from −front to +back in z, so its centre is half the difference.
        // With front 100 and back 80 it lies at −10 mm, or −0.01 m.
        const float zc = (row.back - row.front) / 2 * 0.001f;
        // Dot product of the normal with the horizontal offset from that centre. Only its sign
        // counts, so the scale of the stored normals does not matter.
        const float outward = v.normal[0] * v.x + v.normal[2] * (v.z - zc);
        // Further than 90 mm above or below the origin the sign is not required, since the surface
        // closes towards the caps there and its normals turn to the vertical.
        QVERIFY2(outward > 0 || std::abs(v.y) > 0.09f, qPrintable(QStringLiteral("vertex %1").arg(i)));
    }
    // The caps face down under the chin and up at the crown.
    QVERIFY(shell.vertices[0].normal[1] < -100);
    QVERIFY(shell.vertices.back().normal[1] > 100);
}

// Works back from the mesh to the grid points that carry the blush: the row is found from the
// height, the angle from x. Three rows with the same eight angles must come out, symmetrical about
// the middle of the face.
void TestRiderHead::cheekBlush()
{
    const Parts p(kitWith({{"faceShape", "Round"}}));
    const std::uint32_t blush = 0x40AA0000;
    WorldMesh shell;
    p.rider.addHeadShell(shell, p.rider.skinColor(), blush, p.profile.rows, p.profile.span, p.profile.brow);
    std::map<int, std::set<int>> anglesByRow; // y in mm → angle in thousandths, signed
    for (const WorldVertex &v : shell.vertices) {
        if (v.rgb != blush)
            continue;
        const int y = int(std::lround(v.y * 1000));
        const FaceProfile::Row *row = nullptr;
        // Rows are matched by whole millimetres. A blush vertex that lies on no row leaves the
        // pointer null and fails the check below.
        for (const auto &r : p.profile.rows)
            if (int(r.y) == y)
                row = &r;
        QVERIFY(row);
        // Inverts x = width · sin a. The clamp keeps a quotient rounded just past ±1 from giving
        // NaN. The arcsine cannot tell front from back, so z is not covered by this test.
        const float a = std::asin(std::clamp(v.x * 1000 / row->width, -1.f, 1.f));
        // Rounding to thousandths of a radian merges the copies of a grid point that several
        // triangles share: 0.405 is stored as 405.
        anglesByRow[y].insert(int(std::lround(a * 1000)));
    }
    const std::set<int> angles{-780, -650, -520, -405, 405, 520, 650, 780};
    // The number of rows is checked before the loop because operator[] would add an empty row for
    // a missing height. Together the checks rule out blush at other heights.
    QCOMPARE(int(anglesByRow.size()), 3);
    for (int y : {-37, -29, -21})
        QCOMPARE(anglesByRow[y], angles);
}

void TestRiderHead::headOrderAndJoint()
{
    const RiderKit kit = kitWith({{"glasses", "None"}, {"beard", "Full"}, {"freckles", "Light"}});
    const WorldMesh m = head(kit);
    // The joint is still 15 after the call and does not return to the 5 set in head(), so whatever
    // is added to the mesh next has to set its own.
    QCOMPARE(int(m.joint), 15);
    QCOMPARE(jointsOf(m), std::set<int>{15});
    // The shell comes first.
    const Parts p(kit);
    WorldMesh shell;
    // The bytes can match only if both meshes carry the same joint. addHead sets it itself, but a
    // shell built alone needs it set here.
    shell.joint = 15;
    p.rider.addHeadShell(shell, p.rider.skinColor(),
                         RiderMesh::mixColor(p.rider.skinColor(), 0xC45C48, 0.11f) | RiderMesh::skinMaterial,
                         p.profile.rows, p.profile.span, p.profile.brow);
    QVERIFY(m.size() > shell.size());
    QVERIFY(std::memcmp(m.vertices.data(), shell.vertices.data(), shell.size() * sizeof(WorldVertex)) == 0);
}

// The skin column holds the plain tone; the test adds the material bits. Without a key of their
// own the lips are mixed from the skin and so follow it, while eyebrows and beard fall back to a
// fixed colour.
void TestRiderHead::colours_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<std::uint32_t>("skin");
    QTest::addColumn<std::uint32_t>("lip");
    QTest::addColumn<std::uint32_t>("brow");
    QTest::addColumn<std::uint32_t>("beard");
    RiderKit fair = kitWith({{"glasses", "None"}, {"beard", "Moustache"}});
    fair.skin = RiderKit::Skin::fair;
    QTest::newRow("palette") << fair << 0xFFD5BAu << RiderMesh::mixColor(0xFFD5BA, 0x621C28, 0.54f) << 0x352331u
                             << 0x352331u;
    QTest::newRow("custom")
        << kitWith({{"glasses", "Round"},
                    {"beard", "Moustache"},
                    {"skinColor", "#806040"},
                    {"lipColor", "#A03040"},
                    {"hairColor", "#202020"},
                    {"beardColor", "#C08040"}})
        << 0x806040u << 0xA03040u << 0x202020u << 0xC08040u;
    // A value without the leading # and one with four digits are both refused, so this row expects
    // the same defaults as a kit without these keys.
    QTest::newRow("invalid custom colours")
        << kitWith({{"glasses", "None"}, {"beard", "Moustache"}, {"skinColor", "806040"}, {"hairColor", "#2020"}})
        << RiderMesh::skinTone(RiderKit{}.skin) << RiderMesh::mixColor(RiderMesh::skinTone(RiderKit{}.skin), 0x621C28, 0.54f)
        << 0x352331u << 0x352331u;
}

// Asks only whether a colour occurs somewhere in the head. Where two parts share one, as eyebrows
// and moustache do in the palette row, the check cannot tell them apart.
void TestRiderHead::colours()
{
    QFETCH(RiderKit, kit);
    QFETCH(std::uint32_t, skin);
    QFETCH(std::uint32_t, lip);
    QFETCH(std::uint32_t, brow);
    QFETCH(std::uint32_t, beard);
    const WorldMesh m = head(kit);
    QVERIFY(hasColour(m, skin | RiderMesh::skinMaterial));
    QVERIFY(hasColour(m, RiderMesh::mixColor(skin, 0xC45C48, 0.11f) | RiderMesh::skinMaterial));
    QVERIFY(hasColour(m, lip));                                      // lips
    // Mixed from the lip colour, so a custom lipColor changes the nostrils too.
    QVERIFY(hasColour(m, RiderMesh::mixColor(lip, 0x351523, 0.64f))); // nostrils
    QVERIFY(hasColour(m, brow));                                     // eyebrows
    QVERIFY(hasColour(m, beard));                                    // moustache
}

void TestRiderHead::eyesOnlyWithoutCoveringGlasses_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<bool>("eyes");
    // A missing key, a missing design, an empty value and a lower case spelling all count as
    // covering glasses; in this table only the exact None and Round show the eyes.
    QTest::newRow("no glasses key") << kitWith({}) << false;
    QTest::newRow("no design") << RiderKit{} << false;
    QTest::newRow("empty value") << kitWith({{"glasses", ""}}) << false;
    QTest::newRow("sport") << kitWith({{"glasses", "Sport"}}) << false;
    QTest::newRow("shield") << kitWith({{"glasses", "Shield"}}) << false;
    QTest::newRow("lower case none") << kitWith({{"glasses", "none"}}) << false;
    QTest::newRow("none") << kitWith({{"glasses", "None"}}) << true;
    QTest::newRow("round") << kitWith({{"glasses", "Round"}}) << true;
}

void TestRiderHead::eyesOnlyWithoutCoveringGlasses()
{
    QFETCH(RiderKit, kit);
    QFETCH(bool, eyes);
    // Each upper lid has 56 triangles, so open eyes give 2 × 168 = 336 marked vertices. With
    // covering glasses no vertex at all may carry the marker.
    const WorldMesh m = head(kit);
    // Both upper lids blink; the iris and pupil show.
    QCOMPARE(blinkCount(m), eyes ? 2 * 168 : 0);
    QCOMPARE(hasColour(m, 0x47716A), eyes);
    QCOMPARE(hasColour(m, 0x100F19), eyes);
}

void TestRiderHead::nostrils_data()
{
    QTest::addColumn<QString>("nose");
    QTest::addColumn<float>("scale");
    // An empty string means that the kit gets no nose key at all.
    QTest::newRow("straight") << QString() << 1.f;
    QTest::newRow("aquiline") << QStringLiteral("Aquiline") << 1.f;
    QTest::newRow("petite") << QStringLiteral("Petite") << 0.78f;
    QTest::newRow("broad") << QStringLiteral("Broad") << 1.27f;
}

// The nose scales the crescent sideways but not in height. Petite, for example, reaches from 5 ×
// 0.78 = 3.9 mm to 13 × 0.78 = 10.14 mm from the middle and still ends at −40.75 mm.
void TestRiderHead::nostrils()
{
    QFETCH(QString, nose);
    QFETCH(float, scale);
    RiderKit kit = kitWith({});
    if (!nose.isEmpty())
        kit.design->insert(QStringLiteral("nose"), nose);
    const Parts p(kit);
    for (float s : {-1.f, 1.f}) {
        WorldMesh m;
        p.rider.addNostril(m, p.profile.rows, s, 0x331122, p.profile.span, p.profile.brow);
        float lo = 1, hi = 0, top = -1;
        for (const auto &v : m.vertices) {
            // s is the sign of the side, so the product is positive only for a vertex on its own
            // side; one exactly in the middle fails too.
            QVERIFY(v.x * s > 0);
            lo = std::min(lo, std::abs(v.x));
            hi = std::max(hi, std::abs(v.x));
            top = std::max(top, v.y);
        }
        // A crescent from 5 to 13 mm beside the middle, times the nose scale, rising to −40.75.
        QVERIFY(near(lo, 0.005f * scale));
        QVERIFY(near(hi, 0.013f * scale));
        QVERIFY(near(top, -0.04075f));
    }
    // In the head, between the chin strap and the freckles of each side.
    const std::uint32_t nostril =
        RiderMesh::mixColor(RiderMesh::mixColor(p.rider.skinColor(), 0x621C28, 0.54f), 0x351523, 0.64f);
    const WorldMesh m = head(kit);
    // Two nostrils of 18 vertices each, the size found in partSizes. The exact count also means
    // that no other part of the head may use this colour.
    QCOMPARE(int(std::count_if(m.vertices.begin(), m.vertices.end(),
                               [nostril](const WorldVertex &v) { return v.rgb == nostril; })),
             2 * 18);
}

void TestRiderHead::chinStrapBothSides_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<std::uint32_t>("strap");
    QTest::newRow("default ink") << kitWith({}) << 0x101729u;
    QTest::newRow("custom") << kitWith({{"strapColor", "#D02030"}}) << 0xD02030u;
    // Five digits are not a colour, so the default ink is expected.
    QTest::newRow("invalid custom") << kitWith({{"strapColor", "#D0203"}}) << 0x101729u;
    QTest::newRow("bald, bearded, no glasses")
        << kitWith({{"hair", "Shaved"}, {"beard", "Long"}, {"glasses", "None"}, {"strapColor", "#00FF00"}})
        << 0x00FF00u;
}

// One strap has 120 vertices: 48 in the ribbons and 36 each in buckle and tongue. Ribbons and one
// of the two boxes share the strap colour, 84 vertices, and the other box is 0x293449. The counts
// are lower bounds because other parts of the head may use the same colours.
void TestRiderHead::chinStrapBothSides()
{
    QFETCH(RiderKit, kit);
    QFETCH(std::uint32_t, strap);
    const WorldMesh m = head(kit);
    int left = 0, right = 0, buckleLeft = 0, buckleRight = 0;
    for (const auto &v : m.vertices) {
        if (v.rgb == strap) {
            // Adds 0 or 1. A vertex exactly in the middle counts for both sides, as the ends of
            // the ribbons do.
            left += v.x <= 0;
            right += v.x >= 0;
        }
        if (v.rgb == 0x293449)
            (v.x < 0 ? buckleLeft : buckleRight)++;
    }
    QVERIFY(left >= 16 * 3 + 36);
    QVERIFY(right >= 16 * 3 + 36);
    QVERIFY(buckleLeft >= 36);
    QVERIFY(buckleRight >= 36);

    // The two sides mirror each other.
    const Parts p(kit);
    WorldMesh a, b;
    p.rider.addChinStrap(a, p.profile.rows, -1, p.profile.span, p.profile.brow);
    p.rider.addChinStrap(b, p.profile.rows, 1, p.profile.span, p.profile.brow);
    QCOMPARE(a.size(), b.size());
    // The first 48 vertices are the 16 ribbon triangles, compared index by index; buckle and
    // tongue follow and are not compared. Vertex 47, the last of the ribbons, is the one that
    // reaches the middle.
    for (std::size_t i = 0; i < 48; ++i) {
        QVERIFY(near(a.vertices[i].x, -b.vertices[i].x));
        QVERIFY(near(a.vertices[i].y, b.vertices[i].y));
        QVERIFY(near(a.vertices[i].z, b.vertices[i].z));
    }
    // The ribbons of both sides meet under the chin.
    QVERIFY(near(a.vertices[47].x, 0) && near(b.vertices[47].x, 0));
}

// Sizes relative to a plain head show which parts were added. The presence of a key is enough: an
// empty beard value adds 288 + 1248 + 42 = 1578 vertices, and an empty freckles value 9 freckles
// on each side. A freckle has 15 vertices, so that makes 270, and Dense makes 660.
void TestRiderHead::beardAndFrecklesOnlyWithTheirKeys()
{
    const std::size_t plain = head(kitWith({})).size();
    QCOMPARE(head(kitWith({{"beard", "Moustache"}})).size(), plain + 288);
    QCOMPARE(head(kitWith({{"beard", ""}})).size(), plain + 288 + 1248 + 42);
    QCOMPARE(head(kitWith({{"freckles", ""}})).size(), plain + 2 * 9 * 15);
    QCOMPARE(head(kitWith({{"freckles", "Dense"}})).size(), plain + 2 * 22 * 15);
    // A beard colour alone does not grow a beard.
    QCOMPARE(head(kitWith({{"beardColor", "#FF0000"}})).size(), plain);
}

void TestRiderHead::everyVariantIsSound_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<RiderBody>("body");
    const RiderBody standard = RiderBody::standard();
    // The rows pair the styles with two contrasting bodies as well as the standard one, because
    // mass and softness feed into the face profile.
    const RiderBody heavy = RiderBody::make(160, 120, 40);
    const RiderBody lean = RiderBody::make(200, 55, 6);
    QTest::newRow("empty") << kitWith({}) << standard;
    QTest::newRow("no design") << RiderKit{} << heavy;
    QTest::newRow("grin long beard dense freckles")
        << kitWith({{"expression", "Grin"}, {"beard", "Long"}, {"freckles", "Dense"}, {"glasses", "None"},
                    {"eyeStyle", "Open"}, {"browStyle", "Thick"}})
        << heavy;
    QTest::newRow("focused goatee narrow")
        << kitWith({{"expression", "Focused"}, {"beard", "Goatee"}, {"glasses", "Round"}, {"eyeStyle", "Narrow"},
                    {"browStyle", "Arched"}, {"nose", "Aquiline"}, {"faceShape", "Angular"}})
        << lean;
    QTest::newRow("smile stubble upturned")
        << kitWith({{"expression", "Smile"}, {"beard", "Stubble"}, {"glasses", "None"}, {"eyeStyle", "Upturned"},
                    {"browStyle", "Slim"}, {"nose", "Petite"}, {"faceShape", "Oval"}})
        << lean;
    QTest::newRow("round broad full beard")
        << kitWith({{"faceShape", "Round"}, {"nose", "Broad"}, {"beard", "Full"}, {"freckles", "Light"},
                    {"glasses", "Sport"}})
        << heavy;
    // Values that name no known style must still give a sound head. Which style they fall back to
    // is not checked here.
    QTest::newRow("odd values")
        << kitWith({{"faceShape", "square"}, {"nose", ""}, {"beard", "Braided"}, {"expression", "Wink"},
                    {"glasses", "Monocle"}, {"eyeStyle", "?"}, {"browStyle", "None"}})
        << standard;
}

// Holds each combination to the same rules: no mesh fault, joint 15 throughout, every coordinate
// within 20 cm of the origin, and an identical result when built again.
void TestRiderHead::everyVariantIsSound()
{
    QFETCH(RiderKit, kit);
    QFETCH(RiderBody, body);
    const WorldMesh m = head(kit, body);
    QCOMPARE(meshFault(m), QString());
    QCOMPARE(jointsOf(m), std::set<int>{15});
    // Within a head's reach of the head joint.
    for (const auto &v : m.vertices)
        QVERIFY(std::abs(v.x) < 0.2f && std::abs(v.y) < 0.2f && std::abs(v.z) < 0.2f);
    // The same kit and body give the same vertices, byte for byte.
    const WorldMesh again = head(kit, body);
    // The size has to be checked first: memcmp reads m.size() vertices from both meshes and would
    // run past the end of a shorter one. QCOMPARE leaves the function when it fails.
    QCOMPARE(again.size(), m.size());
    QVERIFY(std::memcmp(m.vertices.data(), again.vertices.data(), m.size() * sizeof(WorldVertex)) == 0);
}

QTEST_GUILESS_MAIN(TestRiderHead)
#include "tst_riderhead.moc"
