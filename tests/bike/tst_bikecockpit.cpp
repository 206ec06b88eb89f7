/*
 * Checks the front of the bike: bars, stem, tape, hoods, levers, cables, head unit, front light
 * and bar bag. As with the accessories, a plan worked out from the kit is compared first, with its
 * shape, clamp point and colours; meshes follow, in which marker colours tell the parts apart.
 * Hoods, bar tape and head unit are also built on their own from fixed points, so that counts and
 * distances can be worked out by hand. Each test builds its own mesh, and no state passes from one
 * to the next.
 */
#include "bike/BikeMesh.h"
#include "BikeTestKits.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace pm;
using namespace bike_test;
using Bars = BikeMesh::CockpitPlan::Bars;

// The test tables store these types in their columns, which needs a declaration at global scope.
Q_DECLARE_METATYPE(pm::RiderKit)
Q_DECLARE_METATYPE(Bars)

namespace {

// Builds the cockpit alone, with the joint set first, for the tests that only count colours.
WorldMesh cockpit(const RiderKit &kit)
{
    WorldMesh m;
    m.joint = 4;
    BikeMesh::addCockpit(m, kit);
    return m;
}

// An absolute tolerance, with the limit itself still allowed. A value that is not a number fails,
// since every comparison with it is false.
bool near(float a, float b, float eps = 1e-5f) { return std::abs(a - b) <= eps; }

} // namespace

class TestBikeCockpit : public QObject
{
    Q_OBJECT
private slots:
    void soundOnEveryFrame_data();
    void soundOnEveryFrame();
    void plan_data();
    void plan();
    void clampPoint();
    void colours();
    void handlebarParts_data();
    void handlebarParts();
    void hoodsByBrand();
    void tapeStyles_data();
    void tapeStyles();
    void headUnitModels_data();
    void headUnitModels();
    void headUnitPlacement();
};

void TestBikeCockpit::soundOnEveryFrame_data()
{
    addKitRows();
}

// The cockpit is static: everything on the caller's joint, which it leaves as it found it.
void TestBikeCockpit::soundOnEveryFrame()
{
    QFETCH(RiderKit, kit);
    WorldMesh m;
    m.joint = 4;
    BikeMesh::addCockpit(m, kit);
    QCOMPARE(m.joint, std::int8_t(4));
    QString why;
    QVERIFY2(meshIsSound(m, &why), qPrintable(why));
    // Unlike the accessories, a cockpit may not be empty: an empty mesh would give an empty set
    // and fail here.
    QCOMPARE(joints(m), std::set<int>{4});
    // Nothing far from the bars: the whole cockpit sits within 0.5 m of the head tube top.
    const FrameGeometry g = kit.clubBikeOrDefault().frameGeometry();
    // The head tube's top lies in the middle plane, so x goes into the distance as it is.
    for (const WorldVertex &v : m.vertices)
        QVERIFY(std::hypot(v.x, v.y - g.headTop.y, v.z - g.headTop.z) < 0.5f);
}

