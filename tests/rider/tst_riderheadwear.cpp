/*
 * Qt Test suite for the head parts of the rider mesh: hair, eyewear and helmet. Data-driven tests
 * build one part from a RiderKit and compare its vertex count, its set of colours or its extreme
 * coordinates with fixed values; others call the static geometry and colour helpers directly. The
 * vertex counts are multiples of three, because each triangle stores its own three vertices and
 * each vertex carries its colour. A data slot fills the table that the test slot of the same name
 * reads row by row. Tests share only constants and small helpers, so they can run in any order.
 */
#include "kit/KitDecal.h"
#include "rider/MeshChecks.h"
#include "rider/RiderMesh.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <numbers>

using namespace pm;
using pm::test::coloursOf;
using pm::test::jointsOf;
using pm::test::kitWith;
using pm::test::meshFault;

namespace {

constexpr std::uint32_t defaultHair = 0x352331;
// Written into each mesh before a part is added. meshIsSound later repeats the helmet with joint
// 5, to show that the value comes from the mesh and is not fixed in the builder.
constexpr std::int8_t headJoint = 15;
constexpr float pi = std::numbers::pi_v<float>;

enum class Gear { hair, eyewear, helmet };

// Builds one part alone, so that counts and colours in a test can't come from another part. The
// joint has to be set before the part is added, because the vertices take it from the mesh. The
// hair colour matters only for Gear::hair.
WorldMesh build(const RiderKit &kit, Gear gear, std::uint32_t hair = defaultHair)
{
    WorldMesh mesh;
    mesh.joint = headJoint;
    const RiderMesh rider(kit, RiderBody::standard());
    switch (gear) {
    case Gear::hair: rider.addHair(mesh, hair); break;
    case Gear::eyewear: rider.addEyewear(mesh); break;
    case Gear::helmet: rider.addHelmet(mesh); break;
    }
    return mesh;
}

// kitWith returns a whole kit, so the shell and finish are set after it. The finish defaults to
// ember, which is why tests that pass no finish expect 0xFF5322 for the shell and 0xFFF8EA for the
// trim.
RiderKit helmetKit(RiderKit::Shell shell, std::initializer_list<std::pair<const char *, const char *>> design = {},
                   RiderKit::Finish finish = RiderKit::Finish::ember)
{
    RiderKit kit = kitWith(design);
    kit.shell = shell;
    kit.helmet = finish;
    return kit;
}

// Compares each axis on its own with an absolute tolerance, so it also works for coordinates at or
// close to zero. A NaN on either side makes the result false.
bool near(Float3 a, Float3 b, float tolerance = 1e-6f)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
}

// Largest or smallest value among the vertices that the filter accepts. When none is accepted, the
// start value of -1e9 or 1e9 comes back, so a result means something only if the filter matches at
// least one vertex.
float extreme(const WorldMesh &mesh, const std::function<bool(const WorldVertex &)> &which,
              const std::function<float(const WorldVertex &)> &value, bool highest)
{
    float out = highest ? -1e9f : 1e9f;
    for (const WorldVertex &v : mesh.vertices)
        if (which(v))
            out = highest ? std::max(out, value(v)) : std::min(out, value(v));
    return out;
}

} // namespace



// Qt Test runs the private slots in the order they are declared. For a slot with a _data partner,
// the partner runs first and the test then runs once per row, so the names of such a pair must
// stay in step, as must the column names and the QFETCH names.
class TestRiderHeadwear : public QObject
{
    Q_OBJECT
private slots:
    void mixColor();
    void hairStyles_data();
    void hairStyles();
    void hairColours_data();
    void hairColours();
    void cropRaisesTheEdge();
    void strand();
    void glasses_data();
    void glasses();
    void eyewearColours_data();
    void eyewearColours();
    void lensSurface();
    void helmetPoint();
    void helmetShells_data();
    void helmetShells();
    void helmetTrim_data();
    void helmetTrim();
    void helmetHalves();
    void helmetLogo_data();
    void helmetLogo();
    void meshIsSound_data();
    void meshIsSound();
};

void TestRiderHeadwear::mixColor()
{
    // Each channel moves from the first colour towards the second by the given share, and the
    // fraction is dropped. Here red goes from 53 towards 16: 53 - 37 * 0.32 = 41.16, which gives
    // 0x29.
    QCOMPARE(RiderMesh::mixColor(0x352331, 0x101729, 0.32f), 0x291F2Eu);
    // This row tells truncation from rounding: red is 22 + 13 * 0.38 = 26.94 and must give 26
    // (0x1A), not 27. Rounding would also shift the shades that the colour tests below expect.
    QCOMPARE(RiderMesh::mixColor(0x1675B5, 0x232E68, 0.38f), 0x1A5A97u);
    QCOMPARE(RiderMesh::mixColor(0x352331, 0xFFFCF1, 0.105f), 0x4A3945u);
    QCOMPARE(RiderMesh::mixColor(0x352331, 0xFFFCF1, 0.06f), 0x41303Cu);
}

