/*
 * Checks the frame, lettering, decals and saddle that pm::BikeMesh draws. Colour mixing, paint
 * patterns and letter glyphs are compared with exact values, and the glyphs then give the expected
 * size of the lettering. Tests on whole frames mostly go through frameMesh, which sets joint 4 and
 * takes the seat point from the kit's frame. They find a part by counting the vertices of its
 * colour, in places by comparing two kits that differ in one choice.
 */
#include "bike/BikeMesh.h"
#include "BikeTestKits.h"
#include "kit/KitDecal.h"

#include <QTest>

#include <cmath>

using namespace pm;
using namespace bike_test;

Q_DECLARE_METATYPE(pm::ClubBike)
Q_DECLARE_METATYPE(pm::RiderKit)

namespace {

// Counts the lit pixels of a text; a glyph row keeps five of them in its low bits. A character
// without a glyph, such as the space, adds nothing. addLettering draws one quad per lit pixel and
// side, so the result predicts the mesh size.
int setBits(const QString &text)
{
    int n = 0;
    for (QChar c : text)
        if (const auto *g = BikeMesh::letterGlyph(c))
            for (std::uint8_t row : *g)
                for (int b = 0; b < 5; ++b)
                    n += (row >> b) & 1;
    return n;
}

Float3 seatPointOf(ClubBike f)
{
    const auto g = f.frameGeometry();
    return {g.saddle.x, g.saddle.y, g.saddle.z};
}

WorldMesh frameMesh(const RiderKit &kit)
{
    WorldMesh m;
    m.joint = 4;
    BikeMesh::addFrame(m, kit, seatPointOf(kit.clubBikeOrDefault()));
    return m;
}

} // namespace

class TestBikeFrame : public QObject
{
    Q_OBJECT

private slots:
    void colourHelpers()
    {
        // Half of 255 is 127.5 and is cut to 0x7F, not rounded up. A weight above 1 acts as 1 and
        // NaN acts as 0, and the last line also expects the top byte 0x10 of the first colour to
        // be dropped.
        QCOMPARE(BikeMesh::mixColor(0x000000, 0xFFFFFF, 0.5f), 0x7F7F7Fu);
        QCOMPARE(BikeMesh::mixColor(0xFF0000, 0x00FF00, 2.0f), 0x00FF00u);
        QCOMPARE(BikeMesh::mixColor(0x10FF0000, 0x00FF00, std::nanf("")), 0xFF0000u);
        QCOMPARE(BikeMesh::ink(0x152039), 0xF6F1DCu);
        QCOMPARE(BikeMesh::ink(0xFFF8EA), 0x12161Fu);
    }

    void paintPatterns()
    {
        const std::uint32_t A = 0xAA0000, F = 0x0000BB;
        // Writes a pattern as text: an A where station i of 32 gets the accent colour, a dot for
        // anything else. Stripes repeat every 6 stations, Rings every 7 from station 2 on, and
        // Checks gives no accent, just like Solid.
        auto colours = [&](const char *p) {
            QString s;
            for (int i = 0; i < 32; ++i)
                s += BikeMesh::paintColor(i, 32, false, QString::fromUtf8(p), A, F) == A ? 'A' : '.';
            return s;
        };
        QCOMPARE(colours("Stripes"), QStringLiteral("AAA...AAA...AAA...AAA...AAA...AA"));
        QCOMPARE(colours("Split"), QStringLiteral("AAAAAAAAAAAAA..................."));
        QCOMPARE(colours("Dash"), QStringLiteral("....AA.A.............AA.....A..."));
        QCOMPARE(colours("Rings"), QStringLiteral("..A......A......A......A......A."));
        QCOMPARE(colours("Solid"), QString(32, '.'));
        QCOMPARE(colours("Checks"), QString(32, '.'));
        // The stock gradient starts violet and turns pink towards the middle.
        QCOMPARE(BikeMesh::paintColor(0, 16, true, std::nullopt, A, F), 0x542597u);
        QVERIFY(BikeMesh::paintColor(8, 16, true, std::nullopt, A, F) != 0x542597u);
    }

    // Every stock brand word is drawn in full: no letter leaves an empty cell.
    void brandWordsComplete()
    {
        for (ClubBike f : ClubBike::allCases()) {
            const QString w = BikeMesh::brandWord(f);
            for (QChar c : w)
                QVERIFY2(c == u' ' || BikeMesh::letterGlyph(c), qPrintable(f.key() + QLatin1Char(' ') + c));
        }
        QCOMPARE(BikeMesh::brandWord(ClubBike::ardixRide), QStringLiteral("VAZO"));
        const auto *z = BikeMesh::letterGlyph(u'Z');
        QVERIFY(z);
        QCOMPARE((*z)[1], std::uint8_t(1)); // the diagonal starts top right
        // Bit 0 is the right-hand pixel of a row and bit 4, value 16, the left-hand one, so the
        // diagonal ends at the lower left.
        QCOMPARE((*z)[5], std::uint8_t(16));
        // These characters have no glyph and yield null, so a caller has to test the pointer
        // before it reads the rows.
        for (QChar c : {u'J', u'Q', u'X', u'a', u'1', u' '})
            QVERIFY(!BikeMesh::letterGlyph(c));
    }

