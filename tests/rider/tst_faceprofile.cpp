/*
 * Exercises FaceProfile as the path from kit to skin point. forKit turns a kit, a mass and a
 * softness into 22 rows ordered by height plus a nose span and a brow value, sample interpolates
 * those rows, and facePoint and surfacePoint place points on the resulting section, with relief
 * added on the front. Table values, heights and offsets are in millimetres, while returned points
 * are in metres with the face looking toward -z. The early tests pin the table itself, and the
 * later ones take expected positions from it, so a changed row usually shows up in several tests
 * at once.
 */
#include "rider/FaceProfile.h"
#include "rider/MeshChecks.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace pm;
using pm::test::kitWith;

namespace {

// A NaN on either side makes the comparison false, so a broken value fails the check. The default
// of 1e-5 suits points in metres, where it is 0.01 mm; row widths in millimetres pass 1e-4
// instead, since float rounding grows with the value.
bool near(float a, float b, float tolerance = 1e-5f)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

// Qt Test pairs each slot with the slot of the same name plus _data and runs it once per row of
// that table. Renaming one of a pair breaks the link, and the QFETCH calls then find no data.
class TestFaceProfile : public QObject
{
    Q_OBJECT
private slots:
    void shape_data();
    void shape();
    void nose_data();
    void nose();
    void brow();
    void rowsAreOrdered();
    void sample_data();
    void sample();
    void noseTip_data();
    void noseTip();
    void surfaceFollowsSection();
    void focusedBrowStandsOut();
    void reliefOnlyOnTheFront();
};

// The last three columns are factors on groups of row widths: chin for rows 1 and 2, lower for
// rows 3 to 6, upper for rows 7 to 12. An unknown shape or a kit without a design has to give the
// standard factors.
void TestFaceProfile::shape_data()
{
    QTest::addColumn<RiderKit>("kit");
    QTest::addColumn<float>("mass");
    QTest::addColumn<float>("softness");
    QTest::addColumn<float>("chin");
    QTest::addColumn<float>("lower");
    QTest::addColumn<float>("upper");
    QTest::newRow("standard") << kitWith({}) << 0.f << 0.f << 0.92f << 0.94f << 1.0f;
    QTest::newRow("no design") << RiderKit{} << 0.f << 0.f << 0.92f << 0.94f << 1.0f;
    QTest::newRow("unknown shape") << kitWith({{"faceShape", "round"}}) << 0.f << 0.f << 0.92f << 0.94f << 1.0f;
    // Mass 1 and softness 1 make a fullness of 0.45 + 0.55 = 1. The lower factor takes the whole
    // 0.085 and ends at 1.105, while the upper one stops at its cap of 1.075. The chin factor
    // ignores fullness.
    QTest::newRow("round full: upper capped") << kitWith({{"faceShape", "Round"}}) << 1.f << 1.f << 0.92f
                                              << 1.02f + 0.085f << 1.075f;
    // Fullness is -1 here, so the same steps are subtracted in full: 0.775 is 0.86 - 0.085 and
    // 0.899 is 0.95 - 0.051. Neither result is clamped from below.
    QTest::newRow("oval lean: no lower bound") << kitWith({{"faceShape", "Oval"}}) << -1.f << -1.f << 0.83f
                                               << 0.775f << 0.899f;
    QTest::newRow("angular") << kitWith({{"faceShape", "Angular"}}) << 0.f << 0.f << 1.09f << 1.065f << 1.0f;
    // Fullness weighs mass 0.45 and softness 0.55.
    QTest::newRow("soft only") << kitWith({}) << 0.f << 1.f << 0.92f << 0.94f + 0.085f * 0.55f
                               << 1.0f + 0.051f * 0.55f;
    QTest::newRow("heavy only") << kitWith({}) << 1.f << 0.f << 0.92f << 0.94f + 0.085f * 0.45f
                                << 1.0f + 0.051f * 0.45f;
}

void TestFaceProfile::shape()
{
    QFETCH(RiderKit, kit);
    QFETCH(float, mass);
    QFETCH(float, softness);
    QFETCH(float, chin);
    QFETCH(float, lower);
    QFETCH(float, upper);
    const FaceProfile p = FaceProfile::forKit(kit, mass, softness);
    QCOMPARE(int(p.rows.size()), FaceProfile::rowCount);
    // The end rows have a fixed width of 4, whatever the shape. Between them the test samples the
    // first and last row of each factor's group, so a factor applied one row too far is caught at
    // the borders 2/3, 6/7 and 12/13.
    QVERIFY(near(p.rows[0].width, 4));
    QVERIFY(near(p.rows[1].width, 22 * chin, 1e-4f));
    QVERIFY(near(p.rows[2].width, 37 * chin, 1e-4f));
    QVERIFY(near(p.rows[3].width, 52 * lower, 1e-4f));
    QVERIFY(near(p.rows[6].width, 68 * lower, 1e-4f));
    QVERIFY(near(p.rows[7].width, 70 * upper, 1e-4f));
    QVERIFY(near(p.rows[12].width, 78 * upper, 1e-4f));
    // The forehead and crown do not change with the face shape.
    QCOMPARE(p.rows[13].width, 78.f);
    QCOMPARE(p.rows[15].width, 77.5f);
    QCOMPARE(p.rows[21].width, 4.f);
}

void TestFaceProfile::nose_data()
{
    QTest::addColumn<QString>("nose");
    QTest::addColumn<float>("shift");
    QTest::addColumn<float>("span");
    QTest::newRow("straight") << QString() << 0.f << 1.f;
    QTest::newRow("unknown") << QStringLiteral("Hooked") << 0.f << 1.f;
    QTest::newRow("petite") << QStringLiteral("Petite") << -5.f << 0.78f;
    QTest::newRow("broad") << QStringLiteral("Broad") << 0.f << 1.27f;
    QTest::newRow("aquiline") << QStringLiteral("Aquiline") << 4.f << 1.f;
}

void TestFaceProfile::nose()
{
    QFETCH(QString, nose);
    QFETCH(float, shift);
    QFETCH(float, span);
    // The kit has to come from kitWith, because the insert below dereferences design and a plain
    // RiderKit has none. The empty string in the table stands for a design without a nose entry.
    RiderKit kit = kitWith({});
    if (!nose.isEmpty())
        kit.design->insert(QStringLiteral("nose"), nose);
    const FaceProfile p = FaceProfile::forKit(kit, 0, 0);
    QCOMPARE(p.span, span);
    // Bridge height of the straight nose for each row, in millimetres. The nose type shifts rows 9
    // to 12 in full and fades out over the next two. Petite, with a shift of -5, gives 24 - 5 = 19
    // at row 10, 12 - 3.4 = 8.6 at row 13 and 8 - 2.2 = 5.8 at row 14. Row 8 at the base keeps its
    // 5.
    const float expected[22] = {0, 0, 0, 0, 0, 0, 0, 0, 5, 16, 24, 21, 16, 12, 8, 5, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 22; ++i) {
        float e = expected[i];
        if (i >= 9 && i <= 12)
            e += shift;
        if (i == 13)
            e += 0.68f * shift;
        if (i == 14)
            e += 0.44f * shift;
        QVERIFY2(near(p.rows[i].bridge, e), qPrintable(QStringLiteral("row %1").arg(i)));
    }
}

void TestFaceProfile::brow()
{
    QCOMPARE(FaceProfile::forKit(kitWith({}), 0, 0).brow, 0.f);
    QCOMPARE(FaceProfile::forKit(kitWith({{"expression", "Focused"}}), 0, 0).brow, 2.f);
    QCOMPARE(FaceProfile::forKit(kitWith({{"expression", "Grin"}}), 0, 0).brow, 0.f);
    // Option values are matched with their case, so the lower-case spelling counts as unknown and
    // leaves the brow flat.
    QCOMPARE(FaceProfile::forKit(kitWith({{"expression", "focused"}}), 0, 0).brow, 0.f);
}

void TestFaceProfile::rowsAreOrdered()
{
    // Uses the narrowest face, since the shape may scale widths but must not touch heights. The
    // heights have to rise strictly: two equal neighbours would leave no distance to interpolate
    // over.
    const FaceProfile p = FaceProfile::forKit(kitWith({{"faceShape", "Oval"}}), -1, -1);
    QCOMPARE(p.rows.front().y, -110.f);
    QCOMPARE(p.rows.back().y, 106.f);
    for (std::size_t i = 1; i < p.rows.size(); ++i)
        QVERIFY(p.rows[i].y > p.rows[i - 1].y);
}

// lo and hi are the rows the result must lie between and t is the share of hi. Equal indices mean
// that one row is taken as it is, either because y hits it or because y lies outside the table and
// is clamped to the nearest end. Height -33 is halfway from row 10 at -37 to row 11, hence t 0.5.
void TestFaceProfile::sample_data()
{
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("lo");
    QTest::addColumn<int>("hi");
    QTest::addColumn<float>("t");
    QTest::newRow("exactly a row") << -37.f << 10 << 10 << 0.f;
    QTest::newRow("first row") << -110.f << 0 << 0 << 0.f;
    QTest::newRow("below the chin") << -300.f << 0 << 0 << 0.f;
    QTest::newRow("above the crown") << 300.f << 21 << 21 << 0.f;
    QTest::newRow("last row") << 106.f << 21 << 21 << 0.f;
    QTest::newRow("between nose rows") << -33.f << 10 << 11 << 0.5f;
    QTest::newRow("quarter up the forehead") << 47.75f << 18 << 19 << 0.25f;
}

void TestFaceProfile::sample()
{
    QFETCH(float, y);
    QFETCH(int, lo);
    QFETCH(int, hi);
    QFETCH(float, t);
    const FaceProfile p = FaceProfile::forKit(kitWith({{"faceShape", "Round"}}), 0.3f, -0.2f);
    const FaceProfile::Row r = p.sample(y);
    // The sampled row carries the height that was asked for even when the other fields are
    // clamped: y = -300 returns row 0's widths and depths but keeps -300.
    QCOMPARE(r.y, y);
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    const FaceProfile::Row &a = p.rows[lo], &b = p.rows[hi];
    QVERIFY(near(r.width, mix(a.width, b.width), 1e-4f));
    QVERIFY(near(r.front, mix(a.front, b.front), 1e-4f));
    QVERIFY(near(r.back, mix(a.back, b.back), 1e-4f));
    QVERIFY(near(r.bridge, mix(a.bridge, b.bridge), 1e-4f));
}

void TestFaceProfile::noseTip_data()
{
    QTest::addColumn<QString>("nose");
    QTest::addColumn<float>("z");
    // Straight in front of the nose tip only the bridge stands out of the face (front 96 mm).
    QTest::newRow("straight") << QString() << -0.120f;
    QTest::newRow("petite") << QStringLiteral("Petite") << -0.115f;
    QTest::newRow("aquiline") << QStringLiteral("Aquiline") << -0.124f;
}

void TestFaceProfile::noseTip()
{
    QFETCH(QString, nose);
    QFETCH(float, z);
    RiderKit kit = kitWith({});
    if (!nose.isEmpty())
        kit.design->insert(QStringLiteral("nose"), nose);
    const FaceProfile p = FaceProfile::forKit(kit, 0, 0);
    // Height -37 is row 10, where the bridge is highest. The straight nose reaches 96 + 24 = 120
    // mm, the petite one 96 + 19 = 115 mm and the aquiline one 96 + 28 = 124 mm, all negative
    // because forward is -z.
    const Float3 tip = p.facePoint(0, -37, 0);
    QVERIFY(near(tip.x, 0));
    QVERIFY(near(tip.y, -0.037f));
    QVERIFY2(near(tip.z, z), qPrintable(QString::number(tip.z)));
    // The offset pushes toward the viewer; the surface point at angle 0 is the same spot.
    QVERIFY(near(p.facePoint(0, -37, 3).z, z - 0.003f));
    const Float3 s = p.surfacePoint(0, -37, 3);
    QVERIFY(near(s.x, 0) && near(s.y, -0.037f) && near(s.z, z - 0.003f));
}

void TestFaceProfile::surfaceFollowsSection()
{
    const FaceProfile p = FaceProfile::forKit(kitWith({}), 0, 0);
    const FaceProfile::Row r = p.rows[17]; // y 23: no relief terms reach past the front
    // h is half the depth of the section, so its centre lies at z = h - front. Angle 0 gives
    // -front, a quarter turn gives the centre and a half turn gives 2h - front = back, which are
    // the values checked below.
    const float h = (r.front + r.back) / 2;
    // The back of the head, the side, and beyond the width on the face view.
    const Float3 back = p.surfacePoint(3.1415925f, r.y, 0);
    QVERIFY(near(back.z, r.back * 0.001f));
    QVERIFY(near(back.x, 0, 1e-6f));
    const Float3 side = p.surfacePoint(1.5707963f, r.y, 5);
    QVERIFY(near(side.x, (r.width + 5) * 0.001f));
    QVERIFY(near(side.z, (h - r.front) * 0.001f, 1e-4f));
    // An x of 200 mm lies far outside the head. The depth must then stop at that of the side,
    // where the ellipse ends, and not become NaN from the root of a negative number.
    const Float3 past = p.facePoint(200, r.y, 0);
    QVERIFY(near(past.z, (h - r.front) * 0.001f));
    // Mirror symmetry.
    const Float3 l = p.facePoint(-40, -20, 1), rr = p.facePoint(40, -20, 1);
    QCOMPARE(l.x, -rr.x);
    QCOMPARE(l.z, rr.z);
    // Out-of-table heights take the end rows and stay finite.
    const Float3 nan = p.surfacePoint(0.5f, std::numeric_limits<float>::quiet_NaN(), 0);
    QVERIFY(std::isfinite(nan.x) && std::isfinite(nan.z));
}

void TestFaceProfile::focusedBrowStandsOut()
{
    const FaceProfile calm = FaceProfile::forKit(kitWith({}), 0, 0);
    const FaceProfile focused = FaceProfile::forKit(kitWith({{"expression", "Focused"}}), 0, 0);
    // Over the eye at the ridge's height the extra 2 mm lift the brow toward the viewer.
    QVERIFY(near(focused.facePoint(33, 12, 0).z - calm.facePoint(33, 12, 0).z, -0.002f));
    // Below the eyes nothing changes.
    QCOMPARE(focused.facePoint(33, -40, 0).z, calm.facePoint(33, -40, 0).z);
}

void TestFaceProfile::reliefOnlyOnTheFront()
{
    // The third argument of relief falls from 1 straight ahead to 0 at the side and is negative
    // behind it, like the cosine of the surface angle. At 0 and below the relief has to be exactly
    // 0, or a step would appear at the sides.
    const FaceProfile p = FaceProfile::forKit(kitWith({}), 0, 0);
    const FaceProfile::Row r = p.rows[10];
    QCOMPARE(FaceProfile::relief(r, 10, 0, p.span, p.brow), 0.f);
    // A negative value stands for the back half, where even the nose row must add nothing.
    QCOMPARE(FaceProfile::relief(r, 10, -0.3f, p.span, p.brow), 0.f);
    // Behind the sides the surface is the plain ellipse.
    const float a = 2.2f;
    const float h = (r.front + r.back) / 2;
    // An angle of 2.2 is past the quarter turn, with a cosine of about -0.59. The point therefore
    // lies 0.59 h behind the centre of the section, with no relief in the expected value.
    const Float3 q = p.surfacePoint(a, r.y, 0);
    QVERIFY(near(q.z, ((h - r.front) - h * std::cos(a)) * 0.001f));
    // The nostril wings stand out beside the nose base, wider with a broad nose.
    const FaceProfile broad = FaceProfile::forKit(kitWith({{"nose", "Broad"}}), 0, 0);
    QVERIFY(FaceProfile::relief(broad.sample(-40), 16.5f, 0.97f, broad.span, 0)
            < FaceProfile::relief(p.sample(-40), 16.5f, 0.97f, p.span, 0));
}

QTEST_GUILESS_MAIN(TestFaceProfile)
#include "tst_faceprofile.moc"