// Expected vertex count for each hair style. The cap alone is 720 vertices, or 240 triangles, and
// it is also the fallback for a missing design, a missing key or an unlisted value. Names are
// matched with their case, so only the exact "Shaved" leaves the mesh empty.
void TestRiderHeadwear::hairStyles_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<int>("vertices");
    // A kit with its design reset is a different case from a design that lacks the hair key; both
    // must end at the cap.
    RiderKit noDesign;
    noDesign.design.reset();
    QTest::newRow("no design") << noDesign << 720;
    QTest::newRow("no hair key") << kitWith({{"glasses", "None"}}) << 720;
    QTest::newRow("Shaved") << kitWith({{"hair", "Shaved"}}) << 0;
    QTest::newRow("Crop") << kitWith({{"hair", "Crop"}}) << 720;
    QTest::newRow("Curls") << kitWith({{"hair", "Curls"}}) << 4140;
    QTest::newRow("Bun") << kitWith({{"hair", "Bun"}}) << 2052;
    QTest::newRow("Long") << kitWith({{"hair", "Long"}}) << 3528;
    QTest::newRow("Ponytail") << kitWith({{"hair", "Ponytail"}}) << 1728;
    QTest::newRow("Braid") << kitWith({{"hair", "Braid"}}) << 4008;
    QTest::newRow("unlisted value: cap only") << kitWith({{"hair", "Mohawk"}}) << 720;
    QTest::newRow("wrong case: cap only") << kitWith({{"hair", "curls"}}) << 720;
    QTest::newRow("lower-case shaved still draws the cap") << kitWith({{"hair", "shaved"}}) << 720;
}

void TestRiderHeadwear::hairStyles()
{
    QFETCH(RiderKit, kit);
    QFETCH(int, vertices);
    const WorldMesh mesh = build(kit, Gear::hair);
    QCOMPARE(int(mesh.size()), vertices);
    // The Shaved row comes through here with no vertices, so meshFault has to accept an empty mesh
    // as well.
    QCOMPARE(meshFault(mesh), QString());
}

void TestRiderHeadwear::hairColours_data()
{
    // Colours that must and must not occur for a kit. Apart from the tie, the fixed values are
    // shades of the default hair, as pinned in mixColor: 0x41303C is 6% towards 0xFFFCF1, 0x4A3945
    // is 10.5% towards it, and 0x291F2E is 32% towards 0x101729.
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<quint32>("hair");
    QTest::addColumn<QList<quint32>>("present");
    QTest::addColumn<QList<quint32>>("absent");
    // Cap: hair and cap streak. Curls: dark and light hair. Bun: dark hair and the tie.
    QTest::newRow("cap") << kitWith({}) << quint32(defaultHair) << QList<quint32>{0x352331, 0x41303C}
                         << QList<quint32>{0x291F2E, 0x4EEDCF};
    QTest::newRow("curls") << kitWith({{"hair", "Curls"}}) << quint32(defaultHair)
                           << QList<quint32>{0x352331, 0x41303C, 0x291F2E, 0x4A3945} << QList<quint32>{};
    QTest::newRow("bun default tie") << kitWith({{"hair", "Bun"}}) << quint32(defaultHair)
                                     << QList<quint32>{0x291F2E, 0x4EEDCF} << QList<quint32>{};
    // A valid accent replaces the default tie colour 0x4EEDCF, so the default must be gone from
    // the whole mesh.
    QTest::newRow("braid with accent") << kitWith({{"hair", "Braid"}, {"accentColor", "#123456"}})
                                       << quint32(defaultHair) << QList<quint32>{0x123456, 0x4A3945}
                                       << QList<quint32>{0x4EEDCF};
    // Five digits are not a colour. The default tie has to appear, and 0x012345, which a lenient
    // number parse would give, must not.
    QTest::newRow("ponytail with invalid accent") << kitWith({{"hair", "Ponytail"}, {"accentColor", "#12345"}})
                                                  << quint32(defaultHair) << QList<quint32>{0x4EEDCF}
                                                  << QList<quint32>{0x012345};
    // With another base colour the shades have to be derived from it. The absent default catches a
    // part that ignores the hair argument.
    QTest::newRow("other hair colour") << kitWith({{"hair", "Long"}}) << quint32(0xC08040)
                                       << QList<quint32>{0xC08040, RiderMesh::mixColor(0xC08040, 0x101729, 0.32f),
                                                         RiderMesh::mixColor(0xC08040, 0xFFFCF1, 0.105f)}
                                       << QList<quint32>{0x352331};
}

