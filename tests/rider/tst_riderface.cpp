/*
 * Builds single parts of the rider's face and checks their geometry vertex by vertex. The Face
 * helper holds a RiderMesh and the matching FaceProfile, and each of its part functions fills a
 * new mesh bound to joint 15, so a part can be examined without the rest of the rider. Tests find
 * features by exact colour word and then measure the extent of those vertices in metres. Expected
 * triangle counts follow from the strips and bands of each part, so a change of tessellation has
 * to be carried into the tables here.
 */
#include "rider/MeshChecks.h"
#include "rider/RiderMesh.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace pm;
using pm::test::coloursOf;
using pm::test::jointsOf;
using pm::test::kitWith;
using pm::test::meshFault;

namespace {

// Handed to addBeard and addEye as the hair colour. The brow tests select vertices by exactly this
// word and count them, so it must not equal any other colour used in an eye.
constexpr std::uint32_t hairColour = 0x352331;

// The profile has to be built from the same kit, mass and softness as the mesh, because the add
// functions take its rows, span and brow as arguments. With a different body the parts would not
// fit the face they are laid on.
struct Face
{
    RiderMesh rider;
    FaceProfile profile;

    explicit Face(const RiderKit &kit, const RiderBody &body = RiderBody::standard())
        : rider(kit, body), profile(FaceProfile::forKit(kit, body.mass, body.softness))
    {
    }
    // The mouth and the freckles both receive this colour, and the freckle test mixes it with the
    // skin once more to get its expected shade.
    std::uint32_t lip() const { return RiderMesh::mixColor(rider.skinColor(), 0x621C28, 0.54f); }
    WorldMesh mouth() const
    {
        // The joint is set before any geometry is added, since the vertices take their joint from
        // the mesh. The tests confirm that nothing else than 15 comes out.
        WorldMesh m;
        m.joint = 15;
        rider.addMouth(m, profile.rows, lip(), profile.span, profile.brow);
        return m;
    }
    WorldMesh beard(const QString &style, std::uint32_t colour = hairColour) const
    {
        WorldMesh m;
        m.joint = 15;
        rider.addBeard(m, profile.rows, style, colour, profile.span, profile.brow);
        return m;
    }
    WorldMesh freckles(float s) const
    {
        WorldMesh m;
        m.joint = 15;
        rider.addFreckles(m, profile.rows, s, lip(), profile.span, profile.brow);
        return m;
    }
    WorldMesh eye(float s) const
    {
        WorldMesh m;
        m.joint = 15;
        rider.addEye(m, profile.rows, hairColour, profile.span, profile.brow, s);
        return m;
    }
};

bool isBlink(const WorldVertex &v)
{
    // The whole marker is compared and not just tested for a non-zero result, because the top byte
    // also carries material codes that may share some of its bits.
    return (v.rgb & RiderMesh::blinkMarker) == RiderMesh::blinkMarker;
}

// Vertices of one colour word.
std::vector<WorldVertex> withColour(const WorldMesh &m, std::uint32_t colour)
{
    // Compares the full word including the top byte, so a vertex with a material code or the blink
    // marker is found only if the caller includes those bits. The mesh order is kept, which
    // eyeHighlight relies on to read the first vertex of a disc.
    std::vector<WorldVertex> out;
    for (const WorldVertex &v : m.vertices)
        if (v.rgb == colour)
            out.push_back(v);
    return out;
}

float minY(const std::vector<WorldVertex> &vs)
{
    // An empty list returns this start value, and maxY returns its negative. A height computed
    // from both is then hugely negative and fails the check instead of passing by accident.
    float y = 1e9f;
    for (const auto &v : vs)
        y = std::min(y, v.y);
    return y;
}

float maxY(const std::vector<WorldVertex> &vs)
{
    float y = -1e9f;
    for (const auto &v : vs)
        y = std::max(y, v.y);
    return y;
}

bool near(float a, float b, float tolerance = 2e-6f)
{
    // The default of 2e-6 is 0.002 mm in the metres of the mesh, well below the tenths of a
    // millimetre that separate the expected positions.
    return std::abs(a - b) <= tolerance;
}

} // namespace

