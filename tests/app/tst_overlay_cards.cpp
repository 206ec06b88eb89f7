// The cards over a ride in the application window, used as a rider would: the traffic switch of
// the setup panel, the traffic prompt over a demo ride and its report button, the power
// breakdown under the speed readout, the rider and mission cards of a Bluetooth ride and the
// reward panel beside the finish card. With PM_SCREENSHOT_DIR set, each state is saved there.

#include "AppTeardown.h"
#include "GameRig.h"
#include "app/DevicesPane.h"
#include "app/GameScreens.h"
#include "app/RideApp.h"
#include "career/CareerCards.h"
#include "support/QuickItems.h"
#include "ui/Palette.h"
#include "ui/Fonts.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace pm::app;
using pm::Sheet;
using pm::devices::test::FakeCentral;
using pm::devices::test::FakePeer;

class TestOverlayCards : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0);
    FakeCentral *central = nullptr;
    FakePeer *trainer = nullptr;
    FakePeer *pairedTrainer = nullptr; // stays paired after the reward panel's test
    std::unique_ptr<RideApp> app;
    QStringList warnings;
    int step = 0;

    QQuickWindow *window() const { return app->window(); }
    Game &game() const { return app->game(); }
    GameScreens &screens() const { return *game().screens(); }
    QQuickItem *item(const QString &name) const { return pm::test::findItem(window()->contentItem(), name, true); }
    // The visible item called `name` that the test needs: without one the test fails naming it
    // (StandIns).
    QQuickItem *need(const QString &name) const { return pm::test::needItem(window()->contentItem(), name, true); }
    QString text(const QString &name) const { return pm::test::itemText(window(), name); }
    void click(const QString &name) { QVERIFY2(pm::test::clickNamed(window(), name), qPrintable(name)); }
    // The button opens the career sheet on `tab`, with the bikes view off; the overlay shows
    // `shown` (the garage tab has a layer of its own).
    void opensCareer(const QString &button, const QString &tab, const QString &shown)
    {
        game().sheets().setShowBikes(true);
        click(button);
        QCOMPARE(game().sheets().panel(), std::optional<Sheet>(Sheet::Career));
        QCOMPARE(game().sheets().careerTabRaw(), tab);
        QVERIFY(!game().sheets().showBikes());
        QTRY_VERIFY(item(shown));
        game().sheets().closePanel();
        QTRY_VERIFY(!item(shown));
    }
    void shot(const QString &name) { QVERIFY(pm::test::screenshot(window(), name, 200)); }

    // Ride time on the session clock, 1/60 s a tick; the trainer reports every 0.25 s while
    // connected and the devices' housekeeping runs every third tick.
    void run(double seconds)
    {
        const int ticks = int(std::ceil(seconds * 60 - 1e-9));
        double lastReport = 0;
        for (int i = 0; i < ticks; ++i) {
            clock->advance(1.0 / 60);
            if (trainer && clock->now() - lastReport >= 0.25) {
                trainer->notify(pm::devices::BleUuid::indoorBikeData, pm::app::test::GameRig::ibd(200));
                lastReport = clock->now();
            }
            if (++step % 3 == 0)
                game().devices().tick();
            if (central)
                central->flush();
            game().tick();
        }
        QCoreApplication::processEvents();
    }
