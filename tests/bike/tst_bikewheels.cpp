/*
 * Builds one wheel at a time for many rider kits and checks the mesh by reading joint, colour and
 * position back from its vertices. A helper makes the wheel, small filters pick out its parts, and
 * the data functions pair a kit with the brake, rotor size or number of quads it should give. Two
 * coordinate frames matter throughout: vertices on the wheel joint are centred on the axle, so
 * their radius is measured from the origin, while vertices on frame joint 4 lie in bike space and
 * need the axle position subtracted first.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeRunningGear.h"
#include "BikeTestKits.h"
#include "kit/BikeParts.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

using namespace pm;
using namespace bike_test;
namespace rg = pm::BikeRunningGear;

// Lets a whole kit travel through a QTest data column and come back with QFETCH.
Q_DECLARE_METATYPE(pm::RiderKit)

namespace {

// Passed through the data table as int, which QTest can store and print without further
// declarations.
enum Brake { none, disc, sidePull, vBrake };

// The joint must be set before addWheel, because the turning parts take it from the mesh: 6 for
// the rear wheel, 7 for the front. Brake parts go to joint 4 during the call, and the tests expect
// to find the wheel's joint set again afterwards.
WorldMesh wheel(const RiderKit &kit, bool rear)
{
    WorldMesh m;
    m.joint = std::int8_t(rear ? 6 : 7);
    rg::addWheel(m, kit, rear);
    return m;
}

// Compares raw bytes, which is stricter than comparing floats: 0 and -0 count as different. The
// sizes are compared first so that memcmp cannot read past the shorter mesh.
bool sameVertices(const WorldMesh &a, const WorldMesh &b)
{
    return a.size() == b.size()
           && std::memcmp(a.vertices.data(), b.vertices.data(), a.size() * sizeof(WorldVertex)) == 0;
}

// Gives the axle in bike space, the point from which brake parts on the frame joint are measured.
Float3 axleOf(const RiderKit &kit, bool rear)
{
    const FrameGeometry g = kit.clubBikeOrDefault().frameGeometry();
    const auto p = rear ? g.rearAxle : g.frontAxle;
    return {p.x, p.y, p.z};
}

// Distance from the x axis, with the sideways position ignored. It is a distance from the axle
// only for vertices on the wheel joint.
float radius(const WorldVertex &v) { return std::sqrt(v.y * v.y + v.z * v.z); }

// Rotor band vertices: polished metal on the wheel joint left of the hub, beyond its flange.
std::vector<WorldVertex> rotorBand(const WorldMesh &m, int wheelJoint)
{
    // Colour alone would not do, since polished rim brakes and V-brake cables share it. The joint
    // test drops those, and the limits on x and radius keep the hub out.
    std::vector<WorldVertex> out;
    for (const auto &v : m.vertices)
        if (v.joint == wheelJoint && v.rgb == 0x10C3CED0u && v.x < -0.04f && radius(v) > 0.05f)
            out.push_back(v);
    return out;
}

// Without a colour it returns everything on the joint; with one it needs an exact match of the
// whole 32-bit value, so 0x10C3CED0 and 0xC3CED0 are different colours here.
std::vector<WorldVertex> onJoint(const WorldMesh &m, int joint, std::optional<std::uint32_t> rgb = std::nullopt)
{
    std::vector<WorldVertex> out;
    for (const auto &v : m.vertices)
        if (v.joint == joint && (!rgb || v.rgb == *rgb))
            out.push_back(v);
    return out;
}

// The brake a kit should get by its design and frame.
Brake expectedBrake(const RiderKit &kit)
{
    const ClubBike f = kit.clubBikeOrDefault();
    const auto key = BikeMesh::designValue(kit, QStringLiteral("brakes"));
    const bool custom = RiderKit::customColor(u"brakeColor", kit.design).has_value();
    // These two frames go without a brake only while the design says nothing about brakes. A valid
    // brake colour alone is enough to give them one, but a malformed colour yields no value and
    // leaves them bare.
    if ((f == ClubBike::ardixRide || f == ClubBike::kubikes) && !key && !custom)
        return none;
    const bool rimFrame = f == ClubBike::retro || f == ClubBike::huso || f == ClubBike::kubikes || f == ClubBike::ardixRide;
    // A brake named in the design overrides the frame. The prefix test is case-sensitive, so "Disc
    // 160" makes a disc while "disc 160" falls through to the rim brakes. With no name, each frame
    // outside the rim list gets a disc.
    if (key ? key->startsWith(u"Disc") : !rimFrame)
        return disc;
    // Only the exact text "V-brake" selects that type. Any other name that reaches this point,
    // even an unknown one, ends as a side-pull, and so does a rim frame without a name.
    return key && *key == u"V-brake" ? vBrake : sidePull;
}

// Quads a bitmap makes: runs of at most five ink cells per row.
int runs(const BikeDecal &b)
{
    // A run never crosses a row or an empty cell, and a long one is split. Twelve ink cells side
    // by side become runs of 5, 5 and 2, so they count as 3 quads.
    int n = 0;
    for (int r = 0; r < b.rows(); ++r)
        for (int j = 0; j < b.width;) {
            if (!b.cells[std::size_t(r * b.width + j)]) {
                ++j;
                continue;
            }
            int k = j;
            // The bound on k comes before the cell is read, which keeps the scan inside the row.
            // At least one cell is taken here, because the cell at j is known to be ink, so the
            // outer loop always moves on.
            while (k < b.width && k - j < 5 && b.cells[std::size_t(r * b.width + k)])
                ++k;
            ++n;
            j = k;
        }
    return n;
}

// Reads the count from the fallback decals' own bitmap, so the expected numbers follow the font in
// use and need no fixed figures.
int textQuads(const QString &word) { return runs(BikeMesh::fallbackDecals().printedText(word)); }

} // namespace

// Slots ending in _data fill the table for the slot of the same name. There are no member
// variables, and each test builds its own wheels, so the order in which they run does not matter.
class TestBikeWheels : public QObject
{
    Q_OBJECT

private slots:
    // Every club frame with every kit of the table: sound vertices, wheel parts on the wheel's
    // joint, the brake's fixed parts on the frame, and the brake the design and frame choose.
    void wheels_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<bool>("rear");
        // Frame, kit and wheel position all go into the row name, so a failure in this large
        // product points at one wheel.
        for (ClubBike f : ClubBike::allCases())
            for (const NamedKit &k : kitTable(f))
                for (bool rear : {true, false})
                    QTest::newRow(qPrintable(f.key() + QLatin1String(": ") + k.name + (rear ? " rear" : " front")))
                        << k.kit << rear;
    }
    void wheels()
    {
        QFETCH(RiderKit, kit);
        QFETCH(bool, rear);
        const int wj = rear ? 6 : 7;
        const WorldMesh m = wheel(kit, rear);
        QCOMPARE(m.joint, std::int8_t(wj));
        QString why;
        QVERIFY2(meshIsSound(m, &why), qPrintable(why));
        const Brake brake = expectedBrake(kit);
        // The joints are compared as a whole set. A stray vertex on another joint fails, and so
        // does any frame vertex on a bike that should have no brake.
        std::set<int> expected{wj};
        if (brake != none)
            expected.insert(4);
        QCOMPARE(joints(m), expected);

        const auto band = rotorBand(m, wj);
        // Parts are recognised by joint and colour: the first is the default colour of a disc
        // caliper, the second that of rim brake pads.
        const auto caliper = onJoint(m, 4, 0x202838u);
        const auto pads = onJoint(m, 4, 0x151A25u);
        // Comparing two truth values checks both directions: the part must be there with its own
        // brake and absent with the others.
        QCOMPARE(!band.empty(), brake == disc);
        QCOMPARE(!caliper.empty(), brake == disc);
        QCOMPARE(!pads.empty(), brake == sidePull || brake == vBrake);
        const Float3 A = axleOf(kit, rear);
        if (brake == disc) {
            // The table's "Disc" names no size: 140 mm behind, 160 mm in front.
            float outer = 0;
            for (const auto &v : band)
                outer = std::max(outer, radius(v));
            QVERIFY(std::fabs(outer - (rear ? 0.07f : 0.08f)) < 1e-4f);
            // The caliper sits on the rotor's side, by the rotor's edge.
            for (const auto &v : onJoint(m, 4)) {
                // Negative x is the side on which rotorBand looks for the rotor, so a caliper
                // mounted on the wrong side fails.
                QVERIFY(v.x < 0);
                QVERIFY(length(Float3{v.x, v.y, v.z} - A) < 0.07f + 0.07f);
            }
        } else if (brake != none) {
            // Pads on both sides of the rim, at the rim's outer edge.
            bool left = false, right = false;
            for (const auto &v : pads) {
                left |= v.x < 0;
                right |= v.x > 0;
                // The x part is set to zero, so this is the distance within the wheel plane and
                // the sideways spread of the pads does not count.
                const float r = length(Float3{0, v.y - A.y, v.z - A.z});
                QVERIFY2(r > kit.clubBikeOrDefault().frameGeometry().wheelRadius - 0.12f, qPrintable(QString::number(r)));
                QVERIFY(r < kit.clubBikeOrDefault().frameGeometry().wheelRadius);
            }
            QVERIFY(left && right);
        }
    }

    void brakeChoices_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<int>("brake");
        // Expected rotor radii are in metres, half of the millimetre diameter in the name: "Disc
        // 180" gives 0.09 on both wheels. Rows without a disc hold 0, the value that remains when
        // no rotor vertex is found.
        QTest::addColumn<float>("rearRotor");
        QTest::addColumn<float>("frontRotor");
        // The colour that must appear on the frame joint. It is 0 in the rows without a brake,
        // where the test stops before using it.
        QTest::addColumn<std::uint32_t>("colour");
        QTest::newRow("default disc") << kitFor(ClubBike::terraRace, {}) << int(disc) << 0.07f << 0.08f << 0x202838u;
        QTest::newRow("disc 180") << kitFor(ClubBike::terraRace, {{"brakes", "Disc 180"}}) << int(disc) << 0.09f << 0.09f << 0x202838u;
        QTest::newRow("disc 140") << kitFor(ClubBike::terraRace, {{"brakes", "Disc 140"}}) << int(disc) << 0.07f << 0.07f << 0x202838u;
        // Retro defaults to a rim brake, so this row shows the design overriding the frame.
        QTest::newRow("disc 160 on retro") << kitFor(ClubBike::retro, {{"brakes", "Disc 160"}}) << int(disc) << 0.08f << 0.08f << 0x202838u;
        QTest::newRow("disc custom colour") << kitFor(ClubBike::vanyon, {{"brakeColor", "#AB1234"}}) << int(disc) << 0.07f << 0.08f << 0xAB1234u;
        QTest::newRow("rim caliper") << kitFor(ClubBike::terraRace, {{"brakes", "Rim caliper"}}) << int(sidePull) << 0.f << 0.f << 0x384353u;
        QTest::newRow("v-brake") << kitFor(ClubBike::terraRace, {{"brakes", "V-brake"}}) << int(vBrake) << 0.f << 0.f << 0x384353u;
        QTest::newRow("lower-case disc is no disc") << kitFor(ClubBike::terraRace, {{"brakes", "disc 160"}}) << int(sidePull) << 0.f << 0.f << 0x384353u;
        QTest::newRow("huso rim") << kitFor(ClubBike::huso, {}) << int(sidePull) << 0.f << 0.f << 0x384353u;
        QTest::newRow("retro polished") << kitFor(ClubBike::retro, {}) << int(sidePull) << 0.f << 0.f << 0x10C3CED0u;
        // The same frame as the row above with the last argument false: the polished finish is
        // lost, and the ordinary rim brake colour takes its place.
        QTest::newRow("retro not factory") << kitFor(ClubBike::retro, {}, false) << int(sidePull) << 0.f << 0.f << 0x384353u;
        QTest::newRow("ardixRide none") << kitFor(ClubBike::ardixRide, {}) << int(none) << 0.f << 0.f << 0u;
        QTest::newRow("kubikes none") << kitFor(ClubBike::kubikes, {}, false) << int(none) << 0.f << 0.f << 0u;
        QTest::newRow("ardixRide colour only: rim") << kitFor(ClubBike::ardixRide, {{"brakeColor", "#00FF00"}}) << int(sidePull) << 0.f << 0.f << 0x00FF00u;
        // The missing # makes the colour invalid, so the frame stays without a brake, unlike the
        // row above with a valid colour.
        QTest::newRow("kubikes bad colour: none") << kitFor(ClubBike::kubikes, {{"brakeColor", "00FF00"}}) << int(none) << 0.f << 0.f << 0u;
        QTest::newRow("kubikes disc 160") << kitFor(ClubBike::kubikes, {{"brakes", "Disc 160"}}) << int(disc) << 0.08f << 0.08f << 0x202838u;
        QTest::newRow("kubikes v-brake, polished") << kitFor(ClubBike::kubikes, {{"brakes", "V-brake"}}) << int(vBrake) << 0.f << 0.f << 0x10C3CED0u;
    }
    void brakeChoices()
    {
        QFETCH(RiderKit, kit);
        QFETCH(int, brake);
        QFETCH(float, rearRotor);
        QFETCH(float, frontRotor);
        QFETCH(std::uint32_t, colour);
        // Ties the expectedBrake helper to the values written in the table, because wheels()
        // relies on that helper for every kit.
        QCOMPARE(int(expectedBrake(kit)), brake);
        for (bool rear : {true, false}) {
            const int wj = rear ? 6 : 7;
            const WorldMesh m = wheel(kit, rear);
            QVERIFY(meshIsSound(m));
            QCOMPARE(m.joint, std::int8_t(wj));
            const auto band = rotorBand(m, wj);
            float outer = 0;
            for (const auto &v : band)
                outer = std::max(outer, radius(v));
            // One comparison serves all brakes: without a disc the band is empty, outer stays 0
            // and the table expects 0.
            QVERIFY(std::fabs(outer - (rear ? rearRotor : frontRotor)) < 1e-4f);
            const auto fixed = onJoint(m, 4);
            QCOMPARE(fixed.empty(), brake == none);
            if (brake == none)
                continue;
            // Caliper body or arms in the brake colour, on the frame.
            QVERIFY(!onJoint(m, 4, colour).empty());
            // V-brakes: cables and bosses, no arch; side-pulls: the arch over the tyre.
            const std::size_t cables = onJoint(m, 4, 0x10C3CED0u).size();
            if (brake == vBrake)
                QVERIFY(cables > 0);
            // Polished side-pulls are excluded because their arms have the same colour as the
            // cables, so a count by colour could not tell the two apart.
            if (brake == sidePull && colour != 0x10C3CED0u)
                QCOMPARE(cables, std::size_t(0));
            if (brake == disc) {
                // The rotor turns with the wheel: nothing of it on the frame joint.
                QCOMPARE(onJoint(m, 4, 0x10C3CED0u).size(), std::size_t(0));
                // The rotor is centred on the axle.
                float inner = 1;
                for (const auto &v : band)
                    inner = std::min(inner, radius(v));
                QVERIFY(inner > 0.015f);
            }
        }
    }

    // A rim brake stands higher above the rim than the tyre: the arch clears it.
    void sidePullClearsTyre()
    {
        for (ClubBike f : {ClubBike::retro, ClubBike::huso, ClubBike::terraRace}) {
            // The brake is named outright because terraRace would otherwise get a disc, which has
            // no arch to measure.
            const RiderKit kit = kitFor(f, {{"brakes", "Rim caliper"}});
            for (bool rear : {true, false}) {
                const WorldMesh m = wheel(kit, rear);
                const Float3 A = axleOf(kit, rear);
                const float R = f.frameGeometry().wheelRadius;
                float far = 0;
                // The frame joint holds only brake parts, so the farthest vertex found here
                // belongs to the brake.
                for (const auto &v : onJoint(m, 4))
                    far = std::max(far, length(Float3{v.x, v.y, v.z} - A));
                QVERIFY2(far > R, qPrintable(f.key()));
            }
        }
    }

    // Rim lettering versus the built-in decals: which graphic, in which colour, how many quads.
    void rimLettering_data()
    {
        QTest::addColumn<RiderKit>("kit");
        // Zero means that no lettering colour is checked in that row; only the cream decals are
        // counted.
        QTest::addColumn<std::uint32_t>("colour");
        QTest::addColumn<int>("quads");     // lettering quads in that colour, both faces
        QTest::addColumn<int>("stockQuads"); // quads in the decals' cream 0xFFF9E9
        // The stock word, expected wherever lettering is printed and neither a usable name nor a
        // catalogue rim supplies another.
        const int vuraz = textQuads(QStringLiteral("VURAZ"));
        const int zipp = textQuads(QStringLiteral("ZIPP"));
        QTest::newRow("plain: frame swoosh") << kitFor(ClubBike::terraRace, {}, false) << 0u << 0 << 6;
        RiderKit deep = kitFor(ClubBike::terraRace, {}, false);
        deep.wheels = RiderKit::Wheels::deep;
        // Strokes times marks times faces: 19 * 3 * 2 = 114 quads, which the test counts as 684
        // vertices.
        QTest::newRow("deep: wheel logo") << deep << 0u << 0 << 19 * 3 * 2;
        QTest::newRow("factory brff: wheel logo") << kitFor(ClubBike::brff, {}) << 0u << 0 << 19 * 3 * 2;
        QTest::newRow("factory ajcpt3: grey swooshes") << kitFor(ClubBike::ajcpt3, {}) << 0x637185u << 6 << 0;
        QTest::newRow("factory falkner: grey swooshes") << kitFor(ClubBike::falkner, {}) << 0x515E71u << 6 << 0;
        // A valid decal colour is enough to switch from the built-in decals to lettering, so the
        // cream count drops to 0.
        QTest::newRow("decal colour alone: lettering")
            << kitFor(ClubBike::terraRace, {{"rimDecalColor", "#12AB34"}}) << 0x12AB34u << vuraz * 3 * 2 << 0;
        // Five digits do not make a colour, so the key has no effect and the cream swooshes stay.
        QTest::newRow("invalid decal colour: decals")
            << kitFor(ClubBike::terraRace, {{"rimDecalColor", "#12AB3"}}, false) << 0u << 0 << 6;
        // Blank wins over a valid decal colour and also removes the built-in decals, so both
        // counts are 0.
        QTest::newRow("blank: nothing") << kitFor(ClubBike::terraRace, {{"rimGraphics", "Blank"}, {"rimDecalColor", "#12AB34"}})
                                        << 0x12AB34u << 0 << 0;
        // The colour is the one in which the same rim prints its word further down, so a count of
        // 0 really shows that the word is missing.
        QTest::newRow("blank on catalogue rim: nothing")
            << kitFor(ClubBike::terraRace, {{"rimGraphics", "Blank"}, {"frontWheel", "Zipp 404"}, {"rearWheel", "Zipp 404"}})
            << BikeMesh::ink(0x202735) << 0 << 0;
        // An empty name differs from a missing one: it prints nothing and does not fall back to
        // the stock word or the decals.
        QTest::newRow("empty name: nothing") << kitFor(ClubBike::terraRace, {{"rimName", ""}, {"rimDecalColor", "#12AB34"}})
                                             << 0x12AB34u << 0 << 0;
        QTest::newRow("own name") << kitFor(ClubBike::terraRace, {{"rimName", "ANNA"}, {"rimDecalColor", "#12AB34"}})
                                  << 0x12AB34u << textQuads(QStringLiteral("ANNA")) * 3 * 2 << 0;
        // The bell and the line break are dropped before printing, which leaves ANNA and therefore
        // the same count as the row above.
        QTest::newRow("control characters removed")
            << kitFor(ClubBike::terraRace, {{"rimName", "AN\aNA\n"}, {"rimDecalColor", "#12AB34"}})
            << 0x12AB34u << textQuads(QStringLiteral("ANNA")) * 3 * 2 << 0;
        QTest::newRow("over-long name: the stock word")
            << kitFor(ClubBike::terraRace, {{"rimName", "ABCDEFGHIKLMNOPRSTU"}, {"rimDecalColor", "#12AB34"}})
            << 0x12AB34u << vuraz * 3 * 2 << 0;
        // With no decal colour given, the lettering takes the ink that suits the rim's own shade.
        QTest::newRow("catalogue rim: its word and marks")
            << kitFor(ClubBike::terraRace, {{"frontWheel", "Zipp 404"}, {"rearWheel", "Zipp 404"}})
            << BikeMesh::ink(0x202735) << zipp * 3 * 2 << 0;
        // The number of marks depends on the catalogue rim: two per face here and four for the
        // next one, against three for the stock word.
        QTest::newRow("catalogue rim, two marks")
            << kitFor(ClubBike::terraRace, {{"frontWheel", "DT Swiss ERC 1400"}, {"rearWheel", "DT Swiss ERC 1400"}, {"rimDecalColor", "#12AB34"}})
            << 0x12AB34u << textQuads(QStringLiteral("DT SWISS")) * 2 * 2 << 0;
        QTest::newRow("catalogue rim, four marks")
            << kitFor(ClubBike::terraRace, {{"frontWheel", "Hunt 48"}, {"rearWheel", "Hunt 48"}, {"rimDecalColor", "#12AB34"}})
            << 0x12AB34u << textQuads(QStringLiteral("HUNT")) * 4 * 2 << 0;
        // Stealth keeps the word but moves its colour only 0.27 of the way from the rim shade to
        // the ink, so the number of quads stays the same.
        QTest::newRow("stealth") << kitFor(ClubBike::terraRace, {{"rimGraphics", "Stealth"}})
                                 << BikeMesh::mixColor(0x2A3241, BikeMesh::ink(0x2A3241), 0.27f) << vuraz * 3 * 2 << 0;
        // The rings share the lettering's colour and add to its count: 2 * 2 * 72 = 288 quads on
        // top of the word.
        QTest::newRow("twin rings") << kitFor(ClubBike::terraRace, {{"rimGraphics", "Twin rings"}, {"rimDecalColor", "#12AB34"}})
                                    << 0x12AB34u << vuraz * 3 * 2 + 2 * 2 * 72 << 0;
        QTest::newRow("bold") << kitFor(ClubBike::terraRace, {{"rimGraphics", "Bold"}}) << BikeMesh::ink(0x2A3241u)
                              << vuraz * 3 * 2 << 0;
    }
    void rimLettering()
    {
        QFETCH(RiderKit, kit);
        QFETCH(std::uint32_t, colour);
        QFETCH(int, quads);
        QFETCH(int, stockQuads);
        for (bool rear : {true, false}) {
            const WorldMesh m = wheel(kit, rear);
            QVERIFY(meshIsSound(m));
            if (colour != 0)
                QCOMPARE(int(countColour(m, colour)), quads * 6);
            QCOMPARE(int(countColour(m, 0xFFF9E9u)), stockQuads * 6);
        }
    }

    // Rim lettering stands on the rim's faces, within its depth, and reads the same from either
    // side: the +x face is the -x face mirrored through the wheel plane and the vertical.
    void rimLetteringPlacement_data()
    {
        QTest::addColumn<RiderKit>("kit");
        // The largest text height as a share of the rim depth: 0.64 * 0.023 allows about 0.0147. A
        // value below 0.5 also marks the row with the rings.
        QTest::addColumn<float>("heightFactor");
        QTest::newRow("bold") << kitFor(ClubBike::terraRace, {{"rimDecalColor", "#12AB34"}}, false) << 0.64f;
        QTest::newRow("twin rings") << kitFor(ClubBike::terraRace, {{"rimDecalColor", "#12AB34"}, {"rimGraphics", "Twin rings"}}, false) << 0.45f;
        QTest::newRow("one letter") << kitFor(ClubBike::terraRace, {{"rimDecalColor", "#12AB34"}, {"rimName", "W"}}, false) << 0.64f;
        QTest::newRow("long word") << kitFor(ClubBike::kubikes, {{"rimDecalColor", "#12AB34"}, {"rimName", "WWWWWWWWWWWWWWWWWW"}}, false) << 0.64f;
    }
    void rimLetteringPlacement()
    {
        QFETCH(RiderKit, kit);
        QFETCH(float, heightFactor);
        const ClubBike f = kit.clubBikeOrDefault();
        const float w = (f == ClubBike::kubikes ? 0.033f : 0.02f);
        // Sideways position of the rim face. Both tyre widths end at the upper limit: 0.9 * 0.02
        // is 0.018 exactly, and 0.9 * 0.033 = 0.0297 is cut down to it. Lettering is then expected
        // at 0.0189 on either side.
        const float u = std::clamp(0.9f * w, 0.011f, 0.018f);
        const float d = 0.023f; // light kit wheels
        // Outer edge of the rim face, derived from the frame and not read from the mesh: 0.036
        // inside the wheel radius for the narrow tyre and 0.0594 for the wide one. The text must
        // lie between this radius and d below it.
        const float ro = f.frameGeometry().wheelRadius - 1.8f * w;
        const WorldMesh m = wheel(kit, true);
        std::vector<std::tuple<int, int, int>> left, right;
        float rMin = 1, rMax = 0, arcMax = 0;
        const bool twin = heightFactor < 0.5f;
        for (const auto &v : m.vertices) {
            if (v.rgb != 0x12AB34u)
                continue;
            const float r = radius(v);
            // Rings have the lettering's colour but stand 0.0002 closer to the rim face. That gap
            // is far larger than the tolerance, so it separates them reliably before the text is
            // measured.
            if (twin && std::fabs(std::fabs(v.x) - (u + 0.0007f)) < 1e-6f) // the rings
                continue;
            QVERIFY(std::fabs(std::fabs(v.x) - (u + 0.0009f)) < 1e-6f);
            rMin = std::min(rMin, r);
            rMax = std::max(rMax, r);
            arcMax = std::max(arcMax, std::fabs(std::atan2(v.z, v.y)));
            // Rounds to steps of 0.01 mm so that positions can be compared as integers. Left
            // vertices go in with x and z negated, a half turn about the vertical, which should
            // lay them on their right-hand twins without changing y.
            auto key = [](float a, float b, float c) {
                return std::tuple<int, int, int>(int(std::lround(a * 1e5f)), int(std::lround(b * 1e5f)), int(std::lround(c * 1e5f)));
            };
            (v.x < 0 ? left : right).push_back(v.x < 0 ? key(-v.x, v.y, -v.z) : key(v.x, v.y, v.z));
        }
        // Without this check, a wheel with no lettering would pass the mirror comparison with two
        // empty lists.
        QVERIFY(!left.empty());
        // Text within the rim's depth, at most the height factor of it.
        QVERIFY(rMin >= ro - d - 1e-5f);
        QVERIFY(rMax <= ro + 1e-5f);
        if (!twin)
            QVERIFY2(rMax - rMin <= heightFactor * d + 1e-4f, qPrintable(QString::number(rMax - rMin)));
        // Mirror images match (to 0.02 mm): every left vertex has a right twin.
        std::sort(right.begin(), right.end(), [](const auto &a, const auto &b) { return std::get<1>(a) < std::get<1>(b); });
        QCOMPARE(left.size(), right.size());
        int off = 0;
        for (const auto &[a, b, c] : left) {
            // The list is sorted by height alone, so the search starts two steps below the wanted
            // y and walks up to two steps above it: for 31000 it looks from 30998 to 31002. An
            // exact lookup would miss twins that rounding had put in neighbouring steps.
            auto it = std::lower_bound(right.begin(), right.end(), b - 2,
                                       [](const auto &r, int y) { return std::get<1>(r) < y; });
            bool found = false;
            for (; it != right.end() && std::get<1>(*it) <= b + 2 && !found; ++it)
                found = std::abs(std::get<0>(*it) - a) <= 2 && std::abs(std::get<2>(*it) - c) <= 2;
            // Misses are counted and compared once at the end, so a failure shows how many
            // vertices have no twin.
            off += !found;
        }
        QCOMPARE(off, 0);
    }

    // The wheel logo: 19 strokes, C = min(0.54 d, 0.042) high; the swoosh 0.73 C high.
    void decalSizes_data()
    {
        QTest::addColumn<RiderKit>("kit");
        // The sign selects the check: a positive value is the exact height of the swoosh, a
        // negative one is minus the grid height of the logo, which gets a tolerance for its
        // strokes.
        QTest::addColumn<float>("span");
        RiderKit deep = kitFor(ClubBike::terraRace, {}, false);
        deep.wheels = RiderKit::Wheels::deep;
        // Stroke ends reach 0.098 units beyond the grid along the stroke normal.
        QTest::newRow("deep logo") << deep << -0.03294f;
        // The light rim is 0.023 deep, so C = 0.54 * 0.023 = 0.01242, well under the limit of
        // 0.042, and the swoosh should be about 0.00907 high.
        QTest::newRow("light swoosh") << kitFor(ClubBike::terraRace, {}, false) << 0.73f * 0.01242f;
    }
    void decalSizes()
    {
        QFETCH(RiderKit, kit);
        QFETCH(float, span);
        const WorldMesh m = wheel(kit, false);
        float rMin = 1, rMax = 0;
        // If no cream vertex is found, the start values 1 and 0 remain and the height comes out as
        // -1, which fails in either branch below.
        for (const auto &v : m.vertices)
            if (v.rgb == 0xFFF9E9u) {
                rMin = std::min(rMin, radius(v));
                rMax = std::max(rMax, radius(v));
            }
        if (span > 0) {
            QVERIFY(std::fabs((rMax - rMin) - span) < 2e-5f);
        } else {
            // The grid is one C high; the strokes' half-width adds at most 0.098 C each way.
            QVERIFY(rMax - rMin >= -span * 0.99f);
            // For the deep wheel, the measured height must lie between about 0.0326 and 0.0394:
            // the grid height of 0.03294 less one percent, or plus the stroke ends on both sides.
            QVERIFY(rMax - rMin <= -span * (1 + 2 * 0.098f) + 1e-5f);
        }
    }

    // The frame swoosh takes the frame colour, or dark grey on polished stock wheels.
    void swooshColour()
    {
        const RiderKit custom = kitFor(ClubBike::terraRace, {{"frameColor", "#123456"}}, false);
        QCOMPARE(int(countColour(wheel(custom, true), 0x123456u)), 6 * 6);
        // Without the false argument the wheel is a stock one, and on this polished frame the
        // custom colour must no longer reach the swoosh.
        const RiderKit polished = kitFor(ClubBike::stahlmaschine, {{"frameColor", "#123456"}});
        const WorldMesh p = wheel(polished, true);
        QCOMPARE(int(countColour(p, 0x123456u)), 0);
        // A lower bound and not an exact count, because this frame defaults to a disc brake and
        // its caliper has the same dark grey.
        QVERIFY(countColour(p, 0x202838u) >= std::size_t(6 * 6));
    }

    // Over-long names count as absent: the wheel is built as if the key were missing.
    void overLongRimName()
    {
        const char *tooLong = "ABCDEFGHIKLMNOPRSTU"; // 19 characters
        for (bool rear : {true, false}) {
            // Byte equality with a kit that lacks the key proves that the long name leaves no
            // trace anywhere in the wheel, not just in the lettering.
            QVERIFY(sameVertices(wheel(kitFor(ClubBike::terraRace, {{"rimName", tooLong}}), rear),
                                 wheel(kitFor(ClubBike::terraRace, {}), rear)));
            // The same rule with a catalogue rim, where the fallback is the rim's own word. Both
            // wheels are named because the loop builds rear and front.
            QVERIFY(sameVertices(wheel(kitFor(ClubBike::terraRace, {{"rimName", tooLong}, {"rearWheel", "Zipp 404"}, {"frontWheel", "Zipp 404"}}), rear),
                                 wheel(kitFor(ClubBike::terraRace, {{"rearWheel", "Zipp 404"}, {"frontWheel", "Zipp 404"}}), rear)));
            // Eighteen characters still print.
            QVERIFY(!sameVertices(wheel(kitFor(ClubBike::terraRace, {{"rimName", "ABCDEFGHIKLMNOPRST"}}), rear),
                                  wheel(kitFor(ClubBike::terraRace, {}), rear)));
        }
    }

    // Tyre lettering: only with a catalogue tyre, in its logo colour on its own sidewall, else
    // in the ink of the chosen sidewall.
    void tyreLettering_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<std::uint32_t>("colour");
        QTest::addColumn<int>("quads");
        // The word's quads times 2 * 2, because the word appears four times on the tyre as a
        // whole.
        const int conti = textQuads(QStringLiteral("CONTINENTAL")) * 2 * 2;
        QTest::newRow("catalogue tyre") << kitFor(ClubBike::terraRace, {{"tyres", "Continental GP 5000"}}) << 0xFFBB39u << conti;
        // Naming a sidewall colour does not by itself change the lettering: with this dark shade
        // the catalogue logo colour stays.
        QTest::newRow("own wall colour") << kitFor(ClubBike::terraRace, {{"tyres", "Continental GP 5000"}, {"sidewallColor", "#262933"}})
                                         << 0xFFBB39u << conti;
        QTest::newRow("pale wall") << kitFor(ClubBike::terraRace, {{"tyres", "Continental GP 5000"}, {"sidewallColor", "#EEEEEE"}})
                                   << BikeMesh::ink(0xEEEEEE) << conti;
        // An unknown tyre name prints nothing. The logo colour stays in the row so that the count
        // of 0 has something to look for.
        QTest::newRow("no catalogue tyre") << kitFor(ClubBike::terraRace, {{"tyres", "Nope"}}) << 0xFFBB39u << 0;
    }
    void tyreLettering()
    {
        QFETCH(RiderKit, kit);
        QFETCH(std::uint32_t, colour);
        QFETCH(int, quads);
        const WorldMesh m = wheel(kit, true);
        QVERIFY(meshIsSound(m));
        int found = 0;
        const float R = kit.clubBikeOrDefault().frameGeometry().wheelRadius;
        for (const auto &v : m.vertices)
            if (v.rgb == colour && radius(v) > R - 0.03f) { // on the sidewall, not the rim
                ++found;
                // Lettering has to stay below the outer edge of the tyre.
                QVERIFY(radius(v) < R);
            }
        QCOMPARE(found, quads * 6);
    }
};

// No application object is created here. The expected quad counts are read from the fallback
// decals at run time, so they do not depend on which font those can use.
QTEST_APPLESS_MAIN(TestBikeWheels)
#include "tst_bikewheels.moc"
