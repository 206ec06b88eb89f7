#include "GameRig.h"
#include "app/DesktopServices.h"
#include "app/DevicesPane.h"
#include "app/HornPlayer.h"
#include "app/RideApp.h"
#include "app/RideMessages.h"
#include "app/SceneDressing.h"
#include "app/Texts.h"
#include "app/TickSchedule.h"
#include "coach/Trainer.h"
#include "coach/TrainerRig.h"
#include "devices/BikeDevices.h"
#include "devices/DeviceTexts.h"
#include "hud/HudModel.h"
#include "library/LibraryError.h"
#include "reallife/FakeElevationServer.h"
#include "reallife/LocalWeather.h"
#include "reallife/RealScenery.h"
#include "reallife/TrackFixtures.h"
#include "scene/TrafficHorn.h"
#include "scene/gl/RideSceneView.h"
#include "social/Multiplayer.h"
#include "sound/BikeAudio.h"
#include "sound/FakePlayback.h"
#include "ride/Workout.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

using namespace pm::app;
using pm::Sheet;
using namespace pm::app::test;
using namespace pm::devices;
using namespace pm::devices::test;

namespace {

// Puts the session's online service into an online ride whose room holds `riders`.
void rideOnline(Game &game, const QList<pm::OnlineRider> &riders)
{
    pm::Multiplayer &online = game.online();
    online.account().adopt(*pm::OnlineServer::fromAddress(QStringLiteral("http://127.0.0.1:9")),
                 pm::OnlineIdentity{QStringLiteral("tok-me"), QStringLiteral("me"), QStringLiteral("Me"), false});
    online.stream().rideEndpoint(game.ride());
    pm::OnlineEvent event;
    event.state.count = riders.size() + 1;
    event.state.riders = riders;
    online.stream().handleEvent(event);
}

pm::OnlineRider roomRider(double distance, double speed, bool demo)
{
    pm::OnlineRider r;
    r.id = QStringLiteral("r");
    r.name = QStringLiteral("R");
    r.distance = distance;
    r.speed = speed;
    r.watts = 200;
    r.demo = demo;
    return r;
}

} // namespace