class TestRiderFace : public QObject
{
    Q_OBJECT
private slots:
    void mouth_data();
    void mouth();
    void grinShowsTeeth();
    void beard_data();
    void beard();
    void moustacheDroop_data();
    void moustacheDroop();
    void beardShapes();
    void freckles_data();
    void freckles();
    void eye_data();
    void eye();
    void eyeTilt_data();
    void eyeTilt();
    void eyeHighlight();
    void blinkVertex();
    void browTapers();
};

void TestRiderFace::mouth_data()
{
    // halfWidth and lift are in millimetres. The count is 16 × 5 × 2 × 3 = 480 vertices for closed
    // lips. Grin adds a sixth band of 32 triangles, of which the two at the corners collapse, so
    // 30 × 3 = 90 more make 570.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<float>("halfWidth");
    QTest::addColumn<float>("lift");
    QTest::addColumn<int>("vertices");
    // 16 strips of 5 bands of 2 triangles; the open mouth adds the teeth band, whose corner
    // triangles vanish where the lips meet.
    QTest::newRow("neutral") << QString() << 23.8f << 1.8f << 480;
    QTest::newRow("unknown") << QStringLiteral("Bored") << 23.8f << 1.8f << 480;
    QTest::newRow("smile") << QStringLiteral("Smile") << 26.5f << 5.9f << 480;
    QTest::newRow("focused") << QStringLiteral("Focused") << 23.8f << -1.8f << 480;
    QTest::newRow("grin") << QStringLiteral("Grin") << 29.f << 6.8f << 570;
}

void TestRiderFace::mouth()
{
    QFETCH(QString, expression);
    QFETCH(float, halfWidth);
    QFETCH(float, lift);
    QFETCH(int, vertices);
    RiderKit kit = kitWith({});
    if (!expression.isEmpty())
        kit.design->insert(QStringLiteral("expression"), expression);
    const Face face(kit);
    const WorldMesh m = face.mouth();
    QCOMPARE(int(m.size()), vertices);
    QCOMPARE(meshFault(m), QString());
    QCOMPARE(jointsOf(m), std::set<int>{15});
    // The corners sit at ±W, lifted by K above the mouth line; the lowest corner point is
    // the edge row 1.1 mm under it.
    float maxX = 0;
    // The widest x is measured first and then used to pick the corner vertices, so the selection
    // below cannot be empty. For a smile the lowest of them lies at 5.9 - 64.5 - 1.1 = -59.7 mm.
    for (const auto &v : m.vertices)
        maxX = std::max(maxX, std::abs(v.x));
    QVERIFY2(near(maxX, halfWidth * 0.001f), qPrintable(QString::number(maxX)));
    std::vector<WorldVertex> corner;
    for (const auto &v : m.vertices)
        if (near(std::abs(v.x), maxX))
            corner.push_back(v);
    QVERIFY(near(minY(corner), (lift - 64.5f - 1.1f) * 0.001f));
    // The lips have no material code.
    for (const auto &v : m.vertices)
        QCOMPARE(v.rgb >> 24, 0u);
}

void TestRiderFace::grinShowsTeeth()
{
    const Face grin(kitWith({{"expression", "Grin"}}));
    const auto teeth = withColour(grin.mouth(), 0xFFFCF1);
    QVERIFY(!teeth.empty());
    // In the middle the teeth show over 7.4 mm, from the lower to the upper lip edge.
    std::vector<WorldVertex> middle;
    // Only vertices at x = 0 count, because the teeth band narrows toward the corners and its full
    // height exists just in the middle.
    for (const auto &v : teeth)
        if (near(v.x, 0))
            middle.push_back(v);
    QVERIFY(near(maxY(middle) - minY(middle), 0.0074f, 1e-6f));
    QVERIFY(withColour(Face(kitWith({{"expression", "Smile"}})).mouth(), 0xFFFCF1).empty());
}