    // Both sides carry the same pixels, mirrored so that the text reads the same way.
    void letteringMirrors()
    {
        WorldMesh m;
        const Float3 c{0, 0.5f, 0.2f};
        // The direction need not be a unit vector: this one has length 0.5 and normalises to (0,
        // 0.6, -0.8).
        const Float3 d{0, 0.3f, -0.4f};
        BikeMesh::addLettering(m, QStringLiteral("VAN RYSEL"), 0x123456, c, d, 0.02f, 0.035f);
        const int bits = setBits(QStringLiteral("VAN RYSEL"));
        QCOMPARE(int(m.size()), bits * 2 * 2 * 3);
        // The side at negative x is drawn first, and vertex i there has its partner at half + i on
        // the other side. The loop below depends on this order.
        const std::size_t half = m.size() / 2;
        const Float3 a = normalize(d);
        for (std::size_t i = 0; i < half; ++i) {
            const auto &l = m.vertices[i];
            const auto &r = m.vertices[half + i];
            QCOMPARE(l.x, -0.02f);
            QCOMPARE(r.x, 0.02f);
            QVERIFY(l.normal[0] < 0 && r.normal[0] > 0);
            const Float3 pl{l.x, l.y, l.z}, pr{r.x, r.y, r.z};
            // Partners lie at opposite places along the tube: 0.1 ahead of c on one side goes with
            // 0.1 behind it on the other. With equal places the text would read backwards on one
            // side.
            QVERIFY(std::fabs(dot(pl - c, a) + dot(pr - c, a)) < 1e-5f);
        }
        // The text is centred on c: the extent along the tube is symmetric.
        float lo = 1, hi = -1;
        for (std::size_t i = half; i < m.size(); ++i) {
            const auto &v = m.vertices[i];
            const float t = dot(Float3{v.x, v.y, v.z} - c, a);
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
        // lo + hi is twice the distance of the text's middle from c, so the middle may be 0.005
        // off. One side is enough here, as the loop above has compared it with the other.
        QVERIFY(std::fabs(lo + hi) < 0.01f);
        WorldMesh empty;
        BikeMesh::addLettering(empty, QString(), 1, c, d, 0.02f, 0.035f);
        QCOMPARE(empty.size(), std::size_t(0));
    }

    void wrapRuns()
    {
        BikeDecal d;
        // With this width the 14 cells form two rows. The full row gives two pieces and the second
        // row two single cells, so four pieces on two sides make 2 * 4 * 2 * 3 = 48 vertices.
        // Drawn cell by cell it would be nine pieces and 108 vertices.
        d.width = 7;
        d.cells = {true, true, true, true, true, true, true, // one run of seven: two pieces
                   false, true, false, true, false, false, false}; // two single cells
        WorldMesh m;
        BikeMesh::wrapDecal(m, d, 1, {0, 0.5f, 0}, {0, 0, 1}, 0.02f, 0.03f, 0.02f, 0.1f, 0);
        QCOMPARE(m.size(), std::size_t(2 * 4 * 2 * 3));
        for (const auto &v : m.vertices)
            QVERIFY(std::fabs(v.x) > 0.0011f && std::fabs(v.x) <= 0.0211f + 1e-6f);
    }

    void framesAndKits_data()
    {
        addKitRows();
    }
    void framesAndKits()
    {
        QFETCH(RiderKit, kit);
        const WorldMesh m = frameMesh(kit);
        QVERIFY(m.size() > 1000);
        QString why;
        QVERIFY2(meshIsSound(m, &why), qPrintable(why));
        QCOMPARE(joints(m), std::set<int>{4});
        QCOMPARE(m.joint, std::int8_t(4));
    }

    // Which lettering a kit gets on the down tube.
    void stockLettering_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<QString>("word");
        QTest::addColumn<std::uint32_t>("colour");
        QTest::newRow("terraRace stock") << kitFor(ClubBike::terraRace, {}) << "ORBEA" << 0x452064u;
        QTest::newRow("vanyon stock") << kitFor(ClubBike::vanyon, {}) << "CANYON" << 0x596275u;
        QTest::newRow("ardixRide stock") << kitFor(ClubBike::ardixRide, {}) << "VAZO"
                                         << BikeMesh::ink(0xFFFCF0);
        QTest::newRow("huso finish") << kitFor(ClubBike::huso, {}, false) << "VAN RYSEL"
                                     << BikeMesh::ink(RiderKit::finishRGB(RiderKit::Finish::mint));
    }
    void stockLettering()
    {
        QFETCH(RiderKit, kit);
        QFETCH(QString, word);
        QFETCH(std::uint32_t, colour);
        const WorldMesh m = frameMesh(kit);
        // The lit pixels alone decide the size of this mesh, so its position and scale are
        // arbitrary.
        WorldMesh alone;
        BikeMesh::addLettering(alone, word, colour, {}, {0, 0, 1}, 0.01f, 0.03f);
        // A blank decal style drops the lettering and nothing else.
        RiderKit blank = kit;
        // The lettering colour may occur elsewhere on the frame, and subtracting the blank kit
        // takes those vertices out of the count. The assignment replaces the whole design, so a
        // row with other design choices would lose them here; the present rows pass none.
        blank.design = RiderKit::Design{{QStringLiteral("decalStyle"), QStringLiteral("Blank")}};
        QCOMPARE(countColour(m, colour) - countColour(frameMesh(blank), colour), alone.size());
    }

