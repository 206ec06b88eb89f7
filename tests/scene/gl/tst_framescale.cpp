#include "scene/gl/FrameScale.h"

#include <QTest>

using namespace pm;

namespace {

// How the frames of a run come.
enum class Pace {
    asked,  // each asked for while the one before was drawn: the time between them is a frame time
    waited, // each asked for only after the one before was done: the renderer stood idle between
    fill,   // asked, each taking `seconds` times the share of the window's pixels it is drawn at
};

// `count` frames, each beginning `seconds` after the previous one.
struct Run
{
    int count;
    double seconds;
    Pace pace = Pace::asked;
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
    QTest::addColumn<int>("changes");          // of the scale, over all runs

    const double top = 2.0 / 3.0, middle = 7.0 / 12.0, floor = 0.5;
    // Fill-bound frames just outside the band at a scale: their time at the full window.
    auto above = [](double scale) { return 1.02 * FrameScale::slower / (scale * scale); };
    auto below = [](double scale) { return 0.98 * FrameScale::faster / (scale * scale); };
    QTest::newRow("fast frames stay at the top") << floor << QList<Run>{{40, 0.016}} << QList<double>{top} << 0;
    QTest::newRow("frames between the limits keep the scale") << floor << QList<Run>{{40, 0.035}} << QList<double>{top} << 0;
    QTest::newRow("twelve slow frames step down once")
        << floor << QList<Run>{{11, 0.1}, {1, 0.1}, {11, 0.1}} << QList<double>{top, middle, middle} << 1;
    QTest::newRow("slow frames stop at the floor") << floor << QList<Run>{{200, 0.1}} << QList<double>{floor} << 2;
    QTest::newRow("a steady 3 frames/s reaches the floor") << floor << QList<Run>{{24, 1.0 / 3.0}} << QList<double>{floor} << 2;
    QTest::newRow("fast frames climb back to the top")
        << floor << QList<Run>{{100, 0.1}, {13, 0.010}, {200, 0.010}} << QList<double>{floor, middle, top} << 4;
    QTest::newRow("pauses are no frame times")
        << floor << QList<Run>{{100, 0.05, Pace::waited}, {100, 0.25, Pace::waited}, {100, 1.0, Pace::waited}}
        << QList<double>{top, top, top} << 0;
    QTest::newRow("fast frames climb with the renderer idle between them")
        << floor << QList<Run>{{100, 0.1}, {200, 0.016, Pace::waited}} << QList<double>{floor, top} << 4;
    QTest::newRow("a fill-bound frame above the band at the top steps down once")
        << floor << QList<Run>{{600, above(top), Pace::fill}} << QList<double>{middle} << 1;
    QTest::newRow("a fill-bound frame above the band in the middle steps down once")
        << floor << QList<Run>{{12, 0.1}, {600, above(middle), Pace::fill}} << QList<double>{middle, floor} << 2;
    QTest::newRow("a fill-bound frame below the band in the middle steps up once")
        << floor << QList<Run>{{12, 0.1}, {600, below(middle), Pace::fill}} << QList<double>{middle, top} << 2;
    QTest::newRow("a fill-bound frame below the band at the floor steps up once")
        << floor << QList<Run>{{24, 0.1}, {600, below(floor), Pace::fill}} << QList<double>{floor, middle} << 3;
    QTest::newRow("a GPU keeps its scale") << top << QList<Run>{{200, 0.1}} << QList<double>{top} << 0;
}

void TestFrameScale::followsFrameTimes()
{
    QFETCH(double, low);
    QFETCH(QList<Run>, runs);
    QFETCH(QList<double>, scales);
    QFETCH(int, changes);
    FrameScale scale(low, 2.0 / 3.0);
    double t = 100;
    scale.frameBegins(t, false);
    int changed = 0;
    for (int i = 0; i < runs.size(); ++i) {
        for (int n = 0; n < runs[i].count; ++n) {
            const double before = scale.scale();
            const bool fill = runs[i].pace == Pace::fill;
            t += fill ? runs[i].seconds * before * before : runs[i].seconds;
            const bool change = scale.frameBegins(t, runs[i].pace != Pace::waited);
            QCOMPARE(change, scale.scale() != before);
            changed += change;
        }
        QVERIFY2(qFuzzyCompare(scale.scale(), scales[i]),
                 qPrintable(QStringLiteral("run %1: %2 after %3 changes").arg(i).arg(scale.scale()).arg(changed)));
    }
    QCOMPARE(changed, changes);
}

void TestFrameScale::medianNotMean()
{
    // One long frame among fast ones (a block built, a hiccup) moves nothing.
    FrameScale scale(0.5, 2.0 / 3.0);
    double t = 0;
    scale.frameBegins(t, false);
    for (int n = 0; n < 60; ++n)
        QVERIFY(!scale.frameBegins(t += n % 12 == 0 ? 0.2 : 0.035, true));
    QCOMPARE(scale.scale(), 2.0 / 3.0);
}

QTEST_APPLESS_MAIN(TestFrameScale)
#include "tst_framescale.moc"
