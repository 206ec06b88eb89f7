#include "RouteFixture.h"

#include "ride/RoadBends.h"

#include <QTest>

#include <cmath>

using namespace pm;

class BendsTest : public QObject
{
    Q_OBJECT

private slots:
    void straightHasNoLimit()
    {
        const auto track = routefixture::straight(300);
        RoadBends bends;
        for (double p = 0; p < 1200; p += 37) {
            bends.update(*track, RoadSurface::paved, p, 0);
            QVERIFY(std::isinf(bends.local) && std::isinf(bends.upcoming));
        }
        QCOMPARE(bends.lateral, 4.4129925);
    }

    void bendLimits_data()
    {
        QTest::addColumn<double>("wet");
        QTest::addColumn<double>("factor");
        QTest::newRow("dry") << 0.0 << 1.0;
        QTest::newRow("rain") << 0.0007 << 0.7;
        QTest::newRow("snow") << 0.003 << 0.4;
    }
    void bendLimits()
    {
        QFETCH(double, wet);
        QFETCH(double, factor);
        // 200 m straight, a quarter turn of radius 20 m, then straight.
        const auto track = routefixture::bend(50, 20, M_PI / 2, 60);
        RoadBends bends;
        // In the middle of the arc: about 4.4129925 · 20 ≈ 88.26 m²/s² (scaled by the wet factor).
        bends.update(*track, RoadSurface::paved, 216, wet);
        QCOMPARE(bends.center, 216.0);
        QCOMPARE(bends.lateral, 4.4129925 * factor);
        QVERIFY2(std::abs(bends.local - 88.26 * factor) < 0.02 * 88.26, qPrintable(QString::number(bends.local)));
        // 104 m ahead of the arc's middle: upcoming ≈ 88.26 + 1.1 · 4.4129925 · 100 on a dry road.
        RoadBends ahead;
        ahead.update(*track, RoadSurface::paved, 112, wet);
        QVERIFY(std::isinf(ahead.local));
        const double expected = (88.26 + 1.1 * 4.4129925 * 100) * factor;
        QVERIFY2(ahead.upcoming <= expected + 2 && ahead.upcoming > expected - 60,
                 qPrintable(QString::number(ahead.upcoming)));
    }

    void cellCache()
    {
        const auto track = routefixture::bend(50, 20, M_PI / 2, 60);
        RoadBends bends;
        bends.update(*track, RoadSurface::paved, 212.5, 0);
        QCOMPARE(bends.center, 216.0); // rounded to the nearest 8 m
        RoadBends marked = bends;
        marked.local = 1; // a changed field shows whether the update recomputed
        marked.update(*track, RoadSurface::paved, 219.9, 0);
        QCOMPARE(marked.local, 1.0);
        marked.update(*track, RoadSurface::hardpack, 219.9, 0);
        QCOMPARE(marked.lateral, 3.2361945);
        QVERIFY(marked.local > 1);
        // At or past the end nothing is limited.
        RoadBends end;
        end.update(*track, RoadSurface::paved, 1e6, 0);
        QVERIFY(std::isinf(end.local) && std::isinf(end.upcoming));
    }
};

QTEST_GUILESS_MAIN(BendsTest)
#include "tst_bends.moc"