namespace {

// A clock that moves only when told, and counts how often it is read.
class LookedAtClock final : public pm::app::Clock
{
public:
    double now() const override
    {
        ++reads;
        return m_now;
    }
    void advance(double seconds) { m_now += seconds; }
    mutable int reads = 0;

private:
    double m_now = 1000.0;
};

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

// A horn sound that plays nothing: it counts plays and stays "playing" until told it finished.
struct FakeHornSound final : HornSound
{
    FakeHornSound(int *plays, int *stops, bool *sounding) : plays(plays), stops(stops), sounding(sounding) {}
    int *plays;
    int *stops;
    bool *sounding;
    void play(const QByteArray &pcm, int rate) override
    {
        QCOMPARE(rate, 24000);
        QCOMPARE(pcm.size(), 12000);
        ++*plays;
        *sounding = true;
    }
    bool isPlaying() const override { return *sounding; }
    void stop() override
    {
        ++*stops;
        *sounding = false;
    }
};

struct HornProbe
{
    int plays = 0;
    int stops = 0;
    bool sounding = false;
    HornPlayer::MakeSound factory()
    {
        return [this] { return std::make_unique<FakeHornSound>(&plays, &stops, &sounding); };
    }
};

// A lap ghost of Vuraz Coast ridden at a steady 10 m/s and 90 rpm.
pm::LapGhost steadyGhost()
{
    std::vector<pm::LapGhost::Mark> marks;
    for (int i = 0; i <= 200; ++i)
        marks.push_back({i * 4.0, i * 40.0, 90, 0});
    return *pm::LapGhost::validated(std::move(marks));
}

// A library with one rider and that rider's Vuraz Coast ghost.
SessionLibrary libraryWithGhost(int showGhost) // -1: never chosen
{
    SessionLibrary library = SessionLibrary::makeDefault();
    if (showGhost >= 0)
        library.riders.first().showGhost = showGhost == 1;
    library.ghosts = QMap<QString, pm::LapGhost>{
        {SessionLibrary::ghostKey(library.riders.first().id, pm::RideWorld()), steadyGhost()}};
    return library;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An option the career unlocks only above level 1.
pm::RiderKit lockedKit()
{
    pm::RiderKit kit;
    kit.jersey = pm::RiderKit::Finish::gold;
    return kit;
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
        QVERIFY(!game.messages().problem());
        QCOMPARE(game.ride().title, QStringLiteral("Free ride"));
        QCOMPARE(game.ride().source, pm::RideInput::demo);
        QCOMPARE(game.ride().world.rawValue(), QStringLiteral("vuraz"));
        QCOMPARE(game.ride().gear, 12);
        QCOMPARE(game.messages().clickStatus(), QStringLiteral("Press + or − to test"));
        QCOMPARE(game.selected().name, pm::Workout::builtIn().first().name);

        GameRig preview([](GameServices &s) { s.previewOnly = true; });
        QVERIFY(!preview.game->canWrite());
        QVERIFY(!preview.game->messages().problem());
        QCOMPARE(preview.game->library().riders.size(), 1);
    }

    // The career tab is set by its value, as the career sheet's tab bar sets it; None (what a
    // misspelt name gives) and a number that is no tab's leave the tab as it was, with a warning.
    void careerTabValues_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("shown");

        QTest::newRow("overview") << int(pm::CareerTab::Overview) << "Overview";
        QTest::newRow("garage") << int(pm::CareerTab::Garage) << "Garage";
        QTest::newRow("none") << int(pm::CareerTab::None) << "Badges";
        QTest::newRow("below the first") << -1 << "Badges";
        QTest::newRow("past the last") << int(pm::CareerTab::Garage) + 1 << "Badges";
    }
    void careerTabValues()
    {
        QFETCH(int, value);
        QFETCH(QString, shown);

        GameRig rig([](GameServices &s) { s.previewOnly = true; });
        pm::app::GameSheets &sheets = rig.game->sheets();
        sheets.setCareerTab(pm::CareerTab::Badges);
        if (shown == u"Badges")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("GameSheets::setCareerTab.* no CareerTab")));
        QVERIFY(sheets.setProperty("careerTab", value));
        QCOMPARE(sheets.careerTabRaw(), shown);
        QCOMPARE(sheets.property("careerTabTitle").toString(), shown);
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
        game.setSource(pm::RideInput::bluetooth);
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
        QCOMPARE(game.loop().lastTick(), 0.0);
        rig.run(1.0);
        const double before = game.ride().elapsed;
        rig.clock->advance(gap);
        game.tick();
        QCOMPARE(game.controls().paused(), pauses);
        if (pauses) {
            QCOMPARE(game.messages().feedbackText(), QStringLiteral("Ride paused after interruption"));
            QCOMPARE(game.ride().elapsed, before); // the gap is not ridden
            // Resuming starts afresh: the first tick counts no gap.
            game.controls().togglePause();
            QCOMPARE(game.loop().lastTick(), 0.0);
            rig.clock->advance(5);
            game.tick();
            QVERIFY(!game.controls().paused());
        } else {
            QVERIFY(qAbs(game.ride().elapsed - before - 1.0) < 1e-6); // dt is clamped to 1 s
        }
    }

    // Showing a window of its own makes the app's main thread wait for the window's first frame.
    // That wait is no interruption: the ride goes on, and its clock starts anew once the window
    // has drawn or is gone. Gaps after that pause the ride again.
    void windowWaitIsNoInterruption_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("the window draws") << true;
        QTest::newRow("the window goes before drawing") << false;
    }
    void windowWaitIsNoInterruption()
    {
        QFETCH(bool, shown);
        GameRig rig;
        Game &game = *rig.game;
        game.startRide();
        rig.run(1.0);
        auto window = std::make_unique<QQuickWindow>();
        window->resize(200, 100);
        game.loop().awaitFirstFrame(window.get());
        if (shown)
            window->show();
        rig.clock->advance(3);
        game.tick();
        QVERIFY(!game.controls().paused());
        if (shown)
            QTRY_COMPARE(game.loop().lastTick(), 0.0);
        else
            window.reset();
        rig.run(1.0);
        rig.clock->advance(2.5);
        game.tick();
        QVERIFY(game.controls().paused());
        QCOMPARE(game.messages().feedbackText(), QStringLiteral("Ride paused after interruption"));
    }

    // The HUD's values follow the ride and the session's flags as the session announces them.
    void hudFollowsTheRide()
    {
        GameRig rig;
        Game &game = *rig.game;
        game.setSource(pm::RideInput::demo);
        game.startRide();
        rig.run(5.0);
        pm::hud::HudModel *hud = game.hud();
        QVERIFY(hud);
        // Announced at most every 0.125 s of the loop.
        QVERIFY(hud->ride().elapsed > 4.8);
        QVERIFY(game.ride().elapsed - hud->ride().elapsed < 0.126);
        QCOMPARE(hud->watts(), QString::number(hud->ride().watts));
        QCOMPARE(hud->preview(), game.preview());
        QVERIFY(!hud->paused());
        game.controls().togglePause();
        QVERIFY(hud->paused());
        QCOMPARE(hud->pauseSymbol(), QStringLiteral("play.fill"));
        game.controls().setMinimal(true);
        QVERIFY(hud->minimal());
    }

    void feedbackExpires()
    {
        GameRig rig;
        Game &game = *rig.game;
        const double clear = game.messages().showFeedback("Hello");
        QCOMPARE(clear, rig.clock->now() + 2.2);
        rig.clock->advance(1);
        QCOMPARE(game.messages().showFeedback("Hello"), 0.0); // same text keeps its deadline
        rig.clock->advance(1.2);
        game.tick();
        QVERIFY(game.messages().feedback()); // 2.2 s not yet passed
        rig.clock->advance(0.01);
        game.tick();
        QVERIFY(!game.messages().feedback());
    }

    void bluetoothErgRide()
    {
        GameRig rig;
        Game &game = *rig.game;
        Pedalling *pedal = nullptr;
        FakePeer *trainer = connectTrainer(rig, pedal);
        game.setMode(pm::Mode::workout);
        QVERIFY(game.canStart());
        game.startRide();
        QVERIFY(!game.preview());
        QVERIFY(game.usesControl());
        QVERIFY(game.controls().spinningUp());
        QCOMPARE(game.ride().gear, 1);
        QVERIFY(game.loop().requestedAt());
        QCOMPARE(game.controlLabel(), QStringLiteral("Spin up gently"));

        // The gate opens once the trainer holds the spin-up resistance and cadence is steady.
        QList<double> commandTimes;
        double lastControl = game.loop().lastControl();
        auto watch = [&] {
            (*pedal)();
            if (game.loop().lastControl() != lastControl && game.loop().lastControl() != 0)
                commandTimes << game.loop().lastControl();
            lastControl = game.loop().lastControl();
        };
        rig.run(0.2, watch);
        QVERIFY(rig.devices().controlling());
        rig.run(6.0, watch);
        QVERIFY2(!game.controls().spinningUp(), "the start gate opened");
        QVERIFY(!game.loop().startGate().easing);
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
        QVERIFY(game.controls().paused());
        QVERIFY2(game.messages().problemText().startsWith(QStringLiteral("Control unavailable · ")), qPrintable(game.messages().problemText()));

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
        if (!libraryLoads) {
            QVERIFY(game.messages().problemText().startsWith(QStringLiteral("Library unavailable. Saves disabled to protect your files. ")));
            QVERIFY2(game.messages().problemText().endsWith(QStringLiteral(" The file is left as it is: ") + file + QStringLiteral(".")),
                     qPrintable(game.messages().problemText()));
            QCOMPARE(game.savingOff(), QStringLiteral("The library couldn’t be read, so saving is off. The file is left as it is: ") + file + QStringLiteral("."));
        } else {
            QCOMPARE(game.savingOff(), QString());
        }
        Pedalling *pedal = nullptr;
        connectTrainer(rig, pedal);
        game.startRide();
        rig.run(14.0, std::ref(*pedal));
        QVERIFY(!game.ride().points.isEmpty());
        game.finishRide();
        QVERIFY(game.result());
        const QString id = game.result()->id.toString(QUuid::WithoutBraces).toUpper();
        QVERIFY2(QFile::exists(dir.filePath(id + ".csv")), qPrintable(game.messages().problemText()));
        QVERIFY2(QFile::exists(dir.filePath(id + ".fit")), qPrintable(game.messages().problemText()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray content = f.readAll();
        if (libraryLoads) {
            QVERIFY(content.contains(id.toUtf8()));
            QCOMPARE(game.library().history.first().id, game.result()->id);
            QVERIFY(!game.messages().problem());
        } else {
            QCOMPARE(content, QByteArray("{ not a library")); // never overwritten
            // Where the ride's files went, in the banner and for the finish card.
            const QString kept = QStringLiteral("The ride’s CSV and FIT files are saved in ") + dir.path() + QStringLiteral(".");
            QCOMPARE(game.messages().problemText(), QStringLiteral("Ride not added to history because the library could not be loaded. ") + kept);
            QCOMPARE(game.keptFiles(), kept);
            game.newRide();
            QCOMPARE(game.keptFiles(), QString());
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
        QVERIFY2(!game.messages().problem(), qPrintable(game.messages().problemText()));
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
        game.sheets().closePanel();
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
        game.sheets().openPanel(Sheet::Career); // rebuilds as of now: still nothing counted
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
        game.sheets().openPanel(Sheet::Career);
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
        QVERIFY(!game.controls().paused());
        QCOMPARE(game.messages().feedbackText(), QStringLiteral("Requesting trainer control"));
        QCOMPARE(game.ride().elapsed, 0.0); // the ride does not move while control is awaited
        // The devices give up on the unanswered request (or the 8 s pass): paused.
        rig.run(5.0, std::ref(*pedal));
        QVERIFY(game.controls().paused());
        QVERIFY(game.messages().problemText().startsWith(QStringLiteral("Control unavailable · ")));
        QVERIFY(!game.loop().requestedAt());
        delete pedal;
    }

    // A lost control shows what took it away, even when the devices' timer has run since, and
    // the text ends when control is granted again or the next ride starts.
    void controlLossShowsItsReason_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("safety key") << "safety" << pm::devices::text::trainerStoppedReconnect;
        QTest::newRow("link lost") << "link" << pm::devices::text::lost.arg("SIM TRAINER");
    }
    void controlLossShowsItsReason()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        GameRig rig;
        Game &game = *rig.game;
        Pedalling *pedal = nullptr;
        FakePeer *trainer = connectTrainer(rig, pedal);
        game.startRide();
        rig.run(3.0, std::ref(*pedal));
        QVERIFY(game.devices().controlling());
        if (fault == "safety")
            trainer->sendStatus(QByteArray::fromHex("03"));
        else
            trainer->dropLink();
        rig.settle();
        QVERIFY(!game.devices().trainerName());
        // The devices' 20 Hz timer fires before the next turn of the ride loop.
        rig.clock->advance(0.05);
        rig.devices().tick();
        rig.run(0.1, std::ref(*pedal));
        QVERIFY(game.controls().paused());
        QCOMPARE(game.messages().problemText(), texts::controlUnavailable() + reason);

        // Reconnected and resumed: control is granted and the text goes.
        rig.connect(trainer);
        rig.run(0.5, std::ref(*pedal));
        game.controls().togglePause();
        rig.run(1.0, std::ref(*pedal));
        QVERIFY(game.devices().controlling());
        QVERIFY2(!game.messages().problem(), qPrintable(game.messages().problemText()));

        // Lost again, then a new ride: the next ride starts without the old ride's problem.
        trainer->sendStatus(QByteArray::fromHex("03"));
        rig.run(0.5, std::ref(*pedal));
        QVERIFY(game.messages().problemText().startsWith(texts::controlUnavailable()));
        game.finishRide();
        game.newRide();
        game.sheets().closePanel();
        game.setSource(pm::RideInput::demo);
        game.startRide();
        QVERIFY(!game.preview());
        QVERIFY2(!game.messages().problem(), qPrintable(game.messages().problemText()));
        delete pedal;
    }

    // A finish whose files cannot be written says so, and says whether the ride is in the
    // history; the text outlasts the next ride, unlike a ride's device problems.
    void saveFailureTexts_data()
    {
        QTest::addColumn<bool>("fitFails");
        QTest::newRow("library folder refuses writes") << false;
        QTest::newRow("FIT file cannot be made") << true;
    }
    void saveFailureTexts()
    {
        QFETCH(bool, fitFails);
        QTemporaryDir dir;
        // A regular file where the library folder's parent should be: nothing can be created
        // below it, even by root.
        QFile blocker(dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString folder = fitFails ? dir.filePath("library") : dir.filePath("blocker/library");
        const auto track = trackfixture::flat(300, 4.0);
        GameRig rig([&](GameServices &s) { s.libraryFolder = folder; });
        Game &game = *rig.game;
        QVERIFY(game.canWrite());
        if (fitFails) {
            pm::Rider rider = game.activeRider();
            rider.preferredWorld = pm::RideWorld::route(track);
            game.saveRider(rider);
            QCOMPARE(game.world().rawValue(), pm::RideWorld::route(track).rawValue());
        }
        Pedalling *pedal = nullptr;
        connectTrainer(rig, pedal);
        game.startRide();
        rig.run(14.0, std::ref(*pedal));
        QVERIFY(!game.ride().points.isEmpty());
        // A start offset at the route's end, as no ride has: the sample log and the library are
        // written, the Real Life FIT file is refused.
        if (fitFails)
            game.mutableRide().routeOffset = track->length();
        game.finishRide();
        QVERIFY(game.result());
        const pm::RideSummary summary = *game.result();
        const QString id = summary.id.toString(QUuid::WithoutBraces).toUpper();
        if (fitFails) {
            QVERIFY2(game.messages().problemText().startsWith(
                         QString::fromUtf8("Ride saved. Couldn\u2019t write FIT. Retry export from History. ")),
                     qPrintable(game.messages().problemText()));
            QCOMPARE(game.library().history.first().id, summary.id);
            QVERIFY(readFile(QDir(folder).filePath("library.json")).contains(id.toUtf8()));
            QVERIFY(QFile::exists(QDir(folder).filePath(id + ".csv")));
            QVERIFY(!QFile::exists(QDir(folder).filePath(id + "-Real-Life.fit")));
        } else {
            QVERIFY2(game.messages().problemText().startsWith(QString::fromUtf8("Couldn\u2019t save the ride. ")),
                     qPrintable(game.messages().problemText()));
            QVERIFY(game.messages().problemText().size() > texts::saveFailed().size() + 1); // the reason follows
            QVERIFY(game.library().history.isEmpty() || game.library().history.first().id != summary.id);
            QVERIFY(!game.rewards());
        }
        const QString shown = game.messages().problemText();
        game.newRide();
        game.sheets().closePanel();
        game.setSource(pm::RideInput::demo);
        game.startRide();
        QCOMPARE(game.messages().problemText(), shown);
        delete pedal;
    }

    // A rider saved on a full disk (here: a file size limit below the library's size, in a child
    // process that ignores SIGXFSZ) says the changes were not saved and leaves the old library
    // whole: the next start reads it and may write it.
    void fullDiskKeepsTheLibrary()
    {
        const QString childFolder = qEnvironmentVariable("PM_TEST_FULL_DISK_LIBRARY");
        if (!childFolder.isEmpty()) {
            GameRig rig([&](GameServices &s) { s.libraryFolder = childFolder; });
            Game &game = *rig.game;
            QVERIFY(game.canWrite());
            pm::Rider rider = game.activeRider();
            rider.name = QStringLiteral("Renamed");
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(QFileInfo(QDir(childFolder).filePath("library.json")).size() / 2), RLIM_INFINITY};
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
            game.saveRider(rider);
            std::printf("PROBLEM:%s\n", game.messages().problemText().toUtf8().constData());
            std::fflush(stdout);
            return;
        }

        QTemporaryDir dir;
        const QString folder = dir.filePath("Rolvanter");
        {
            GameRig rig([&](GameServices &s) { s.libraryFolder = folder; });
            pm::Rider rider = rig.game->activeRider();
            rider.name = QStringLiteral("Original");
            rig.game->saveRider(rider);
            QVERIFY2(!rig.game->messages().problem(), qPrintable(rig.game->messages().problemText()));
        }
        const QString file = QDir(folder).filePath("library.json");
        const QByteArray old = readFile(file);
        QVERIFY(old.contains("Original"));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PM_TEST_FULL_DISK_LIBRARY", folder);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"fullDiskKeepsTheLibrary"});
        QVERIFY(child.waitForFinished(-1));
        const QByteArray out = child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, out.constData());
        const qsizetype at = out.indexOf("PROBLEM:");
        QVERIFY2(at >= 0, out.constData());
        const QString problem = QString::fromUtf8(out.mid(at + 8).split('\n').first());
        QCOMPARE(problem, texts::persistFailed()
                              + pm::LibraryError::writeFailed(file, QStringLiteral("File too large")).message());
        QCOMPARE(readFile(file), old);

        GameRig next([&](GameServices &s) { s.libraryFolder = folder; });
        QVERIFY2(!next.game->messages().problem(), qPrintable(next.game->messages().problemText()));
        QVERIFY(next.game->canWrite());
        QCOMPARE(next.game->activeRider().name, QStringLiteral("Original"));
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
        const double p = game.ride().routeOffset + game.ride().distance;
        QVERIFY(game.ride().coursePosition() < 200);
        rideOnline(game, {roomRider(p + gap, speed, demo)});
        rig.clock->advance(1.0 / 60);
        game.tick();
        QCOMPARE(game.loop().drafting(), drafts);
    }

    // The room's riders are placed in the scene during an online ride and leave with it.
    void onlinePack()
    {
        GameRig rig;
        Game &game = *rig.game;
        pm::RideSceneView view;
        game.setSceneView(&view);
        game.startRide();
        rig.run(1.0);
        const double p = game.ride().routeOffset + game.ride().distance;
        rideOnline(game, {roomRider(p + 10, 8, true)});
        rig.clock->advance(1.0 / 60);
        game.tick();
        QCOMPARE(view.pack().size(), std::size_t(1));
        game.online().restoreLobby();
        rig.clock->advance(1.0 / 60);
        game.tick();
        QVERIFY(view.pack().empty());
    }

    // A join from the friends sheet starts the ride in its world, room and place, once, for the
    // current sign-in only; the lobby comes back at the finish.
    void joinedRide()
    {
        GameRig rig;
        Game &game = *rig.game;
        pm::Multiplayer &online = game.online();
        online.account().adopt(*pm::OnlineServer::fromAddress(QStringLiteral("http://127.0.0.1:9")),
                     pm::OnlineIdentity{QStringLiteral("tok-me"), QStringLiteral("me"), QStringLiteral("Me"), false});
        online.lobby().setRoom(QStringLiteral("home"));
        pm::RideJoin join;
        join.world = pm::RideWorld(pm::RideWorld::Kind::dunes);
        join.room = QStringLiteral("DUO");
        join.band = true;
        join.distance = 4500;
        join.generation = online.account().generation();
        game.startJoinedRide(join); // not from the friends sheet
        QVERIFY(game.preview());
        game.sheets().openPanel(Sheet::Friends);
        pm::RideJoin stale = join;
        stale.generation = QUuid::createUuid();
        game.startJoinedRide(stale);
        QVERIFY(game.preview());
        QCOMPARE(online.lobby().room(), QStringLiteral("home"));

        game.startJoinedRide(join);
        QVERIFY(!game.preview());
        QCOMPARE(game.ride().world.rawValue(), QStringLiteral("dunes"));
        QCOMPARE(game.ride().routeOffset, 500.0); // within the 4000 m lap
        QVERIFY(online.stream().riding());
        QCOMPARE(online.lobby().room(), QStringLiteral("DUO"));
        QVERIFY(online.lobby().banded());
        game.finishRide();
        QVERIFY(!online.stream().riding());
        QCOMPARE(online.lobby().room(), QStringLiteral("home"));
        QVERIFY(!online.lobby().banded());
    }

    void noDraftInSprintZone()
    {
        GameRig rig;
        Game &game = *rig.game;
        game.startRide();
        rig.run(1.0);
        game.mutableRide().distance = 300 - game.ride().routeOffset;
        rideOnline(game, {roomRider(305, 10, true)});
        rig.clock->advance(1.0 / 60);
        game.tick();
        QVERIFY(!game.loop().drafting());
    }

    void finishOutcomes()
    {
        GameRig rig;
        Game &game = *rig.game;
        // A finish in the idle preview shows the preview ride's result; preview stays true.
        game.finishRide();
        QVERIFY(game.hasResult());
        QVERIFY(game.preview());
        QVERIFY(game.controls().paused());
        game.newRide();
        QVERIFY(!game.hasResult());
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Ride setup"));
        game.sheets().closePanel();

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
        game.controls().togglePause();
        QVERIFY(game.controls().paused());
        game.startRide();
        QVERIFY(game.hasResult());
    }

    // A finished ride stays paused under its result and on the way back to the preview; a world
    // or route chosen there replaces the preview's ride with one that is not paused.
    void worldChosenAfterAFinish_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::newRow("another world") << "alpine";
        QTest::newRow("the same world") << "vuraz";
        QTest::newRow("a route") << "route";
    }
    void worldChosenAfterAFinish()
    {
        QFETCH(QString, choice);
        QTemporaryDir dir;
        GameRig rig([&](GameServices &s) { s.libraryFolder = dir.path(); });
        Game &game = *rig.game;
        QCOMPARE(game.world().rawValue(), QStringLiteral("vuraz"));
        game.setMode(pm::Mode::workout);
        game.startRide();
        rig.run(2.0);
        game.finishRide();
        QVERIFY(game.controls().paused());
        game.newRide();
        QVERIFY(game.preview());
        const pm::RideWorld world = choice == u"route" ? pm::RideWorld::route(trackfixture::flat(150, 4))
                                                       : *pm::RideWorld::initRawValue(choice);
        game.selectWorld(world);
        QCOMPARE(game.ride().world.rawValue(), world.rawValue());
        QVERIFY(!game.sheets().panel());
        QVERIFY(!game.controls().paused());
        QVERIFY(game.controls().live());
    }

    void skipCompletesWorkout()
    {
        GameRig rig;
        Game &game = *rig.game;
        game.setMode(pm::Mode::workout);
        game.startRide();
        rig.run(0.5);
        for (int i = 0; i < 20 && !game.hasResult(); ++i)
            game.controls().skipBlock();
        QVERIFY(game.hasResult());
    }

    void controlsAndSheets()
    {
        pm::sound::test::FakeOutputs outputs;
        GameRig rig([&outputs](GameServices &services) {
            services.bikeAudio = std::make_unique<pm::sound::BikeAudio>(nullptr, true, outputs.factory());
        });
        Game &game = *rig.game;
        game.startRide();
        rig.run(1.0);
        for (int i = 0; i < 70; ++i)
            game.controls().adjustEffort(10);
        QCOMPARE(game.ride().effort, 600);
        // The ride sounds; a gear change reaches the output as a shift.
        QCOMPARE(outputs.made.size(), 1);
        QVERIFY(outputs.last().frames.size() > 30);
        const auto gear = game.ride().gear;
        game.controls().shift(+1);
        QCOMPARE(game.ride().gear, gear + 1);
        QCOMPARE(outputs.last().frames.last().shiftID, 1u);
        QVERIFY(outputs.last().frames.last().harder);

        // Pausing silences the bike. A sheet freezes the ride without pausing it; a second
        // sheet changes nothing.
        game.controls().togglePause();
        QVERIFY(game.controls().paused());
        QCOMPARE(outputs.last().stops, 1);
        QVERIFY(!game.bikeAudio().hasOutput());
        game.sheets().openPanel(Sheet::Devices);
        game.sheets().openPanel(Sheet::Devices);
        game.sheets().openPanel(Sheet::Career);
        game.sheets().closePanel();
        QVERIFY(game.controls().paused()); // restored
        QCOMPARE(outputs.made.size(), 1);
        game.controls().togglePause();
        game.controls().shift(+1);
        rig.run(0.5);
        QVERIFY(!game.controls().paused());
        QCOMPARE(outputs.made.size(), 2); // a fresh output, shift counter from 0
        QCOMPARE(outputs.last().frames.last().shiftID, 0u);

        // Shortcuts ignored while a sheet is open: effort stays. The sheet silences the bike.
        game.sheets().openPanel(Sheet::Setup);
        QCOMPARE(outputs.last().stops, 1);
        game.controls().adjustEffort(-10);
        QCOMPARE(game.ride().effort, 600);
        game.sheets().closePanel();
    }

    void bikeSoundDucksWhileTheCoachSpeaks()
    {
        pm::sound::test::FakeOutputs outputs;
        QTemporaryDir exchange;
        pm::coach::test::FakeSpeech *speech = nullptr;
        pm::coach::test::FakeWorkoutCues *cues = nullptr;
        GameRig rig([&](GameServices &services) {
            services.bikeAudio = std::make_unique<pm::sound::BikeAudio>(nullptr, true, outputs.factory());
            const std::shared_ptr<Clock> clock = services.clock;
            services.coach = pm::coach::Trainer::forSession(
                false, nullptr, [clock] { return clock->now(); }, [&](pm::coach::TrainerSetup &setup) {
                    setup.bridge = pm::coach::TrainerBridge(exchange.filePath(QStringLiteral("Trainer")),
                                                            pm::coach::DesignerBridge(exchange.filePath(QStringLiteral("Designer"))));
                    auto s = std::make_unique<pm::coach::test::FakeSpeech>();
                    speech = s.get();
                    setup.speaker = std::move(s);
                    auto c = std::make_unique<pm::coach::test::FakeWorkoutCues>();
                    cues = c.get();
                    setup.workoutCues = std::move(c);
                    setup.preferences = std::make_unique<pm::coach::MemoryCoachPreferences>();
                });
        });
        Game &game = *rig.game;
        game.startRide();
        game.coach().setEnabled(true);
        rig.run(0.5);
        QVERIFY(!outputs.last().frames.last().speaking);
        // A workout cue is spoken: the bike sound ducks under it until the line ends.
        cues->queue = {QStringLiteral("Threshold.")};
        rig.run(0.1);
        QCOMPARE(speech->texts(), QStringList{QStringLiteral("Threshold.")});
        QVERIFY(game.coach().isSpeaking());
        QVERIFY(outputs.last().frames.last().speaking);
        QVERIFY(outputs.last().frames.last().speed > 0);
        speech->finishLine();
        rig.run(0.1);
        QVERIFY(!game.coach().isSpeaking());
        QVERIFY(!outputs.last().frames.last().speaking);
        // The desktop HUD silences it unless the mix says otherwise.
        game.setDesktopActive(true);
        rig.run(0.1);
        QVERIFY(!game.bikeAudio().hasOutput());
    }

    void sheetDuringControlledRide()
    {
        GameRig rig;
        Game &game = *rig.game;
        Pedalling *pedal = nullptr;
        connectTrainer(rig, pedal);
        game.startRide();
        rig.run(8.0, std::ref(*pedal));
        QVERIFY(!game.controls().spinningUp());
        game.controls().shift(+1);
        QVERIFY(game.ride().gear > 1);
        game.sheets().openPanel(Sheet::Devices);
        QCOMPARE(game.ride().gear, 1);
        QVERIFY(game.controls().spinningUp());
        QVERIFY(game.loop().startGate().easing);
        game.controls().shift(+1); // not live: nothing
        QCOMPARE(game.ride().gear, 1);
        game.sheets().closePanel();
        QVERIFY(!game.controls().paused());
        game.controls().shift(+1); // behind the gate
        QCOMPARE(game.messages().feedbackText(), QStringLiteral("Hold a steady cadence before shifting"));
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
        QCOMPARE(game.messages().clickStatus(), QStringLiteral("+  Harder"));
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

        // While idle, saving another rider makes it active, signs out and moves the preview.
        const QUuid epoch = game.online().account().generation();
        game.saveRider(other);
        QCOMPARE(game.activeRider().id, other.id);
        QVERIFY(game.online().account().generation() != epoch);
        QVERIFY(!game.coach().enabled());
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
        QCOMPARE(game.sheets().panelTitle(), QStringLiteral("Ride setup"));
    }

    void trafficSwitch()
    {
        GameRig rig;
        Game &game = *rig.game;
        QVERIFY(!game.controls().trafficEnabled());
        game.controls().setTraffic(true);
        QVERIFY(game.controls().trafficEnabled());
        QCOMPARE(game.ride().rider.trafficEnabled, std::optional<bool>(true));
        game.controls().setTraffic(false);
        QVERIFY(!game.ride().traffic.pass);
        QVERIFY(!game.ride().traffic.next);
    }

    // ---- the loop's beat

    void beatOnTheGrid()
    {
        // A timer that fires 0 to 2 ms after the delay it was given, for a minute of the clock:
        // 60 ticks a second, and never two ticks closer than half a step.
        TickSchedule schedule(1000.0, RideLoop::tickInterval);
        double now = 1000.0;
        double last = now;
        int ticks = 0;
        double closest = 1;
        int delay = schedule.delayAfter(now);
        for (int i = 0; now < 1060.0; ++i) {
            now += delay / 1000.0 + (i % 3) * 0.001;
            if (now >= 1060.0)
                break;
            ++ticks;
            closest = std::min(closest, now - last);
            last = now;
            delay = schedule.delayAfter(now);
        }
        QVERIFY2(std::abs(ticks - 3600) <= 1, qPrintable(QString::number(ticks)));
        QVERIFY2(closest >= RideLoop::tickInterval / 2, qPrintable(QString::number(closest)));

        // A tick 12 ms late is followed by the next point of the grid, 4.7 ms later.
        TickSchedule late(0.0, RideLoop::tickInterval);
        QCOMPARE(late.delayAfter(0.0), 17);
        QCOMPARE(late.delayAfter(RideLoop::tickInterval + 0.012), 5);

        // After a stall of 2.5 s the 150 missed ticks are dropped, not made up in a burst: the
        // next second holds 60 ticks again.
        now += 2.5;
        const double resumed = now;
        delay = schedule.delayAfter(now);
        QVERIFY(delay <= 17);
        int after = 0;
        while (true) {
            now += delay / 1000.0;
            if (now >= resumed + 1.0)
                break;
            ++after;
            delay = schedule.delayAfter(now);
        }
        QVERIFY2(std::abs(after - 60) <= 1, qPrintable(QString::number(after)));

        // A clock that stands still (a manual clock) gives one step each time.
        TickSchedule still(5.0, RideLoop::tickInterval);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(still.delayAfter(5.0), 17);
    }

    void timerFollowsTheClock()
    {
        // The loop's timer is set from the session clock: 1/60 s after the start; a tick that
        // runs 3.3 ms late waits 13.3 ms for the next step, two steps after the start.
        GameRig rig;
        Game &game = *rig.game;
        game.startTimer();
        QVERIFY(game.loop().timer()->isActive());
        QCOMPARE(game.loop().timer()->timerType(), Qt::PreciseTimer);
        QCOMPARE(game.loop().timer()->interval(), 17);
        QSignalSpy fired(game.loop().timer(), &QTimer::timeout);
        rig.clock->advance(0.020);
        QVERIFY(fired.wait(pm::test::waitLimitMs));
        QCOMPARE(game.loop().timer()->interval(), 13);
        QVERIFY(game.loop().timer()->isActive());
        game.shutdown();
        QVERIFY(!game.loop().timer()->isActive());
    }

    // ---- the passing car

    void passingCarLeavesAtOnce_data()
    {
        QTest::addColumn<bool>("finish");
        QTest::newRow("finish") << true;
        QTest::newRow("traffic off") << false;
    }
    void passingCarLeavesAtOnce()
    {
        QFETCH(bool, finish);
        QTemporaryDir dir;
        GameRig rig([&](GameServices &s) { s.libraryFolder = dir.path(); });
        Game &game = *rig.game;
        pm::RideSceneView view;
        game.setSceneView(&view);
        game.controls().setTraffic(true);
        game.startRide();
        // The first car of a demo ride comes after 8 s.
        rig.run(9.0);
        QVERIFY(game.ride().traffic.pass);
        QVERIFY(view.frameState().traffic);
        // No further tick runs (the quit path ends the loop): the scene loses the car at once.
        if (finish)
            game.finishRide();
        else
            game.controls().setTraffic(false);
        QVERIFY(!view.frameState().traffic);
    }

    // ---- lap ghost, scene dressing, design saves, export, route removal, horn, shift strength

    void lapGhost_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("showGhost"); // -1 never chosen, 0 off, 1 on
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("start");
        QTest::addColumn<bool>("danglingActive");
        QTest::addColumn<bool>("shown");
        QTest::newRow("free ride, ghost on") << true << 1 << "Free ride" << true << false << true;
        QTest::newRow("active id names no rider") << true << 1 << "Free ride" << true << true << true;
        QTest::newRow("ghost switched off") << true << 0 << "Free ride" << true << false << false;
        QTest::newRow("ghost never chosen") << true << -1 << "Free ride" << true << false << false;
        QTest::newRow("ramp test") << true << 1 << "Ramp test" << true << false << false;
        QTest::newRow("idle preview") << true << 1 << "Free ride" << false << false << false;
        QTest::newRow("no lap recorded") << false << 1 << "Free ride" << true << false << false;
    }
    void lapGhost()
    {
        QFETCH(bool, stored);
        QFETCH(int, showGhost);
        QFETCH(QString, mode);
        QFETCH(bool, start);
        QFETCH(bool, danglingActive);
        QFETCH(bool, shown);
        SessionLibrary library = libraryWithGhost(showGhost);
        if (!stored)
            library.ghosts.reset();
        if (danglingActive)
            library.active = QUuid::createUuid();
        GameRig rig([&](GameServices &s) { s.previewOnly = true; s.library = library; });
        Game &game = *rig.game;
        pm::RideSceneView view;
        game.setSceneView(&view);
        const auto chosen = pm::modeFromRawValue(mode);
        QVERIFY(chosen);
        game.setMode(*chosen);
        if (start)
            game.startRide();
        rig.run(6.0);
        QCOMPARE(game.lapGhost().has_value(), shown);
        QCOMPARE(view.frameState().ghost.has_value(), shown);
        if (!shown)
            return;
        // The ghost rides its lap at 10 m/s from the ride's start: its distance follows ride time.
        const pm::GhostPose ghost = *view.frameState().ghost;
        QCOMPARE(ghost, *game.ghostPose());
        QVERIFY(game.ride().elapsed > 5);
        QVERIFY(qAbs(ghost.distance - 10.0 * game.ride().elapsed) < 1e-6);
        QCOMPARE(ghost.speed, 10.0f);
        QCOMPARE(ghost.cadence, 90.0f);

        // Switching the ghost off during the ride takes it out of the scene on the next tick.
        if (danglingActive)
            return; // during a ride only the rider named by the active id can be saved
        pm::Rider rider = game.activeRider();
        rider.showGhost = false;
        game.saveRider(rider);
        rig.run(0.1);
        QVERIFY(!view.frameState().ghost);
    }

    void sceneDressing()
    {
        QList<SceneOutfit> dressed;
        QTemporaryDir dir;
        GameRig rig([&](GameServices &s) {
            s.libraryFolder = dir.path();
            s.dressScene = [&](pm::RideSceneView &, const SceneOutfit &o) { dressed.append(o); };
        });
        Game &game = *rig.game;
        game.equipScene();
        QVERIFY(dressed.isEmpty()); // no view, nothing to dress
        pm::RideSceneView view;
        game.setSceneView(&view);
        QCOMPARE(dressed.size(), 1);
        QCOMPARE(dressed.last().kit, pm::RiderKit{});
        QCOMPARE(dressed.last().body, pm::RiderBody::make(178, 75, std::nullopt));
        QVERIFY(!dressed.last().bikeOnly);

        // A saved rider is dressed with its own body: height and body fat from the profile.
        pm::Rider rider = game.activeRider();
        pm::BodyProfile profile;
        profile.height = 190;
        profile.source = pm::BodyProfile::Source::Entered;
        profile.percent = 22;
        rider.bodyProfile = profile;
        rider.weight = 92;
        game.saveRider(rider);
        QCOMPARE(dressed.size(), 2);
        QCOMPARE(dressed.last().body, pm::RiderBody::make(190, 92, 22.0));
        QVERIFY(dressed.last().body != pm::RiderBody::standard());
    }

    void sceneWearsTheKit()
    {
        // Without a stand-in the scene view itself is dressed: the window's view at once, and
        // again after every adopted design.
        QTemporaryDir dir;
        GameRig rig([&](GameServices &s) { s.libraryFolder = dir.path(); });
        Game &game = *rig.game;
        pm::RideSceneView view;
        game.setSceneView(&view);
        QCOMPARE(view.equipped(), pm::RiderKit{});
        QCOMPARE(view.frameState().body, pm::RiderBody::standard());
        QVERIFY(!view.frameState().bikeOnly);
        pm::RiderKit kit;
        kit.chooseClubBike(pm::ClubBike::retro);
        kit.jersey = pm::RiderKit::Finish::cobalt;
        QVERIFY(game.equipKit(kit));
        QCOMPARE(view.equipped(), kit);
        QCOMPARE(view.frameState().model, pm::ClubBike::retro);
        QVERIFY(!game.equipKit(lockedKit()));
        QCOMPARE(view.equipped(), kit);
    }

    void designSaves_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("saved");
        QTest::newRow("share design") << "share" << true;
        QTest::newRow("delete a stored look") << "delete" << true;
        QTest::newRow("delete a missing look") << "delete missing" << true;
        QTest::newRow("default speed settings") << "speed defaults" << true;
        QTest::newRow("speed override") << "speed override" << true;
        QTest::newRow("free kit") << "kit" << true;
        QTest::newRow("kit with the active rider's body") << "kit body" << true;
        QTest::newRow("kit above the rider's level") << "locked kit" << false;
        QTest::newRow("kit with another rider's body") << "kit other body" << false;
        QTest::newRow("kit with an unsound body") << "kit bad body" << false;
    }
    void designSaves()
    {
        QFETCH(QString, edit);
        QFETCH(bool, saved);
        QTemporaryDir dir;
        SessionLibrary library = SessionLibrary::makeDefault();
        library.riders.first().looks = QMap<QString, pm::RiderKit>{{"Race", pm::RiderKit{}}, {"Winter", pm::RiderKit{}}};
        library.save(dir.path());
        int dressings = 0;
        GameRig rig([&](GameServices &s) {
            s.libraryFolder = dir.path();
            s.dressScene = [&](pm::RideSceneView &, const SceneOutfit &) { ++dressings; };
        });
        Game &game = *rig.game;
        pm::RideSceneView view;
        game.setSceneView(&view);
        const pm::Rider before = game.activeRider();
        const QByteArray fileBefore = readFile(SessionLibrary::fileURL(dir.path()));
        game.startRide();

        pm::RiderKit kit;
        kit.jersey = pm::RiderKit::Finish::cobalt;
        kit.pattern = pm::RiderKit::Pattern::solid;
        QCOMPARE(kit.requiredLevel(), 1);
        pm::Rider body = before;
        body.weight = 68;
        bool result = false;
        if (edit == "share")
            result = game.setShareDesign(true);
        else if (edit == "delete")
            result = game.deleteLook("Race");
        else if (edit == "delete missing")
            result = game.deleteLook("race");
        else if (edit == "speed defaults")
            result = game.saveSpeedSettings(pm::SpeedSettings{});
        else if (edit == "speed override") {
            pm::SpeedSettings s;
            s.bikeKg = 9.5;
            result = game.saveSpeedSettings(s);
        } else if (edit == "kit")
            result = game.equipKit(kit);
        else if (edit == "kit body")
            result = game.equipKit(kit, body);
        else if (edit == "locked kit")
            result = game.equipKit(lockedKit());
        else if (edit == "kit other body") {
            body.id = QUuid::createUuid();
            result = game.equipKit(kit, body);
        } else if (edit == "kit bad body") {
            pm::BodyProfile profile;
            profile.height = 240;
            body.bodyProfile = profile;
            result = game.equipKit(kit, body);
        }
        QCOMPARE(result, saved);
        QVERIFY(!game.messages().problem()); // refusals of equipKit say nothing
        const SessionLibrary onDisk = SessionLibrary::load(dir.path());
        const pm::Rider &now = game.activeRider();
        if (!saved) {
            QCOMPARE(now, before);
            QCOMPARE(readFile(SessionLibrary::fileURL(dir.path())), fileBefore);
            QCOMPARE(dressings, 1);
            return;
        }
        QCOMPARE(onDisk.riders.first(), now); // written, then adopted
        QCOMPARE(dressings, 2);               // and the scene re-dressed
        QCOMPARE(game.ride().rider.kit, now.kit); // the live ride wears the kit ...
        QCOMPARE(game.ride().rider.shareDesign, now.shareDesign);
        QCOMPARE(game.ride().rider.weight, before.weight); // ... and keeps its physics
        if (edit == "share")
            QCOMPARE(now.shareDesign, std::optional<bool>(true));
        else if (edit == "delete")
            QCOMPARE(now.looks->keys(), QStringList{"Winter"});
        else if (edit == "delete missing")
            QCOMPARE(now.looks->keys(), (QStringList{"Race", "Winter"}));
        else if (edit == "speed defaults")
            QVERIFY(!now.speedSettings);
        else if (edit == "speed override")
            QCOMPARE(now.speedSettings->bikeKg, std::optional<double>(9.5));
        else if (edit.startsWith("kit")) {
            QCOMPARE(now.kit, std::optional<pm::RiderKit>(kit));
            QCOMPARE(now.weight, edit == "kit body" ? 68.0 : 75.0);
        }
    }

    void designSaveFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("library failed to load") << "load";
        QTest::newRow("library file cannot be written") << "write";
        QTest::newRow("active id names no rider") << "dangling";
    }
    void designSaveFailures()
    {
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString file = SessionLibrary::fileURL(dir.path());
        if (failure == "load") {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{ not a library");
        } else if (failure == "dangling") {
            SessionLibrary library = SessionLibrary::makeDefault();
            library.active = QUuid::createUuid();
            library.save(dir.path());
        }
        GameRig rig([&](GameServices &s) { s.libraryFolder = dir.path(); });
        Game &game = *rig.game;
        if (failure == "write")
            QVERIFY(QDir(dir.path()).mkpath("library.json")); // a folder where the file goes
        const pm::Rider before = game.activeRider();
        QVERIFY(!game.setShareDesign(true));
        QCOMPARE(game.activeRider(), before);
        QCOMPARE(game.ride().rider.shareDesign, before.shareDesign);
        if (failure == "write")
            QVERIFY2(game.messages().problemText().startsWith(QStringLiteral("Couldn’t save design. "))
                         && game.messages().problemText().size() > QStringLiteral("Couldn’t save design. ").size(),
                     qPrintable(game.messages().problemText()));
        else
            QCOMPARE(game.messages().problemText(), QStringLiteral("Local storage unavailable. Your design is still in the Garage."));
        if (failure == "load")
            QCOMPARE(readFile(file), QByteArray("{ not a library"));
    }

    void previewOnlyDesignSave()
    {
        // A preview renderer's session adopts designs without writing anything.
        QTemporaryDir dir;
        GameRig rig([&](GameServices &s) { s.previewOnly = true; s.libraryFolder = dir.path(); });
        QVERIFY(rig.game->setShareDesign(true));
        QCOMPARE(rig.game->activeRider().shareDesign, std::optional<bool>(true));
        QCOMPARE(rig.game->ride().rider.shareDesign, std::optional<bool>(true));
        QVERIFY(!QFile::exists(SessionLibrary::fileURL(dir.path())));
    }

    void exportToGarmin_data()
    {
        QTest::addColumn<bool>("samples");
        QTest::addColumn<QString>("routeID");
        QTest::addColumn<int>("kind"); // -1 the ride's own, 0 virtual, 1 Real Life
        QTest::addColumn<QString>("suffix"); // empty: the export fails
        QTest::newRow("virtual, rebuilt from the samples") << true << QString() << -1 << ".fit";
        QTest::newRow("route id without distance is virtual") << true << QString(32, 'a') << -1 << ".fit";
        QTest::newRow("Real Life without its route") << true << QString(32, 'a') << 1 << "";
        QTest::newRow("no samples") << false << QString() << 0 << "";
    }
    void exportToGarmin()
    {
        QFETCH(bool, samples);
        QFETCH(QString, routeID);
        QFETCH(int, kind);
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        DesktopServices *desktop = new DesktopServices();
        GameRig rig([&](GameServices &s) {
            s.libraryFolder = dir.path();
            s.desktop.reset(desktop);
            s.garminImportUrl = "https://import.example/fit";
        });
        Game &game = *rig.game;
        game.startRide();
        rig.run(5.0);
        pm::RideSummary summary = game.ride().summary();
        if (!routeID.isEmpty()) {
            summary.routeID = routeID;
            summary.distance = 0;
        }
        if (samples)
            SessionLibrary::writeSamples(summary.id, game.ride().points, dir.path());
        std::optional<pm::RideExportKind> chosen;
        if (kind >= 0)
            chosen = kind == 0 ? pm::RideExportKind::virtualRide : pm::RideExportKind::realLife;
        game.exportToGarmin(summary, chosen);
        if (suffix.isEmpty()) {
            QVERIFY(!game.messages().problemText().isEmpty());
            QVERIFY(desktop->revealed.isEmpty());
            QVERIFY(desktop->opened.isEmpty());
            return;
        }
        const QString path = dir.filePath(summary.id.toString(QUuid::WithoutBraces).toUpper() + suffix);
        QVERIFY2(!game.messages().problem(), qPrintable(game.messages().problemText()));
        QCOMPARE(desktop->revealed, QStringList{path});
        QCOMPARE(desktop->opened, QStringList{"https://import.example/fit"});
        QVERIFY(readFile(path).mid(8, 4) == QByteArray(".FIT"));

        // A second export finds the same file.
        game.exportToGarmin(summary, chosen);
        QCOMPARE(desktop->revealed, (QStringList{path, path}));
    }

    void routeRemoved_data()
    {
        QTest::addColumn<bool>("onRoute"); // the preview stands on the removed route
        QTest::addColumn<bool>("riding");
        QTest::newRow("idle on the route") << true << false;
        QTest::newRow("idle elsewhere") << false << false;
        QTest::newRow("during a ride") << true << true;
    }
    void routeRemoved()
    {
        QFETCH(bool, onRoute);
        QFETCH(bool, riding);
        QTemporaryDir dir;
        const auto track = trackfixture::flat(150, 4);
        const auto other = trackfixture::flat(150, 4, "Other", QString(32, 'b'), QString(32, 'c'));
        const pm::RideWorld route = pm::RideWorld::route(track);
        // The forecast service answers with the weather of now.
        FakeElevationServer forecast([](const FakeElevationServer::Request &, int) {
            return FakeElevationServer::ok("{\"current\":{\"time\":" + QByteArray::number(QDateTime::currentSecsSinceEpoch())
                                           + ",\"temperature_2m\":8,\"surface_pressure\":1000,\"precipitation\":0.4,"
                                             "\"cloud_cover\":90,\"wind_speed_10m\":3,\"wind_direction_10m\":200,"
                                             "\"weather_code\":61,\"is_day\":1}}");
        });
        QNetworkAccessManager network;
        pm::WeatherSettings weatherSettings;
        weatherSettings.origin = forecast.origin();
        GameRig rig([&](GameServices &s) {
            s.libraryFolder = dir.path();
            s.conditions = std::make_unique<pm::LocalWeather>(&network, weatherSettings);
        });
        Game &game = *rig.game;
        // Three riders: two prefer the route, one another route; the last one saved is active.
        pm::Rider a = game.activeRider();
        pm::Rider b = pm::Rider::makeDefault();
        pm::Rider c = pm::Rider::makeDefault();
        b.name = "B";
        c.name = "C";
        b.preferredWorld = route;
        c.preferredWorld = pm::RideWorld::route(other);
        a.preferredWorld = onRoute ? route : pm::RideWorld(pm::RideWorld::Kind::alpine);
        game.saveRider(b);
        game.saveRider(c);
        game.saveRider(a);
        QCOMPARE(game.world().rawValue(), onRoute ? route.rawValue() : QStringLiteral("alpine"));
        game.setLiveEarth(true);
        game.online().lobby().setShareLocation(true);
        rig.run(0.1);
        if (onRoute)
            QTRY_VERIFY(game.conditions()->hasReading());
        rig.run(0.1);
        QCOMPARE(game.ride().weather.has_value(), onRoute); // live weather follows a route only
        QCOMPARE(forecast.requests().size(), onRoute ? 1 : 0);
        if (riding)
            game.startRide();

        game.routeRemoved(*track);
        const auto preferred = [&](const pm::Rider &r) {
            for (const pm::Rider &x : game.library().riders)
                if (x.id == r.id)
                    return x.preferredWorld->rawValue();
            return QString();
        };
        if (riding) {
            QCOMPARE(preferred(b), route.rawValue());
            QCOMPARE(game.ride().world.rawValue(), route.rawValue());
            QVERIFY(game.online().lobby().shareLocation());
            return;
        }
        QCOMPARE(preferred(b), QStringLiteral("vuraz"));
        QCOMPARE(preferred(c), QStringLiteral("gpx-") + QString(32, 'b'));
        QCOMPARE(preferred(a), onRoute ? QStringLiteral("vuraz") : QStringLiteral("alpine"));
        QCOMPARE(game.world().rawValue(), onRoute ? QStringLiteral("vuraz") : QStringLiteral("alpine"));
        QCOMPARE(game.ride().world.rawValue(), game.world().rawValue());
        QCOMPARE(game.online().lobby().shareLocation(), !onRoute);
        QCOMPARE(game.conditions()->hasReading(), false);
        QCOMPARE(game.conditions()->status(), pm::LocalWeather::off);
        QVERIFY(game.preview());
        // Written: the file names no rider on the removed route.
        QVERIFY(!readFile(SessionLibrary::fileURL(dir.path())).contains(("gpx-" + track->id()).toUtf8()));
    }

    void hornPlayer()
    {
        HornProbe probe;
        HornPlayer horn(true, probe.factory());
        QVERIFY(!horn.loaded());
        horn.stop(); // nothing loaded: nothing to stop
        QCOMPARE(probe.stops, 0);
        horn.honk();
        QVERIFY(horn.loaded());
        QCOMPARE(probe.plays, 1);
        horn.honk(); // still sounding: not restarted
        QCOMPARE(probe.plays, 1);
        probe.sounding = false; // the horn has played out
        horn.honk();
        QCOMPARE(probe.plays, 2);
        horn.stop();
        QVERIFY(!horn.playing());

        // Without audio output the horn is counted and never loaded.
        HornProbe silent;
        HornPlayer off(false, silent.factory());
        off.honk();
        QCOMPARE(off.honks, 1);
        QVERIFY(!off.loaded());
        QCOMPARE(silent.plays, 0);
        QCOMPARE(HornPlayer::pcm(), pm::TrafficHorn::wavData().mid(44));
    }

    void audioSwitchedOff_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<bool>("previewOnly");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("plain run") << QByteArray() << false << true;
        QTest::newRow("preview renderer") << QByteArray() << true << false;
        QTest::newRow("CI") << QByteArray("CI") << false << false;
        QTest::newRow("test harness") << QByteArray("PEDALMOOR_TEST") << false << false;
    }
    void audioSwitchedOff()
    {
        QFETCH(QByteArray, variable);
        QFETCH(bool, previewOnly);
        QFETCH(bool, allowed);
        const QByteArray ci = qgetenv("CI"), harness = qgetenv("PEDALMOOR_TEST");
        const bool hadCI = qEnvironmentVariableIsSet("CI"), hadHarness = qEnvironmentVariableIsSet("PEDALMOOR_TEST");
        qunsetenv("CI");
        qunsetenv("PEDALMOOR_TEST");
        if (!variable.isEmpty())
            qputenv(variable.constData(), "1");
        QTemporaryDir dir;
        GameRig rig([&](GameServices &s) { s.previewOnly = previewOnly; s.libraryFolder = dir.path(); });
        qunsetenv("CI");
        qunsetenv("PEDALMOOR_TEST");
        if (hadCI)
            qputenv("CI", ci);
        if (hadHarness)
            qputenv("PEDALMOOR_TEST", harness);
        auto *horn = dynamic_cast<HornPlayer *>(&rig.game->horn());
        QVERIFY(horn);
        QCOMPARE(horn->outputAllowed(), allowed);
    }

    void honkDuringRide_data()
    {
        QTest::addColumn<bool>("muted");
        QTest::newRow("horns on") << false;
        QTest::newRow("horns muted") << true;
    }
    void honkDuringRide()
    {
        QFETCH(bool, muted);
        QTemporaryDir dir;
        HornProbe probe;
        GameRig rig([&](GameServices &s) {
            s.libraryFolder = dir.path();
            s.horn = std::make_unique<HornPlayer>(true, probe.factory());
        });
        Game &game = *rig.game;
        game.controls().setTraffic(true);
        if (muted)
            game.controls().toggleHornMuted();
        QCOMPARE(game.controls().hornMuted(), muted);
        game.startRide();
        // The first car of a demo ride comes after 8 s and sounds its horn 1.85 s into the pass.
        rig.run(12.0);
        QCOMPARE(game.ride().traffic.honks, 1);
        QCOMPARE(probe.plays, muted ? 0 : 1);
        if (muted)
            return;
        // Muting stops the horn that sounds; unmuting stops nothing.
        QVERIFY(probe.sounding);
        game.controls().toggleHornMuted();
        QVERIFY(!probe.sounding);
        const int stops = probe.stops;
        game.controls().toggleHornMuted();
        QCOMPARE(probe.stops, stops);
    }

    void shiftStrength()
    {
        GameRig rig;
        Game &game = *rig.game;
        QCOMPARE(game.strength(), 1.0);
        QSignalSpy spy(&game, &Game::strengthChanged);
        game.setStrength(1.25);
        game.setStrength(1.25);
        game.setStrength(qQNaN());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(game.strength(), 1.25);
        Pedalling *pedal = nullptr;
        connectTrainer(rig, pedal);
        QCOMPARE(rig.devices().shiftStrength, 1.0); // copied only when a ride starts
        game.startRide();
        QCOMPARE(rig.devices().shiftStrength, 1.25);
        delete pedal;
    }

    void quitWaitsForRelease()
    {
        // The quit path of the delegate on this session: a Bluetooth ride is finished (saved),
        // then the quit waits while the trainer is released.
        auto clock = std::make_shared<LookedAtClock>();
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
        QVERIFY(game.hasResult()); // the ride was finished first, and saved
        const QString id = game.result()->id.toString(QUuid::WithoutBraces).toUpper();
        QVERIFY(QFile::exists(QDir(game.dataFolder()).filePath(id + ".csv")));
        QFile library(QDir(game.dataFolder()).filePath("library.json"));
        QVERIFY(library.open(QIODevice::ReadOnly));
        QVERIFY(library.readAll().contains(id.toUtf8()));
        QCOMPARE(game.devices().controller.state, TrainerControl::State::releasing);
        QCOMPARE(ready.count(), 0); // termination deferred
        // The quit looks again on a timer of its own, comparing the session's clock with its
        // limit each time; nothing else here reads that clock while the test turns no tick. A
        // look that ended the wait would be the last, so once the clock has been read three more
        // times, the quit has looked again and kept waiting, more than once.
        const int looks = clock->reads;
        QVERIFY(pm::test::waitFor([&] { return clock->reads >= looks + 3 || ready.count() > 0; }));
        QCOMPARE(ready.count(), 0);
        for (int i = 0; i < 30; ++i)
            pedalTick(); // the release completes
        QVERIFY(ready.wait(pm::test::waitLimitMs));
    }
};

QTEST_MAIN(TestGame)
#include "tst_game.moc"