void TestBikeCockpit::plan_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<Bars>("bars");
    // Flare, drop and reach describe drop bars only. Rows with other bars still need a value
    // there, but plan() does not read it.
    QTest::addColumn<float>("flare");
    QTest::addColumn<float>("drop");
    QTest::addColumn<float>("reach");
    QTest::addColumn<bool>("computer");
    QTest::addColumn<bool>("light");
    QTest::addColumn<bool>("barBag");
    QTest::addColumn<bool>("cables");
    QTest::addColumn<bool>("flatLevers");
    // Neither frame nor design. Its row differs from the plain terraRace in the flare, 0.013
    // instead of 0.037, so the two cannot share one expectation.
    RiderKit noFrame = kitFor(ClubBike::terraRace, {}, false);
    noFrame.clubBike.reset();
    // clang-format off
    QTest::newRow("terraRace plain") << kitFor(ClubBike::terraRace, {}) << Bars::drop << 0.037f << 0.153f << 0.066f << true << false << false << false << false;
    QTest::newRow("no club frame") << noFrame << Bars::drop << 0.013f << 0.153f << 0.066f << true << false << false << false << false;
    QTest::newRow("falkner narrow bend") << kitFor(ClubBike::falkner, {}) << Bars::drop << 0.013f << 0.153f << 0.066f << true << false << false << true << false;
    // The flat bar is this frame's own and comes without levers; muellrad below has a flat bar
    // with them.
    QTest::newRow("kubikes flat, no levers") << kitFor(ClubBike::kubikes, {}) << Bars::flat << 0.037f << 0.153f << 0.066f << false << false << false << false << false;
    QTest::newRow("muellrad flat with levers") << kitFor(ClubBike::muellrad, {}) << Bars::flat << 0.037f << 0.153f << 0.066f << false << false << false << false << true;
    // An unlisted bar name gives drop bars, not the flat bar this frame has by itself.
    QTest::newRow("kubikes unlisted bars: drops") << kitFor(ClubBike::kubikes, {{"bars", "Riser"}}) << Bars::drop << 0.037f << 0.153f << 0.066f << false << false << false << false << false;
    QTest::newRow("flat on terraRace") << kitFor(ClubBike::terraRace, {{"bars", "Flat"}}) << Bars::flat << 0.037f << 0.153f << 0.066f << true << false << false << false << true;
    QTest::newRow("retro drops with cables") << kitFor(ClubBike::retro, {}) << Bars::drop << 0.013f << 0.153f << 0.066f << false << false << false << true << false;
    // The frame shows cables with its drops, but a change to bullhorns takes them away.
    QTest::newRow("retro bullhorn: no cables") << kitFor(ClubBike::retro, {{"bars", "Bullhorn"}}) << Bars::bullhorn << 0.013f << 0.153f << 0.066f << false << false << false << false << false;
    QTest::newRow("huso cables") << kitFor(ClubBike::huso, {}) << Bars::drop << 0.013f << 0.153f << 0.066f << false << false << false << true << false;
    // A named drop bar replaces all three measures of the frame's own bend, not just the flare.
    QTest::newRow("gravel flare") << kitFor(ClubBike::vanyon, {{"bars", "Gravel flare"}}) << Bars::drop << 0.079f << 0.133f << 0.069f << true << false << false << false << false;
    QTest::newRow("compact") << kitFor(ClubBike::brff, {{"bars", "Compact"}}) << Bars::drop << 0.009f << 0.116f << 0.05f << true << false << false << false << false;
    // Track bars have no flare at all. The cables stay, as they go with the frame and its drops.
    QTest::newRow("track") << kitFor(ClubBike::intec, {{"bars", "Track"}}) << Bars::drop << 0.0f << 0.188f << 0.092f << false << false << false << true << false;
    QTest::newRow("aero") << kitFor(ClubBike::ardixRide, {{"bars", "Aero"}}) << Bars::drop << 0.016f << 0.138f << 0.061f << false << false << false << false << false;
    QTest::newRow("computer None on brff") << kitFor(ClubBike::brff, {{"computer", "None"}}) << Bars::drop << 0.037f << 0.153f << 0.066f << false << false << false << false << false;
    // Naming a computer mounts one on a frame that has none by itself, and an unlisted name in the
    // next row does the same; only "None" removes it.
    QTest::newRow("computer named on retro") << kitFor(ClubBike::retro, {{"computer", "Garmin Edge"}}) << Bars::drop << 0.013f << 0.153f << 0.066f << true << false << false << true << false;
    QTest::newRow("unlisted computer") << kitFor(ClubBike::huso, {{"computer", "Abacus"}}) << Bars::drop << 0.013f << 0.153f << 0.066f << true << false << false << true << false;
    QTest::newRow("front light") << kitFor(ClubBike::backroadAL, {{"lights", "Front"}}) << Bars::drop << 0.037f << 0.153f << 0.066f << false << true << false << false << false;
    QTest::newRow("front and rear") << kitFor(ClubBike::backroadAL, {{"lights", "Front and rear"}}) << Bars::drop << 0.037f << 0.153f << 0.066f << false << true << false << false << false;
    // Lights at the rear alone must not bring a front lamp.
    QTest::newRow("rear light only") << kitFor(ClubBike::backroadAL, {{"lights", "Rear"}}) << Bars::drop << 0.037f << 0.153f << 0.066f << false << false << false << false << false;
    QTest::newRow("bar bag") << kitFor(ClubBike::lavender, {{"bag", "Bar bag"}}) << Bars::drop << 0.037f << 0.153f << 0.066f << false << false << true << true << false;
    QTest::newRow("saddle roll: no bar bag") << kitFor(ClubBike::lavender, {{"bag", "Saddle roll"}}) << Bars::drop << 0.037f << 0.153f << 0.066f << false << false << false << true << false;
    // clang-format on
}