private slots:
    void initTestCase()
    {
        pm::ui::Fonts::load();
        QVERIFY(folder.isValid());
        GameServices services;
        services.clock = clock;
        services.runDeviceTimer = false;
        services.libraryFolder = folder.path();
        services.makeCentral = pm::app::test::fakeCentral(&central);
        app = std::make_unique<RideApp>(std::move(services));
        connect(app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
        QVERIFY(app->launch(false));
        QVERIFY(pm::test::waitForExposed(window()));
    }
    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n'))); }
    void cleanupTestCase() { PM_DESTROY_APP(app); }

    // The traffic row of the setup panel: with traffic off only the switch; switching it on
    // writes the rider's setting and shows the horn button and the hint chip.
    void trafficSwitchInTheSetupPanel()
    {
        QVERIFY(!game().controls().trafficEnabled());
        click("rideMenuButton");
        QTRY_VERIFY(item("trafficSwitch"));
        QVERIFY(!item("hornButton"));
        click("trafficSwitch");
        QVERIFY(game().controls().trafficEnabled());
        QTRY_VERIFY(item("hornButton"));
        QCOMPARE(text("trafficChip"), QStringLiteral("2–4 min  ·  +5 XP"));
        shot("overlay-traffic-controls.png");
    }

    // A demo ride: the prompt comes with the car's plate and the demo reward; Anzeigen reports
    // the car, the confirmation shows case number 1 for 2.5 s, then the card goes.
    void trafficPromptOverADemoRide()
    {
        click("source Demo");
        click("mode Free ride");
        click("startButton");
        QVERIFY(!game().preview());
        QVERIFY(!game().sheets().panel());
        for (int i = 0; i < 200 && screens().traffic()->face() != pm::screens::PromptFace::Prompt; ++i)
            run(0.25);
        QCOMPARE(screens().traffic()->face(), pm::screens::PromptFace::Prompt);
        QTRY_VERIFY(item("trafficPrompt"));
        QVERIFY(item("trafficPromptFace"));
        QCOMPARE(text("trafficPlate"), game().ride().traffic.pass->car.plate);
        QCOMPARE(text("trafficReward"), QStringLiteral("+5 demo XP"));
        run(1.0); // the time bar moves on
        shot("overlay-traffic-prompt.png");

        click("reportButton");
        QCOMPARE(game().ride().traffic.reports, 1);
        QTRY_VERIFY(item("trafficConfirmation"));
        QCOMPARE(text("trafficCase"), QStringLiteral("RV Polizei  ·  #1"));
        shot("overlay-traffic-reported.png");
        run(2.6);
        QTRY_VERIFY(!item("trafficPrompt"));
    }

    // The speed tile opens the breakdown under the stats; it follows the ride and agrees with
    // the session's breakdown; a second click closes it. A demo ride's rider card reads
    // "Career" and shows no mission card.
    void breakdownFromTheSpeedReadout()
    {
        QVERIFY(!item("speedBreakdown"));
        click("speedTile");
        QTRY_VERIFY(item("speedBreakdown"));
        run(1.0);
        emit screens().breakdown()->changed(); // as the session's next refresh does
        QTRY_COMPARE(text("roadSpeed"), screens().breakdown()->speed());
        QVERIFY(text("roadSpeed").endsWith(QStringLiteral(" km/h")));
        QCOMPARE(text("breakdownValue0"), screens().breakdown()->rows()->value(0, "text").toString());
        QCOMPARE(text("xpText"), QStringLiteral("Career"));
        QVERIFY(!item("missionCard"));
        shot("overlay-speed-breakdown.png");
        click("speedTile");
        QTRY_VERIFY(!item("speedBreakdown"));
        game().finishRide();
        QTRY_VERIFY(item("finishNewRide"));
        QVERIFY(!item("rewardPanel")); // demo rides are not saved
        click("finishNewRide");
        QVERIFY(game().preview());
    }

    // A Bluetooth ride with a tracked mission: the rider card shows the live XP estimate and the
    // mission card the mission with the ride added; clicking the rider card opens the career
    // sheet on its overview.
    void careerCardsOnABluetoothRide()
    {
        pm::Rider rider = game().activeRider();
        rider.trackedChallengeID = QStringLiteral("week.time");
        game().saveRider(rider);
        game().devices().startScan(); // makes the central
        QVERIFY(central);
        trainer = pairedTrainer = pm::devices::test::makeTrainer(central, QStringLiteral("SIM TRAINER"));
        central->flush();
        central->advertiseAll();
        central->flush();
        for (const auto &d : game().devices().found())
            if (d.id == trainer->identifier())
                game().devicesPane()->pressRow(d.idText());
        central->flush();
        run(0.5);
        QCOMPARE(game().source(), pm::RideInput::bluetooth);
        game().sheets().closePanel();
        game().startRide();
        QVERIFY(!game().preview());
        run(150.0);
        QVERIFY(game().ride().elapsed > 120);

        const auto xp = pm::career::liveXP(game().ride());
        QVERIFY(xp > 0);
        QTRY_COMPARE(text("xpText"), QStringLiteral("+%1 XP").arg(xp));
        QTRY_VERIFY(item("missionCard"));
        const auto mission = game().progress().liveTrackedMission(game().activeRider(), &game().ride());
        QVERIFY(mission);
        QCOMPARE(text("missionName"), mission->name);
        QVERIFY(mission->value >= 2); // two minutes of the ride count already
        shot("overlay-career-cards.png");

        opensCareer("riderCard", QStringLiteral("Overview"), "careerPanel");
    }

    // The saved ride's finish: the reward panel stands beside the card; the card's own rows and
    // buttons (without Strava) are there; Garage opens the career sheet on the garage tab, and
    // New ride goes back to the preview without the panel.
    void rewardPanelBesideTheFinishCard()
    {
        game().finishRide();
        QVERIFY(game().hasRewards());
        QTRY_VERIFY(item("rewardPanel"));
        QQuickItem *card = item("finishCard");
        QVERIFY(card);
        QQuickItem *panel = item("rewardPanel");
        // The level bar fills to the rider's place in the level on entrance.
        const double level = double(game().progress().levelXP) / double(game().progress().nextXP);
        QTRY_VERIFY(std::abs(item("levelBar")->property("fraction").toDouble() - level) < 1e-6);
        QVERIFY(panel->mapToScene(QPointF(0, 0)).x() > card->mapToScene(QPointF(card->width(), 0)).x());
        // A first ride of 2.5 min stays on level 1.
        QCOMPARE(game().rewards()->oldLevel, game().progress().level);
        QCOMPARE(text("heading"), QStringLiteral("RIDE REWARDS"));
        QCOMPARE(text("total"), QStringLiteral("+%1 XP").arg(game().rewardXP()));
        QCOMPARE(text("finishInput"), QStringLiteral("BLUETOOTH"));
        // Each statistic tile holds its label and value.
        for (int i = 0; i < 6; ++i) {
            QQuickItem *value = item(QStringLiteral("tileValue%1").arg(i));
            QVERIFY(value);
            QQuickItem *column = value->parentItem();
            QVERIFY2(column->parentItem()->height() >= column->height() + 20, qPrintable(text(value->objectName())));
        }
        QVERIFY(item("finishCsv"));
        QVERIFY(item("finishGarmin"));
        QVERIFY(!item("finishCareer")); // the reward panel has the way to the career
        shot("overlay-reward-panel.png");

        opensCareer("garageButton", QStringLiteral("Garage"), "garageSlot");
        QTRY_VERIFY(item("rewardPanel"));
        click("finishNewRide");
        QVERIFY(game().preview());
        QTRY_VERIFY(!item("rewardPanel"));
        trainer = nullptr;
    }

    // A Bluetooth ride that completes the tracked weekly goal: once the ride's minutes reach the
    // goal, the right column shows the mission's toast under the elevation card, "MISSION
    // REACHED" in gold over the mission's name, for 6 s of ride time.
    void missionToastOnABluetoothRide()
    {
        QVERIFY(pairedTrainer);
        trainer = pairedTrainer;
        pm::Rider rider = game().activeRider();
        rider.trackedChallengeID = QStringLiteral("week.time");
        rider.weeklyMinutes = 4;
        game().saveRider(rider);
        const auto goal = game().progress().challenges.first();
        QCOMPARE(goal.id, QStringLiteral("week.time"));
        QVERIFY(goal.value < goal.target);
        run(1.0);
        QVERIFY2(game().canStart(), qPrintable(game().devices().controlStatus()));
        game().sheets().closePanel();
        game().startRide();
        QVERIFY(!game().preview());
        QCOMPARE(game().source(), pm::RideInput::bluetooth);
        // The goal is reached in the whole second at which the week's minutes and the ride's
        // reach the target.
        const double reached = std::ceil((double(goal.target) - goal.value) * 60);
        const auto rideUntil = [this](double elapsed) {
            for (int i = 0; i < 2000 && game().ride().elapsed < elapsed; ++i)
                run(0.25);
        };
        rideUntil(reached - 1.5);
        QVERIFY(!item("milestoneToast"));
        rideUntil(reached + 0.5);
        QTRY_VERIFY(item("milestoneToast"));
        QCOMPARE(text("milestoneCaption"), QStringLiteral("MISSION REACHED"));
        QCOMPARE(text("milestoneName"), goal.name);
        QCOMPARE(need("milestoneCaption")->property("color").value<QColor>().rgba(), pm::ui::Palette::gold().rgba());
        QVERIFY(item("milestoneMedal"));
        // Drawn in the right column, under the elevation card and inside the window.
        const auto sceneRect = [this](const char *name) {
            QQuickItem *i = item(name);
            return i ? i->mapRectToScene(QRectF(QPointF(0, 0), i->size())) : QRectF();
        };
        QTRY_VERIFY2(sceneRect("milestoneToast").top() > sceneRect("elevationCard").bottom(),
                     qPrintable(QDebug::toString(sceneRect("milestoneToast"))));
        QVERIFY(QRectF(QPointF(0, 0), window()->size()).contains(sceneRect("milestoneToast")));
        shot("overlay-mission-toast.png");
        rideUntil(game().ride().elapsed + 6.5);
        QTRY_VERIFY(!item("milestoneToast"));
        game().finishRide();
        trainer = nullptr;
    }
};

QTEST_MAIN(TestOverlayCards)
#include "tst_overlay_cards.moc"
