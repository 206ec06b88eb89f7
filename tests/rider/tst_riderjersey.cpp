#include "rider/MeshChecks.h"
#include "rider/RiderMesh.h"

#include "kit/KitDecal.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace pm;
using namespace pm::test;

namespace {

constexpr float pi = 3.1415925f;

// A kit whose jersey graphics can be told apart: unique colours, no pockets and no zip unless
// the design asks for them.
RiderKit quietKit(std::initializer_list<std::pair<const char *, const char *>> design, bool keepParts = false)
{
    RiderKit kit = kitWith(design);
    kit.jersey = RiderKit::Finish::cobalt;
    kit.shorts = RiderKit::Finish::lime;
    kit.pattern = RiderKit::Pattern::solid;
    if (!keepParts) {
        if (!kit.design->contains(QStringLiteral("pocketStyle")))
            kit.design->insert(QStringLiteral("pocketStyle"), QStringLiteral("None"));
        if (!kit.design->contains(QStringLiteral("zipStyle")))
            kit.design->insert(QStringLiteral("zipStyle"), QStringLiteral("Hidden"));
    }
    return kit;
}

WorldMesh jerseyOf(const RiderKit &kit)
{
    const RiderMesh rider(kit, RiderBody::standard());
    WorldMesh mesh;
    mesh.joint = 5;
    rider.paintJersey(mesh, rider.torsoTable());
    return mesh;
}

int countOf(const WorldMesh &mesh, std::uint32_t rgb)
{
    return int(std::count_if(mesh.vertices.begin(), mesh.vertices.end(),
                             [rgb](const WorldVertex &v) { return v.rgb == rgb; }));
}

// Vertices of a colour on the back (z > 0) and on the front (z < 0).
std::pair<int, int> backAndFront(const WorldMesh &mesh, std::uint32_t rgb)
{
    int back = 0, front = 0;
    for (const WorldVertex &v : mesh.vertices)
        if (v.rgb == rgb)
            (v.z > 0 ? back : front) += 1;
    return {back, front};
}

std::pair<float, float> heightRange(const WorldMesh &mesh, std::uint32_t rgb)
{
    float lo = 10, hi = -10;
    for (const WorldVertex &v : mesh.vertices)
        if (v.rgb == rgb) {
            lo = std::min(lo, v.y);
            hi = std::max(hi, v.y);
        }
    return {lo, hi};
}

int quadVertices(const KitDecal &d)
{
    return int(d.runs().size()) * 6;
}

KitDecal grownDecal(const KitDecal &d)
{
    KitDecal out = d;
    for (int r = 0; r < d.rows(); ++r)
        for (int c = 0; c < d.width; ++c) {
            bool on = d.pixels[std::size_t(r * d.width + c)];
            on = on || (c > 0 && d.pixels[std::size_t(r * d.width + c - 1)]);
            on = on || (c + 1 < d.width && d.pixels[std::size_t(r * d.width + c + 1)]);
            on = on || (r > 0 && d.pixels[std::size_t((r - 1) * d.width + c)]);
            on = on || (r + 1 < d.rows() && d.pixels[std::size_t((r + 1) * d.width + c)]);
            out.pixels[std::size_t(r * d.width + c)] = on;
        }
    return out;
}

constexpr std::uint32_t graphic = 0xFFF8EA; // cobalt jersey
constexpr std::uint32_t accent = 0x4EEDCF;
constexpr std::uint32_t ink = 0x101729, pearl = 0xFFFCF1;
constexpr std::uint32_t print = 0x123456;

} // namespace

class TestRiderJersey : public QObject
{
    Q_OBJECT
private slots:
    void pointOnRings();
    void patterns_data();
    void patterns();
    void sideSeams_data();
    void sideSeams();
    void pockets_data();
    void pockets();
    void zip();
    void prints_data();
    void prints();
    void logoOutline();
    void decalRowsRunDownward();
    void wholeTorsoIsSound_data();
    void wholeTorsoIsSound();
};