void TestRiderFace::beard_data()
{
    // In vertices the moustache is 2 × 8 × 3 × 2 × 3 = 288. Stubble has 5 points per chin column
    // and so 26 × 4 × 2 × 3 = 624, the other styles have 9 points and 26 × 8 × 2 × 3 = 1248. The
    // caps add 2 × 7 × 3 = 42.
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("vertices");
    QTest::addColumn<bool>("caps");
    // Moustache 2 sides × 8 strips × 3 bands × 2 triangles; chin 26 strips × (points − 1) × 2;
    // side caps 2 × 7.
    QTest::newRow("moustache") << QStringLiteral("Moustache") << 288 << false;
    QTest::newRow("stubble") << QStringLiteral("Stubble") << 288 + 624 << false;
    QTest::newRow("full") << QStringLiteral("Full") << 288 + 1248 + 42 << true;
    QTest::newRow("goatee") << QStringLiteral("Goatee") << 288 + 1248 + 42 << true;
    QTest::newRow("long") << QStringLiteral("Long") << 288 + 1248 + 42 << true;
    QTest::newRow("unknown style draws a full beard") << QStringLiteral("Viking") << 288 + 1248 + 42 << true;
    QTest::newRow("empty style draws a full beard") << QString() << 288 + 1248 + 42 << true;
}

void TestRiderFace::beard()
{
    QFETCH(QString, style);
    QFETCH(int, vertices);
    QFETCH(bool, caps);
    const Face face(kitWith({}));
    // Differs from hairColour on purpose of the check: the shades below can only match if the
    // colour argument itself is used.
    const std::uint32_t colour = 0x6A4020;
    const WorldMesh m = face.beard(style, colour);
    QCOMPARE(int(m.size()), vertices);
    QCOMPARE(meshFault(m), QString());
    QCOMPARE(jointsOf(m), std::set<int>{15});
    // Stubble lets the skin show through by mixing the hair colour with it first. The dark and
    // light shades are then derived from that mix and not from the pure hair colour, so the order
    // of the two steps matters.
    const bool stubble = style == u"Stubble";
    const std::uint32_t base = stubble ? RiderMesh::mixColor(face.rider.skinColor(), colour, 0.44f) : colour;
    const std::uint32_t dark = RiderMesh::mixColor(base, 0x101729, 0.24f);
    const std::uint32_t light = RiderMesh::mixColor(base, 0xFFFCF1, 0.1f);
    // The sets must be equal, so this fails both when a shade is missing and when a fourth one
    // slips in.
    QCOMPARE(coloursOf(m), (std::set<std::uint32_t>{base, dark, light}));
    if (caps) {
        // The side caps come last: seven dark triangles on each side, facing out of that side.
        for (int i = 0; i < 42; ++i) {
            // Counts from the end of the mesh, which makes the order of drawing part of the
            // contract: the caps are added last, the 21 vertices of the -x side before those of
            // the +x side. A normal component of 0 is accepted because normals are stored as small
            // integers.
            const WorldVertex &v = m.vertices[m.size() - 42 + std::size_t(i)];
            const float s = i < 21 ? -1.f : 1.f;
            QCOMPARE(v.rgb, dark);
            QVERIFY(v.x * s > 0);
            QVERIFY(v.normal[0] * s >= 0);
        }
    }
}

void TestRiderFace::moustacheDroop_data()
{
    // Droop is the distance in millimetres from -54.7 down to the moustache ends. Smile and Grin
    // share the smaller value, so the ends rise with the corners of the mouth; Focused changes the
    // mouth but not the moustache.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<float>("droop");
    QTest::newRow("neutral") << QString() << 8.f;
    QTest::newRow("focused") << QStringLiteral("Focused") << 8.f;
    QTest::newRow("grin") << QStringLiteral("Grin") << 2.8f;
    QTest::newRow("smile") << QStringLiteral("Smile") << 2.8f;
}

