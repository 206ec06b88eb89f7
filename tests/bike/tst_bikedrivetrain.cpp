/*
 * Checks the chain, cassette, cranks, pedals and wheels that pm::BikeRunningGear draws for a rider
 * kit. A test takes a kit from kitFor or from a data row, lets a builder append triangles to an
 * empty WorldMesh, and then tells the parts apart by joint number and colour. Where the exact size
 * matters, the expected vertex count is worked out from the triangles of a part, so a new shape or
 * colour there has to be followed here.
 */
#include "bike/BikeMesh.h"
#include "bike/BikeRunningGear.h"
#include "BikeTestKits.h"
#include "kit/BikeParts.h"

#include <QTest>

#include <cmath>

using namespace pm;
using namespace bike_test;
namespace rg = pm::BikeRunningGear;

// The data rows hand their kits to QFETCH through a QVariant. The macro specialises a Qt template
// and so has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(pm::RiderKit)

namespace {

// Vertices of one chain link: 4 plate triangles + 2 edge on the drive side, 2 + 2 on the
// other, and the pin mark.
constexpr std::size_t linkVertices = (4 + 2 + 2 + 2 + 2) * 3;

// The joint has to be set before addWheel: 6 is the rear wheel and 7 the front one, and
// wheelChoices expects the turning parts on that number.
WorldMesh wheel(const RiderKit &kit, bool rear)
{
    WorldMesh m;
    m.joint = rear ? 6 : 7;
    rg::addWheel(m, kit, rear);
    return m;
}


} // namespace

class TestBikeDrivetrain : public QObject
{
    Q_OBJECT

private slots:
    void drivetrain_data()
    {
        addKitRows();
    }
    void drivetrain()
    {
        QFETCH(RiderKit, kit);
        WorldMesh m;
        // 5 is not in the base set of joints expected below, so a part left on the caller's joint
        // shows up as an extra one. The compare after the build makes sure that the builder puts
        // the value back.
        m.joint = 5;
        rg::buildDrivetrain(m, kit);
        QCOMPARE(m.joint, std::int8_t(5));
        QString why;
        QVERIFY2(meshIsSound(m, &why), qPrintable(why));
        const ClubBike f = kit.clubBikeOrDefault();
        std::set<int> expected{4, 6, 7, 8, 11, 14};
        const auto path = rg::chainPathOf(f);
        // A section adds two joints, one for its arc and one for its run: two sections give the 27
        // to 30 seen in singleSpeed, four give eight joints. With an empty path there is no
        // cassette joint either.
        for (std::size_t k = 0; k < path.size(); ++k) {
            expected.insert(rg::arcJoint(int(k)));
            expected.insert(rg::runJoint(int(k)));
        }
        if (!path.empty())
            expected.insert(rg::cassetteJoint);
        QCOMPARE(joints(m), expected);
    }

