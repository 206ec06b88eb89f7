// The career sheet in the application window with a real library on disk: P opens it over the
// ride, its tabs and actions reach the ride session (tab, saved rider, sheets, finish, the
// new-ride sequence), and the statistics tab counts the library's rides. Screenshots of the
// sheet go to the build folder's career-app-shots.

#include "AppTeardown.h"
#include "GameRig.h"
#include "app/RideApp.h"
#include "devices/FakeBle.h"
#include "library/Library.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace pm::app;
using pm::Sheet;

class TestCareerApp : public QObject
{
    Q_OBJECT

    std::unique_ptr<RideApp> app;
    QStringList warnings;
    pm::Library library;

    Game &game() const { return app->game(); }
    QQuickWindow *window() const { return app->window(); }

    QQuickItem *find(const QString &name) { return pm::test::findItem(window()->contentItem(), name, true); }
    QString text(const QString &name) { return pm::test::itemText(window(), name); }
    void click(const QString &name) { QVERIFY2(pm::test::clickNamed(window(), name), qPrintable(name)); }
    void key(int k)
    {
        QTest::keyClick(window(), Qt::Key(k));
        QCoreApplication::processEvents();
        QTest::qWait(30);
    }
    void shot(const QString &name)
    {
        QTest::qWait(100);
        QVERIFY(pm::test::saveShot(window(), "career-app-shots", name));
    }

private slots:
    void initTestCase()
    {
        pm::ui::Fonts::load();
        // A library of two riders; the active one has ridden on each of the last ten days.
        library = pm::Library::makeDefault();
        pm::Rider second = library.riders.first();
        second.id = QUuid::createUuid();
        second.name = QStringLiteral("Second rider");
        library.riders.append(second);
        // Each ride halfway between its day's midnight and this time of day: on a day of its own,
        // and in the past, whatever the hour the test runs at.
        const QDateTime current = QDateTime::currentDateTime();
        const int half = QTime(0, 0).secsTo(current.time()) / 2;
        for (int d = 0; d < 10; ++d) {
            pm::RideSummary s;
            s.id = QUuid::createUuid();
            const QDateTime day(current.date().addDays(-d), QTime(0, 0));
            s.date = double(day.addSecs(half).toSecsSinceEpoch()) - 978307200.0;
            s.riderID = library.active;
            s.title = QStringLiteral("Free ride");
            s.duration = 1800;
            s.distance = 12000;
            s.ascent = 60.35;
            s.average = 180;
            s.peak = 420;
            s.kilojoules = 324;
            s.input = QStringLiteral("Bluetooth");
            library.history.append(s);
        }
        library.save();

        GameServices services;
        services.clock = std::make_shared<ManualClock>();
        services.runDeviceTimer = false;
        services.makeCentral = pm::app::test::fakeCentral();
        app = std::make_unique<RideApp>(std::move(services));
        connect(app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
        QVERIFY(app->launch(false));
        QVERIFY(pm::test::waitForExposed(window()));
        window()->resize(1280, 820);
        QTest::qWait(50);
    }
    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n'))); }
    void cleanupTestCase() { PM_DESTROY_APP(app); }

    void idleSheet()
    {
        QCOMPARE(game().library().history.size(), 10);
        key(Qt::Key_P);
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Career"));
        QTRY_VERIFY(find("careerPanel"));
        QCOMPARE(text("riderName"), game().activeRider().name);
        QVERIFY(find("action_Riders") && find("action_Setup"));
        shot("app-overview");

        // The tabs set the session's tab.
        click("tab_Stats");
        QCOMPARE(game().sheets().careerTabRaw(), QStringLiteral("Stats"));
        QCOMPARE(text("ridesText"), QStringLiteral("10 rides"));
        QCOMPARE(text("metricValue_Distance"), QStringLiteral("120.0 km"));
        // Whole metres climbed, cut as the overview and the ride cut them: 603.5 m is 603 m.
        QCOMPARE(text("metricValue_Climbing"), QStringLiteral("603 m"));
        click("period_7");
        QVERIFY2(text("ridesText") == QStringLiteral("7 rides") || text("ridesText") == QStringLiteral("8 rides"),
                 qPrintable(text("ridesText")));
        shot("app-stats");

        // A rider edit goes to the library: the weekly goal.
        click("tab_Missions");
        QCOMPARE(game().sheets().careerTabRaw(), QStringLiteral("Missions"));
        click("goalUp");
        QCOMPARE(game().activeRider().weeklyMinutes.value_or(0), 95);
        QCOMPARE(pm::Library::load().riders.first().weeklyMinutes.value_or(0), 95);

        // The Garage tab gives way to the garage; another tab brings back the panel.
        click("tab_Garage");
        QCOMPARE(game().sheets().careerTabRaw(), QStringLiteral("Garage"));
        QTRY_VERIFY(!find("careerPanel"));
        game().sheets().setCareerTab(pm::CareerTab::Overview);
        QTRY_VERIFY(find("careerPanel"));

        // Actions of the idle row open sheets; the close button closes.
        click("action_History");
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("History"));
        game().sheets().openPanel(Sheet::Career);
        click("action_Setup");
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Ride setup"));
        game().sheets().openPanel(Sheet::Career);
        click("action_Riders");
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Riders"));
        game().sheets().openPanel(Sheet::Career);
        click("closeButton");
        QCOMPARE(game().sheets().panelTitle(), QString());
    }

    void ridingAndResults()
    {
        // A demo ride: the finish button reads "Finish ride" and finishes it.
        game().startRide();
        QVERIFY(!game().preview());
        key(Qt::Key_P);
        QTRY_VERIFY(find("action_Finish"));
        QCOMPARE(text("action_Finish"), QStringLiteral("Finish ride"));
        QVERIFY(find("action_BackToRide") && find("savedNote"));
        click("action_BackToRide");
        QCOMPARE(game().sheets().panelTitle(), QString());
        key(Qt::Key_P);
        click("action_Finish");
        QVERIFY(game().hasResult());

        // With results: back to the results, then the new-ride sequence.
        game().sheets().openPanel(Sheet::Career);
        QTRY_VERIFY(find("action_NewRide"));
        QVERIFY(!find("savedNote") && !find("action_History"));
        shot("app-results");
        click("action_BackToResults");
        QCOMPARE(game().sheets().panelTitle(), QString());
        QVERIFY(game().hasResult());
        game().sheets().openPanel(Sheet::Career);
        click("action_NewRide");
        QVERIFY(!game().hasResult());
        QVERIFY(game().preview());
        QVERIFY(!game().controls().spinningUp());
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Ride setup"));
        // Not paused from before: closing the setup sheet leaves the preview running.
        game().sheets().closePanel();
        QVERIFY(!game().controls().paused());
    }
};

QTEST_MAIN(TestCareerApp)
#include "tst_career_app.moc"