void TestRiderHeadwear::hairColours()
{
    QFETCH(RiderKit, kit);
    QFETCH(quint32, hair);
    QFETCH(QList<quint32>, present);
    QFETCH(QList<quint32>, absent);
    // Only the listed colours are checked, so a mesh may hold others. The failure message gives
    // the missing or unwanted colour in hex.
    const auto colours = coloursOf(build(kit, Gear::hair, hair));
    for (quint32 c : present)
        QVERIFY2(colours.count(c), qPrintable(QString::number(c, 16)));
    for (quint32 c : absent)
        QVERIFY2(!colours.count(c), qPrintable(QString::number(c, 16)));
}

void TestRiderHeadwear::cropRaisesTheEdge()
{
    // Crop trims the sideburns in front of the ears (rows 3 and 4) and raises the edge behind them.
    const WorldMesh plain = build(kitWith({}), Gear::hair);
    // Crop moves existing vertices and neither adds nor removes any, so the sizes must be equal.
    const WorldMesh crop = build(kitWith({{"hair", "Crop"}}), Gear::hair);
    QCOMPARE(crop.size(), plain.size());
    // The front of the head is at negative z and the back at positive z. The two limits leave out
    // the area around the ears, where the edge changes from one rule to the other.
    auto front = [](const WorldVertex &v) { return v.z < -0.02f; };
    auto behind = [](const WorldVertex &v) { return v.z > 0.06f; };
    auto y = [](const WorldVertex &v) { return v.y; };
    // The lowest front vertex rises from -0.033 to -0.016, which is 17 mm. Behind the ears the
    // test only asks for a rise of more than 5 mm.
    QCOMPARE(extreme(plain, front, y, false), -0.033f);
    QCOMPARE(extreme(crop, front, y, false), -0.016f);
    QVERIFY(extreme(crop, behind, y, false) > extreme(plain, behind, y, false) + 0.005f);
    // The crown rows stay where they are.
    auto top = [](const WorldVertex &v) { return v.y > 0.03f; };
    QCOMPARE(extreme(crop, top, y, true), extreme(plain, top, y, true));
}

void TestRiderHeadwear::strand()
{
    // Three points: two joins of eight sides; the zero radius at the end leaves a tip of
    // single triangles.
    WorldMesh mesh;
    mesh.joint = headJoint;
    const Float3 points[3] = {{0, 0, 0}, {0, -0.05f, 0.02f}, {0, -0.1f, 0.03f}};
    const float radii[3] = {0.01f, 0.01f, 0};
    RiderMesh::addStrand(mesh, 0x202020, points, radii);
    // The first join has the same radius at both ends and gives eight quads, or 16 triangles. The
    // second closes to a point and gives 8, so 24 triangles make 72 vertices. Quads at the tip
    // would have collapsed triangles, which have no usable normal.
    QCOMPARE(int(mesh.size()), (16 + 8) * 3);
    QCOMPARE(meshFault(mesh), QString());
    // One side of eight carries the shine streak.
    const auto colours = coloursOf(mesh);
    // The sets must be equal, so a third colour fails as well. The streak works out as 0x383836:
    // red is 32 + 223 * 0.11 = 56.53, cut to 56.
    QCOMPARE(colours, (std::set<std::uint32_t>{0x202020, RiderMesh::mixColor(0x202020, 0xFFFCF1, 0.11f)}));
    // Every vertex lies within its radius of the polyline's points (the section is 0.78 as deep).
    for (const WorldVertex &v : mesh.vertices) {
        // Starts far above the radius, so the first point always replaces it. The limit of 0.0101
        // is the largest radius, 0.01, plus a little room for rounding.
        float best = 1;
        for (const Float3 &p : points)
            best = std::min(best, length(Float3{v.x, v.y, v.z} - p));
        QVERIFY(best <= 0.0101f);
    }
    // Fewer than two points: nothing.
    WorldMesh none;
    // One point has no direction and nothing to join to, so the call must leave the mesh empty.
    RiderMesh::addStrand(none, 0x202020, std::span(points, 1), std::span(radii, 1));
    QCOMPARE(none.size(), std::size_t(0));
}

// Expected vertex count for each glasses style. 270 triangles on each of two sides, three vertices
// each, give 1620. The 196 lens triangles are 14 steps between columns times 7 bands between rows
// times 2. Anything but an exact "None", "Round" or "Sport" gives this same count, including the
// lower-case "none".
void TestRiderHeadwear::glasses_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<bool>("lensGlass"); // a lens surface with the glass material
    // Wrap and shield: 270 triangles per side (temple 24 + hook 12 + accents 4 + lens bands 196
    // + brow flange 28 + hinge plate 4 + nose pad 2).
    RiderKit noDesign;
    noDesign.design.reset();
    QTest::newRow("no design: wrap") << noDesign << 1620 << true;
    QTest::newRow("no key: wrap") << kitWith({{"hair", "Crop"}}) << 1620 << true;
    QTest::newRow("Shield") << kitWith({{"glasses", "Shield"}}) << 1620 << true;
    QTest::newRow("unlisted: wrap") << kitWith({{"glasses", "Aviator"}}) << 1620 << true;
    QTest::newRow("wrong case: wrap") << kitWith({{"glasses", "none"}}) << 1620 << true;
    QTest::newRow("None") << kitWith({{"glasses", "None"}}) << 0 << false;
    QTest::newRow("Round") << kitWith({{"glasses", "Round"}}) << 1044 << false;
    QTest::newRow("Sport") << kitWith({{"glasses", "Sport"}}) << 1104 << true;
}