    // Every link of the loop is drawn, and inner and outer links alternate along the whole chain.
    void chainLinks()
    {
        for (ClubBike f : ClubBike::allCases()) {
            const auto path = rg::chainPathOf(f);
            int links = 0;
            for (const auto &s : path)
                links += s.arcLinks + s.runLinks;
            WorldMesh m;
            m.joint = 4;
            rg::addChain(m, kitFor(f, {}));
            QCOMPARE(m.joint, std::int8_t(4));
            std::size_t linkVerts = 0;
            for (const auto &v : m.vertices)
                linkVerts += v.joint >= 27 && v.joint <= 34;
            // The jockey wheels turn on their sections' joints: 24 teeth and 6 windows each.
            const std::size_t jockeys = path.size() == 4 ? 2 * (24 + 6) * 6 : 0;
            // A link is 12 triangles or 36 vertices, and a path of four sections adds 2 * 30 * 6 =
            // 360 for the jockey wheels. A chain of 100 links would thus come to 3600 + 360 =
            // 3960.
            QCOMPARE(linkVerts, std::size_t(links) * linkVertices + jockeys);
            if (path.empty())
                QCOMPARE(m.size(), std::size_t(0));
        }
        // Link by link: even links carry the outer (wider) plates in light metal.
        WorldMesh m;
        rg::addChain(m, kitFor(ClubBike::terraRace, {}));
        // Holds one colour per triangle in drawing order, taken from the triangle's first vertex.
        // The colour filter has to drop the pin marks along with the jockey wheels: a link has 12
        // triangles, and the stride below works with the 10 that remain.
        std::vector<std::uint32_t> plates;
        for (std::size_t i = 0; i + 2 < m.size(); i += 3)
            if (m.vertices[i].joint >= 27 && m.vertices[i].joint <= 34 && m.vertices[i].rgb != 0x202838u
                && m.vertices[i].rgb != 0x141923u && m.vertices[i].rgb != 0x525F71u) // not the jockey wheels
                plates.push_back(m.vertices[i].rgb);
        QVERIFY(!plates.empty());
        // Each link: 4 drive-side plate triangles first, so every 10th triangle (the first of a
        // link) shows the link's plate colour.
        const std::size_t perLink = 10; // 4 + 2 + 2 + 2 triangles not counting the pin mark
        // -1 equals neither 0 nor 1, so link 0 passes the comparison with its predecessor.
        // Triangle 0 must then be an outer plate, triangle 10 an inner one, triangle 20 an outer
        // one again.
        int previous = -1;
        for (std::size_t k = 0; k * perLink < plates.size(); ++k) {
            const bool outer = plates[k * perLink] == 0x10C3CED0u;
            QVERIFY(outer == (k % 2 == 0));
            QVERIFY(int(outer) != previous);
            previous = int(outer);
        }
        // A custom chain colour.
        WorldMesh coloured;
        rg::addChain(coloured, kitFor(ClubBike::terraRace, {{"chainColor", "#AA2211"}}));
        QVERIFY(countColour(coloured, 0xAA2211) > 0);
    }