void TestRiderJersey::pointOnRings()
{
    const RiderMesh rider(RiderKit{}, RiderBody::standard());
    const auto rings = rider.torsoTable();
    // θ = 0 is the middle of the back, π/2 the +x side, π the chest.
    const Float3 back = rider.pointOnRings(rings, 0, 300, 0), side = rider.pointOnRings(rings, pi / 2, 300, 0),
                 chest = rider.pointOnRings(rings, pi, 300, 0);
    QVERIFY(std::abs(back.x) < 1e-4f && back.z > 0.05f);
    QVERIFY(side.x > 0.1f);
    QVERIFY(std::abs(chest.x) < 1e-4f && chest.z < -0.03f);
    // Heights follow the torso proportion.
    QVERIFY(std::abs(back.y - rider.size.torso * 0.300f) < 0.002f);
    // The offset is horizontal and outward.
    const Float3 lifted = rider.pointOnRings(rings, pi / 2, 300, 10);
    QVERIFY(std::abs(lifted.x - side.x - 0.010f) < 1e-5f);
    QCOMPARE(lifted.y, side.y);
    // Below the first ring: the first ring's point; above the last: extended beyond it.
    const Float3 first = rider.pointOnRings(rings, 0.4f, rings.front().y, 0);
    const Float3 below = rider.pointOnRings(rings, 0.4f, rings.front().y - 30, 0);
    QCOMPARE(below.x, first.x);
    QCOMPARE(below.y, first.y);
    QCOMPARE(below.z, first.z);
    const Float3 top = rider.pointOnRings(rings, 0, rings.back().y, 0);
    const Float3 above = rider.pointOnRings(rings, 0, rings.back().y + 20, 0);
    QVERIFY(above.y > top.y + 0.015f);
}

void TestRiderJersey::patterns_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<int>("vertices"); // -1: not pinned
    QTest::addColumn<QList<uint>>("colours");
    QTest::addColumn<bool>("bothHalves");
    const QList<uint> both{graphic, accent}, graphicOnly{graphic};
    auto kitPattern = [](RiderKit::Pattern p) {
        RiderKit k = quietKit({});
        k.pattern = p;
        return k;
    };
    // Band cells are at most 28 mm × 0.106 rad: the Divide half is 15 × 17 cells plus the
    // 2 × 17 accent stripe, on back and front.
    QTest::newRow("Divide") << quietKit({{"jerseyPattern", "Divide"}}) << 2 * (15 * 17 + 2 * 17) * 6 << both << true;
    QTest::newRow("Prism") << quietKit({{"jerseyPattern", "Prism"}}) << -1 << both << true;
    QTest::newRow("Pulse") << quietKit({{"jerseyPattern", "Pulse"}}) << 2 * 5 * 29 * 2 * 6 << both << true;
    QTest::newRow("Raceway") << quietKit({{"jerseyPattern", "Raceway"}}) << -1 << both << true;
    const QList<uint> sunrise{graphic, accent, RiderMesh::mixColor(graphic, accent, 0.5f),
                              RiderMesh::mixColor(graphic, accent, (-5 / 5.5f + 1) / 2)};
    QTest::newRow("Sunrise") << quietKit({{"jerseyPattern", "Sunrise"}}) << -1 << sunrise << true;
    // 36 dots of 12 triangles on each half.
    QTest::newRow("Dots") << quietKit({{"jerseyPattern", "Dots"}}) << 2 * 36 * 12 * 3 << both << true;
    QTest::newRow("Plain") << quietKit({{"jerseyPattern", "Plain"}}) << 0 << QList<uint>{} << false;
    QTest::newRow("unlisted value") << quietKit({{"jerseyPattern", "divide"}}) << 0 << QList<uint>{} << false;
    // A pattern key, even an unlisted one, hides the kit's pattern.
    RiderKit hidden = quietKit({{"jerseyPattern", "None"}});
    hidden.pattern = RiderKit::Pattern::signal;
    QTest::newRow("key hides kit pattern") << hidden << 0 << QList<uint>{} << false;
    // The kit's own patterns, on the back only.
    QTest::newRow("ascent") << kitPattern(RiderKit::Pattern::ascent) << 2 * 12 * 2 * 6 << graphicOnly << false;
    QTest::newRow("solid") << kitPattern(RiderKit::Pattern::solid) << 0 << QList<uint>{} << false;
    QTest::newRow("sash") << kitPattern(RiderKit::Pattern::sash) << -1 << graphicOnly << false;
    QTest::newRow("signal") << kitPattern(RiderKit::Pattern::signal) << 31 * (1 + 1 + 2) * 6 << graphicOnly << false;
    QTest::newRow("checkers") << kitPattern(RiderKit::Pattern::checkers) << 20 * 3 * 2 * 6 << graphicOnly << false;
    QTest::newRow("summit") << kitPattern(RiderKit::Pattern::summit) << 3 * 10 * 2 * 6 << graphicOnly << false;
    // A custom graphic colour paints the pattern in it.
    RiderKit custom = quietKit({{"graphicColor", "#AA0011"}, {"accentColor", "#00BB22"}, {"jerseyPattern", "Raceway"}});
    QTest::newRow("custom colours") << custom << 2 * 2 * (3 * 17 + 1 * 17) * 6 << QList<uint>{0xAA0011, 0x00BB22}
                                    << true;
}