void TestBikeCockpit::plan()
{
    QFETCH(RiderKit, kit);
    QFETCH(Bars, bars);
    QFETCH(bool, computer);
    QFETCH(bool, light);
    QFETCH(bool, barBag);
    QFETCH(bool, cables);
    QFETCH(bool, flatLevers);
    const BikeMesh::CockpitPlan p = BikeMesh::cockpitPlan(kit);
    QCOMPARE(p.bars, bars);
    // The three measures are fetched only for drop bars, which is why the other rows may hold any
    // value there.
    if (bars == Bars::drop) {
        QFETCH(float, flare);
        QFETCH(float, drop);
        QFETCH(float, reach);
        QCOMPARE(p.flare, flare);
        QCOMPARE(p.drop, drop);
        QCOMPARE(p.reach, reach);
    }
    QCOMPARE(p.computer, computer);
    QCOMPARE(p.frontLight, light);
    QCOMPARE(p.barBag, barBag);
    QCOMPARE(p.cables, cables);
    QCOMPARE(p.flatLevers, flatLevers);
}

// Drop bars clamp 0.031 below and 0.113 behind the hands, flat bars 0.045 below and 0.035 ahead.
void TestBikeCockpit::clampPoint()
{
    const FrameGeometry g = ClubBike(ClubBike::terraRace).frameGeometry();
    const auto drop = BikeMesh::cockpitPlan(kitFor(ClubBike::terraRace, {}));
    // Forward is negative z, so a clamp behind the hands has the larger z. The x must be exactly
    // 0, the bike's middle plane.
    QVERIFY(near(drop.clamp.y, g.grip.y - 0.031f) && near(drop.clamp.z, g.grip.z + 0.113f) && drop.clamp.x == 0);
    const auto flat = BikeMesh::cockpitPlan(kitFor(ClubBike::terraRace, {{"bars", "Flat"}}));
    QVERIFY(near(flat.clamp.y, g.grip.y - 0.045f) && near(flat.clamp.z, g.grip.z - 0.035f));
    // The stem's foot takes its height from the clamp, 0.007 lower, but its z from the head tube,
    // so changing the bars moves only its height.
    QVERIFY(near(flat.stemBase.y, flat.clamp.y - 0.007f) && near(flat.stemBase.z, g.headTop.z + 0.013f));
}