void TestRiderFace::moustacheDroop()
{
    QFETCH(QString, expression);
    QFETCH(float, droop);
    RiderKit kit = kitWith({});
    if (!expression.isEmpty())
        kit.design->insert(QStringLiteral("expression"), expression);
    const WorldMesh m = Face(kit).beard(QStringLiteral("Moustache"));
    // The ends, 30 mm out, close to a point at the centre line's height.
    int ends = 0;
    // The neutral ends lie at -54.7 - 8 = -62.7 mm and the smiling ones at -57.5 mm. Every vertex
    // at that distance must agree, as the strip closes to a point there, and the counter makes
    // sure the loop has found some.
    for (const auto &v : m.vertices) {
        if (near(std::abs(v.x), 0.030f)) {
            ++ends;
            QVERIFY(near(v.y, (-54.7f - droop) * 0.001f));
        }
    }
    QVERIFY(ends > 0);
}

void TestRiderFace::beardShapes()
{
    const Face face(kitWith({}));
    // Returns the greatest distance from the middle and the lowest height. Starting both at 0 is
    // enough, since the beard lies below the origin of the head. The moustache is included but
    // ends at 30 mm, so wider values come from the chin part.
    auto extent = [](const WorldMesh &m) {
        float x = 0, y = 0;
        for (const auto &v : m.vertices) {
            x = std::max(x, std::abs(v.x));
            y = std::min(y, v.y);
        }
        return std::pair{x, y};
    };
    const auto full = extent(face.beard(QStringLiteral("Full")));
    const auto goatee = extent(face.beard(QStringLiteral("Goatee")));
    const auto longBeard = extent(face.beard(QStringLiteral("Long")));
    // A full beard reaches up the sides of the jaw, a goatee stays on the chin, a long beard
    // hangs lower.
    QVERIFY(full.first > 0.06f);
    QVERIFY(goatee.first < 0.045f);
    QVERIFY(longBeard.second < full.second - 0.02f);
    // Odd columns drop their tufts a millimetre lower.
    const auto even = RiderMesh::beardColumn(2, false, false, face.profile.rows, false, 1, 0);
    const auto odd = RiderMesh::beardColumn(3, false, false, face.profile.rows, false, 1, 0);
    QCOMPARE(int(even.size()), 9);
    QCOMPARE(int(RiderMesh::beardColumn(3, false, true, face.profile.rows, false, 1, 0).size()), 5);
    // The column index divided by 13 is the distance from the middle as a share of the half width,
    // matching 26 strips over both halves. For column 2 the square is 0.024, which lifts the point
    // by 0.33 mm from -118 mm.
    const float u2 = 2.f / 13, u3 = 3.f / 13;
    QVERIFY(near(even[6].y, -0.118f + u2 * u2 * 0.014f));
    QVERIFY(near(odd[6].y, -0.118f + u3 * u3 * 0.014f + 0.001f));
}

void TestRiderFace::freckles_data()
{
    // Only the exact value Dense gives 22 freckles. An empty or unknown value, including a wrong
    // case, falls back to the light pattern of 9.
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("count");
    QTest::newRow("light") << QStringLiteral("Light") << 9;
    QTest::newRow("empty value") << QString() << 9;
    QTest::newRow("unknown value") << QStringLiteral("dense") << 9;
    QTest::newRow("dense") << QStringLiteral("Dense") << 22;
}