void TestRiderJersey::patterns()
{
    QFETCH(RiderKit, kit);
    QFETCH(int, vertices);
    QFETCH(QList<uint>, colours);
    QFETCH(bool, bothHalves);
    const WorldMesh mesh = jerseyOf(kit);
    if (vertices >= 0)
        QCOMPARE(int(mesh.size()), vertices);
    QCOMPARE(meshFault(mesh), QString());
    QCOMPARE(jointsOf(mesh), colours.isEmpty() ? std::set<int>{} : std::set<int>{5});
    std::set<std::uint32_t> expected;
    for (uint c : colours)
        expected.insert(c);
    const std::set<std::uint32_t> got = coloursOf(mesh);
    if (kit.design->value(QStringLiteral("jerseyPattern")) == u"Sunrise") {
        // Eleven bars blend from the graphic towards the accent colour, over an accent and
        // a graphic band.
        QCOMPARE(got.size(), std::size_t(11 + 2));
        for (std::uint32_t c : expected)
            QVERIFY(got.count(c));
    } else {
        QCOMPARE(got, expected);
    }
    int back = 0, front = 0;
    for (const WorldVertex &v : mesh.vertices)
        (v.z > 0 ? back : front) += 1;
    if (!colours.isEmpty()) {
        QVERIFY(back > 0);
        if (bothHalves)
            QVERIFY(front > 0);
        else
            QVERIFY2(front < back / 10, qPrintable(QStringLiteral("%1 on the front").arg(front)));
    }
}

void TestRiderJersey::sideSeams_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QList<uint>>("colours");
    QTest::addColumn<int>("vertices");
    const uint shorts = 0xB5E737; // lime
    QTest::newRow("Piping") << "Piping" << QList<uint>{accent} << 2 * 17 * 6;
    QTest::newRow("Panels") << "Panels" << QList<uint>{shorts, accent} << 2 * (6 * 16 + 1 * 16) * 6;
    QTest::newRow("Ribs") << "Ribs" << QList<uint>{graphic, accent} << 2 * 5 * 16 * 6;
    QTest::newRow("unlisted") << "Stripes" << QList<uint>{} << 0;
}

void TestRiderJersey::sideSeams()
{
    QFETCH(QString, style);
    QFETCH(QList<uint>, colours);
    QFETCH(int, vertices);
    RiderKit kit = quietKit({});
    kit.design->insert(QStringLiteral("sideStyle"), style);
    const WorldMesh mesh = jerseyOf(kit);
    QCOMPARE(int(mesh.size()), vertices);
    std::set<std::uint32_t> expected(colours.begin(), colours.end());
    QCOMPARE(coloursOf(mesh), expected);
    QCOMPARE(meshFault(mesh), QString());
    // Both sides, mirrored.
    int left = 0, right = 0;
    for (const WorldVertex &v : mesh.vertices)
        (v.x > 0 ? right : left) += 1;
    QCOMPARE(left, right);
}