    void lettering_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<bool>("blockLetters");
        QTest::newRow("brff plain: nothing") << kitFor(ClubBike::brff, {}) << false;
        QTest::newRow("pattern: printed") << kitFor(ClubBike::terraRace, {{"framePattern", "Solid"}}) << false;
        QTest::newRow("decal colour: printed") << kitFor(ClubBike::terraRace, {{"decalColor", "#00FF00"}}) << false;
        // Without the leading # the value does not count as a colour, and the stock letters stay.
        QTest::newRow("bad decal colour: stock") << kitFor(ClubBike::terraRace, {{"decalColor", "00FF00"}}) << true;
    }
    void lettering()
    {
        QFETCH(RiderKit, kit);
        QFETCH(bool, blockLetters);
        const WorldMesh m = frameMesh(kit);
        QCOMPARE(countColour(m, 0x452064) > 0, blockLetters);
    }

    // A printed text on brff falls back to "ROSE"; an over-long name counts as absent.
    void printedTexts()
    {
        QStringList printed;
        BikeDecalSource src;
        // Notes each text that is asked for and passes it on to the fallback source, so the frame
        // still gets its decal. build clears the list first, so it holds the texts of the latest
        // frame.
        src.printedText = [&](const QString &t) {
            printed << t;
            return BikeMesh::fallbackDecals().printedText(t);
        };
        src.logo = BikeMesh::fallbackDecals().logo;
        auto build = [&](const RiderKit &k) {
            printed.clear();
            WorldMesh m;
            BikeMesh::addFrame(m, k, seatPointOf(k.clubBikeOrDefault()), &src);
            return m;
        };
        build(kitFor(ClubBike::brff, {}));
        QCOMPARE(printed, QStringList());
        build(kitFor(ClubBike::brff, {{"framePattern", "Fade"}}));
        QCOMPARE(printed, QStringList{QStringLiteral("ROSE")});
        // An over-long name counts as absent: the stock block lettering again.
        build(kitFor(ClubBike::huso, {{"frameName", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}}));
        QCOMPARE(printed, QStringList());
        // 18 letters are accepted where the 26 above were not, so the length limit lies somewhere
        // between.
        build(kitFor(ClubBike::huso, {{"frameName", "ABCDEFGHIJKLMNOPQR"}, {"decalStyle", "Compact"}}));
        QCOMPARE(printed, QStringList{QStringLiteral("ABCDEFGHIJKLMNOPQR")});
        build(kitFor(ClubBike::huso, {{"topTubeColor", "#123456"}}));
        QCOMPARE(printed, QStringList{ClubBike(ClubBike::huso).title()}); // the down tube keeps its block letters
        // Blank silences the down tube but not a top tube with a name of its own, and the control
        // character is removed before the text is printed.
        build(kitFor(ClubBike::huso, {{"decalStyle", "Blank"}, {"topTubeName", "Mo\x01"}}));
        QCOMPARE(printed, QStringList{QStringLiteral("Mo")});
    }

    void saddle_data()
    {
        QTest::addColumn<RiderKit>("kit");
        QTest::addColumn<std::uint32_t>("shell");
        QTest::addColumn<int>("rivets");
        QTest::addColumn<int>("lights"); // 0 none, 1 tucked, 2 on a bracket
        // A kit without a design still gets the plain shell and a tucked rear light. The light
        // goes away when the lights choice is Front or None.
        RiderKit bare;
        bare.design.reset();
        QTest::newRow("no design") << bare << 0x12161Fu << 0 << 1;
        QTest::newRow("brooks") << kitFor(ClubBike::retro, {{"saddle", "Brooks B17"}}) << 0x9A5031u << 8 << 1;
        QTest::newRow("brooks custom") << kitFor(ClubBike::retro, {{"saddle", "Brooks B17"}, {"saddleColor", "#336699"}})
                                       << 0x336699u << 8 << 1;
        QTest::newRow("front light only") << kitFor(ClubBike::terraRace, {{"lights", "Front"}}) << 0x12161Fu << 0 << 0;
        QTest::newRow("none") << kitFor(ClubBike::terraRace, {{"lights", "None"}}) << 0x12161Fu << 0 << 0;
        QTest::newRow("rear") << kitFor(ClubBike::terraRace, {{"lights", "Front and rear"}, {"saddle", "Fizik Argo"}})
                              << 0x12161Fu << 0 << 2;
    }
    void saddle()
    {
        QFETCH(RiderKit, kit);
        QFETCH(std::uint32_t, shell);
        QFETCH(int, rivets);
        QFETCH(int, lights);
        WorldMesh m;
        m.joint = 4;
        const Float3 P{0, 1.05f, 0.19f};
        BikeMesh::addSaddle(m, kit, P);
        QVERIFY(meshIsSound(m));
        QCOMPARE(joints(m), std::set<int>{4});
        QVERIFY(countColour(m, shell) > 0);
        // A capped 6-sided rivet: 6 triangles per cap and 12 round the side.
        QCOMPARE(countColour(m, 0xFFC867), std::size_t(rivets) * 24 * 3);
        QCOMPARE(countColour(m, 0xFF3F29) > 0, lights > 0);
        // The reach of the lens behind the saddle point tells the mounts apart: below 0.06 it is
        // tucked, above 0.1 it sits on the bracket. Without a lens this stays 0 and would pass as
        // tucked, so the colour check above has to come first.
        float lensZ = 0;
        for (const auto &v : m.vertices)
            if (v.rgb == 0xFF3F29u)
                lensZ = std::max(lensZ, v.z - P.z);
        if (lights == 1)
            QVERIFY(lensZ < 0.06f);
        if (lights == 2)
            QVERIFY(lensZ > 0.1f);
    }

    // A custom logo colour alone draws the Bolt logo on the down tube and the head badge.
    void logo()
    {
        const WorldMesh m = frameMesh(kitFor(ClubBike::terraRace, {{"logoColor", "#13579B"}}));
        const KitDecal bolt = KitDecal::fromText(u"Bolt");
        // A run is drawn as one quad of 6 vertices, so three places make 18 per run. With no runs
        // at all the comparison would be 0 against 0, hence the check that there are some.
        const std::size_t runs = bolt.runs().size();
        QVERIFY(runs > 0);
        // Two sides on the down tube and one badge: two triangles per run each.
        QCOMPARE(countColour(m, 0x13579B), 3 * runs * 2 * 3);
    }

    // The fork and seatpost choices change the shape; a kit without a club frame is terraRace.
    void shapes()
    {
        const auto base = frameMesh(kitFor(ClubBike::retro, {}));
        const auto tapered = frameMesh(kitFor(ClubBike::retro, {{"fork", "Tapered"}}));
        QVERIFY(base.size() > tapered.size()); // curved tips gone
        const auto dropper = frameMesh(kitFor(ClubBike::terraRace, {{"seatpost", "Dropper"}}));
        QVERIFY(countColour(dropper, BikeMesh::metal(0xB5C3C9)) > 0);
        // The vertices themselves are compared, not just their number, so a kit without a club
        // bike has to give the same frame as terraRace throughout.
        RiderKit noFrame = kitFor(ClubBike::terraRace, {});
        noFrame.clubBike.reset();
        QCOMPARE(frameMesh(noFrame).vertices, frameMesh(kitFor(ClubBike::terraRace, {})).vertices);
        // Frame-kind bands: chrono has five.
        RiderKit chrono = kitFor(ClubBike::terraRace, {}, false);
        // Both kits are otherwise the same terraRace, so the extra vertices come from the frame
        // kind.
        chrono.bike = RiderKit::Frame::chrono;
        QVERIFY(frameMesh(chrono).size() > frameMesh(kitFor(ClubBike::terraRace, {}, false)).size());
    }
};

// As the class sits in a .cpp, its moc output has to be included below it.
QTEST_APPLESS_MAIN(TestBikeFrame)
#include "tst_bikeframe.moc"