void TestRiderHeadwear::glasses()
{
    QFETCH(RiderKit, kit);
    QFETCH(int, vertices);
    QFETCH(bool, lensGlass);
    const WorldMesh mesh = build(kit, Gear::eyewear);
    QCOMPARE(int(mesh.size()), vertices);
    QCOMPARE(meshFault(mesh), QString());
    // The stock lens colour with 0x20 in the top byte, which marks glass. coloursOf returns a set,
    // so the count is 0 or 1 and can be compared with the flag.
    QCOMPARE(coloursOf(mesh).count(0x201675B5u) == 1, lensGlass);
    // Lenses are lit from the front.
    for (const WorldVertex &v : mesh.vertices)
        if ((v.rgb & 0xFF000000u) == 0x20000000u)
            QVERIFY(v.normal[2] < 0);
    // Both sides mirror each other.
    if (vertices > 0) {
        // Compares only the outermost x of each side, not every vertex. With no glasses both
        // values would be start values from extreme and say nothing, hence the check above.
        QCOMPARE(extreme(mesh, [](auto &) { return true; }, [](auto &v) { return v.x; }, true),
                 -extreme(mesh, [](auto &) { return true; }, [](auto &v) { return v.x; }, false));
    }
}

void TestRiderHeadwear::eyewearColours_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<QList<quint32>>("present");
    QTest::addColumn<QList<quint32>>("absent");
    const quint32 glass = 0x20000000;
    // The five lens bands from dark to light. The second is the lens colour 0x1675B5 mixed 38%
    // towards the dark band, and the last is 0x37CEDA mixed 75% towards 0xFFFCF1: red is 55 + 200
    // * 0.75 = 205, or 0xCD.
    const QList<quint32> stockBands{glass | 0x232E68, glass | 0x1A5A97, glass | 0x1675B5, glass | 0x37CEDA,
                                    glass | 0xCDF0EB};
    QTest::newRow("stock wrap") << kitWith({}) << (stockBands + QList<quint32>{0x101729, 0xFFFCF1, 0x01FF5322})
                                << QList<quint32>{};
    // A custom lens colour changes all five bands.
    const std::uint32_t lens = 0xC03010;
    // The stock dark and light bands are values of their own, while a custom lens colour gets both
    // by mixing. For 0xC03010 this gives 0x4D1F20 for dark and 0xE19C87 for light. None of the
    // stock bands may remain.
    const std::uint32_t dark = RiderMesh::mixColor(lens, 0x101729, 0.65f);
    const std::uint32_t light = RiderMesh::mixColor(lens, 0xFFFCF1, 0.53f);
    QTest::newRow("custom lens")
        << kitWith({{"glasses", "Shield"}, {"lensColor", "#C03010"}})
        << QList<quint32>{glass | dark, glass | RiderMesh::mixColor(lens, dark, 0.38f), glass | lens, glass | light,
                          glass | RiderMesh::mixColor(light, 0xFFFCF1, 0.75f)}
        << stockBands;
    // The leading # is required, so this value is ignored and all five stock bands stay.
    QTest::newRow("invalid lens colour") << kitWith({{"lensColor", "C03010"}}) << stockBands << QList<quint32>{};
    // The frame colour replaces 0x101729 and the jersey colour replaces the FF5322 accent. The
    // accent keeps its top byte of 0x01, so it is compared together with that byte.
    QTest::newRow("frame colour and jersey accent")
        << kitWith({{"eyewearColor", "#AA0000"}, {"jerseyColor", "#00AA00"}})
        << QList<quint32>{0xAA0000, 0x0100AA00} << QList<quint32>{0x101729, 0x01FF5322};
    // Round: an inlay in the plain lens colour and no glass; Sport: a glass lens.
    QTest::newRow("round") << kitWith({{"glasses", "Round"}}) << QList<quint32>{0x1675B5, 0x101729}
                           << QList<quint32>{glass | 0x1675B5};
    // The same colour without the glass byte must be absent, which shows that the lens colour is
    // used here for nothing but glass.
    QTest::newRow("sport custom lens") << kitWith({{"glasses", "Sport"}, {"lensColor", "#336699"}})
                                       << QList<quint32>{glass | 0x336699} << QList<quint32>{0x336699};
}