void TestRiderJersey::pockets_data()
{
    QTest::addColumn<QString>("style"); // empty: key absent
    QTest::addColumn<int>("pockets");
    QTest::addColumn<bool>("customAccent");
    QTest::newRow("absent") << QString() << 3 << false;
    QTest::newRow("Twin") << "Twin" << 2 << false;
    QTest::newRow("Single") << "Single" << 1 << true;
    QTest::newRow("None") << "None" << 0 << true;
    QTest::newRow("unlisted") << "Four" << 3 << true;
}

void TestRiderJersey::pockets()
{
    QFETCH(QString, style);
    QFETCH(int, pockets);
    QFETCH(bool, customAccent);
    RiderKit kit = quietKit({{"zipStyle", "Hidden"}}, true);
    if (!style.isNull())
        kit.design->insert(QStringLiteral("pocketStyle"), style);
    if (customAccent)
        kit.design->insert(QStringLiteral("accentColor"), QStringLiteral("#00BB22"));
    const RiderMesh rider(kit, RiderBody::standard());
    const WorldMesh mesh = jerseyOf(kit);
    QCOMPARE(meshFault(mesh), QString());
    // One divider in the shorts colour per pocket: 0.02 rad × 118 mm, one column of five rows.
    QCOMPARE(countOf(mesh, rider.shortsColor()), pockets * 5 * 6);
    // Pockets in the jersey colour (with the jersey material), on the back only.
    const auto [back, front] = backAndFront(mesh, rider.jerseyColor());
    QCOMPARE(front, 0);
    QCOMPARE(back > 0, pockets > 0);
    // The tab: the custom accent colour, else the graphic colour; none without pockets.
    QCOMPARE(countOf(mesh, 0x00BB22) > 0, pockets > 0 && customAccent);
    const int hems = countOf(mesh, graphic);
    QCOMPARE(hems > 0, pockets > 0);
    if (pockets > 0) {
        // Single pocket: one band 1.94 rad wide (19 columns).
        if (pockets == 1)
            QCOMPARE(countOf(mesh, rider.jerseyColor()), 19 * 5 * 6);
    }
}

void TestRiderJersey::zip()
{
    struct Case
    {
        const char *name;
        RiderKit kit;
        float bottom, top, offset;
        bool drawn;
    };
    const Case cases[] = {
        {"full", quietKit({{"pocketStyle", "None"}}, true), 107, 603, 1.4f, true},
        {"quarter v-neck", quietKit({{"pocketStyle", "None"}, {"zipStyle", "Quarter"}, {"collarStyle", "V-neck"}}, true),
         478, 552, 1.4f, true},
        {"half", quietKit({{"pocketStyle", "None"}, {"zipStyle", "Half"}}, true), 335, 603, 1.4f, true},
        {"pattern lifts it", quietKit({{"pocketStyle", "None"}, {"jerseyPattern", "Plain"}}, true), 107, 603, 4.8f, true},
        {"hidden", quietKit({{"pocketStyle", "None"}, {"zipStyle", "Hidden"}}, true), 0, 0, 0, false},
        {"coloured", quietKit({{"pocketStyle", "None"}, {"zipColor", "#334455"}}, true), 107, 603, 1.4f, true},
    };
    std::vector<float> frontmosts;
    for (const Case &c : cases) {
        const RiderMesh rider(c.kit, RiderBody::standard());
        const auto rings = rider.torsoTable();
        const WorldMesh mesh = jerseyOf(c.kit);
        QCOMPARE(meshFault(mesh), QString());
        const std::uint32_t zip = RiderKit::customColor(u"zipColor", c.kit.design).value_or(ink);
        QVERIFY2((countOf(mesh, zip) > 0) == c.drawn, c.name);
        QVERIFY2((countOf(mesh, pearl) > 0) == c.drawn, c.name); // the pull
        if (!c.drawn)
            continue;
        // Tape and edges run from the bottom to the top of the zip, in front.
        const auto [lo, hi] = heightRange(mesh, zip);
        QVERIFY2(std::abs(lo - rider.pointOnRings(rings, pi, c.bottom, 0).y) < 1e-4f, c.name);
        QVERIFY2(std::abs(hi - rider.pointOnRings(rings, pi, c.top, 0).y) < 1e-4f, c.name);
        float frontmost = 1;
        for (const WorldVertex &v : mesh.vertices)
            if (v.rgb == zip)
                frontmost = std::min(frontmost, v.z);
        frontmosts.push_back(frontmost);
        // Ring heights between bottom and top split the tape: three quads per piece.
        const std::vector<float> all = RiderMesh::ringHeights(rings);
        const int pieces = int(RiderMesh::heightsBetween(all, c.bottom, c.top).size()) + 1;
        QVERIFY2(countOf(mesh, zip) == pieces * 3 * 6, c.name);
    }
    // A jersey pattern key lifts the tape from 1.4 to 4.8 mm off the chest.
    QVERIFY(std::abs(frontmosts[0] - frontmosts[3] - 0.0034f) < 2e-4f);
    // The V-neck trim in the graphic colour, round the front of the neckline.
    const WorldMesh vneck = jerseyOf(quietKit({{"collarStyle", "V-neck"}}));
    const auto [back, front] = backAndFront(vneck, graphic);
    QCOMPARE(back, 0);
    QVERIFY(front > 0);
}

