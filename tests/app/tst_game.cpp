#include "GameRig.h"
#include "app/RideApp.h"
#include "app/Texts.h"
#include "devices/DeviceTexts.h"
#include "ride/Workout.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

using namespace pm::app;
using namespace pm::app::test;
using namespace pm::devices;
using namespace pm::devices::test;

namespace {

// A rider pedalling the fake trainer: an Indoor Bike Data notification every 0.25 s.
struct Pedalling
{
    GameRig &rig;
    FakePeer *trainer;
    int watts = 200;
    int cadence = 90;
    bool on = true;
    double last = 0;
    void operator()()
    {
        if (on && rig.clock->now() - last >= 0.25) {
            trainer->notify(BleUuid::indoorBikeData, GameRig::ibd(watts, cadence));
            last = rig.clock->now();
        }
    }
};

// A connected trainer that can be controlled, with the rider pedalling.
FakePeer *connectTrainer(GameRig &rig, Pedalling *&pedal)
{
    FakePeer *trainer = makeTrainer(rig.central, "SIM TRAINER");
    rig.scan();
    rig.game->devicesPane()->pressRow(rig.listed(trainer).idText()); // also chooses Bluetooth
    rig.settle();
    pedal = new Pedalling{rig, trainer};
    rig.run(0.5, std::ref(*pedal));
    return trainer;
}

} // namespace