void TestRiderFace::freckles()
{
    QFETCH(QString, value);
    QFETCH(int, count);
    RiderKit kit = kitWith({});
    kit.design->insert(QStringLiteral("freckles"), value);
    const Face face(kit);
    const WorldMesh left = face.freckles(-1), right = face.freckles(1);
    // A pentagon of five triangles per freckle.
    QCOMPARE(int(left.size()), count * 15);
    QCOMPARE(int(right.size()), count * 15);
    QCOMPARE(meshFault(left), QString());
    QCOMPARE(coloursOf(left), std::set<std::uint32_t>{RiderMesh::mixColor(face.rider.skinColor(), face.lip(), 0.8f)});
    // Across the cheeks below the eyes, on the side's own half of the face.
    for (const auto &v : left.vertices) {
        // The limits are in metres and apply to every corner of a freckle, not just its centre:
        // 18.6 to 58.4 mm from the middle and 19.6 to 40.4 mm below the origin.
        QVERIFY(v.x < -0.0186f && v.x > -0.0584f);
        QVERIFY(v.y > -0.0404f && v.y < -0.0196f);
    }
    for (const auto &v : right.vertices)
        QVERIFY(v.x > 0.0186f && v.x < 0.0584f);
    // Identical at every build; the sides are not mirror images.
    const WorldMesh again = face.freckles(-1);
    // Compares raw bytes, so positions, normals, colours and joints all have to repeat. A pattern
    // drawn from a random or time-based seed would make the freckles jump each time the mesh is
    // rebuilt.
    QVERIFY(std::memcmp(left.vertices.data(), again.vertices.data(), left.size() * sizeof(WorldVertex)) == 0);
    // Compares the vertices pair by pair, which works because both sides were checked to have the
    // same size. One pair off by more than 0.1 mm is enough to count as not mirrored.
    bool mirrored = true;
    for (std::size_t i = 0; i < left.size(); ++i)
        mirrored = mirrored && near(left.vertices[i].x, -right.vertices[i].x, 1e-4f);
    QVERIFY(!mirrored);
}

void TestRiderFace::eye_data()
{
    // Opening is in millimetres. Focused narrows the eye to 4.8 only when the style leaves the
    // opening alone: Upturned keeps the narrowing, while Open sets 7.25 and wins over the
    // expression.
    QTest::addColumn<QString>("eyeStyle");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<float>("opening");
    QTest::newRow("standard") << QString() << QString() << 5.65f;
    QTest::newRow("focused") << QString() << QStringLiteral("Focused") << 4.8f;
    QTest::newRow("upturned focused") << QStringLiteral("Upturned") << QStringLiteral("Focused") << 4.8f;
    QTest::newRow("upturned") << QStringLiteral("Upturned") << QString() << 5.65f;
    QTest::newRow("open focused") << QStringLiteral("Open") << QStringLiteral("Focused") << 7.25f;
    QTest::newRow("narrow") << QStringLiteral("Narrow") << QString() << 4.4f;
}

void TestRiderFace::eye()
{
    QFETCH(QString, eyeStyle);
    QFETCH(QString, expression);
    QFETCH(float, opening);
    RiderKit kit = kitWith({{"eyeColor", "#2080C0"}});
    if (!eyeStyle.isEmpty())
        kit.design->insert(QStringLiteral("eyeStyle"), eyeStyle);
    if (!expression.isEmpty())
        kit.design->insert(QStringLiteral("expression"), expression);
    const Face face(kit);
    const WorldMesh m = face.eye(1);
    QCOMPARE(meshFault(m), QString());
    QCOMPARE(jointsOf(m), std::set<int>{15});
    // The sclera at the middle column spans the lower lid up to 1.6 mm under the upper one.
    std::vector<WorldVertex> middle;
    // The middle column lies at 32 mm, halfway between the corners at 16.3 and 47.7 mm. For the
    // standard opening the sclera there measures 1.78 × 5.65 - 1.6 = 8.46 mm, for Narrow 6.23 mm.
    for (const auto &v : withColour(m, 0xECE1CF))
        if (near(v.x, 0.032f))
            middle.push_back(v);
    QVERIFY(!middle.empty());
    QVERIFY2(near(maxY(middle) - minY(middle), (1.78f * opening - 1.6f) * 0.001f, 1e-6f),
             qPrintable(QString::number(maxY(middle) - minY(middle))));
    // The upper lid: 14 strips × 2 bands × 6 blink vertices, all facing out of the face.
    int blink = 0;
    for (const auto &v : m.vertices) {
        if (isBlink(v)) {
            ++blink;
            // Blink vertices keep the lid motion in the first two normal components, so the third
            // one is the same constant on all of them. -126 points along -z, out of the face.
            QCOMPARE(v.normal[2], std::int8_t(-126));
        }
    }
    QCOMPARE(blink, 168);
    QVERIFY(!withColour(m, 0x2080C0).empty()); // the custom iris
    QVERIFY(!withColour(m, 0x100F19).empty()); // pupil
}