void TestRiderHeadwear::eyewearColours()
{
    QFETCH(RiderKit, kit);
    QFETCH(QList<quint32>, present);
    QFETCH(QList<quint32>, absent);
    const auto colours = coloursOf(build(kit, Gear::eyewear));
    for (quint32 c : present)
        QVERIFY2(colours.count(c), qPrintable(QString::number(c, 16)));
    for (quint32 c : absent)
        QVERIFY2(!colours.count(c), qPrintable(QString::number(c, 16)));
}

void TestRiderHeadwear::lensSurface()
{
    // The middle column meets the other side's at the centre plane.
    for (bool shield : {false, true}) {
        // Column 0 lies on the centre plane. If the two sides differed there, the lens would show
        // a gap or an overlap in the middle.
        QVERIFY(near(RiderMesh::lensPoint(0, shield, 0.5f, -1), RiderMesh::lensPoint(0, shield, 0.5f, 1)));
        // Mirrored across the centre plane.
        const Float3 l = RiderMesh::lensPoint(9, shield, 0.3f, -1), r = RiderMesh::lensPoint(9, shield, 0.3f, 1);
        QVERIFY(near(l, Float3{-r.x, r.y, r.z}));
    }
    // The shield reaches lower than the wrap: 1 mm in the middle, 9 mm on the sides.
    QCOMPARE_LT(std::abs(RiderMesh::lensPoint(0, false, 0, 1).y - RiderMesh::lensPoint(0, true, 0, 1).y - 0.001f),
                1e-6f);
    QCOMPARE_LT(std::abs(RiderMesh::lensPoint(12, false, 0, 1).y - RiderMesh::lensPoint(12, true, 0, 1).y - 0.009f),
                1e-6f);
    // Upper edge above the lower edge; the rows of a column climb; normals are unit and face
    // forward.
    for (int a = 0; a <= 14; ++a) {
        const auto column = RiderMesh::lensColumn(a, false, 1);
        for (int k = 1; k < 8; ++k)
            QVERIFY(column[k].first.y > column[k - 1].first.y);
        for (const auto &[p, n] : column) {
            QCOMPARE_LT(std::abs(length(n) - 1), 1e-5f);
            QVERIFY(n.z < 0);
            QVERIFY(p.z < -0.04f);
        }
    }
}

void TestRiderHeadwear::helmetPoint()
{
    // The top of the dome, the front edge over the forehead, the side points and the back edge.
    for (bool aero : {false, true}) {
        // The arguments are the lateral angle, the angle from front to back, and the offset from
        // the surface. At both angles zero the point is the top of the dome.
        QVERIFY(near(RiderMesh::helmetPoint(aero, 0, 0, 0), {0, 0.139f, 0}));
        QVERIFY(near(RiderMesh::helmetPoint(aero, 0, -pi / 2, 0), {0, 0.048f, -0.126f}));
        // At a lateral angle of a quarter turn the second angle no longer matters, so the values
        // 0.7 and -0.3 are arbitrary. All such points fall together at the side of the head.
        QVERIFY(near(RiderMesh::helmetPoint(aero, pi / 2, 0.7f, 0), {0.101f, 0.032f, 0}));
        QVERIFY(near(RiderMesh::helmetPoint(aero, -pi / 2, -0.3f, 0), {-0.101f, 0.032f, 0}));
        // The back edge is the only one of these points where aero differs: it reaches 28 mm
        // further.
        QVERIFY(near(RiderMesh::helmetPoint(aero, 0, pi / 2, 0), {0, -0.025f, aero ? 0.177f : 0.149f}));
        // The offset moves along the surface normal.
        const Float3 a = RiderMesh::helmetPoint(aero, 0.4f, -0.6f, 0);
        const Float3 b = RiderMesh::helmetPoint(aero, 0.4f, -0.6f, 0.01f);
        // The expected normal comes from the two angles alone and has length 1, so an offset of
        // 0.01 must move the point by exactly 10 mm along it, for both shell forms.
        const Float3 n{std::sin(0.4f), std::cos(0.4f) * std::cos(-0.6f), std::cos(0.4f) * std::sin(-0.6f)};
        QVERIFY(near(b - a, n * 0.01f));
    }
}

void TestRiderHeadwear::helmetShells_data()
{
    QTest::addColumn<RiderKit::Shell>("shell");
    QTest::addColumn<bool>("band");  // trim band above the ears
    QTest::addColumn<float>("back"); // how far the shell reaches back
    QTest::newRow("vented") << RiderKit::Shell::vented << true << 0.149f;
    QTest::newRow("mono") << RiderKit::Shell::mono << true << 0.149f;
    QTest::newRow("stripe") << RiderKit::Shell::stripe << true << 0.149f;
    QTest::newRow("split") << RiderKit::Shell::split << true << 0.149f;
    QTest::newRow("aero") << RiderKit::Shell::aero << false << 0.177f;
}

