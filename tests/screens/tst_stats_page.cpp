// The statistics page in Qt Quick: the period picker and metric cards change the page, the
// pointer picks a bar and leaving the chart returns to the last bucket with rides, the chart
// starts afresh for each period, and no QML warning appears. Pictures of the page by week, month
// and all time (a year of rides), each with a bar hovered, go to the build folder's stats-shots.
// Qt's model checks run over the page's lists and each chart's; the pointer and the metric cards
// change only the rows they select.

#include "StatsFixtures.h"

#include "base/RowListModel.h"
#include "screens/StatsModels.h"
#include "screens/TrainingStats.h"
#include "support/ModelTesters.h"
#include "support/QuickItems.h"
#include "support/QuickWarnings.h"
#include "support/RowSignals.h"
#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_ScreensPlugin)

using namespace pm;
using namespace pm::screens;
using namespace statstest;

class TestStatsPage : public QObject
{
    Q_OBJECT

    QQmlEngine *engine = nullptr;
    pm::test::QuickWarnings warnings;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> page;
    TrainingStats *stats = nullptr;
    pm::test::ModelTesters models;
    QTimeZone zone = QTimeZone::systemTimeZone();

    void load()
    {
        window = std::make_unique<QQuickWindow>();
        QString error;
        page = pm::test::showItem(engine, "import QtQuick\nimport Pedalmoor.Screens\nStats { width: 780; height: 392 }",
                                  {{"stats", QVariant::fromValue(stats)}}, window.get(), QSize(820, 432), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto *pageModel = page->findChild<StatsPageModel *>();
        QVERIFY(pageModel);
        for (const char *list : {"periods", "cards", "bests"})
            models.watch(pageModel, list);
        watchChart(30);
    }
    // The chart of the period shown; each period has its own.
    TrendChartModel *chart() { return page->findChild<TrendChartModel *>(); }
    void watchChart(int period)
    {
        QVERIFY(chart());
        QCOMPARE(chart()->period(), period);
        for (const char *list : {"levels", "bars", "dates"})
            models.watch(chart(), list);
    }
    QQuickItem *find(const QString &name)
    {
        QQuickItem *item = pm::test::findItem(page.get(), name);
        if (!item)
            qWarning() << "no item" << name;
        return item;
    }
    // The item called `name` that the test needs: without one the test fails naming it (StandIns).
    QQuickItem *need(const QString &name) { return pm::test::needItem(page.get(), name); }
    QString text(const QString &name)
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    void click(const QString &name)
    {
        QQuickItem *item = find(name);
        QVERIFY(item);
        pm::test::clickItem(window.get(), item);
    }
    // Moves the pointer over bar `index` of the chart.
    void hoverBar(int index)
    {
        QQuickItem *bar = find(QStringLiteral("bar_%1").arg(index));
        QQuickItem *canvas = find("trendCanvas");
        QVERIFY(bar && canvas);
        const QPointF at = bar->mapToScene(QPointF(bar->width() / 2, 0));
        const int y = pm::test::scenePoint(canvas).y();
        QTest::mouseMove(window.get(), QPoint(int(at.x()) - 1, y));
        QTest::mouseMove(window.get(), QPoint(int(at.x()), y));
        QVERIFY(pm::test::waitForLayout(window.get()));
    }
    void shot(const QString &name) { QVERIFY(pm::test::saveShot(window.get(), "stats-shots", name)); }

private slots:
    void initTestCase()
    {
        ui::Fonts::load();
        engine = new QQmlEngine(this);
        engine->addImportPath("qrc:/");
        warnings.watch(engine);
    }
    void init()
    {
        stats = new TrainingStats(this);
    }
    // A QML warning fails the test, one while its items go too; one while the engine goes
    // fails the program.
    void cleanup()
    {
        warnings.teardown([this] {
            models.clear();
            page.reset();
            window.reset();
            delete stats;
            stats = nullptr;
        }, __FILE__, __LINE__);
    }
    void cleanupTestCase()
    {
        warnings.teardown([this] { delete std::exchange(engine, nullptr); }, __FILE__, __LINE__);
    }

    void noRides()
    {
        stats->setData({}, riderID, at(zone, 2026, 3, 11, 18), RideWorld());
        load();
        QCOMPARE(text("ridesText"), QStringLiteral("0 rides"));
        QCOMPARE(text("activeDaysText"), QStringLiteral("0 active days"));
        QVERIFY(!need("lapsLabel")->isVisible());
        QCOMPARE(text("metricValue_Distance"), QStringLiteral("0.00 km"));
        QCOMPARE(text("metricValue_Ride time"), QStringLiteral("00:00"));
        QCOMPARE(text("metricValue_Avg power"), QStringLiteral("\u2014"));
        QCOMPARE(text("emptyTitle"), QStringLiteral("Your first ride starts the chart"));
        QVERIFY(!need("trendCanvas")->isVisible());
        QCOMPARE(text("bestValue_0"), QStringLiteral("\u2014"));
        shot("stats-empty");
    }

    // A year of rides every fourth day, more in recent weeks; the page's main path.
    void yearOfRides()
    {
        const double now = at(zone, 2026, 3, 11, 18);
        QList<RideSummary> history;
        for (int d = 0; d < 365; d += 4) {
            const QDate day = QDate(2026, 3, 11).addDays(-d);
            RideSummary r = ride(at(zone, day.year(), day.month(), day.day(), 7), 15000 + 100 * (d % 37), 2400, 80 + d % 50);
            r.analytics = RideAnalytics{600 + d % 90, 420, 300, d % 3 == 0 ? std::optional<std::int64_t>(240) : std::nullopt,
                                        900.0 + d};
            history << r;
        }
        history.prepend(ride(at(zone, 2026, 3, 10, 19), 32000, 4000, 350));
        history.prepend(ride(at(zone, 2026, 3, 9, 19), 8000, 1200, 20));
        stats->setData(history, riderID, now, RideWorld());
        load();

        // Month: the default.
        QVERIFY(need("period_30")->property("selected").toBool());
        QCOMPARE(text("trendTitle"), QStringLiteral("Distance by day \u00b7 km"));
        const QString monthRides = text("ridesText");
        QCOMPARE(text("footerLabel"), QStringLiteral("Wed, Mar 11")); // the last bucket with rides
        QVERIFY(need("trendComparison")->isVisible());
        pm::test::RowSignals bars(*chart()->bars());
        hoverBar(28);
        QCOMPARE(bars.take(), (QStringList{"change 28 selected", "change 29 selected"}));
        QCOMPARE(text("footerLabel"), QStringLiteral("Tue, Mar 10"));
        QCOMPARE(text("footerRides"), QStringLiteral("\u00b7  1 ride"));
        QCOMPARE(text("footerValue"), QStringLiteral("32.0 km"));
        shot("stats-month-hover");

        // Leaving the chart returns to the last bucket with rides.
        QTest::mouseMove(window.get(), QPoint(2, 2));
        QVERIFY(pm::test::waitForLayout(window.get()));
        QCOMPARE(text("footerLabel"), QStringLiteral("Wed, Mar 11"));

        // The metric keeps the hover; the metric card sets the chart.
        hoverBar(27);
        pm::test::RowSignals cards(*page->findChild<StatsPageModel *>()->cards());
        click("metric_Climbing");
        QCOMPARE(cards.take(), (QStringList{"change 0 selected", "change 2 selected"}));
        QCOMPARE(text("trendTitle"), QStringLiteral("Climbing by day \u00b7 m"));
        hoverBar(27);
        QCOMPARE(text("footerLabel"), QStringLiteral("Mon, Mar 9"));
        QCOMPARE(text("footerValue"), QStringLiteral("20 m"));

        // Week: seven daily bars; the hover starts empty on the new chart.
        click("period_7");
        watchChart(7);
        QCOMPARE(text("trendTitle"), QStringLiteral("Climbing by day \u00b7 m"));
        QCOMPARE(text("footerLabel"), QStringLiteral("Wed, Mar 11"));
        QVERIFY(text("ridesText") != monthRides);
        hoverBar(3);
        QCOMPARE(text("footerLabel"), QStringLiteral("Sun, Mar 8"));
        QCOMPARE(text("footerValue"), QStringLiteral("0 m"));
        QVERIFY(need("selectedDot")->isVisible());
        shot("stats-week-hover");

        // All time: a year in 28-day buckets, no comparison.
        click("period_0");
        watchChart(0);
        click("metric_Distance");
        QCOMPARE(text("trendTitle"), QStringLiteral("Distance by 28-day period \u00b7 km"));
        QVERIFY(!need("trendComparison")->isVisible());
        QVERIFY(text("ridesText").endsWith(" rides"));
        hoverBar(5);
        QVERIFY(text("footerLabel").contains(QStringLiteral(" \u2013 ")));
        QCOMPARE(text("bestValue_6"), QStringLiteral("32.00 km"));
        QCOMPARE(text("bestValue_4"), QStringLiteral("240 W"));
        shot("stats-year-hover");
    }
};

QTEST_MAIN(TestStatsPage)
#include "tst_stats_page.moc"
