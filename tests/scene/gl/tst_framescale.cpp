#include "scene/gl/FrameScale.h"

#include <QTest>

using namespace pm;

namespace {

// Frames at a steady spacing: `count` frames `spacing` seconds apart.
struct Run
{
    int count;
    double spacing;
};

} // namespace

Q_DECLARE_METATYPE(QList<Run>)

class TestFrameScale : public QObject
{
    Q_OBJECT

private slots:
    void followsFrameTimes_data();
    void followsFrameTimes();
    void medianNotMean();
};

void TestFrameScale::followsFrameTimes_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<QList<Run>>("runs");
    QTest::addColumn<QList<double>>("scales"); // the scale after each run

    const double top = 2.0 / 3.0, middle = 7.0 / 12.0, floor = 0.5;
    QTest::newRow("fast frames stay at the top") << floor << QList<Run>{{40, 0.016}} << QList<double>{top};
    QTest::newRow("frames between the limits keep the scale") << floor << QList<Run>{{40, 0.040}} << QList<double>{top};
    QTest::newRow("twelve slow frames step down once")
        << floor << QList<Run>{{11, 0.1}, {1, 0.1}, {11, 0.1}} << QList<double>{top, middle, middle};
    QTest::newRow("slow frames stop at the floor") << floor << QList<Run>{{200, 0.1}} << QList<double>{floor};
    QTest::newRow("fast frames climb back to the top")
        << floor << QList<Run>{{100, 0.1}, {13, 0.010}, {200, 0.010}} << QList<double>{floor, middle, top};
    QTest::newRow("pauses are no frame times") << floor << QList<Run>{{100, 0.25}, {100, 1.0}} << QList<double>{top, top};
    QTest::newRow("a GPU keeps its scale") << top << QList<Run>{{200, 0.1}} << QList<double>{top};
}

void TestFrameScale::followsFrameTimes()
{
    QFETCH(double, low);
    QFETCH(QList<Run>, runs);
    QFETCH(QList<double>, scales);
    FrameScale scale(low, 2.0 / 3.0);
    double t = 100;
    scale.frameBegins(t);
    for (int i = 0; i < runs.size(); ++i) {
        for (int n = 0; n < runs[i].count; ++n)
            scale.frameBegins(t += runs[i].spacing);
        QVERIFY2(qFuzzyCompare(scale.scale(), scales[i]), qPrintable(QStringLiteral("run %1: %2").arg(i).arg(scale.scale())));
    }
}

void TestFrameScale::medianNotMean()
{
    // One long frame among fast ones (a block built, a hiccup) moves nothing.
    FrameScale scale(0.5, 2.0 / 3.0);
    double t = 0;
    scale.frameBegins(t);
    for (int n = 0; n < 60; ++n)
        QVERIFY(!scale.frameBegins(t += n % 12 == 0 ? 0.2 : 0.035));
    QCOMPARE(scale.scale(), 2.0 / 3.0);
}

QTEST_APPLESS_MAIN(TestFrameScale)
#include "tst_framescale.moc"