void TestRiderHeadwear::helmetShells()
{
    QFETCH(RiderKit::Shell, shell);
    QFETCH(bool, band);
    QFETCH(float, back);
    const WorldMesh mesh = build(helmetKit(shell), Gear::helmet);
    // All shells share one total of 1608 triangles. That includes aero, which has no trim band but
    // must still reach the same number. helmetLogo subtracts this total, so a change here has to
    // be made there too.
    QCOMPARE(int(mesh.size()), 4824);
    QCOMPARE(meshFault(mesh), QString());
    // Taken over the whole mesh, so no other helmet part may stick out behind the back edge of the
    // shell.
    const float z = extreme(mesh, [](auto &) { return true; }, [](auto &v) { return v.z; }, true);
    QCOMPARE_LT(std::abs(z - back), 1e-4f);
    // Ember: trim 0xFFF8EA, painted. On stripe and split the trim also covers other surfaces;
    // on the others it appears only as the band above the ears.
    const auto colours = coloursOf(mesh);
    if (shell != RiderKit::Shell::stripe && shell != RiderKit::Shell::split)
        QCOMPARE(colours.count(0x80FFF8EAu) == 1, band);
    QVERIFY(colours.count(0x80FF5322u));
    // The vents: ink floors and graphite walls.
    QVERIFY(colours.count(0x101729u));
    QVERIFY(colours.count(0x293449u));
    // The painted shell and its lips face away from the head.
    for (const WorldVertex &v : mesh.vertices) {
        // Only painted surfaces, marked by 0x80 in the top byte, are checked. The vent floors and
        // walls are unpainted and are left out of the rule.
        if ((v.rgb & 0xFF000000u) != 0x80000000u)
            continue;
        // The direction from a point 0.03 above the origin, roughly inside the dome, to the
        // vertex. Only the sign of the product counts, so the stored normal needs no scaling to
        // unit length.
        const Float3 out{v.x, v.y - 0.03f, v.z};
        const Float3 n{float(v.normal[0]), float(v.normal[1]), float(v.normal[2])};
        QVERIFY2(dot(out, n) > 0, qPrintable(QStringLiteral("%1 %2 %3").arg(v.x).arg(v.y).arg(v.z)));
    }
}

// Expected shell and trim colours. They come from the finish unless the design gives valid ones.
// All rows use mono, where the painted trim shows only on the band. The u suffix matters: the
// columns are quint32, a plain hex literal of this size would be an int, and Qt Test rejects a
// value whose type doesn't match its column.
void TestRiderHeadwear::helmetTrim_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<quint32>("shell");
    QTest::addColumn<quint32>("trim");
    using F = RiderKit::Finish;
    using S = RiderKit::Shell;
    QTest::newRow("ember") << helmetKit(S::mono, {}, F::ember) << 0xFF5322u << 0xFFF8EAu;
    QTest::newRow("mint") << helmetKit(S::mono, {}, F::mint) << 0x4EEDCFu << 0x152039u;
    QTest::newRow("ink") << helmetKit(S::mono, {}, F::ink) << 0x152039u << 0xFFF8EAu;
    QTest::newRow("gold") << helmetKit(S::mono, {}, F::gold) << 0xFFAE28u << 0x152039u;
    // With a custom shell and no custom trim, the trim follows the brightness of the shell and not
    // the finish. The next row proves it: ink would give 0xFFF8EA, but the light shell gets the
    // dark 0x101729.
    QTest::newRow("dark custom shell") << helmetKit(S::mono, {{"helmetColor", "#101010"}}) << 0x101010u
                                       << 0xFFFCF1u;
    QTest::newRow("light custom shell") << helmetKit(S::mono, {{"helmetColor", "#F0F0F0"}}, F::ink) << 0xF0F0F0u
                                        << 0x101729u;
    QTest::newRow("custom trim") << helmetKit(S::mono, {{"helmetColor", "#F0F0F0"}, {"helmetTrim", "#00FF00"}})
                                 << 0xF0F0F0u << 0x00FF00u;
    // Each value breaks the colour format in its own way, one with letters that aren't hex and one
    // without the #. Both the shell and the trim must then come from the lime finish.
    QTest::newRow("invalid colours fall back")
        << helmetKit(S::mono, {{"helmetColor", "#GG0000"}, {"helmetTrim", "00FF00"}}, F::lime) << 0xB5E737u
        << 0x152039u;
}

void TestRiderHeadwear::helmetTrim()
{
    QFETCH(RiderKit, kit);
    QFETCH(quint32, shell);
    QFETCH(quint32, trim);
    const RiderMesh rider(kit, RiderBody::standard());
    // The getters return plain colours without a material byte, so the byte has to be added before
    // looking for painted surfaces in the mesh.
    QCOMPARE(rider.helmetShellColor(), shell);
    QCOMPARE(rider.helmetTrimColor(), trim);
    const auto colours = coloursOf(build(kit, Gear::helmet));
    QVERIFY(colours.count(0x80000000u | shell)); // shell
    QVERIFY(colours.count(0x80000000u | trim));  // band
    QVERIFY(colours.count(trim));                // dial cap
}