void TestBikeCockpit::colours()
{
    // Neither factory paint nor design keys, so these are the fallback colours. The accent is
    // light because the tape is dark.
    const auto plain = BikeMesh::cockpitPlan(kitFor(ClubBike::terraRace, {}, false));
    QCOMPARE(plain.stem, 0x12161Fu);
    QCOMPARE(plain.bar, 0x252C39u);
    QCOMPARE(plain.tape, 0x12161Fu);
    QCOMPARE(plain.accent, 0xF6F1DCu);
    QCOMPARE(plain.lever, 0x252C39u);
    QCOMPARE(plain.flatLever, BikeMesh::metal(0xB5C3C9));
    // The quill look has two sources: retro has the metal stem by itself, and huso gets it by
    // naming the stem.
    QCOMPARE(BikeMesh::cockpitPlan(kitFor(ClubBike::retro, {})).stem, BikeMesh::metal(0xB5C3C9));
    QCOMPARE(BikeMesh::cockpitPlan(kitFor(ClubBike::huso, {{"stem", "Classic quill"}})).stem, BikeMesh::metal(0xB5C3C9));
    QCOMPARE(BikeMesh::cockpitPlan(kitFor(ClubBike::ardixRide, {})).lever, 0xFF6A13u);
    QCOMPARE(BikeMesh::cockpitPlan(kitFor(ClubBike::falkner, {})).lever, BikeMesh::metal(0xB5C3C9));
    // Factory paint is on here, yet the design keys win over it.
    const auto custom = BikeMesh::cockpitPlan(kitFor(ClubBike::retro, {{"stemColor", "#102030"}, {"tapeColor", "#FFFFFF"},
                                                                       {"leverColor", "#405060"}, {"frameColor", "#0A0B0C"}}));
    QCOMPARE(custom.stem, 0x102030u);
    // The bar takes the stem's colour; it has none of its own among these keys.
    QCOMPARE(custom.bar, 0x102030u);
    QCOMPARE(custom.accent, 0x12161Fu); // ink of a light tape
    QCOMPARE(custom.lever, 0x405060u);
    // One lever key colours both kinds, while without it drop and flat levers have different
    // colours.
    QCOMPARE(custom.flatLever, 0x405060u);
    QCOMPARE(custom.frame, 0x0A0B0Cu);
    // A malformed colour counts as absent.
    QCOMPARE(BikeMesh::cockpitPlan(kitFor(ClubBike::terraRace, {{"tapeColor", "#12345"}})).tape, 0x12161Fu);
}

void TestBikeCockpit::handlebarParts_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<bool>("hoods");
    QTest::addColumn<bool>("levers");
    QTest::addColumn<bool>("light");
    QTest::addColumn<bool>("bag");
    // Gives hoods, levers and bag colours that no other part uses, so that finding one in the mesh
    // proves the part is there. The colours are set on every row and must not call up a part by
    // themselves.
    auto kit = [](ClubBike f, std::initializer_list<std::pair<const char *, const char *>> keys) {
        RiderKit k = kitFor(f, keys);
        // kitFor() leaves the design unset when there are no keys, and writing through an empty
        // optional is undefined.
        if (!k.design)
            k.design.emplace();
        (*k.design)[QStringLiteral("hoodColor")] = QStringLiteral("#0A1B2C");
        (*k.design)[QStringLiteral("leverColor")] = QStringLiteral("#3D4E5F");
        (*k.design)[QStringLiteral("bagColor")] = QStringLiteral("#ABCDEF");
        return k;
    };
    QTest::newRow("drops") << kit(ClubBike::terraRace, {}) << true << true << false << false;
    QTest::newRow("flat bars") << kit(ClubBike::terraRace, {{"bars", "Flat"}}) << false << true << false << false;
    QTest::newRow("kubikes flat") << kit(ClubBike::kubikes, {}) << false << false << false << false;
    // A groupset is named, yet bullhorns get neither hoods nor levers.
    QTest::newRow("bullhorn") << kit(ClubBike::vanyon, {{"bars", "Bullhorn"}, {"groupset", "SRAM RED AXS"}}) << false << false << false << false;
    QTest::newRow("light") << kit(ClubBike::huso, {{"lights", "Front and rear"}}) << true << true << true << false;
    QTest::newRow("bar bag") << kit(ClubBike::huso, {{"bag", "Bar bag"}}) << true << true << false << true;
}