class TestGame : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        GameRig rig;
        Game &game = *rig.game;
        QVERIFY(game.preview());
        QVERIFY(game.canWrite());
        QVERIFY(!game.problem());
        QCOMPARE(game.ride().title, QStringLiteral("Free ride"));
        QCOMPARE(game.ride().source, pm::RideInput::demo);
        QCOMPARE(game.ride().world.rawValue(), QStringLiteral("vuraz"));
        QCOMPARE(game.ride().gear, 12);
        QCOMPARE(game.clickStatus(), QStringLiteral("Press + or − to test"));
        QCOMPARE(game.selected().name, pm::Workout::builtIn().first().name);

        GameRig preview([](GameServices &s) { s.previewOnly = true; });
        QVERIFY(!preview.game->canWrite());
        QVERIFY(!preview.game->problem());
        QCOMPARE(preview.game->library().riders.size(), 1);
    }

    void activeRiderResolvedOnce()
    {
        // A library whose active id names no rider: the first rider is the active one, and
        // the session starts on that rider's preferred world.
        SessionLibrary library = SessionLibrary::makeDefault();
        pm::Rider second = pm::Rider::makeDefault();
        second.name = "Second";
        library.riders.first().preferredWorld = pm::RideWorld(pm::RideWorld::Kind::fjord);
        library.riders.append(second);
        library.active = QUuid::createUuid();
        GameRig rig([&](GameServices &s) { s.previewOnly = true; s.library = library; });
        QCOMPARE(rig.game->activeRider().id, library.riders.first().id);
        QCOMPARE(rig.game->world().rawValue(), QStringLiteral("fjord"));
        QCOMPARE(rig.game->ride().world.rawValue(), QStringLiteral("fjord"));
        QCOMPARE(rig.game->ride().rider.id, library.riders.first().id);
    }

    void canStart()
    {
        GameRig rig;
        Game &game = *rig.game;
        QVERIFY(game.canStart());
        game.setSourceRaw("Bluetooth");
        QVERIFY(!game.canStart());
        FakePeer *strap = makeHeartStrap(rig.central, "HRM");
        rig.scan();
        rig.connect(strap);
        QVERIFY(!game.canStart()); // a heart strap alone does not do
        Pedalling *pedal = nullptr;
        connectTrainer(rig, pedal);
        QVERIFY(rig.devices().trainerName());
        QVERIFY(game.canStart());
        delete pedal;
    }

    void gapRules_data()
    {
        QTest::addColumn<bool>("riding");
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("pauses");
        QTest::newRow("2.5 s while riding") << true << 2.5 << true;
        QTest::newRow("exactly 2 s while riding") << true << 2.0 << false;
        QTest::newRow("30 s in the idle preview") << false << 30.0 << false;
    }
    void gapRules()
    {
        QFETCH(bool, riding);
        QFETCH(double, gap);
        QFETCH(bool, pauses);
        GameRig rig;
        Game &game = *rig.game;
        if (riding)
            game.startRide();
        QCOMPARE(game.lastTick(), 0.0);
        rig.run(1.0);
        const double before = game.ride().elapsed;
        rig.clock->advance(gap);
        game.tick();
        QCOMPARE(game.paused(), pauses);
        if (pauses) {
            QCOMPARE(game.feedbackText(), QStringLiteral("Ride paused after interruption"));
            QCOMPARE(game.ride().elapsed, before); // the gap is not ridden
            // Resuming starts afresh: the first tick counts no gap.
            game.togglePause();
            QCOMPARE(game.lastTick(), 0.0);
            rig.clock->advance(5);
            game.tick();
            QVERIFY(!game.paused());
        } else {
            QVERIFY(qAbs(game.ride().elapsed - before - 1.0) < 1e-6); // dt is clamped to 1 s
        }
    }

    void feedbackExpires()
    {
        GameRig rig;
        Game &game = *rig.game;
        const double clear = game.showFeedback("Hello");
        QCOMPARE(clear, rig.clock->now() + 2.2);
        rig.clock->advance(1);
        QCOMPARE(game.showFeedback("Hello"), 0.0); // same text keeps its deadline
        rig.clock->advance(1.2);
        game.tick();
        QVERIFY(game.feedback()); // 2.2 s not yet passed
        rig.clock->advance(0.01);
        game.tick();
        QVERIFY(!game.feedback());
    }

    void bluetoothErgRide()
    {
        GameRig rig;
        Game &game = *rig.game;
        Pedalling *pedal = nullptr;
        FakePeer *trainer = connectTrainer(rig, pedal);
        game.setModeRaw("ERG workout");
        QVERIFY(game.canStart());
        game.startRide();
        QVERIFY(!game.preview());
        QVERIFY(game.usesControl());
        QVERIFY(game.spinningUp());
        QCOMPARE(game.ride().gear, 1);
        QVERIFY(game.requestedAt());
        QCOMPARE(game.controlLabel(), QStringLiteral("Spin up gently"));

        // The gate opens once the trainer holds the spin-up resistance and cadence is steady.
        QList<double> commandTimes;
        double lastControl = game.lastControl();
        auto watch = [&] {
            (*pedal)();
            if (game.lastControl() != lastControl && game.lastControl() != 0)
                commandTimes << game.lastControl();
            lastControl = game.lastControl();
        };
        rig.run(0.2, watch);
        QVERIFY(rig.devices().controlling());
        rig.run(6.0, watch);
        QVERIFY2(!game.spinningUp(), "the start gate opened");
        QVERIFY(!game.startGate().easing);
        QCOMPARE(game.controlLabel(), QStringLiteral("ERG control"));
        const double elapsedAtOpen = game.ride().elapsed;
        commandTimes.clear();
        rig.run(5.0, watch);
        QVERIFY(game.ride().elapsed > elapsedAtOpen + 4.5);
        QVERIFY(commandTimes.size() >= 10);
        for (int i = 1; i < commandTimes.size(); ++i)
            QVERIFY2(commandTimes[i] - commandTimes[i - 1] >= 0.4 - 1e-9, "trainer commands at most every 0.4 s");
        QVERIFY(rig.devices().controller.target);
        QCOMPARE(rig.devices().controller.target->kind, TrainerControl::Target::Kind::erg);

        // Power lost: without readings the trainer's signal check gives control back, and the
        // ride pauses with the control status.
        pedal->on = false;
        rig.run(6.0, watch);
        QVERIFY(game.paused());
        QVERIFY2(game.problemText().startsWith(QStringLiteral("Control unavailable · ")), qPrintable(game.problemText()));

        // Finish: the trainer is released, the result is shown.
        game.finishRide();
        QVERIFY(game.hasResult());
        QVERIFY(!game.usesControl());
        QVERIFY(!rig.devices().controlling());
        QVERIFY(!trainer->controlPointWrites.isEmpty());
        delete pedal;
    }

    void saveOnFinish_data()
    {
        QTest::addColumn<bool>("libraryLoads");
        QTest::newRow("library loaded") << true;
        QTest::newRow("library failed to load") << false;
    }
    void saveOnFinish()
    {
        QFETCH(bool, libraryLoads);
        QTemporaryDir dir;
        const QString file = dir.filePath("library.json");
        if (!libraryLoads) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{ not a library");
        }
        GameRig rig([&](GameServices &s) { s.libraryFolder = dir.path(); });
        Game &game = *rig.game;
        QCOMPARE(game.canWrite(), libraryLoads);
        if (!libraryLoads)
            QVERIFY(game.problemText().startsWith(QStringLiteral("Library unavailable. Saves disabled to protect your files. ")));
        Pedalling *pedal = nullptr;
        connectTrainer(rig, pedal);
        game.startRide();
        rig.run(14.0, std::ref(*pedal));
        QVERIFY(!game.ride().points.isEmpty());
        game.finishRide();
        QVERIFY(game.result());
        const QString id = game.result()->id.toString(QUuid::WithoutBraces).toUpper();
        QVERIFY2(QFile::exists(dir.filePath(id + ".csv")), qPrintable(game.problemText()));
        QVERIFY2(QFile::exists(dir.filePath(id + ".fit")), qPrintable(game.problemText()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        if (libraryLoads) {
            QVERIFY(content.contains(id.toUtf8()));
            QCOMPARE(game.library().history.first().id, game.result()->id);
            QVERIFY(!game.problem());
        } else {
            QCOMPARE(content, QByteArray("{ not a library")); // never overwritten
            QCOMPARE(game.problemText(), QStringLiteral("Ride not added to history because the library could not be loaded."));
        }
        delete pedal;
    }

    // A saved Bluetooth ride moves the career on and earns its rewards; the toasts follow the
    // controlled ride and start afresh with the next one.
    void careerOnRecordedRide()
    {
        QTemporaryDir dir;
        GameRig rig([&](GameServices &s) { s.libraryFolder = dir.path(); });
        Game &game = *rig.game;
        QVERIFY(game.canWrite());
        const pm::Progression start = game.progress();
        QCOMPARE(start.rides, 0);
        QVERIFY(!game.rewards());

        Pedalling *pedal = nullptr;
        connectTrainer(rig, pedal);
        game.startRide();
        QCOMPARE(game.milestones(), pm::RideMilestones{});
        rig.run(40.0, std::ref(*pedal));
        QVERIFY(game.usesControl());
        QVERIFY(game.ride().elapsed > 20);
        // Evaluated once per whole second of ride time while the trainer is controlled.
        QCOMPARE(game.milestones().second, std::int64_t(std::trunc(game.ride().elapsed)));
        game.finishRide();
        QVERIFY2(!game.problem(), qPrintable(game.problemText()));
        const pm::RideSummary summary = *game.result();
        QCOMPARE(game.library().history.first().id, summary.id);

        const pm::Progression &after = game.progress();
        QCOMPARE(after.rides, start.rides + 1);
        QVERIFY(game.rewards());
        QVERIFY(game.hasRewards());
        const pm::RideRewards &rewards = *game.rewards();
        QCOMPARE(rewards.rideXP, pm::Progression::xpForRide(summary.duration, summary.distance, summary.ascent));
        QCOMPARE(rewards.oldLevel, 1);
        QStringList badges;
        for (const auto &b : rewards.badges)
            badges << b.id;
        QVERIFY2(badges.contains(QStringLiteral("rides.1")), qPrintable(badges.join(',')));
        QCOMPARE(game.rewardXP(), int(rewards.rideXP + rewards.badgeXP + rewards.missionXP));
        QCOMPARE(after.xp, game.rewardXP());

        // A new ride clears the rewards; its start resets the toasts.
        game.newRide();
        QVERIFY(!game.rewards());
        QCOMPARE(game.rewardXP(), 0);
        game.closePanel();
        QVERIFY(game.milestones() != pm::RideMilestones{});
        game.setSource(pm::RideInput::demo);
        game.startRide();
        QVERIFY(!game.preview());
        QCOMPARE(game.milestones(), pm::RideMilestones{});
        QCOMPARE(game.progress().rides, 1);
        delete pedal;
    }

    // A demo ride is neither recorded nor rewarded, and runs no toasts.
    void careerUntouchedByDemoRide()
    {
        QTemporaryDir dir;
        GameRig rig([&](GameServices &s) { s.libraryFolder = dir.path(); });
        Game &game = *rig.game;
        const pm::Progression before = game.progress();
        game.startRide();
        QCOMPARE(game.ride().source, pm::RideInput::demo);
        rig.run(40.0);
        game.finishRide();
        QVERIFY(game.result());
        QVERIFY(!game.rewards());
        QCOMPARE(game.rewardXP(), 0);
        QCOMPARE(game.milestones(), pm::RideMilestones{});
        QCOMPARE(game.progress().rides, before.rides);
        QCOMPARE(game.progress().xp, before.xp);
        game.openPanel(Panel::career); // rebuilds as of now: still nothing counted
        QCOMPARE(game.progress().rides, before.rides);
    }

    // The Career sheet and a rider save both rebuild the cached progression from the history.
    void careerRefreshes()
    {
        QTemporaryDir dir;
        GameRig rig([&](GameServices &s) { s.libraryFolder = dir.path(); });
        Game &game = *rig.game;
        QCOMPARE(game.progress().rides, 0);
        auto &history = const_cast<pm::Library &>(game.library()).history;
        pm::RideSummary ride;
        ride.id = QUuid::createUuid();
        ride.riderID = game.activeRider().id;
        ride.date = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0 - 1;
        ride.duration = 3600;
        ride.distance = 30000;
        ride.ascent = 250;
        ride.input = QStringLiteral("Bluetooth");
        history.prepend(ride);
        QCOMPARE(game.progress().rides, 0); // cached
        game.openPanel(Panel::career);
        QCOMPARE(game.progress().rides, 1);
        QVERIFY(game.progress().xp >= pm::Progression::xpForRide(ride.duration, ride.distance, ride.ascent));
        ride.id = QUuid::createUuid();
        history.prepend(ride);
        QCOMPARE(game.progress().rides, 1); // cached
        game.saveRider(game.activeRider());
        QCOMPARE(game.progress().rides, 2);
    }

    void controlWait()
    {
        GameRig rig;
        Game &game = *rig.game;
        Pedalling *pedal = nullptr;
        FakePeer *trainer = connectTrainer(rig, pedal);
        trainer->responses[0x00] = FakePeer::kSilent; // the request is never answered
        game.startRide();
        rig.run(3.5, std::ref(*pedal));
        QVERIFY(!game.paused());
        QCOMPARE(game.feedbackText(), QStringLiteral("Requesting trainer control"));
        QCOMPARE(game.ride().elapsed, 0.0); // the ride does not move while control is awaited
        // The devices give up on the unanswered request (or the 8 s pass): paused.
        rig.run(5.0, std::ref(*pedal));
        QVERIFY(game.paused());
        QVERIFY(game.problemText().startsWith(QStringLiteral("Control unavailable · ")));
        QVERIFY(!game.requestedAt());
        delete pedal;
    }

    void drafting_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("drafts");
        QTest::newRow("12 m ahead") << 12.0 << 10.0 << true << true;
        QTest::newRow("12.5 m ahead") << 12.5 << 10.0 << true << false;
        QTest::newRow("1.5 m ahead") << 1.5 << 10.0 << true << false;
        QTest::newRow("a lap plus 5 m") << 8005.0 << 10.0 << true << true;
        QTest::newRow("a Bluetooth rider for a demo ride") << 5.0 << 10.0 << false << false;
        QTest::newRow("at 1 m/s") << 5.0 << 1.0 << true << false;
    }
    void drafting()
    {
        QFETCH(double, gap);
        QFETCH(double, speed);
        QFETCH(bool, demo);
        QFETCH(bool, drafts);
        GameRig rig;
        Game &game = *rig.game;
        game.startRide();
        rig.run(3.0);
        game.online().riding = true;
        const double p = game.ride().routeOffset + game.ride().distance;
        QVERIFY(game.ride().coursePosition() < 200);
        game.online().riders = {OnlineRiderInfo{"r", "R", p + gap, speed, 200, demo}};
        rig.clock->advance(1.0 / 60);
        game.tick();
        QCOMPARE(game.drafting(), drafts);
    }

    void noDraftInSprintZone()
    {
        GameRig rig;
        Game &game = *rig.game;
        game.startRide();
        rig.run(1.0);
        game.mutableRide().distance = 300 - game.ride().routeOffset;
        game.online().riding = true;
        game.online().riders = {OnlineRiderInfo{"r", "R", 305, 10, 200, true}};
        rig.clock->advance(1.0 / 60);
        game.tick();
        QVERIFY(!game.drafting());
    }

    void finishOutcomes()
    {
        GameRig rig;
        Game &game = *rig.game;
        // A finish in the idle preview shows the preview ride's result; preview stays true.
        game.finishRide();
        QVERIFY(game.hasResult());
        QVERIFY(game.preview());
        QVERIFY(game.paused());
        game.newRide();
        QVERIFY(!game.hasResult());
        QCOMPARE(game.panelRaw(), QStringLiteral("Ride setup"));
        game.closePanel();

        // A demo ride is shown, never recorded; a second finish changes nothing.
        game.startRide();
        rig.run(5.0);
        const int history = game.library().history.size();
        game.finishRide();
        QVERIFY(game.result());
        QCOMPARE(game.result()->input, QStringLiteral("Demo"));
        QCOMPARE(game.library().history.size(), history);
        const auto first = *game.result();
        rig.run(1.0);
        game.finishRide();
        QCOMPARE(game.result()->id, first.id);
        // Controls are inert while the result is shown; a start is refused.
        game.togglePause();
        QVERIFY(game.paused());
        game.startRide();
        QVERIFY(game.hasResult());
    }

    void skipCompletesWorkout()
    {
        GameRig rig;
        Game &game = *rig.game;
        game.setModeRaw("ERG workout");
        game.startRide();
        rig.run(0.5);
        for (int i = 0; i < 20 && !game.hasResult(); ++i)
            game.skipBlock();
        QVERIFY(game.hasResult());
    }

    void controlsAndSheets()
    {
        GameRig rig;
        Game &game = *rig.game;
        game.startRide();
        rig.run(1.0);
        for (int i = 0; i < 70; ++i)
            game.adjustEffort(10);
        QCOMPARE(game.ride().effort, 600);
        const auto gear = game.ride().gear;
        game.shift(+1);
        QCOMPARE(game.ride().gear, gear + 1);
        QCOMPARE(game.bikeAudio().shifts, 1);
        QVERIFY(game.bikeAudio().lastShiftHarder);

        // A sheet freezes the ride without pausing it; a second sheet changes nothing.
        game.togglePause();
        QVERIFY(game.paused());
        game.openPanel(Panel::devices);
        const int stops = game.bikeAudio().stops;
        game.openPanel(Panel::devices);
        QCOMPARE(game.bikeAudio().stops, stops); // same sheet: silent
        game.openPanel(Panel::career);
        QCOMPARE(game.bikeAudio().stops, stops + 1);
        game.closePanel();
        QVERIFY(game.paused()); // restored
        game.togglePause();
        game.shift(+1);
        rig.run(0.5);
        QVERIFY(!game.paused());

        // Shortcuts ignored while a sheet is open: effort stays.
        game.openPanel(Panel::setup);
        game.adjustEffort(-10);
        QCOMPARE(game.ride().effort, 600);
        game.closePanel();
    }

    void sheetDuringControlledRide()
    {
        GameRig rig;
        Game &game = *rig.game;
        Pedalling *pedal = nullptr;
        connectTrainer(rig, pedal);
        game.startRide();
        rig.run(8.0, std::ref(*pedal));
        QVERIFY(!game.spinningUp());
        game.shift(+1);
        QVERIFY(game.ride().gear > 1);
        game.openPanel(Panel::devices);
        QCOMPARE(game.ride().gear, 1);
        QVERIFY(game.spinningUp());
        QVERIFY(game.startGate().easing);
        game.shift(+1); // not live: nothing
        QCOMPARE(game.ride().gear, 1);
        game.closePanel();
        QVERIFY(!game.paused());
        game.shift(+1); // behind the gate
        QCOMPARE(game.feedbackText(), QStringLiteral("Hold a steady cadence before shifting"));
        delete pedal;
    }

    void clickPresses()
    {
        GameRig rig;
        Game &game = *rig.game;
        game.startRide();
        rig.run(0.5);
        const auto gear = game.ride().gear;
        rig.devices().onShift(+1);
        QCOMPARE(game.clickStatus(), QStringLiteral("+  Harder"));
        QCOMPARE(game.ride().gear, gear); // a demo ride is not shifted from the Click
    }

    void riderEdits()
    {
        SessionLibrary library = SessionLibrary::makeDefault();
        pm::Rider other = pm::Rider::makeDefault();
        other.name = "Other";
        other.preferredWorld = pm::RideWorld(pm::RideWorld::Kind::alpine);
        library.riders.append(other);
        GameRig rig([&](GameServices &s) { s.previewOnly = true; s.library = library; });
        Game &game = *rig.game;

        // While idle, saving another rider makes it active and moves the preview.
        game.saveRider(other);
        QCOMPARE(game.activeRider().id, other.id);
        QCOMPARE(game.online().signOuts, 1);
        QVERIFY(!game.coach().enabled);
        QCOMPARE(game.world().rawValue(), QStringLiteral("alpine"));
        QCOMPARE(game.ride().world.rawValue(), QStringLiteral("alpine"));
        QVERIFY(std::isinf(game.sprintRecord()));

        // An invalid rider is refused.
        pm::Rider bad = other;
        bad.ftp = 20;
        game.saveRider(bad);
        QCOMPARE(game.activeRider().ftp, other.ftp);

        // During a ride another rider cannot be saved; the active one only changes the kit.
        game.startRide();
        game.saveRider(library.riders.first());
        QCOMPARE(game.activeRider().id, other.id);
        pm::Rider heavier = other;
        heavier.weight = 90;
        game.saveRider(heavier);
        QCOMPARE(game.activeRider().weight, 90.0);
        QCOMPARE(game.ride().rider.weight, other.weight);

        // A new workout is listed first; the setup sheet opens in ERG mode.
        pm::Workout w;
        w.id = QUuid::createUuid();
        w.name = "Threshold";
        w.blocks = {pm::Interval::make("Warm up", 300, 60), pm::Interval::make("Work", 600, 100)};
        game.saveWorkout(w);
        QCOMPARE(game.library().workouts.first().id, w.id);
        QCOMPARE(game.mode(), pm::Mode::workout);
        QCOMPARE(game.panelRaw(), QStringLiteral("Ride setup"));
    }

    void trafficSwitch()
    {
        GameRig rig;
        Game &game = *rig.game;
        QVERIFY(!game.trafficEnabled());
        game.setTraffic(true);
        QVERIFY(game.trafficEnabled());
        QCOMPARE(game.ride().rider.trafficEnabled, std::optional<bool>(true));
        game.setTraffic(false);
        QVERIFY(!game.ride().traffic.pass);
        QVERIFY(!game.ride().traffic.next);
    }

    void quitWaitsForRelease()
    {
        GameRig rig;
        // The quit path of the delegate on this session: a Bluetooth ride is finished (saved),
        // then the quit waits while the trainer is released.
        std::shared_ptr<ManualClock> clock = rig.clock;
        FakeCentral *central = new FakeCentral();
        GameServices services;
        services.clock = clock;
        services.runDeviceTimer = false;
        services.makeCentral = [central](QObject *parent) -> BleCentral * {
            central->setParent(parent);
            central->setState(BleState::poweredOn);
            return central;
        };
        RideApp app(std::move(services));
        Game &game = app.game();
        FakePeer *trainer = makeTrainer(central, "T");
        game.devices().startScan();
        central->flush();
        central->advertiseAll();
        central->flush();
        game.devicesPane()->pressRow(game.devices().found().first().idText());
        central->flush();
        auto pedalTick = [&] {
            clock->advance(1.0 / 60);
            static int n = 0;
            if (++n % 15 == 0)
                trainer->notify(BleUuid::indoorBikeData, GameRig::ibd(180));
            if (n % 3 == 0)
                game.devices().tick();
            central->flush();
            game.tick();
        };
        for (int i = 0; i < 30; ++i)
            pedalTick();
        game.startRide();
        for (int i = 0; i < 60 * 8; ++i)
            pedalTick();
        QVERIFY(game.devices().controlling());
        QSignalSpy ready(&app, &RideApp::quitReady);
        app.requestQuit();
        QVERIFY(game.hasResult()); // the ride was finished first
        QCOMPARE(game.devices().controller.state, TrainerControl::State::releasing);
        QCOMPARE(ready.count(), 0); // termination deferred
        QTest::qWait(200);
        QCOMPARE(ready.count(), 0);
        for (int i = 0; i < 30; ++i)
            pedalTick(); // the release completes
        QVERIFY(ready.wait(1000));
    }
};

QTEST_MAIN(TestGame)
#include "tst_game.moc"