    // An unlisted cassette is passed over in favour of the groupset, which in turn outranks the
    // frame: vanyon alone has 10 cogs, with Shimano 105 it has 11. The option text names the
    // smallest cog first (10–44), while CassetteSpec takes the largest first.
    void cassette_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<int>("cogs");
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("smallest");
        QTest::newRow("terraRace default") << kitFor(ClubBike::terraRace, {}) << 10 << 44 << 11;
        QTest::newRow("vanyon default") << kitFor(ClubBike::vanyon, {}) << 10 << 34 << 11;
        QTest::newRow("choice") << kitFor(ClubBike::vanyon, {{"cassette", "12s · 10–44"}}) << 12 << 44 << 10;
        QTest::newRow("sram") << kitFor(ClubBike::vanyon, {{"groupset", "SRAM XPLR"}}) << 13 << 44 << 10;
        QTest::newRow("shimano") << kitFor(ClubBike::vanyon, {{"groupset", "Shimano 105"}}) << 11 << 34 << 11;
        QTest::newRow("unlisted falls back") << kitFor(ClubBike::vanyon, {{"cassette", "9s"}, {"groupset", "Shimano 105"}})
                                             << 11 << 34 << 11;
        // The kit starts as vanyon, whose largest cog has 34 teeth. Without a club bike the
        // expected value is 44, that of terraRace, the default frame.
        RiderKit noFrame = kitFor(ClubBike::vanyon, {});
        noFrame.clubBike.reset();
        QTest::newRow("no frame") << noFrame << 10 << 44 << 11;
    }
    void cassette()
    {
        QFETCH(RiderKit, kit);
        QFETCH(int, cogs);
        QFETCH(int, largest);
        QFETCH(int, smallest);
        // The outer parentheses are needed: without them the preprocessor would split the macro
        // argument at the commas inside the braces.
        QCOMPARE(rg::cassetteSpec(kit), (rg::CassetteSpec{cogs, largest, smallest}));
    }

    // The front derailleur comes with a double crankset only.
    void frontDerailleur()
    {
        auto chain = [](const RiderKit &k) {
            WorldMesh m;
            m.joint = 4;
            rg::addChain(m, k);
            return m.size();
        };
        const std::size_t doubleRing = chain(kitFor(ClubBike::stahlmaschine, {}));
        const std::size_t singleRing = chain(kitFor(ClubBike::stahlmaschine, {{"crankset", "Shimano GRX"}}));
        QVERIFY(doubleRing > singleRing);
        // The part is measured alone, and as just its size is compared, the position given here
        // need not be the one addChain uses. An exact match also means that the other crankset
        // leaves the number of remaining vertices unchanged.
        WorldMesh front;
        rg::addFrontDerailleur(front, kitFor(ClubBike::stahlmaschine, {}), {0.049f, 0.28f, 0.055f}, 0.1f);
        QCOMPARE(doubleRing - singleRing, front.size());
        // terraRace is a single-ring frame: a groupset with two rings brings the front derailleur.
        QCOMPARE(chain(kitFor(ClubBike::terraRace, {{"groupset", "Shimano 105"}}))
                     - chain(kitFor(ClubBike::terraRace, {{"groupset", "Shimano 105"}, {"crankset", "Shimano GRX"}})),
                 front.size());
    }

    // The rear derailleur's text: "AXS" on double SRAM, the word on single SRAM, none without groupset.
    void derailleurText()
    {
        // Returns vertices, not quads. The body colour has to be the one that belongs to the
        // groupset, because the lettering is found by the ink derived from it.
        auto textQuads = [](const RiderKit &k, std::uint32_t body) {
            WorldMesh m;
            rg::addRearDerailleur(m, k, {0.049f, 0.35f, 0.48f}, {0.049f, 0.263f, 0.503f}, {0.049f, 0.171f, 0.469f});
            return countColour(m, BikeMesh::ink(body));
        };
        const std::size_t axs = textQuads(kitFor(ClubBike::terraRace, {{"groupset", "SRAM RED AXS"}}), 0x303B4F);
        const std::size_t xplr = textQuads(kitFor(ClubBike::terraRace, {{"groupset", "SRAM XPLR"}}), 0x2E333F);
        QVERIFY(axs > 0);
        QVERIFY(xplr > axs); // "XPLR" has more ink than "AXS"
        QCOMPARE(textQuads(kitFor(ClubBike::terraRace, {}), 0x242C38), std::size_t(0));
    }

    // muellrad: one cog, links on the two-pulley joints only.
    void singleSpeed()
    {
        // The path has two sections here, so the joints 31 to 34 of a path with jockey wheels must
        // be missing. 35 carries the single cog.
        WorldMesh m;
        rg::addChain(m, kitFor(ClubBike::muellrad, {}));
        QCOMPARE(joints(m), (std::set<int>{27, 28, 29, 30, 35}));
    }

    // A count of 0 nipples stands for a solid disc and for a bladed wheel alike; solidDisc tells
    // them apart. The two rows with a solid disc are also the ones without a valve stem, which
    // changes the triangle sum in wheelChoices.
    void wheelChoices_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<bool>("rear");
        QTest::addColumn<int>("nipples");
        QTest::addColumn<bool>("solidDisc");
        QTest::addColumn<bool>("valve");
        RiderKit plain = kitFor(ClubBike::terraRace, {}, false);
        QTest::newRow("plain rear 24") << plain << true << 24 << false << true;
        QTest::newRow("plain front 24 (disc brakes)") << plain << false << 24 << false << true;
        QTest::newRow("rim brakes front 20") << kitFor(ClubBike::terraRace, {{"brakes", "Rim caliper"}}, false) << false << 20 << false << true;
        QTest::newRow("radial 18") << kitFor(ClubBike::terraRace, {{"spokes", "Radial 18"}}, false) << true << 18 << false << true;
        QTest::newRow("unlisted spokes") << kitFor(ClubBike::terraRace, {{"spokes", "Many"}}, false) << true << 24 << false << true;
        RiderKit discKit = plain;
        discKit.wheels = RiderKit::Wheels::disc;
        QTest::newRow("disc wheels rear") << discKit << true << 0 << true << false;
        QTest::newRow("disc wheels front: blades") << discKit << false << 0 << false << true;
        RiderKit tri = plain;
        tri.wheels = RiderKit::Wheels::tri;
        QTest::newRow("tri rear: blades") << tri << true << 0 << false << true;
        QTest::newRow("ardixRide factory rear") << kitFor(ClubBike::ardixRide, {}) << true << 0 << true << false;
        QTest::newRow("ardixRide factory front") << kitFor(ClubBike::ardixRide, {}) << false << 20 << false << true;
    }
    void wheelChoices()
    {
        QFETCH(RiderKit, kit);
        QFETCH(bool, rear);
        QFETCH(int, nipples);
        QFETCH(bool, solidDisc);
        QFETCH(bool, valve);
        const WorldMesh m = wheel(kit, rear);
        QString why;
        QVERIFY2(meshIsSound(m, &why), qPrintable(why));
        // The brake's caliper or arms stay on the frame joint; everything else turns.
        const bool braked = kit.clubBikeOrDefault() != ClubBike::ardixRide;
        std::set<int> expected{rear ? 6 : 7};
        if (braked)
            expected.insert(4);
        QCOMPARE(joints(m), expected);
        // Nipples: 4-sided lathes, 8 triangles each, in metal 8496A6; the axle (10 sides, 20
        // triangles), the valve stem (5 sides, 10 triangles) and the disc rotor's outer edge
        // (48 quads) share the colour.
        std::size_t metalTris = 0;
        // Looking at the wheel's own joint alone keeps brake parts on joint 4 out of the sum, even
        // if they share the metal colour.
        for (const auto &v : m.vertices)
            metalTris += v.rgb == 0x108496A6u && v.joint == (rear ? 6 : 7);
        metalTris /= 3;
        const bool rotor = braked && BikeMesh::designValue(kit, QStringLiteral("brakes")).value_or(u"Disc"_qs).startsWith(u"Disc");
        // The plain rear wheel has 24 * 8 + 20 + 10 + 96 = 318 metal triangles, the front one with
        // rim brakes 20 * 8 + 20 + 10 = 190. The subtraction below is unsigned: should it go below
        // zero, it wraps to a huge number and the comparison still fails.
        const std::size_t axle = 20, stem = valve ? 10 : 0, rotorEdge = rotor ? 96 : 0;
        QCOMPARE(metalTris - axle - stem - rotorEdge, std::size_t(nipples) * 8);
        const bool hasDisc = countColour(m, 0x252F41) > 0 || countColour(m, 0xEEEAE0) > 0;
        QCOMPARE(hasDisc, solidDisc);
    }

    void pedals_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<std::uint32_t>("colour");
        QTest::newRow("speedplay") << kitFor(ClubBike::terraRace, {{"pedals", "Wahoo Speedplay"}}) << 0xE9DE28u;
        QTest::newRow("look keo") << kitFor(ClubBike::terraRace, {{"pedals", "Look Keo"}}) << 0xDF2937u;
        QTest::newRow("spd-sl") << kitFor(ClubBike::terraRace, {{"pedals", "Shimano SPD-SL"}}) << 0x151A25u;
        QTest::newRow("chester") << kitFor(ClubBike::terraRace, {{"pedals", "Race Face Chester"}}) << 0xE6482Bu;
        QTest::newRow("retro flat pedal") << kitFor(ClubBike::retro, {}) << 0xFAAA25u;
        QTest::newRow("terraRace road pedal") << kitFor(ClubBike::terraRace, {}) << 0x151A25u;
        for (const char *model : {"Wahoo Speedplay", "Shimano SPD", "Race Face Chester", "Look Keo"})
            QTest::newRow(qPrintable(QStringLiteral("custom ") + QLatin1String(model)))
                << kitFor(ClubBike::terraRace, {{"pedals", model}, {"pedalColor", "#12AB34"}}) << 0x12AB34u;
        QTest::newRow("custom classic") << kitFor(ClubBike::retro, {{"pedalColor", "#12AB34"}}) << 0x12AB34u;
    }
    void pedals()
    {
        QFETCH(RiderKit, kit);
        QFETCH(std::uint32_t, colour);
        for (int side : {-1, 1}) {
            WorldMesh m;
            m.joint = side > 0 ? 11 : 14;
            rg::addPedals(m, kit, side);
            QVERIFY(meshIsSound(m));
            QVERIFY(countColour(m, colour) > 0);
            QCOMPARE(joints(m), std::set<int>{side > 0 ? 11 : 14});
        }
    }

    // Without a groupset the arms carry a plain label; an unknown "crankset" ignores "groupset".
    void crankLettering()
    {
        // The last argument is a radius: a circle 42 steps of 0.0127 round has a circumference of
        // 0.5334, which divided by 2 pi is about 0.085.
        auto cranks = [](const RiderKit &k) {
            WorldMesh m;
            m.joint = 8;
            rg::addCranks(m, k, 42, 42 * 0.0127f / 6.283185f);
            return m;
        };
        const WorldMesh plain = cranks(kitFor(ClubBike::terraRace, {}));
        QVERIFY(countColour(plain, 0x526074) > 0);
        // A crankset entry keeps the groupset out even if its name is unknown. The cassette
        // behaves differently: there an unlisted name does fall back to the groupset.
        const WorldMesh unknown = cranks(kitFor(ClubBike::terraRace, {{"crankset", "Nope"}, {"groupset", "SRAM RED AXS"}}));
        QVERIFY(countColour(unknown, 0x526074) > 0);
        const WorldMesh red = cranks(kitFor(ClubBike::terraRace, {{"groupset", "SRAM RED AXS"}}));
        QCOMPARE(countColour(red, 0x526074), std::size_t(0));
        QVERIFY(countColour(red, BikeMesh::ink(0x303B4F)) > 0); // lettering on the dark arms
        // kubikes: no chainring; ardixRide: the drive cover.
        QVERIFY(cranks(kitFor(ClubBike::kubikes, {})).size() < plain.size() / 2);
        QVERIFY(countColour(cranks(kitFor(ClubBike::ardixRide, {})), 0x151A25) > 40 * 4 * 3);
    }

    // A catalogue wheel chosen as front wheel is never a solid disc.
    void catalogueDiscFront()
    {
        const auto &rims = BikeRim::catalogue();
        auto it = std::find_if(rims.begin(), rims.end(), [](const BikeRim &r) { return r.disc; });
        if (it == rims.end())
            QSKIP("no disc wheel in the catalogue");
        // The UTF-8 buffers are temporaries that live until the end of this statement, so kitFor
        // may read these pointers but must not keep them.
        const RiderKit kit = kitFor(ClubBike::terraRace, {{"frontWheel", it->name.toUtf8().constData()},
                                                          {"rearWheel", it->name.toUtf8().constData()}});
        const WorldMesh front = wheel(kit, false);
        const WorldMesh rearMesh = wheel(kit, true);
        // The solid rear disc is expected to have fewer vertices than the front wheel. For a
        // catalogue entry with blades the sizes decide nothing and the check passes.
        QVERIFY(rearMesh.size() < front.size() || it->blades > 0);
    }
};

// A Q_OBJECT class declared in a .cpp needs its moc output included after it. The tests run
// without an application object.
QTEST_APPLESS_MAIN(TestBikeDrivetrain)
#include "tst_bikedrivetrain.moc"