void TestRiderJersey::prints_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<QString>("backText");  // null: no text on the back
    QTest::addColumn<QString>("chestText"); // null: no text on the chest
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<bool>("backPanel");
    QTest::addColumn<bool>("chestPanel");
    const QString none;
    QTest::newRow("name on both") << quietKit({{"printColor", "#123456"}, {"jerseyName", "MOREAU"}}) << "MOREAU"
                                  << "MOREAU" << none << false << true << true;
    QTest::newRow("chest name") << quietKit({{"printColor", "#123456"}, {"jerseyName", "MOREAU"}, {"chestName", "TEAM"}})
                                << "MOREAU" << "TEAM" << none << false << true << true;
    QTest::newRow("name and number on the back")
        << quietKit({{"printColor", "#123456"}, {"jerseyName", "MOREAU"}, {"jerseyNumber", "42"},
                     {"printPlacement", "Back"}})
        << "MOREAU" << none << "42" << false << true << false;
    QTest::newRow("chest only") << quietKit({{"printColor", "#123456"}, {"jerseyNumber", "7"}, {"printPlacement", "Chest"}})
                                << none << none << "7" << false << false << true;
    QTest::newRow("number and logo, no panel")
        << quietKit({{"printColor", "#123456"}, {"jerseyNumber", "108"}, {"jerseyLogo", "Bolt"}, {"printPanel", "None"}})
        << none << none << "108" << true << false << false;
    QTest::newRow("unlisted placement prints both")
        << quietKit({{"printColor", "#123456"}, {"jerseyNumber", "9"}, {"printPlacement", "Sleeves"}}) << none << none
        << "9" << false << true << true;
    // Eighteen characters is the longest free text; one more counts as absent.
    QTest::newRow("longest name") << quietKit({{"printColor", "#123456"}, {"jerseyName", "ABCDEFGHIJKLMNOPQR"}})
                                  << "ABCDEFGHIJKLMNOPQR" << "ABCDEFGHIJKLMNOPQR" << none << false << true << true;
    QTest::newRow("over-long name") << quietKit({{"printColor", "#123456"}, {"jerseyName", "ABCDEFGHIJKLMNOPQRS"}})
                                    << none << none << none << false << false << false;
    QTest::newRow("over-long number falls back to the name")
        << quietKit({{"printColor", "#123456"}, {"jerseyName", "RUIZ"}, {"jerseyNumber", QByteArray(80, '1').constData()}})
        << "RUIZ" << "RUIZ" << none << false << true << true;
    QTest::newRow("control characters removed")
        << quietKit({{"printColor", "#123456"}, {"jerseyName", "MO\nRE\tAU"}}) << "MOREAU" << "MOREAU" << none << false
        << true << true;
    QTest::newRow("nothing to print") << quietKit({{"printColor", "#123456"}, {"printPanel", "Dark"}}) << none << none
                                      << none << false << false << false;
}