void TestRiderHeadwear::helmetHalves()
{
    const std::uint32_t shell = 0x80FF5322, trim = 0x80FFF8EA;
    // Counts the vertices of one colour on one side. Those on the centre line belong to both
    // halves, so a margin of 1e-5 keeps them out of either count.
    auto paintedAt = [](const WorldMesh &mesh, std::uint32_t colour, bool right) {
        int n = 0;
        for (const WorldVertex &v : mesh.vertices)
            if (v.rgb == colour && (right ? v.x > 1e-5f : v.x < -1e-5f))
                ++n;
        return n;
    };
    // Split: the second half (x > 0), lips included, is in the painted trim; the first keeps the shell.
    const WorldMesh split = build(helmetKit(RiderKit::Shell::split), Gear::helmet);
    QCOMPARE(paintedAt(split, shell, true), 0);
    // The lower limits of 1000 make sure that both halves really have painted surfaces; a count of
    // zero on the other side alone would also hold for an empty mesh.
    QVERIFY(paintedAt(split, shell, false) > 1000);
    QVERIFY(paintedAt(split, trim, true) > 1000);
    const WorldMesh mono = build(helmetKit(RiderKit::Shell::mono), Gear::helmet);
    QCOMPARE(paintedAt(mono, shell, true), paintedAt(mono, shell, false));

    // Stripe: the strip between the centre line and the lateral angle 0.145 takes the trim.
    const WorldMesh stripe = build(helmetKit(RiderKit::Shell::stripe), Gear::helmet);
    // Colours near the centre line on top of the dome. The side point lies at 0.101, and 0.101 *
    // sin(0.145) is about 0.0146, so the limit of 0.0144 stays just inside the strip. Vertices on
    // the strip's edge would also bring in the colour of the neighbouring triangles.
    auto topColours = [](const WorldMesh &mesh) {
        std::set<std::uint32_t> out;
        for (const WorldVertex &v : mesh.vertices)
            if (std::abs(v.x) < 0.0144f && v.y > 0.1f)
                out.insert(v.rgb);
        return out;
    };
    QCOMPARE(topColours(stripe), std::set<std::uint32_t>{trim});
    QCOMPARE(topColours(mono), std::set<std::uint32_t>{shell});
    // Painted trim on stripe = the strip plus the band, both halves alike.
    QCOMPARE(paintedAt(stripe, trim, true), paintedAt(stripe, trim, false));
    // Mono has painted trim only on the band, so the surplus on stripe is the strip itself.
    QVERIFY(paintedAt(stripe, trim, true) > paintedAt(mono, trim, true));
}

// Expected extra vertices for a logo. Each run of the decal is a quad of 6 vertices, and stripe
// and split put a patch of 144 under it. Bolt on stripe is a fixed number: 588 - 144 = 444, or 74
// runs, so a change to the decal's runs shows up here.
void TestRiderHeadwear::helmetLogo_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<int>("added");
    QTest::addColumn<bool>("patch");
    using S = RiderKit::Shell;
    const int bolt = int(KitDecal::fromText(u"Bolt").runs().size()) * 6;
    QTest::newRow("Bolt on stripe") << helmetKit(S::stripe, {{"helmetLogo", "Bolt"}}) << 588 << true;
    QTest::newRow("Bolt on vented") << helmetKit(S::vented, {{"helmetLogo", "Bolt"}}) << bolt << false;
    QTest::newRow("Sun on split") << helmetKit(S::split, {{"helmetLogo", "Sun"}})
                                  << 144 + int(KitDecal::fromText(u"Sun").runs().size()) * 6 << true;
    QTest::newRow("Bolt on aero") << helmetKit(S::aero, {{"helmetLogo", "Bolt"}}) << bolt << false;
    QTest::newRow("Bolt on mono") << helmetKit(S::mono, {{"helmetLogo", "Bolt"}}) << bolt << false;
    // An unknown name gives a decal without runs, but the patch is still drawn on stripe. Without
    // the key, as in the next row, there is no patch either.
    QTest::newRow("no ink on stripe: patch only") << helmetKit(S::stripe, {{"helmetLogo", "no such logo"}}) << 144
                                                  << true;
    QTest::newRow("no key") << helmetKit(S::stripe) << 0 << false;
}

