/*
 * Produces the PNG picture series of the preview switches by putting a ride controller into one
 * state after another and photographing each. renderSnapshots builds the Rig that the helpers
 * share, attaches a first controller to its scene view and hands over to one of three series. A
 * series is a script in which sheets, camera, source and mode carry over from picture to picture,
 * so its steps cannot be reordered freely. writeSnapshot draws the scene and the overlay
 * separately, lays one over the other and records the file as written or skipped. Failures travel
 * up as PreviewError and end the series at that point.
 */
#include "app/PreviewSnapshots.h"

#include "app/Game.h"
#include "app/GameScreens.h"
#include "library/Library.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/LocalWeather.h"
#include "reallife/RealScenery.h"
#include "reallife/RealTrack.h"
#include "ride/Ride.h"
#include "ride/RideWorld.h"
#include "scene/gl/RideSceneView.h"
#include "screens/ScreenSlots.h"

#include <QDateTime>
#include <QDir>
#include <QNetworkAccessManager>
#include <QTimer>

#include <charconv>
#include <cmath>

namespace pm::app {

namespace {

// The sample riders of the second half of the main series.
const QString sampleRiderNames[] = {QStringLiteral("Maren"), QStringLiteral("Tobi"), QStringLiteral("Ines")};

// The staged traffic starts from this fixed random state instead of a fresh one, so the wait for a
// car does not depend on chance.
constexpr std::uint64_t trafficSeed = 0x78DDE6E5FD29F0C9ULL;
constexpr double trafficLimit = 245;     // s of riding to wait for a car
constexpr double trafficShotAge = 3.3;   // s: the car is beside the rider
constexpr double trafficCutinStep = 0.7; // s: it cuts back in
// Where on the route the Real-Ride picture is taken. Scenery and weather are requested for the
// same position, so they match the place the ride ends up at.
constexpr double realRideDistance = 1790;
// Seconds of simulated riding, compared with the ride's own elapsed time and not with the clock.
constexpr double realRideLimit = 900;
// Seconds of event loop between two looks at whether the route has arrived; scenerySlice does the
// same for scenery and weather.
constexpr double routeSlice = 0.025;
constexpr double scenerySlice = 0.1;

// These three lists repeat the names that the series functions pass to writeSnapshot, in the same
// order. snapshotFiles answers from them without running anything, so a picture added, renamed or
// moved in a series has to change here as well.
const char *const mainNames[] = {
    "free", "side", "setup", "speed-model", "worlds", "online", "friends-login", "devices", "builder",
    "coach", "riders", "bluetooth", "ramp", "workout", "finish", "new-career", "new-stats", "overview",
    "badges", "missions", "stats", "garage", "bikes", "ghost-setup", "ghost", "tracking", "rewards",
    "small-rewards", "small-garage", "small-setup",
};
const char *const trafficNames[] = {"Setup", "Traffic", "Cockpit", "Cutin", "Reported", "Traffic-Rewards"};
const char *const realNames[] = {"Real-Routes", "Real-Setup", "Real-Ride", "Real-Map", "Real-Cockpit"};

// The run's shared state: the controller (replaced once in the main series), the scene view,
// the image size and the folder.
struct Rig
{
    // Only a reference: the caller's options have to live as long as the rig.
    const SnapshotOptions &options;
    QDir folder;
    // Declared above the games and therefore destroyed after them, because their weather services
    // are given its raw pointer.
    std::unique_ptr<QNetworkAccessManager> network; // the controllers' live weather
    std::unique_ptr<Game> game;
    std::vector<std::unique_ptr<Game>> retired; // kept until the overlay has let go of them
    std::vector<std::unique_ptr<GameScreens>> screens; // of each game, gone before the games
    std::unique_ptr<pm::RideSceneView> view;
    QSize size = snapshotSize;
    // Declared below the view, the screens and the games, so it is destroyed before them and the
    // overlay does not outlive the controller it observes.
    OverlayRenderer overlay;
    SnapshotRun run;
};

// Builds a controller with just the services the options ask for. The network manager is made on
// first need and then reused, so both controllers of the main series share one.
std::unique_ptr<Game> makeGame(Rig &rig, std::optional<pm::Library> library = std::nullopt)
{
    const SnapshotOptions &options = rig.options;
    GameServices services;
    if (options.sceneryBuild)
        services.scenery = std::make_unique<pm::RealScenery>(options.sceneryBuild);
    if (options.weather) {
        if (!rig.network)
            rig.network = std::make_unique<QNetworkAccessManager>();
        services.conditions = std::make_unique<pm::LocalWeather>(rig.network.get(), *options.weather);
    }
    services.previewOnly = true;
    services.runDeviceTimer = false;
    services.library = std::move(library);
    return std::make_unique<Game>(std::move(services));
}

// The setup panel draws its own setup and builder sheets and the overlay the career sheet; every
// other screen is a slot that its folder fills. An image of a screen nobody provides is left out.
bool screenBuilt(const Game &game)
{
    // With no panel open the picture shows just the scene and the heads-up overlay, which need no
    // slot, so that case counts as built.
    const std::optional<Sheet> panel = game.sheets().panel();
    if (!panel || *panel == Sheet::Setup || *panel == Sheet::Workouts || *panel == Sheet::Career
        || *panel == Sheet::RealLife)
        return true;
    return pm::screens::ScreenSlots::filled(*panel);
}

// Takes one picture of the current controller. An unbuilt screen is noted as skipped before
// anything is drawn; a scene or overlay that cannot be drawn throws. The name joins the written
// list only after the image file has been written.
void writeSnapshot(Rig &rig, const char *name)
{
    Game &game = *rig.game;
    const QString file = QString::fromLatin1(name) + QStringLiteral(".png");
    if (!screenBuilt(game)) {
        rig.run.skipped.append(file);
        return;
    }
    // The scene is rendered from the view and not from the controller, so the controller's present
    // state has to reach the view first.
    game.syncScene(true);
    // The scene is drawn at snapshotSize even when rig.size is compactSize; composePreview then
    // scales it to the size of the overlay.
    const QImage scene = rig.options.renderScene(*rig.view, snapshotSize.width(), snapshotSize.height());
    if (scene.isNull() || isBlankImage(scene))
        throw PreviewError(QStringLiteral("The scene of “%1” could not be rendered.").arg(file));
    // The overlay is taken once it has settled: every item painted, its animations (the
    // rewards' bars and medals) played to their end.
    QString error;
    const QImage overlay = rig.overlay.render(game, rig.size, &error);
    if (overlay.isNull())
        throw PreviewError(QStringLiteral("The overlay of “%1” could not be rendered. %2").arg(file, error));
    writePreviewImage(composePreview(scene, overlay, rig.size), rig.folder.filePath(file), "PNG");
    rig.run.written.append(file);
}

// A staged ride: the fresh ride of the controller's active rider.
pm::Ride stagedRide(const Game &game, const pm::RideWorld &world, pm::RideInput source, pm::Mode mode,
                    const pm::Workout &workout)
{
    return pm::Ride::make(game.activeRider(), world, 0, source, mode, workout);
}

// One call covers the whole stretch with a single steady reading. A caller that has to notice
// something on the way, like the wait for a car, calls it in small steps.
void advance(pm::Ride &ride, double seconds, std::int64_t watts, std::int64_t rpm, std::int64_t heart)
{
    ride.advance(pm::RideReading{watts, rpm, heart}, false, true, seconds, 0);
}

// The controller's live weather as the Real Life series waits for it.
class ConditionsSources : public RealLifeSources
{
public:
    // Keeps a reference to the weather service of the rig's controller, so that controller must
    // stay in place while the series uses this object.
    explicit ConditionsSources(pm::LocalWeather &weather) : m_weather(weather) {}
    void update(const std::shared_ptr<const pm::RealTrack> &route, double position) override
    {
        // Without a route there is no place to ask about, and the weather stays as it was.
        if (route)
            m_weather.update(*route, position);
    }
    std::optional<pm::RideWeather> weather() const override { return m_weather.current(); }
    QString weatherStatus() const override { return m_weather.status(); }

private:
    pm::LocalWeather &m_weather;
};

// The reading is empty because no device is involved: the ride it is used on was made with the
// demo source.
void advanceDemo(pm::Ride &ride, double seconds) { ride.advance(pm::RideReading{}, false, true, seconds, 0); }

// Seconds since 2001-01-01 UTC of this moment, `days` calendar days back in local time.
double daysAgo(int days)
{
    // addDays keeps the local time of day, so across a daylight saving change the result is not a
    // multiple of 86400 s away from now.
    const QDateTime then = QDateTime::currentDateTime().addDays(-days);
    // 978307200 is the number of seconds from 1970 to 2001: 11323 days of 86400 s.
    return double(then.toMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

pm::Rider sampleRider(const QString &name)
{
    pm::Rider rider;
    rider.id = QUuid::createUuid();
    rider.name = name;
    rider.ftp = 220;
    rider.weight = 75.0;
    return rider;
}

// The in-memory library of the second half of the main series: three riders and 18 rides.
pm::Library sampleLibrary()
{
    pm::Library library = pm::Library::makeDefault();
    // This reference is last used before the appends below, which may move the list's storage and
    // leave it dangling.
    pm::Rider &first = library.riders[0];
    first.name = sampleRiderNames[0];
    first.weeklyMinutes = 150;
    first.showGhost = true;
    first.trackedChallengeID = QStringLiteral("week.time");
    first.featuredBadgeID = QStringLiteral("km.100");

    pm::Rider second = sampleRider(sampleRiderNames[1]);
    second.kit = previewKit(pm::RiderKit::Finish::mint, pm::RiderKit::Pattern::ascent, pm::RiderKit::Finish::ember,
                            pm::RiderKit::Shell::vented, pm::RiderKit::Wheels::deep, std::nullopt);
    library.riders.append(second);
    library.riders.append(sampleRider(sampleRiderNames[2]));

    const pm::RideWorld vuraz(pm::RideWorld::Kind::vuraz);
    const double now = pm::Library::currentTime();
    for (int k = 0; k < 18; ++k) {
        // Rides 0 to 12 go to the first rider. Of the other five, 13, 15 and 17 go to the third
        // rider and 14 and 16 to the second.
        const pm::Rider &rider = library.riders[k < 13 ? 0 : (k % 2 ? 2 : 1)];
        // True for k = 2, 6, 10 and 14, so four of the 18 rides are workouts.
        const bool workout = k % 4 == 2;
        pm::Ride ride = pm::Ride::make(rider, vuraz, 0, pm::RideInput::bluetooth,
                                       workout ? pm::Mode::workout : pm::Mode::free,
                                       workout ? pm::Workout::steadyEndurance() : pm::Workout::builtIn().first());
        // Spreads the lengths between 1060 and 2469 s without randomness: k = 1 gives 1461 s, and
        // k = 4 gives 1060 + 1604 % 1410 = 1254 s.
        const int duration = 1060 + (401 * k) % 1410;
        for (int g = 0; g < duration; g += 10) {
            // In each 360 s, three steps get 42 W extra, shifted by 10 s from ride to ride; the
            // others follow a sine of at most 13 W, cut to whole watts. For k = 0, g = 0 gives 145
            // + 42 = 187 W and g = 30 gives 145 + 10 = 155 W.
            const int surge = (10 * k + g) % 360 < 30 ? 42 : int(std::trunc(13 * std::sin(g / 30.0)));
            // The last step is cut to what is left: a ride of 1461 s ends with a step of 1 s.
            advance(ride, std::min(10, duration - g), 145 + 3 * k + surge, 87, 132);
        }
        // The rides lie two days apart, from today for k = 0 back to 34 days ago for k = 17,
        // counted from the day of the run.
        const pm::RideSummary summary = ride.summary(daysAgo(2 * k));
        library.history.insert(0, summary);
        library.recordRide(summary, ride.points, now);
    }
    return library;
}

// The blocks add up to 3300 s. The tempo ride in mainSeries is timed to them, so changing a length
// here means changing the stretches there.
pm::Workout coastalTempo()
{
    pm::Workout workout;
    workout.id = QUuid::createUuid();
    workout.name = QStringLiteral("Coastal tempo");
    workout.blocks = {pm::Interval::make(QStringLiteral("Warm up"), 300, 55),
                      pm::Interval::make(QStringLiteral("Tempo"), 2700, 85),
                      pm::Interval::make(QStringLiteral("Cool down"), 300, 50)};
    for (pm::Interval &block : workout.blocks)
        block.id = QUuid::createUuid();
    return workout;
}

// Makes a controller the current one. The previous one is set aside instead of destroyed, since
// the overlay goes on observing it until the next picture. Both controllers use the same scene
// view.
void attach(Rig &rig, std::unique_ptr<Game> game)
{
    if (rig.game)
        rig.retired.push_back(std::move(rig.game));
    rig.game = std::move(game);
    rig.game->setSceneView(rig.view.get());
    rig.screens.push_back(std::make_unique<GameScreens>(*rig.game));
    rig.game->setScreens(rig.screens.back().get());
}

// ---------------------------------------------------------------- the series

void mainSeries(Rig &rig)
{
    const pm::RideWorld vuraz(pm::RideWorld::Kind::vuraz);
    // A function and not a plain reference, because attach() replaces rig.game halfway through; a
    // reference taken here would go on meaning the retired controller.
    auto g = [&rig]() -> Game & { return *rig.game; };
    auto shot = [&rig](const char *name) { writeSnapshot(rig, name); };

    g().stepDemo(2);
    shot("free");
    g().controls().setCamera(4);
    shot("side");
    g().controls().setCamera(0);
    g().sheets().openPanel(Sheet::Setup);
    shot("setup");
    g().sheets().setPanel(Sheet::Speed);
    shot("speed-model");
    g().sheets().setPanel(Sheet::Worlds);
    shot("worlds");
    g().sheets().setPanel(Sheet::Online);
    shot("online");
    g().sheets().setPanel(Sheet::Friends);
    shot("friends-login");
    g().sheets().setPanel(Sheet::Devices);
    shot("devices");
    g().sheets().setPanel(Sheet::Workouts);
    shot("builder");
    g().sheets().setPanel(Sheet::Coach);
    shot("coach");
    g().sheets().setPanel(Sheet::Riders);
    shot("riders");
    g().sheets().setPanel(Sheet::Setup);
    g().setSource(pm::RideInput::bluetooth);
    shot("bluetooth");
    // Undoes the source chosen for the Bluetooth picture, so that the workout below is ridden on
    // the demo source.
    g().setSource(pm::RideInput::demo);
    g().setMode(pm::Mode::ramp);
    shot("ramp");
    g().setMode(pm::Mode::workout);
    g().startRide();
    g().stepDemo(685);
    shot("workout");
    g().finishRide();
    shot("finish");
    g().newRide(); // back to the preview, spin-up off, the setup sheet, not paused
    g().sheets().setShowBikes(false);
    g().sheets().setCareerTab(CareerTab::Overview);
    g().sheets().openPanel(Sheet::Career);
    shot("new-career");
    g().sheets().setCareerTab(CareerTab::Stats);
    shot("new-stats");

    // The second controller, on the sample library.
    attach(rig, makeGame(rig, sampleLibrary()));
    const pm::RiderKit kit = previewKit(pm::RiderKit::Finish::raspberry, pm::RiderKit::Pattern::sash,
                                        pm::RiderKit::Finish::pearl, pm::RiderKit::Shell::stripe,
                                        pm::RiderKit::Wheels::light, pm::ClubBike::brff);
    g().equipKit(kit); // worn when the rider's level allows it
    g().sheets().setShowBikes(false);
    g().sheets().setCareerTab(CareerTab::Overview);
    g().sheets().openPanel(Sheet::Career);
    const struct
    {
        CareerTab tab;
        const char *name;
    } tabs[] = {{CareerTab::Overview, "overview"}, {CareerTab::Badges, "badges"}, {CareerTab::Missions, "missions"},
                {CareerTab::Stats, "stats"}, {CareerTab::Garage, "garage"}};
    for (const auto &tab : tabs) {
        g().sheets().setCareerTab(tab.tab);
        shot(tab.name);
    }
    g().sheets().setShowBikes(true);
    g().sheets().setCareerTab(CareerTab::Garage);
    g().sheets().openPanel(Sheet::Career);
    shot("bikes");
    g().sheets().openPanel(Sheet::Setup);
    shot("ghost-setup");

    // Rides on the sample library are staged outside the controller and then loaded, which gives
    // them exact watts and times without playing them through it.
    pm::Ride ghostRide = stagedRide(g(), vuraz, pm::RideInput::bluetooth, pm::Mode::free, g().selected());
    advance(ghostRide, 35, 171, 89, 125);
    g().loadPreviewRide(ghostRide);
    shot("ghost");

    pm::Ride tempo = stagedRide(g(), vuraz, pm::RideInput::bluetooth, pm::Mode::workout, coastalTempo());
    // Rides the 300 s warm-up and 1680 s of the 2700 s tempo block, so the picture is taken 1980 s
    // in, well inside that block.
    advance(tempo, 300, 120, 85, 115);
    advance(tempo, 1680, 195, 94, 146);
    g().loadPreviewRide(tempo);
    shot("tracking");
    // Continues the same ride: 1680 + 1020 completes the 2700 s of tempo, and the 300 s cool-down
    // brings it to the workout's full 3300 s before it is finished. The ride has to be loaded
    // again for the controller to get the new state.
    advance(tempo, 1020, 196, 94, 146);
    advance(tempo, 300, 109, 82, 136);
    g().loadPreviewRide(tempo);
    g().finishRide();
    shot("rewards");
    // From here on the overlay is laid out at the compact size. The first small picture repeats
    // the rewards state just taken.
    rig.size = compactSize;
    shot("small-rewards");
    g().sheets().setShowBikes(false);
    g().sheets().setCareerTab(CareerTab::Garage);
    g().sheets().openPanel(Sheet::Career);
    shot("small-garage");
    // No panel is opened here because newRide itself goes back to the setup sheet.
    g().newRide();
    shot("small-setup");
}

void trafficSeries(Rig &rig)
{
    Game &g = *rig.game;
    g.controls().setTraffic(true);
    g.sheets().openPanel(Sheet::Setup);
    writeSnapshot(rig, "Setup");

    pm::Ride ride = stagedRide(g, pm::RideWorld(pm::RideWorld::Kind::vuraz), pm::RideInput::bluetooth,
                               pm::Mode::free, g.selected());
    // Starts from a fresh flow before the seed is set, so nothing from the ride's own making
    // affects the traffic.
    ride.traffic = pm::TrafficFlow{};
    ride.traffic.random.state = trafficSeed;
    while (ride.elapsed < trafficLimit) {
        // Small steps, so that a pass is noticed when it has hardly begun and its age is still
        // below trafficShotAge.
        advance(ride, 0.1, 185, 85, 140);
        if (ride.traffic.pass)
            break;
    }
    if (!ride.traffic.pass)
        throw PreviewError(QStringLiteral("No car passed within %1 s of riding.").arg(trafficLimit));
    // Rides just the time that is missing: a car seen at an age of 0.1 s needs another 3.2 s. The
    // later step of 0.7 s then puts Cutin 4.0 s into the pass.
    advance(ride, trafficShotAge - ride.traffic.pass->age, 185, 85, 140);
    g.loadPreviewRide(ride);
    writeSnapshot(rig, "Traffic");
    g.controls().setCamera(2);
    writeSnapshot(rig, "Cockpit");
    g.controls().setCamera(0);
    advance(ride, trafficCutinStep, 185, 85, 140);
    g.loadPreviewRide(ride);
    writeSnapshot(rig, "Cutin");
    // The pass may have ended during the last step. Then there is nothing to report, but the
    // picture is still taken, so the series keeps its number of files.
    if (ride.traffic.pass)
        g.controls().reportTraffic(ride.traffic.pass->id);
    writeSnapshot(rig, "Reported");
    g.finishRide();
    writeSnapshot(rig, "Traffic-Rewards");
}

// Loads the sample route while the event loop runs in short slices, up to the deadline.
std::shared_ptr<const pm::RealTrack> loadSampleRoute(const SnapshotOptions &options, double deadline)
{
    // Shared between the waiting loop and the callback. When the deadline throws, this function is
    // gone but the load may still finish; its callback then writes into a holder it keeps alive
    // itself.
    struct Holder
    {
        bool done = false;
        std::shared_ptr<const pm::RealTrack> route;
        QString error;
    };
    auto holder = std::make_shared<Holder>();
    SnapshotOptions::RouteDone done = [holder](std::shared_ptr<const pm::RealTrack> route, const QString &error) {
        holder->route = std::move(route);
        holder->error = holder->route ? QString() : error;
        // Set last, so the loop does not see a finished load before its route or error is in
        // place.
        holder->done = true;
    };
    if (options.loadRoute) {
        options.loadRoute(done);
    } else {
        // Queued and not called directly, so the file is read within the loop's first runFor, and
        // the result arrives through the event loop as it does from an asynchronous loader.
        QTimer::singleShot(0, [done] {
            try {
                done(pm::loadGPXTrack(pm::resourceURL(pm::RealTrackSample::fileName), false), {});
            } catch (const std::exception &e) {
                // The exception is turned into an error text here because it must not travel
                // through Qt's event loop; the loop below throws it again as a PreviewError.
                done(nullptr, QString::fromUtf8(e.what()));
            }
        });
    }
    // The flag is looked at before the clock, so a route that arrives in the last slice still
    // counts, and a loader that answers at once causes no wait.
    while (!holder->done) {
        if (options.waits.now() >= deadline)
            throw PreviewError(QStringLiteral("The request timed out."));
        options.waits.runFor(routeSlice);
    }
    if (!holder->route)
        throw PreviewError(QStringLiteral("The sample route could not be loaded: ") + holder->error);
    return holder->route;
}

// Writes the route's pictures and returns the line that runPreview prints. Only the route is
// indispensable: late scenery or weather leaves the pictures without them instead of ending the
// run.
QString realLifeSeries(Rig &rig)
{
    const SnapshotOptions &options = rig.options;
    const std::shared_ptr<RealLifeSources> sources =
        options.realLife ? options.realLife : std::make_shared<ConditionsSources>(*rig.game->conditions());
    // One point in time for both waits: what loading the route uses up is no longer there for
    // scenery and weather.
    const double deadline = options.waits.now() + options.deadline;
    const std::shared_ptr<const pm::RealTrack> route = loadSampleRoute(options, deadline);
    const pm::RideWorld world = pm::RideWorld::route(route);

    Game &g = *rig.game;
    g.selectWorld(world);
    g.setLiveEarth(true);
    pm::RealScenery &scenery = g.scenery();
    // Requested before the two panel pictures, so the time spent drawing those already counts
    // towards the wait below.
    scenery.update(route, realRideDistance, true);
    sources->update(route, realRideDistance);
    g.sheets().openPanel(Sheet::RealLife);
    writeSnapshot(rig, "Real-Routes");
    g.sheets().setPanel(Sheet::Setup);
    writeSnapshot(rig, "Real-Setup");

    // Ends when both have arrived or the deadline has passed. Passing it is no error here.
    while (!(scenery.snapshot() && sources->weather()) && options.waits.now() < deadline)
        options.waits.runFor(scenerySlice);
    pm::Ride ride = stagedRide(g, world, pm::RideInput::demo, pm::Mode::free, g.selected());
    // Set before the first step, so the whole distance is ridden in the same weather. It stays
    // empty when none arrived in time.
    ride.weather = sources->weather();
    if (ride.distance < realRideDistance) {
        // Stops at the first step that reaches the distance. A ride that is still short of it
        // after realRideLimit is shown where it has got to.
        while (ride.elapsed < realRideLimit) {
            advanceDemo(ride, 0.1);
            if (ride.distance >= realRideDistance)
                break;
        }
    }
    g.loadPreviewRide(ride);
    writeSnapshot(rig, "Real-Ride");
    g.setExpandedMap(true);
    writeSnapshot(rig, "Real-Map");
    g.setExpandedMap(false);
    g.controls().setCamera(2);
    writeSnapshot(rig, "Real-Cockpit");

    const pm::RealScenery::Snapshot &snapshot = scenery.snapshot();
    // Without a scenery snapshot both counts read 0, and without weather so does the wind, so the
    // line keeps its form whatever arrived.
    return QStringList{QStringLiteral("Hamburg"), shortestNumber(route->length()), QStringLiteral("m"),
                       scenery.status(), QStringLiteral("buildings"),
                       QString::number(snapshot ? snapshot->buildingCount : 0), QStringLiteral("roads"),
                       QString::number(snapshot ? snapshot->mapRoads.size() : 0), sources->weatherStatus(),
                       ride.weather ? shortestNumber(ride.weather->wind) : QStringLiteral("0"),
                       QStringLiteral("m/s")}
        .join(QLatin1Char(' '));
}

} // namespace

// Needs an exact match; an empty result tells runPreview that the switch is not a snapshot series.
// A new series also needs its case in snapshotFiles and in renderSnapshots.
std::optional<SnapshotSeries> snapshotSeries(const QString &previewSwitch)
{
    if (previewSwitch == QLatin1String("--snapshots"))
        return SnapshotSeries::main;
    if (previewSwitch == QLatin1String("--traffic-previews"))
        return SnapshotSeries::traffic;
    if (previewSwitch == QLatin1String("--real-previews"))
        return SnapshotSeries::realLife;
    return std::nullopt;
}

// Lists what a series can write. A run may write fewer files, since screens that are not built are
// skipped.
QStringList snapshotFiles(SnapshotSeries series)
{
    QStringList out;
    // Takes the array itself by reference, which keeps its length; as a plain pointer the loop
    // could not find its end.
    auto add = [&out](const auto &names) {
        for (const char *name : names)
            out.append(QString::fromLatin1(name) + QStringLiteral(".png"));
    };
    switch (series) {
    case SnapshotSeries::main: add(mainNames); break;
    case SnapshotSeries::traffic: add(trafficNames); break;
    case SnapshotSeries::realLife: add(realNames); break;
    }
    return out;
}

// Gives the fewest digits that read back as the same double, whatever the locale: 1790.0 becomes
// “1790” and 100000.0 the shorter “1e+05”. The result takes at most 24 characters, so the buffer
// cannot run out and the error code needs no look.
QString shortestNumber(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

SnapshotRun renderSnapshots(SnapshotSeries series, const QString &folder, const SnapshotOptions &options)
{
    Rig rig{options, QDir(folder), {}, {}, {}, {}, {}, snapshotSize, {}, {}};
    // The view has to exist before attach, which passes its pointer to the controller.
    rig.view = std::make_unique<pm::RideSceneView>();
    rig.view->setSize(QSizeF(snapshotSize));
    attach(rig, makeGame(rig));
    // Comes before the series, so a folder that cannot be made ends the run before any picture is
    // drawn.
    makePreviewFolder(folder);
    rig.folder = QDir(folder);
    switch (series) {
    case SnapshotSeries::main: mainSeries(rig); break;
    case SnapshotSeries::traffic: trafficSeries(rig); break;
    case SnapshotSeries::realLife: rig.run.line = realLifeSeries(rig); break;
    }
    // Collected once at the end, from one overlay renderer that served the whole series; a run
    // that throws returns none.
    rig.run.warnings = rig.overlay.warnings();
    return rig.run;
}

} // namespace pm::app