void TestRiderJersey::prints()
{
    QFETCH(RiderKit, kit);
    QFETCH(QString, backText);
    QFETCH(QString, chestText);
    QFETCH(QString, number);
    QFETCH(bool, logo);
    QFETCH(bool, backPanel);
    QFETCH(bool, chestPanel);
    const WorldMesh mesh = jerseyOf(kit);
    QCOMPARE(meshFault(mesh), QString());

    // The print's ink: text, number and logo quads, each run of up to five cells one quad.
    const bool printsNumberOrLogo = !number.isNull() || logo;
    auto expectedInk = [&](const QString &text, bool side) {
        if (!side)
            return 0;
        int n = text.isNull() ? 0 : quadVertices(KitDecal::printedText(text));
        if (!number.isNull())
            n += quadVertices(KitDecal::printedText(number));
        if (logo)
            n += quadVertices(KitDecal::fromText(kit.design->value(QStringLiteral("jerseyLogo"))));
        return n;
    };
    const QString placement = kit.design->value(QStringLiteral("printPlacement"));
    const bool backSide = placement != u"Chest" && (!backText.isNull() || printsNumberOrLogo);
    const bool chestSide = placement != u"Back" && (!chestText.isNull() || printsNumberOrLogo);
    const auto [back, front] = backAndFront(mesh, print);
    QCOMPARE(back, expectedInk(backText, backSide));
    QCOMPARE(front, expectedInk(chestText, chestSide));
    QVERIFY(!backText.isNull() ? back > 0 : true);

    // Backing panels in the print's contrast colour (pearl for this dark print), with an
    // accent strip along their bottom.
    const auto [backPearl, frontPearl] = backAndFront(mesh, pearl);
    QCOMPARE(backPearl > 0, backPanel);
    QCOMPARE(frontPearl > 0, chestPanel);
    const auto [backAccent, frontAccent] = backAndFront(mesh, accent);
    QCOMPARE(backAccent > 0, backPanel);
    QCOMPARE(frontAccent > 0, chestPanel);
    if (backPanel && !backText.isNull() && !number.isNull()) {
        // Name and number: the panel spans 278 to 552 mm.
        const RiderMesh rider(kit, RiderBody::standard());
        const auto rings = rider.torsoTable();
        const auto [lo, hi] = heightRange(mesh, pearl);
        QVERIFY(std::abs(lo - rider.pointOnRings(rings, 0, 278, 8).y) < 2e-3f);
        QVERIFY(std::abs(hi - rider.pointOnRings(rings, 0, 552, 8).y) < 2e-3f);
    }
}

void TestRiderJersey::logoOutline()
{
    const KitDecal cross = KitDecal::fromText(u"Cross");
    const KitDecal outline = grownDecal(cross);
    // Logo alone without a panel key: an outline in the contrast colour under the logo, no panel.
    const WorldMesh outlined = jerseyOf(quietKit({{"printColor", "#123456"}, {"jerseyLogo", "Cross"}}));
    QCOMPARE(countOf(outlined, print), 2 * quadVertices(cross));
    QCOMPARE(countOf(outlined, pearl), 2 * quadVertices(outline));
    QCOMPARE(countOf(outlined, accent), 0);
    // With "None" neither outline nor panel; with "Light" a pearl panel and an ink print.
    const WorldMesh bare = jerseyOf(quietKit({{"printColor", "#123456"}, {"jerseyLogo", "Cross"}, {"printPanel", "None"}}));
    QCOMPARE(countOf(bare, pearl), 0);
    QCOMPARE(countOf(bare, print), 2 * quadVertices(cross));
    const WorldMesh light = jerseyOf(quietKit({{"jerseyLogo", "Cross"}, {"printPanel", "Light"}}));
    QCOMPARE(countOf(light, ink), 2 * quadVertices(cross));
    QVERIFY(countOf(light, pearl) > 0);
    QVERIFY(countOf(light, accent) > 0);
    // The default print colour on a dark panel is pearl.
    const WorldMesh dark = jerseyOf(quietKit({{"jerseyNumber", "5"}, {"printPanel", "Dark"}}));
    QCOMPARE(countOf(dark, pearl), 2 * quadVertices(KitDecal::printedText(u"5")));
    QVERIFY(countOf(dark, ink) > 0);
}