// Hoods only on drop bars, levers on drops and flat bars (not kubikes), light and bag on request.
void TestBikeCockpit::handlebarParts()
{
    QFETCH(RiderKit, kit);
    QFETCH(bool, hoods);
    QFETCH(bool, levers);
    QFETCH(bool, light);
    QFETCH(bool, bag);
    const WorldMesh m = cockpit(kit);
    QCOMPARE(countColour(m, 0x0A1B2C) > 0, hoods);
    QCOMPARE(countColour(m, 0x3D4E5F) > 0, levers);
    // The light has no colour key here; this is the fixed colour of its lens, looked for directly.
    QCOMPARE(countColour(m, 0xFFFAB2) > 0, light);
    QCOMPARE(countColour(m, 0xABCDEF) > 0, bag);
}

// SRAM hoods stand taller; Campagnolo adds the thumb button; retro has neither paddle nor button.
void TestBikeCockpit::hoodsByBrand()
{
    // Builds the hoods alone, at the same place and in the same two colours each time, so any
    // difference comes from the frame or the groupset.
    auto hood = [](ClubBike f, const char *groupset) {
        WorldMesh m;
        m.joint = 4;
        BikeMesh::addHoods(m, kitFor(f, {{"groupset", groupset}}), {0.2f, 0.9f, -0.4f}, {1, 0, 0}, 0x0A1B2C, 0x3D4E5F);
        return m;
    };
    // The highest point in the hood's colour; levers and paddles do not count. The start value
    // lies below the hood's place at 0.9.
    auto top = [](const WorldMesh &m) {
        float y = -1;
        for (const WorldVertex &v : m.vertices)
            if (v.rgb == 0x0A1B2C)
                y = std::max(y, v.y);
        return y;
    };
    const WorldMesh shimano = hood(ClubBike::terraRace, "Shimano 105");
    const WorldMesh sram = hood(ClubBike::terraRace, "SRAM Force AXS");
    const WorldMesh campa = hood(ClubBike::terraRace, "Campagnolo Record");
    QVERIFY(top(sram) > top(shimano) + 0.01f);
    // The taller shape must come from moved vertices, not added ones, so both brands have the same
    // number.
    QCOMPARE(shimano.size(), sram.size());
    QCOMPARE(campa.size(), shimano.size() + 36); // the thumb button box
    // The extra 36 vertices carry the lever's colour, so the button follows the lever and not the
    // hood.
    QCOMPARE(countColour(campa, 0x3D4E5F), countColour(shimano, 0x3D4E5F) + 36);
    const WorldMesh retroCampa = hood(ClubBike::retro, "Campagnolo Record");
    const WorldMesh retroShimano = hood(ClubBike::retro, "Shimano 105");
    // On retro the brand makes no difference: the button is left out for Campagnolo as well.
    QCOMPARE(retroCampa.size(), retroShimano.size());
    QVERIFY(retroShimano.size() < shimano.size());
    QCOMPARE(countColour(retroShimano, 0x252C39), std::size_t(0)); // no paddle
}

void TestBikeCockpit::tapeStyles_data()
{
    QTest::addColumn<QString>("tape"); // "-" for none
    QTest::addColumn<int>("steps");
    QTest::addColumn<int>("sides");
    // A negative share means that only some triangles, neither none nor all, must have the second
    // colour.
    QTest::addColumn<double>("share"); // share of triangles in the second colour
    // Without a style the tape still shows a faint wrap on a quarter of its triangles. That makes
    // it different from "Smooth", which has the same number of rings but one colour.
    QTest::newRow("faint wrap") << QStringLiteral("-") << 14 << 8 << 0.25;
    QTest::newRow("smooth") << QStringLiteral("Smooth") << 14 << 8 << 0.0;
    // An unlisted style gets the finer mesh of the striped styles but no stripes.
    QTest::newRow("unlisted") << QStringLiteral("Leather") << 24 << 12 << 0.0;
    QTest::newRow("spiral") << QStringLiteral("Spiral") << 24 << 12 << 1.0 / 3.0;
    QTest::newRow("two tone") << QStringLiteral("Two tone") << 24 << 12 << 0.5;
    QTest::newRow("chevron") << QStringLiteral("Chevron") << 24 << 12 << -1.0;
}