void TestRiderHeadwear::helmetLogo()
{
    QFETCH(RiderKit, kit);
    QFETCH(int, added);
    QFETCH(bool, patch);
    const WorldMesh mesh = build(kit, Gear::helmet);
    QCOMPARE(int(mesh.size()) - 4824, added);
    QCOMPARE(meshFault(mesh), QString());
    // The patch is in the trim's contrast, the decal in the plain trim, over the forehead and
    // within 0.038 m across.
    RiderKit bare = kit;
    // Needs a kit whose design holds a value, so a row with the design reset would not fit this
    // test.
    bare.design->remove(QStringLiteral("helmetLogo"));
    const WorldMesh base = build(bare, Gear::helmet);
    const RiderMesh rider(kit, RiderBody::standard());
    const std::uint32_t trim = rider.helmetTrimColor();
    auto count = [](const WorldMesh &m, std::uint32_t colour) {
        return int(std::count_if(m.vertices.begin(), m.vertices.end(),
                                 [colour](const WorldVertex &v) { return v.rgb == colour; }));
    };
    // Other helmet parts use these colours too, for example the dial cap with the plain trim.
    // Subtracting the counts of the same helmet without a logo leaves just the patch and the
    // decal.
    QCOMPARE(count(mesh, RiderMesh::contrastInk(trim)) - count(base, RiderMesh::contrastInk(trim)),
             patch ? 144 : 0);
    QCOMPARE(count(mesh, trim) - count(base, trim), added - (patch ? 144 : 0));
    float lo = 1, hi = -1;
    for (const WorldVertex &v : mesh.vertices) {
        // The limit on z keeps to the forehead, so that other parts in the plain trim colour don't
        // widen the measured span.
        if (v.rgb == trim && v.z < -0.06f) {
            lo = std::min(lo, v.x);
            hi = std::max(hi, v.x);
        }
    }
    // Rows with only a patch or with nothing have no decal to measure. For the others the width
    // may exceed 0.038 by half a millimetre, and the middle of the span, (hi + lo) / 2, must lie
    // within 5 mm of the centre line.
    if (added > 144) {
        QVERIFY(hi > lo);
        QVERIFY(hi - lo <= 0.0385f);
        QVERIFY(std::abs(hi + lo) < 0.01f);
    }
}

// Mixes of hair, glasses, shell and logo, since the tests above look at one part at a time.
// Together the rows use six of the hair styles and all the visible glasses styles.
void TestRiderHeadwear::meshIsSound_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::newRow("defaults") << kitWith({});
    QTest::newRow("curls, round, vented logo")
        << kitWith({{"hair", "Curls"}, {"glasses", "Round"}, {"helmetLogo", "Wings"}});
    QTest::newRow("braid, sport") << kitWith({{"hair", "Braid"}, {"glasses", "Sport"}, {"lensColor", "#FF00FF"}});
    QTest::newRow("bun, shield, split logo") << helmetKit(RiderKit::Shell::split, {{"hair", "Bun"},
                                                                                   {"glasses", "Shield"},
                                                                                   {"helmetLogo", "Cross"}});
    QTest::newRow("long, aero") << helmetKit(RiderKit::Shell::aero, {{"hair", "Long"}});
    QTest::newRow("ponytail, stripe") << helmetKit(RiderKit::Shell::stripe, {{"hair", "Ponytail"}});
}

void TestRiderHeadwear::meshIsSound()
{
    // Every part keeps the caller's joint, is finite with non-zero normals, and is built the
    // same every time.
    QFETCH(RiderKit, kit);
    const RiderMesh rider(kit, RiderBody::standard());
    WorldMesh mesh;
    mesh.joint = headJoint;
    // Each call appends to the same mesh, so the checks below cover all three parts at once, and
    // none of them may change the mesh's joint on the way.
    rider.addHair(mesh, defaultHair);
    rider.addEyewear(mesh);
    rider.addHelmet(mesh);
    QCOMPARE(mesh.joint, headJoint);
    QCOMPARE(jointsOf(mesh), std::set<int>{headJoint});
    QCOMPARE(meshFault(mesh), QString());
    // Everything stays around the head.
    for (const WorldVertex &v : mesh.vertices)
        QVERIFY(std::abs(v.x) < 0.2f && v.y > -0.2f && v.y < 0.2f && std::abs(v.z) < 0.4f);

    WorldMesh again;
    again.joint = headJoint;
    // A second builder made from the same kit, so the result can't depend on anything the first
    // one kept. The vertices are compared for equality without a tolerance and in order, which
    // fails on random or uninitialised values and on an unstable order.
    const RiderMesh twin(kit, RiderBody::standard());
    twin.addHair(again, defaultHair);
    twin.addEyewear(again);
    twin.addHelmet(again);
    QVERIFY(mesh.vertices == again.vertices);

    // Another joint is kept too.
    WorldMesh other;
    other.joint = 5;
    rider.addHelmet(other);
    QCOMPARE(jointsOf(other), std::set<int>{5});
}

// Runs the tests with a QCoreApplication and no GUI, so no display is needed. The moc file has to
// be included after the class, because a class with Q_OBJECT is declared in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestRiderHeadwear)
#include "tst_riderheadwear.moc"