void TestRiderJersey::decalRowsRunDownward()
{
    const RiderMesh rider(RiderKit{}, RiderBody::standard());
    const auto rings = rider.torsoTable();
    // A decal whose only ink is the top row lands above the centre height; the left column
    // (on the back, seen from behind) lies towards -x.
    KitDecal top;
    for (int c = 0; c < 32; ++c)
        top.pixels[std::size_t(c)] = true;
    WorldMesh m;
    rider.stampDecal(top, m, 1, rings, 0, 400, 0.172f, 0.152f, {0, 0, 1}, 0);
    QCOMPARE(int(m.size()), 7 * 6); // 32 cells: six runs of five and one of two
    const float centre = rider.pointOnRings(rings, 0, 400, 11).y;
    for (const WorldVertex &v : m.vertices)
        QVERIFY(v.y > centre);
    KitDecal left;
    for (int r = 0; r < 32; ++r)
        left.pixels[std::size_t(r * 32)] = true;
    WorldMesh l;
    rider.stampDecal(left, l, 1, rings, 0, 400, 0.172f, 0.152f, {0, 0, 1}, 0);
    for (const WorldVertex &v : l.vertices)
        QVERIFY(v.x < 0);
    // On the chest, the same left column lies towards +x, so the print reads from the front.
    WorldMesh c;
    rider.stampDecal(left, c, 1, rings, 0, 400, 0.172f, 0.152f, {0, 0, -1}, pi);
    for (const WorldVertex &v : c.vertices)
        QVERIFY(v.x > 0);
    // A decal of width 0 stamps nothing.
    KitDecal empty;
    empty.width = 0;
    empty.pixels.clear();
    WorldMesh e;
    rider.stampDecal(empty, e, 1, rings, 0, 400, 0.2f, 0.2f, {0, 0, 1}, 0);
    rider.appendRiderQuads(empty, e, 1, rings, 0.2f, 0.2f, {0, 0, 1}, 0, 400);
    QCOMPARE(int(e.size()), 0);
}

void TestRiderJersey::wholeTorsoIsSound_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<int>("build");
    const char *patterns[] = {"Divide", "Prism", "Pulse", "Raceway", "Sunrise", "Dots"};
    int i = 0;
    for (const char *p : patterns) {
        RiderKit kit = kitWith({{"jerseyPattern", p}, {"sideStyle", i % 2 ? "Ribs" : "Panels"},
                                {"collarStyle", i % 3 == 0 ? "High" : "V-neck"}, {"jerseyName", "ÅSA ØSTBERG"},
                                {"jerseyNumber", "23"}, {"jerseyLogo", "Sun"}, {"zipStyle", "Quarter"}});
        kit.build = RiderKit::Build(i % 3);
        QTest::newRow(p) << kit << i % 3;
        ++i;
    }
    for (int p = 0; p < 6; ++p) {
        RiderKit kit;
        kit.pattern = RiderKit::Pattern(p);
        kit.jersey = RiderKit::Finish(p * 2);
        QTest::newRow(qPrintable(QStringLiteral("kit pattern %1").arg(p))) << kit << p % 3;
    }
}

void TestRiderJersey::wholeTorsoIsSound()
{
    QFETCH(RiderKit, kit);
    QFETCH(int, build);
    const RiderBody body = build == 0 ? RiderBody::standard() : RiderBody::make(150 + 30 * build, 50 + 40 * build, 30);
    const RiderMesh rider(kit, body);
    WorldMesh mesh;
    rider.addTorso(mesh);
    QCOMPARE(meshFault(mesh), QString());
    QCOMPARE(jointsOf(mesh), (std::set<int>{5, 26}));
    QCOMPARE(mesh.joint, std::int8_t(5));
    // Built twice, the same vertices.
    WorldMesh again;
    RiderMesh(kit, body).addTorso(again);
    QVERIFY(again.vertices == mesh.vertices);
}

QTEST_MAIN(TestRiderJersey)
#include "tst_riderjersey.moc"
