#include "app/Game.h"
#include "app/RideApp.h"
#include "devices/FakeBle.h"
#include "library/Library.h"
#include "screens/Builder.h"
#include "screens/SetupModel.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace pm::app;

// The setup panel in the main window, worked as a new rider would: a workout built and saved
// from the panel, and demo rides started with the mouse and with the keyboard.
class TestSetupFlow : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<RideApp> app;
    QStringList warnings;

    QQuickWindow *window() const { return app->window(); }
    Game &game() const { return app->game(); }
    QQuickItem *item(const QString &name) const { return pm::test::findItem(window()->contentItem(), name, true); }
    void click(const QString &name)
    {
        QQuickItem *target = nullptr;
        QTRY_VERIFY2((target = item(name)), qPrintable(name));
        pm::test::clickItem(window(), target);
    }
    // Keys act only in the active window; tests sharing one display may take the activation.
    void key(int k)
    {
        if (!window()->isActive()) {
            window()->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(window()));
        }
        QTest::keyClick(window(), Qt::Key(k));
        QCoreApplication::processEvents();
    }
    void shot(const QString &name) { QVERIFY(pm::test::screenshot(window(), name, 200)); }

private slots:
    void initTestCase()
    {
        pm::ui::Fonts::load();
        QVERIFY(folder.isValid());
        GameServices services;
        services.clock = std::make_shared<ManualClock>();
        services.runDeviceTimer = false;
        services.libraryFolder = folder.path();
        services.makeCentral = [](QObject *parent) -> pm::devices::BleCentral * {
            auto *central = new pm::devices::test::FakeCentral();
            central->setParent(parent);
            return central;
        };
        app = std::make_unique<RideApp>(std::move(services));
        connect(app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
        QVERIFY(app->launch(false));
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(window()->isActive() || QTest::qWaitForWindowActive(window()));
    }
    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n'))); }
    void cleanupTestCase() { app.reset(); }

    // Ride menu, Builder, Insert set, Save workout: the setup screen shows ERG mode with the new
    // workout selected, and the library file holds it, first.
    void buildAWorkout()
    {
        click("rideMenuButton");
        QCOMPARE(game().panelRaw(), QStringLiteral("Ride setup"));
        QTRY_VERIFY(item("setupPanel"));
        shot("flow-setup.png");
        click("section2"); // Builder
        QCOMPARE(game().panelRaw(), QStringLiteral("Builder"));
        QTRY_VERIFY(item("powerEditor"));
        pm::screens::Builder *builder = game().setupModel()->builder();
        QVERIFY(builder);
        click("insertButton");
        QTRY_COMPARE(builder->count(), 4);
        const pm::Workout draft = builder->draft();
        shot("flow-builder.png");
        click("saveButton");

        QCOMPARE(game().panelRaw(), QStringLiteral("Ride setup"));
        QCOMPARE(game().modeRaw(), QStringLiteral("ERG workout"));
        QCOMPARE(game().selected(), draft);
        QTRY_VERIFY(item("workoutList"));
        QQuickItem *row = item("workout " + draft.name);
        QVERIFY(row);
        QVERIFY(row->property("selected").toBool());
        QVERIFY(item("mode ERG workout")->property("selected").toBool());
        shot("flow-erg-saved.png");

        const pm::Library stored = pm::Library::load(folder.path());
        QVERIFY(!stored.workouts.isEmpty());
        QCOMPARE(stored.workouts.front(), draft);
        QCOMPARE(stored.workouts.front().blocks.size(), 4);

        // A second save with another name comes first in the list and in the file.
        click("newWorkoutButton");
        QTRY_VERIFY(item("powerEditor"));
        builder = game().setupModel()->builder();
        QCOMPARE(builder->count(), 3); // a fresh draft each time
        builder->setName(QStringLiteral("Second"));
        click("saveButton");
        QCOMPARE(pm::Library::load(folder.path()).workouts.front().name, QStringLiteral("Second"));
        QCOMPARE(pm::Library::load(folder.path()).workouts.size(), 2);
        click("closeButton");
        QVERIFY(!game().panel());
    }

    // Bluetooth without a trainer: the start button asks for pairing and opens Devices; the
    // session's choices and the devices reach the panel through the session.
    void pairDevicesFirst()
    {
        click("rideMenuButton");
        click("source Bluetooth");
        QCOMPARE(game().sourceRaw(), QStringLiteral("Bluetooth"));
        QTRY_COMPARE(item("startButton")->property("text").toString(), QStringLiteral("Pair devices"));
        QVERIFY(item("bluetoothBlock"));
        click("startButton");
        QCOMPARE(game().panelRaw(), QStringLiteral("Devices"));
        QVERIFY(game().preview());
        QTRY_VERIFY(item("idleOtherBar"));
        click("rideSetupButton");
        QCOMPARE(game().panelRaw(), QStringLiteral("Ride setup"));
        click("source Demo");
        QCOMPARE(game().sourceRaw(), QStringLiteral("Demo"));
        click("closeButton");
        QVERIFY(!game().panel());
    }

    // With the mouse: Ride menu, Demo, Free ride, Start demo. With the keyboard: after the ride,
    // Escape shows the setup again; Tab reaches the start button and Space starts the next ride.
    // The screens around the ride fill the panel's slots: each shows itself, not the
    // placeholder, and the session's objects reach it.
    void screensFillThePanel_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("shown");
        QTest::newRow("history") << "History" << "historySummary";
        QTest::newRow("riders") << "Riders" << "newRider";
        QTest::newRow("worlds") << "Worlds" << "realLifeButton";
        QTest::newRow("speed model") << "Speed model" << "speedDefaults";
    }
    void screensFillThePanel()
    {
        QFETCH(QString, panel);
        QFETCH(QString, shown);
        game().openPanel(panel);
        QCOMPARE(game().panelRaw(), panel);
        QTRY_VERIFY2(item(shown), qPrintable(shown));
        shot(QStringLiteral("flow-%1.png").arg(panel.toLower().replace(u' ', u'-')));
        game().closePanel();
        QTRY_VERIFY(!item("setupPanel"));
    }

    void startDemoRides()
    {
        QVERIFY(game().preview());
        click("rideMenuButton");
        click("source Demo");
        click("mode Free ride");
        QCOMPARE(game().modeRaw(), QStringLiteral("Free ride"));
        QTRY_COMPARE(item("startButton")->property("text").toString(), QStringLiteral("Start demo"));
        click("startButton");
        QVERIFY(!game().preview());
        QVERIFY(!game().panel());
        QTRY_VERIFY(!item("setupPanel"));

        key(Qt::Key_F); // finish
        QVERIFY(game().hasResult());
        key(Qt::Key_Escape); // new ride
        QVERIFY(game().preview());
        if (!game().panel())
            key(Qt::Key_M);
        QCOMPARE(game().panelRaw(), QStringLiteral("Ride setup"));
        QTRY_VERIFY(item("startButton"));
        QQuickItem *start = item("startButton");
        for (int i = 0; i < 40 && !start->hasActiveFocus(); ++i)
            key(Qt::Key_Tab);
        QVERIFY(start->hasActiveFocus());
        key(Qt::Key_Space);
        QTRY_VERIFY(!game().preview());
        QVERIFY(!game().panel());
        QCOMPARE(game().ride().source, pm::RideInput::demo);
    }
};

QTEST_MAIN(TestSetupFlow)
#include "tst_setup_flow.moc"