// Rings of the tape lie on the tube's surface; stripes follow the style.
void TestBikeCockpit::tapeStyles()
{
    QFETCH(QString, tape);
    QFETCH(int, steps);
    QFETCH(int, sides);
    QFETCH(double, share);
    const std::optional<QString> style = tape == u"-" ? std::nullopt : std::optional<QString>(tape);
    const std::uint32_t a = 0x203040, b = 0xE0D0C0;
    // The four points passed below lie evenly on one line, z 0, -0.1, -0.2 and -0.3, so the tube's
    // axis is straight at x 0 and y 1, and its middle is at z -0.15.
    const Float3 p0{0, 1, 0}, p3{0, 1, -0.3f};
    WorldMesh m;
    m.joint = 4;
    BikeMesh::addBarTape(m, p0, p0 + Float3{0, 0, -0.1f}, p3 + Float3{0, 0, 0.1f}, p3, 0.016f, a, b, style);
    // Each step has a ring of "sides" quads with two triangles apiece: 14 * 8 * 2 * 3 = 672
    // vertices, or 1728 for 24 by 12. End caps would raise the number.
    QCOMPARE(int(m.size()), steps * sides * 2 * 3);
    // The colour b is used only with a named style. Without one the second colour is the first,
    // shifted 8.5 % towards its ink.
    const std::uint32_t second = style ? b : BikeMesh::mixColor(a, BikeMesh::ink(a), 0.085f);
    std::size_t inSecond = 0;
    for (const WorldVertex &v : m.vertices) {
        // The distance from the axis must equal the tube's radius for every vertex, so no ring may
        // sag or bulge.
        QVERIFY(near(std::hypot(v.x, v.y - 1), 0.016f, 1e-5f));
        QVERIFY(v.rgb == a || v.rgb == second);
        if (v.rgb == second) {
            ++inSecond;
            if (tape == u"Two tone") // the half nearer the end point
                QVERIFY(v.z <= -0.15f + 1e-4f);
        }
    }
    // The share is a ratio of whole counts, so it must match almost exactly: a spiral has 576 of
    // 1728 vertices in the second colour.
    if (share >= 0)
        QVERIFY(std::abs(double(inSecond) / double(m.size()) - share) < 1e-9);
    else
        QVERIFY(inSecond > 0 && inSecond < m.size());
}

void TestBikeCockpit::headUnitModels_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<float>("width");
    QTest::addColumn<std::uint32_t>("screen");
    QTest::addColumn<std::uint32_t>("panel");
    // A null string stands for no model at all. The unlisted name in the next row expects the same
    // unit.
    QTest::newRow("plain") << QString() << 0.056f << 0x95C6B5u << 0x202C38u;
    QTest::newRow("unlisted") << QStringLiteral("Abacus") << 0.056f << 0x95C6B5u << 0x202C38u;
    QTest::newRow("wahoo") << QStringLiteral("Wahoo ELEMNT") << 0.054f << 0xC0CCD3u << 0x12161Fu;
    QTest::newRow("karoo") << QStringLiteral("Hammerhead Karoo") << 0.066f << 0x203C5Au << 0xD7E9F9u;
    QTest::newRow("garmin") << QStringLiteral("Garmin Edge") << 0.062f << 0xAED3B2u << 0x223547u;
}