void TestRiderFace::eyeTilt_data()
{
    // Tilt is the height in millimetres by which the outer corner is raised and the inner one
    // lowered around -4.7. The standard eye has corners at -5.6 and -3.8 mm, the upturned one at
    // -7.9 and -1.5 mm.
    QTest::addColumn<QString>("eyeStyle");
    QTest::addColumn<float>("tilt");
    QTest::newRow("standard") << QString() << 0.9f;
    QTest::newRow("open") << QStringLiteral("Open") << 0.9f;
    QTest::newRow("upturned") << QStringLiteral("Upturned") << 3.2f;
}

void TestRiderFace::eyeTilt()
{
    QFETCH(QString, eyeStyle);
    QFETCH(float, tilt);
    RiderKit kit = kitWith({});
    if (!eyeStyle.isEmpty())
        kit.design->insert(QStringLiteral("eyeStyle"), eyeStyle);
    // Multiplying by s mirrors the expected x while the heights stay the same. A tilt applied
    // along x without the side would turn one eye the wrong way and fail here.
    for (float s : {-1.f, 1.f}) {
        const WorldMesh m = Face(kit).eye(s);
        // Both lids meet at the corners: 16.3 mm (inner) and 47.7 mm (outer) from the middle,
        // at e·n − 4.7.
        const auto lash = withColour(m, RiderMesh::mixColor(0x101729, hairColour, 0.27f) | RiderMesh::blinkMarker);
        std::vector<WorldVertex> inner, outer;
        for (const auto &v : lash) {
            if (near(v.x, s * 0.0163f, 1e-5f))
                inner.push_back(v);
            if (near(v.x, s * 0.0477f, 1e-5f))
                outer.push_back(v);
        }
        QVERIFY(!inner.empty() && !outer.empty());
        QVERIFY(near(minY(inner), (-tilt - 4.7f) * 0.001f));
        QVERIFY(near(minY(outer), (tilt - 4.7f) * 0.001f));
    }
}

void TestRiderFace::eyeHighlight()
{
    // The highlight sits 2.2 mm toward +x of the iris centre on both eyes.
    const Face face(kitWith({{"glasses", "None"}}));
    for (float s : {-1.f, 1.f}) {
        // The offset has the same sign on both sides, as if one light hit both eyes. With the iris
        // centres at ±31.15 mm the highlights lie at 33.35 and -28.95 mm, so they are not mirror
        // images.
        const WorldMesh m = face.eye(s);
        const auto iris = withColour(m, 0x47716A);
        const auto highlight = withColour(m, 0xFFFCF1);
        QCOMPARE(int(highlight.size()) % 3, 0);
        QVERIFY(!iris.empty() && !highlight.empty());
        // Each fan triangle starts at the disc's centre.
        QVERIFY(near(highlight[0].x - iris[0].x, 0.0022f, 1e-6f));
        QVERIFY(near(iris[0].x, s * 0.03115f, 1e-6f));
    }
}

