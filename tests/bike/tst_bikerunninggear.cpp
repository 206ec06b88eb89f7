#include "bike/BikeRunningGear.h"

#include <QTest>

#include <cmath>

using namespace pm;
namespace rg = pm::BikeRunningGear;

Q_DECLARE_METATYPE(pm::ClubBike)

namespace {

Float3 apply(const Float4x4 &m, Float3 p)
{
    const Float4 r = m * Float4{p.x, p.y, p.z, 1};
    return {r.x, r.y, r.z};
}

bool near(Float3 a, Float3 b, float eps = 1e-5f) { return length(a - b) < eps; }

Float3 onPulley(const rg::Pulley &p, float angle)
{
    return p.at + Float3{0, std::cos(angle), std::sin(angle)} * p.radius;
}

} // namespace

class TestBikeRunningGear : public QObject
{
    Q_OBJECT

private slots:
    void teeth_data()
    {
        QTest::addColumn<ClubBike>("frame");
        QTest::addColumn<int>("teeth");
        QTest::addColumn<int>("pulleys");
        const int expected[ClubBike::count][2] = {{42, 4}, {50, 4}, {42, 4}, {42, 4}, {50, 4}, {50, 4}, {42, 4},
                                                  {42, 2}, {50, 4}, {50, 4}, {50, 4}, {28, 0}, {42, 0}, {42, 4}};
        for (ClubBike f : ClubBike::allCases())
            QTest::newRow(qPrintable(f.key())) << f << expected[f.index()][0] << expected[f.index()][1];
    }
    void teeth()
    {
        QFETCH(ClubBike, frame);
        QFETCH(int, teeth);
        QFETCH(int, pulleys);
        QCOMPARE(rg::chainringTeeth(frame), teeth);
        QCOMPARE(int(rg::chainPathOf(frame).size()), pulleys);
        QCOMPARE(rg::partMatrices(frame, 1.0f, Float4x4::identity()).size(), std::size_t(pulleys ? 9 : 0));
    }

    // The chain is one closed loop: each run ends exactly where the next arc starts, and each
    // arc ends where its run starts.
    void pathCloses_data() { teeth_data(); }
    void pathCloses()
    {
        QFETCH(ClubBike, frame);
        QFETCH(int, pulleys);
        if (pulleys == 0)
            QSKIP("no chain on this frame");
        const auto path = rg::chainPathOf(frame);
        int links = 0;
        for (std::size_t i = 0; i < path.size(); ++i) {
            const rg::Section &s = path[i];
            const rg::Section &next = path[(i + 1) % path.size()];
            QVERIFY(s.arcLinks >= 1);
            QVERIFY(s.runLinks >= 1);
            const Float3 arcEnd = onPulley(s.pulley, s.start + float(s.arcLinks) * s.angle);
            const Float3 runEnd = arcEnd + s.step * float(s.runLinks);
            QVERIFY2(near(runEnd, onPulley(next.pulley, next.start), 2e-4f), qPrintable(QString::number(i)));
            // Links are about one pitch long.
            QVERIFY(std::fabs(length(s.step) - rg::linkPitch) < 0.004f);
            links += s.arcLinks + s.runLinks;
        }
        // The radius signs set the sense: the jockey wheel above wraps the other way.
        if (path.size() == 4) {
            QVERIFY(path[2].angle < 0);
            QVERIFY(path[3].angle > 0);
        }
        QVERIFY(links > 60 && links < 200);
    }

    void matrices()
    {
        const Float4x4 base = Float4x4::fromAxes({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
        // Crank angle 0: nothing moves.
        for (const Float4x4 &m : rg::partMatrices(ClubBike::terraRace, 0.0f, base))
            QCOMPARE(m, base);
        // muellrad: only the chainring and cog sections and the cog move.
        const float crank = 0.3f;
        const auto mu = rg::partMatrices(ClubBike::muellrad, crank, base);
        QCOMPARE(mu.size(), std::size_t(9));
        for (int k = 4; k < 8; ++k)
            QCOMPARE(mu[std::size_t(k)], base);
        QVERIFY(!(mu[0] == base));
        QVERIFY(!(mu[8] == base));
        // The single cog turns three times as fast as the cranks, about its own centre.
        const auto path = rg::chainPathOf(ClubBike::muellrad);
        const Float3 c = path[1].pulley.at;
        const Float3 p = c + Float3{0, 0.03f, 0};
        const Float3 moved = apply(mu[8], p) - Float3{1, 2, 3};
        const Float3 expected = c + Float3{0, std::cos(3 * crank), -std::sin(3 * crank)} * 0.03f;
        QVERIFY(near(moved, expected));
        QVERIFY(near(apply(mu[8], c), c + Float3{1, 2, 3}));
    }

    // The advance is the IEEE remainder: 1.5 links of travel show as -0.5.
    void chainAdvance()
    {
        const ClubBike f = ClubBike::stahlmaschine; // 50 teeth
        const float crank = 1.5f * 6.283185f / 50.0f;
        const auto m = rg::partMatrices(f, crank, Float4x4::identity());
        const auto path = rg::chainPathOf(f);
        for (std::size_t i = 0; i < path.size(); ++i) {
            const Float3 moved = apply(m[2 * i + 1], {0, 0, 0});
            QVERIFY(near(moved, path[i].step * 0.5f, 1e-4f));
        }
        // Jockey wheels turn a twelfth of a turn per link, whatever their arc step.
        const Float3 c = path[2].pulley.at;
        const Float3 top = c + Float3{0, 0.02f, 0};
        const Float3 moved = apply(m[4], top);
        const float turned = std::atan2(moved.z - c.z, moved.y - c.y);
        QVERIFY(std::fabs(std::fabs(turned) - 0.5f * 0.52359873f) < 1e-3f);
    }
};

QTEST_APPLESS_MAIN(TestBikeRunningGear)
#include "tst_bikerunninggear.moc"