// The screen spans 82.2 % of the body's width; every screen layer lies in front of the front
// plate, within 0.0105 ... 0.0116 along the face normal.
void TestBikeCockpit::headUnitModels()
{
    QFETCH(QString, model);
    QFETCH(float, width);
    QFETCH(std::uint32_t, screen);
    QFETCH(std::uint32_t, panel);
    // Tests for null, not for empty, since only a null string means that no model was named.
    const std::optional<QString> name = model.isNull() ? std::nullopt : std::optional<QString>(model);
    const Float3 C{0, 0.86f, -0.3f};
    WorldMesh m;
    m.joint = 4;
    BikeMesh::addHeadUnit(m, false, name, C);
    QString why;
    QVERIFY2(meshIsSound(m, &why), qPrintable(why));
    QVERIFY(countColour(m, panel) > 0);
    float minX = 1, maxX = -1;
    // minX starts at 1 and drops below 0.5 once a rectangle has been read, so later vertices in
    // the same colour are passed over. The six vertices from the first match are the two triangles
    // of the screen.
    for (std::size_t i = 0; i < m.size(); ++i) // the screen is the first rectangle in its colour
        if (m.vertices[i].rgb == screen && minX > 0.5f) {
            for (std::size_t j = i; j < i + 6; ++j) {
                minX = std::min(minX, m.vertices[j].x);
                maxX = std::max(maxX, m.vertices[j].x);
            }
        }
    // Half of 82.2 % is 0.411 of the width: the plain unit, 0.056 wide, has a screen reaching
    // 0.023016 to each side.
    QVERIFY(near(maxX, 0.411f * width) && near(minX, -0.411f * width));
    const Float3 P = BikeMesh::headUnitCentre(false, name, C);
    // The face leans back: its normal has a positive z part, towards the rider.
    const Float3 n = normalize(Float3{0, 1, 0.24f});
    std::size_t layers = 0;
    for (const WorldVertex &v : m.vertices) {
        // Distance of the vertex from the unit's centre, measured along the face normal.
        const float o = dot(Float3{v.x, v.y, v.z} - P, n);
        if (v.rgb == screen || v.rgb == 0xFE502D || v.rgb == 0xFF9827) {
            // The limits are a little wider than the layers' own range, to leave room for float
            // rounding.
            QVERIFY(o > 0.0104f && o < 0.0117f);
            ++layers;
        }
    }
    // One triangle. No other part has this colour, which is why headUnitPlacement uses it as the
    // sign that a unit was drawn.
    QCOMPARE(countColour(m, 0xFE502D), std::size_t(3)); // one arrow
    QVERIFY(layers > 0);
}

// The plain unit sits 0.0725 ahead of and 0.026 above the clamp; on ardixRide 0.109 above.
void TestBikeCockpit::headUnitPlacement()
{
    const Float3 C{0, 0.86f, -0.3f};
    const Float3 d = BikeMesh::headUnitCentre(false, std::nullopt, C) - C;
    // Subtracting the clamp leaves the offset alone; ahead is negative z.
    QVERIFY(near(d.x, 0) && near(d.y, 0.026f) && near(d.z, -0.0725f));
    const Float3 a = BikeMesh::headUnitCentre(true, std::nullopt, C) - C;
    QVERIFY(near(a.y, 0.109f));
    const Float3 k = BikeMesh::headUnitCentre(false, QStringLiteral("Hammerhead Karoo"), C) - C;
    // A Karoo sits 0.081 ahead of the clamp, 0.0085 further than the plain unit, so the model name
    // affects the place and not just the look.
    QVERIFY(near(k.z, -(0.051f + 0.03f)));
    // In the whole cockpit: terraRace draws the unit, retro does not, "None" switches it off.
    QVERIFY(countColour(cockpit(kitFor(ClubBike::terraRace, {})), 0xFE502D) == 3);
    QVERIFY(countColour(cockpit(kitFor(ClubBike::retro, {})), 0xFE502D) == 0);
    QVERIFY(countColour(cockpit(kitFor(ClubBike::terraRace, {{"computer", "None"}})), 0xFE502D) == 0);
    RiderKit none = kitFor(ClubBike::terraRace, {}, false);
    none.clubBike.reset();
    // A kit without frame and design still gets the head unit, as its row in plan_data says.
    QVERIFY(countColour(cockpit(none), 0xFE502D) == 3);
}

QTEST_GUILESS_MAIN(TestBikeCockpit)
#include "tst_bikecockpit.moc"