void TestRiderFace::blinkVertex()
{
    // At full blink the lid edge moves to 0.7 mm under and 0.4 mm in front of the lower lid.
    const std::vector<Float3> column{{0, 0, 0},        {0.03f, -0.010f, -0.100f}, {0, 0, 0},
                                     {0.03f, -0.001f, -0.101f}, {0, 0, 0}, {0.03f, 0.003f, -0.1f}};
    // Point 1 of the column is the lower lid and point 3 the edge of the upper one. In y the edge
    // moves from -1 to -10.7 mm, a step of -9.7 mm, stored as 126 × -9.7 / 16 = -76 after
    // truncation. In z the step is 0.6 mm, stored as 4.
    const WorldVertex v = RiderMesh::blinkVertex(column, 3, 0x40112233);
    // The marker is added to the top byte and keeps what was there: 0x40 becomes 0x4C and the
    // colour below is untouched.
    QCOMPARE(v.rgb, 0x4C112233u);
    QCOMPARE(int(v.joint), 15);
    QVERIFY(near(v.z, -0.101f - 0.0018f));
    QCOMPARE(int(v.normal[0]), int(std::trunc(126 * (-0.009f - 0.0007f) / 0.016f)));
    QCOMPARE(int(v.normal[1]), int(std::trunc(126 * (0.001f - 0.0004f) / 0.016f)));
    QCOMPARE(int(v.normal[2]), -126);
    // The top of the lid skin stays.
    const WorldVertex top = RiderMesh::blinkVertex(column, 5, 0x112233);
    // Point 5 is where the lid meets the skin above the eye. Any motion there would tear the lid
    // off the face, so both components must be exactly 0.
    QCOMPARE(int(top.normal[0]), 0);
    QCOMPARE(int(top.normal[1]), 0);
    // The motion is limited to 16 mm per axis.
    const std::vector<Float3> far{{0, 0, 0}, {0, -1, 1}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // The lower lid is a metre away in both axes, far beyond what a signed byte can hold at this
    // scale. Without the limit the conversion would overflow; with it the values stay at -126 and
    // 126 and keep their direction.
    const WorldVertex clamped = RiderMesh::blinkVertex(far, 4, 0);
    QCOMPARE(int(clamped.normal[0]), -126);
    QCOMPARE(int(clamped.normal[1]), 126);
}

void TestRiderFace::browTapers()
{
    // The empty string serves as the standard brow. All four styles share the strip layout and the
    // end point and differ only in the shape between.
    for (const char *style : {"", "Slim", "Thick", "Arched"}) {
        const WorldMesh m = Face(kitWith({{"browStyle", style}})).eye(1);
        const auto brow = withColour(m, hairColour);
        // One band of 14 strips, each with two triangles, makes 84 vertices. The exact count also
        // shows that no other part of the eye uses the plain hair colour.
        QCOMPARE(int(brow.size()), 14 * 6);
        // The outer end, 54 mm out, narrows to one height.
        float outer = 0;
        for (const auto &v : brow)
            outer = std::max(outer, v.x);
        QVERIFY(near(outer, 0.054f, 1e-6f));
        // Collects the vertices at the outermost x. Top and bottom edge have to meet there within
        // 0.0001 mm, so the brow ends in a point and not in a blunt edge.
        std::vector<WorldVertex> end;
        for (const auto &v : brow)
            if (near(v.x, outer, 1e-6f))
                end.push_back(v);
        QVERIFY(end.size() >= 3);
        QVERIFY(near(minY(end), maxY(end), 1e-7f));
    }
    // The styles are compared by the highest point of the brow alone. Arched must clear the
    // standard brow by more than 2 mm, while for Thick and Slim only the direction is fixed.
    auto top = [](const char *style) {
        return maxY(withColour(Face(kitWith({{"browStyle", style}})).eye(1), hairColour));
    };
    QVERIFY(top("Arched") > top("") + 0.002f);
    QVERIFY(top("Thick") > top(""));
    QVERIFY(top("Slim") < top(""));
}

QTEST_GUILESS_MAIN(TestRiderFace)
#include "tst_riderface.moc"
