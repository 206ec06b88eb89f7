/*
 * Runs one ride session: it builds the devices, scene, loop and controls, loads the library, and
 * moves between a preview, a running ride and a finished one. m_state.preview and m_result tell
 * these states apart, and many methods test them before acting. Each tick reads the clock, serves
 * messages, online play and scenery, and then either steps the ride or just syncs the scene. Edits
 * go into the library, are saved if m_canWrite allows, and are carried over to the current ride
 * and scene. announce tells listeners to read again.
 */
#include "app/Game.h"

#include "app/AppSettings.h"
#include "app/Clock.h"
#include "app/DesktopServices.h"
#include "app/DevicesPane.h"
#include "app/GameGarage.h"
#include "app/GameOnline.h"
#include "app/GameSetup.h"
#include "app/GameStrava.h"
#include "app/Horn.h"
#include "app/RideControls.h"
#include "app/RideFinish.h"
#include "app/RideMessages.h"
#include "app/RideScene.h"
#include "app/SceneDressing.h"
#include "earth/EarthSession.h"
#include "app/Texts.h"
#include "base/AtomicFile.h"
#include "coach/DesignerBridge.h"
#include "coach/Trainer.h"
#include "devices/BikeDevices.h"
#include "hud/HudModel.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "library/fit/ActivityFiles.h"
#include "reallife/LocalWeather.h"
#include "reallife/RealScenery.h"
#include "reallife/RealTrack.h"
#include "reallife/RealTrackStore.h"
#include "ride/FixedText.h"
#include "ride/HistoryCalendar.h"
#include "ride/Numeric.h"
#include "ride/Saturating.h"
#include "ride/Workout.h"
#include "scene/gl/RideSceneView.h"
#include "social/Multiplayer.h"
#include "sound/BikeAudio.h"
#include "strava/UploadReceipt.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace pm::app {

// Seconds with fractions, counted from a point 978307200 s after the Unix epoch: at Unix second
// 978307300 the result is 100. Dates compared with it must use the same origin.
double libraryNow() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0; }

namespace {

// Removes what the writes of an earlier run that a kill stopped left in the folders this session
// writes: the routes, the coach's snapshot and the garage's marker, and, when `library` is set,
// the library folder's files (the library, a ride's files, its upload receipt). The coach's
// folder keeps the tool server's cue and its temporary files: that program writes them without
// the library's lock. Runs once this process holds the library folder's lock, before any write.
void removeUnfinishedWrites(const QString &library, const pm::RealTrackStore &routes, const pm::coach::Trainer &coach)
{
    routes.removeUnfinishedSaves();
    pm::AtomicFile::removeLeftovers(coach.bridge().framePath());
    pm::AtomicFile::removeLeftovers(pm::coach::DesignerBridge().markerPath());
    // An empty folder name stands for a library that can't be written; the routes, the coach's
    // snapshot and the marker have been dealt with by then.
    if (library.isEmpty())
        return;
    // A UUID without braces is 36 characters long. The start of the name must parse as one, and
    // the whole name must then equal the receipt name built from it, so a file that merely begins
    // with an id is not accepted.
    pm::Library::removeUnfinishedWrites(library, [&library](QStringView name) {
        const QUuid ride = QUuid::fromString(name.left(36));
        return !ride.isNull() && name == QFileInfo(pm::strava::UploadReceipt::filePath(library, ride)).fileName();
    });
}

} // namespace

using pm::devices::BikeDevices;

Game::Game(GameServices services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    // Must come first: the lines below dereference services such as the clock, the coach and the
    // scenery.
    m_services.complete(this);
    GameSheets::Session &sheetSession = *this;
    m_sheets = std::make_unique<GameSheets>(sheetSession);
    // The messages run on the session's clock, so the time that tick passes to expire is
    // comparable with theirs.
    m_messages = std::make_unique<RideMessages>(*m_services.clock);
    wireOnline();
    m_strava = new GameStrava(*this, this);
    m_previewOnly = m_services.previewOnly;
    // A preview-only session sets up no settings check and therefore never reports a settings
    // failure.
    if (!m_previewOnly) {
        m_settingsCheck = std::make_unique<SettingsCheck>();
        connect(m_settingsCheck.get(), &SettingsCheck::failed, this,
                [this](const QString &file) { m_messages->setProblem(texts::settingsNotSaved(file)); });
    }
    wireHud();
    wireDesktop();
    m_folder = m_services.libraryFolder.isEmpty() ? SessionLibrary::defaultFolder() : m_services.libraryFolder;

    // 1. The Bluetooth central, on the session's clock.
    pm::devices::BikeDevices::Platform platform = pm::devices::BikeDevices::qtPlatform();
    // Replaces only the maker of the central; the rest of the Qt platform stays in use.
    if (m_services.makeCentral)
        platform.makeCentral = m_services.makeCentral;
    // The platform gets a bare pointer, so the clock owned by m_services has to outlive the
    // devices.
    platform.clock = m_services.clock.get();
    platform.runTimer = m_services.runDeviceTimer;
    m_devices = std::make_unique<pm::devices::BikeDevices>(platform);
    m_devicesPane = std::make_unique<DevicesPane>(*this, *m_devices);
    m_rideScene = std::make_unique<RideScene>(*m_devices, *m_services.bikeAudio, *m_services.coach,
                                              *m_services.scenery, *m_services.online, m_services.dressScene,
                                              m_previewOnly);
    RideLoop::Session &loopSession = *this;
    m_loop = std::make_unique<RideLoop>(loopSession, m_state, m_ride, *m_messages, *m_devices, *m_services.online,
                                        *m_services.coach, *m_services.horn, m_previewOnly);
    RideControls::Session &controlSession = *this;
    m_controls = std::make_unique<RideControls>(
        controlSession, m_state,
        RideControls::Parts{m_ride, *m_devices, *m_loop, *m_messages, *m_rideScene, *m_services.horn,
                            *m_services.bikeAudio, *m_services.coach, *m_services.clock});
    // The loop and the controls need each other: the controls are built on the finished loop, and
    // the loop learns of them only here.
    m_loop->setControls(*m_controls);
    // The cards show the pause, the spin-up and the minimal HUD; the floating HUD the first two.
    for (auto signal : {&RideControls::pausedChanged, &RideControls::minimalChanged, &RideControls::spinningUpChanged})
        connect(m_controls.get(), signal, this, &Game::refreshHud);
    for (auto signal : {&RideControls::pausedChanged, &RideControls::spinningUpChanged})
        connect(m_controls.get(), signal, this, &Game::refreshDesktop);
    // These two decide canStart for a Bluetooth ride, so listeners must read it again when either
    // changes.
    for (auto signal : {&BikeDevices::trainerNameChanged, &BikeDevices::canControlChanged})
        connect(m_devices.get(), signal, this, &Game::announce);

    // 9, 10. The library.
    m_canWrite = !m_previewOnly;
    std::optional<QString> libraryProblem;
    if (m_previewOnly) {
        // A preview-only session takes the library it is given or the default one, and reads none
        // from the folder.
        m_library = m_services.library ? *m_services.library : SessionLibrary::makeDefault();
    } else {
        try {
            // Worlds in the file that name a route ("gpx-" and its id) find it in the session's store.
            m_library = SessionLibrary::load(m_folder, SessionLibrary::currentTime(),
                                             [routes = m_services.routes](const QString &id) { return routes->load(id); });
        } catch (const pm::LibraryError &error) {
            m_library = SessionLibrary::makeDefault();
            // Without this, the next persist would write the default library over the file that
            // could not be loaded.
            m_canWrite = false;
            const QString file = libraryfiles::shownPath(SessionLibrary::fileURL(m_folder));
            libraryProblem = texts::libraryUnavailable() + texts::libraryLoadFailure(error.message(), file);
            m_savingOff = texts::savingOff(file);
        }
        // Each cause turns writing off, but the first one found keeps its message: a load failure
        // is not replaced by a folder or lock problem.
        if (!m_services.libraryFolderFailed.isEmpty()) {
            m_canWrite = false;
            if (!libraryProblem)
                libraryProblem = texts::libraryUnavailable() + m_services.libraryFolderFailed;
        }
        if (!m_services.libraryNotLocked.isEmpty()) {
            m_canWrite = false;
            if (!libraryProblem)
                libraryProblem = texts::libraryNotLocked() + m_services.libraryNotLocked + u'.';
        }
    }
    // This session is the one writer of its folders (the library folder's lock is held, or the
    // caller stands in for it): what an earlier run left unfinished goes before anything is
    // written. A library that can't be saved leaves its folder as it is.
    if (!m_previewOnly && m_services.libraryNotLocked.isEmpty() && m_services.libraryFolderFailed.isEmpty())
        removeUnfinishedWrites(m_canWrite ? m_folder : QString(), *m_services.routes, *m_services.coach);
    // previewRide passes m_selected on, so a workout has to be chosen before the first ride is
    // made below.
    m_selected = pm::Workout::builtIn().first();

    // 11–13. The active rider, its world and the preview ride.
    const pm::Rider &rider = activeRider();
    m_world = preferredWorld(rider);
    m_ride = previewRide(rider, m_world);
    // 14.
    m_messages->setProblem(libraryProblem);
    // 15. Click presses arrive through the devices' shift hook.
    QPointer<Game> self(this);
    // The guarded pointer turns a press that arrives after the session has gone into nothing; the
    // destructor also clears the hook.
    m_devices->onShift = [self](int delta) {
        if (self)
            self->m_controls->clickShifted(delta);
    };
    refreshHud();
}

Game::~Game()
{
    // Cut first, so that a press or signal from the devices can't reach a session that is partly
    // taken down. The null tests cover members that were never made.
    if (m_devices) {
        m_devices->onShift = nullptr;
        QObject::disconnect(m_devices.get(), nullptr, this, nullptr);
    }
    if (m_loop)
        m_loop->stopTimer();
    // The screens made on the session lean on its services while they go (the garage stops its
    // session's sound preview through the bike audio, its freehub audition leaves that audio):
    // they go first, while the services and the state still live. The rest of the children
    // (settings stores, models, the weather's network access) go after the members.
    delete m_garage;
    m_garage = nullptr;
    delete m_strava;
    m_strava = nullptr;
    delete m_onlineScreens;
    m_onlineScreens = nullptr;
}

// ---------------------------------------------------------------- rider and world

pm::RideWorld Game::preferredWorld(const pm::Rider &rider) const
{
    return rider.preferredWorld.value_or(pm::RideWorld(pm::RideWorld::Kind::vuraz));
}

pm::Ride Game::previewRide(const pm::Rider &rider, const pm::RideWorld &world) const
{
    // The preview is a demo ride in free mode from the start of the lap, whatever source, mode and
    // offset are chosen; startRide is where those choices take effect.
    return pm::Ride::make(rider, world, 0, pm::RideInput::demo, pm::Mode::free, m_selected);
}

void Game::setWorld(const pm::RideWorld &world)
{
    // Changes the choice only: m_ride keeps its world, unlike in selectWorld, which builds a new
    // preview.
    m_world = world;
    announce();
}

// ---------------------------------------------------------------- sheets

void Game::sheetOpening(Sheet sheet, bool first)
{
    // Progress depends on the date as well as on the history, so it is worked out again for the
    // moment the career is opened.
    if (sheet == Sheet::Career)
        refreshProgress(libraryNow());
    // holdForSheet has its counterpart in sheetClosing's restorePause, so going from one sheet to
    // another must not hold a second time.
    if (first)
        m_controls->holdForSheet();
}

void Game::sheetChanged()
{
    // A sheet was opened, closed or replaced: silence the bike and the coach.
    m_services.bikeAudio->stop();
    m_services.coach->stopSpeaking();
}

void Game::sheetClosing()
{
    m_devices->stopScan();
    // After a ride's end the finish stays paused under the sheet.
    if (!m_result)
        m_controls->restorePause();
}

void Game::sheetClosed()
{
    if (!m_result)
        m_loop->restartClock();
}

// ---------------------------------------------------------------- start and reset

void Game::startRide()
{
    // A ride starts only from the preview, with a usable input and no result waiting; in any other
    // state the call does nothing.
    if (!m_state.preview || !canStart() || m_result)
        return;
    m_devices->stopScan();
    m_state.preview = false;
    m_rideScene->resetPedals();
    m_milestones = pm::RideMilestones{};
    // announceTick measures the milestones against this progress, so it is brought up to date
    // before the ride begins.
    refreshProgress(libraryNow());
    // Only a Bluetooth ride commands the trainer. The flag later decides whether finishRide has
    // control to release and whether milestones are counted.
    m_state.usesControl = m_source == pm::RideInput::bluetooth;
    // The start offset serves one ride: exchange hands it over and leaves 0, so the next ride
    // begins at the start of the lap unless a new offset is set.
    m_ride = pm::Ride::make(activeRider(), m_world, std::exchange(m_startOffset, 0.0), m_source, m_mode, m_selected);
    // Infinity stands for no record yet, so the first finished sprint beats it.
    m_sprintRecord = std::numeric_limits<double>::infinity();
    if (m_source == pm::RideInput::bluetooth) {
        const QUuid riderId = activeRider().id;
        const QString course = m_world.rawValue();
        for (const pm::RideSummary &s : m_library.history) {
            // Lower is better, and only Bluetooth rides of this rider on this course count: best
            // sprints of 14.2 and 12.9 leave 12.9 as the time to beat. Rides without a sprint are
            // passed over.
            if (s.riderID == riderId && s.courseID() == course && s.input == QLatin1String("Bluetooth") && s.bestSprint)
                m_sprintRecord = std::min(m_sprintRecord, *s.bestSprint);
        }
    }
    m_loop->beginRide();
    m_messages->clearRideProblem();
    m_messages->clearFeedback();
    m_result.reset();
    m_keptFiles.clear();
    m_sheets->setPanel(std::nullopt);
    m_controls->setPaused(false);
    m_controls->setMinimal(false);
    if (m_state.usesControl)
        m_loop->takeControl(now(), m_strength);
    if (!m_previewOnly && m_services.online->lobby().canRideOnline())
        m_services.online->stream().rideEndpoint(m_ride);
    // requestDesktop is a callback that may be unset, so it is tested before the call.
    if (m_startOnDesktop && requestDesktop)
        requestDesktop();
    announce();
}

void Game::resetToPreview()
{
    // Drops the result, the rewards and the kept files and builds a new preview from the rider's
    // preferred world. The pause itself and the open panel are left to the caller.
    m_state.preview = true;
    m_rewards.reset();
    m_controls->setWasPaused(false);
    m_result.reset();
    m_keptFiles.clear();
    m_state.usesControl = false;
    m_world = preferredWorld(activeRider());
    m_ride = previewRide(activeRider(), m_world);
    announce();
}

void Game::newRide()
{
    resetToPreview();
    m_controls->setSpinningUp(false);
    m_sheets->openPanel(Sheet::Setup);
    // openPanel can lead through sheetOpening to holdForSheet, so the flag that resetToPreview
    // cleared is cleared once more afterwards.
    m_controls->setWasPaused(false);
}

void Game::selectWorld(const pm::RideWorld &world)
{
    if (!m_state.preview)
        return;
    // Picking a route counts as a change even when the raw value is the same, so live scenery and
    // location sharing end then too.
    if (world.rawValue() != m_world.rawValue() || world.isRoute()) {
        leaveLiveEarth();
        m_services.online->lobby().setShareLocation(false);
    }
    pm::Rider rider = activeRider();
    rider.preferredWorld = world;
    saveRider(rider);
    // saveRider sets the world as well, but it returns early for an invalid rider; setting it here
    // makes the choice hold in that case.
    m_world = world;
    // saveRider keeps the present ride when the world is unchanged. A new one is built here in any
    // case, so picking the same world again also starts afresh.
    m_ride = previewRide(activeRider(), world);
    m_rideScene->resetPedals();
    m_sheets->setPanel(std::nullopt);
    // A fresh ride: no pause carries over to it (a finished ride stays paused under its result
    // and on the way back to the preview).
    m_controls->setPaused(false);
    announce();
}

void Game::stepDemo(double dt)
{
    // Stepping by hand is for demo rides; a Bluetooth ride moves on only through the loop, with
    // real readings.
    if (m_ride.source != pm::RideInput::demo)
        return;
    m_ride.advance(pm::RideReading{}, false, !m_state.desktopActive && !m_state.preview, dt, 0);
    announce();
}

std::optional<pm::LapGhost> Game::lapGhost() const
{
    // Hands out a copy, which stays valid whatever happens to the library later.
    if (const pm::LapGhost *ghost = shownGhost())
        return *ghost;
    return std::nullopt;
}

// The pointer leads into m_library and is good only until the library changes, for instance when
// saveKit moves a new one in. Null means that no ghost is shown: in the preview, on a route,
// outside free mode, or when the rider has not switched it on.
const pm::LapGhost *Game::shownGhost() const
{
    if (m_state.preview)
        return nullptr;
    if (!m_world.isRoute() && m_ride.routeOffset > 0 && m_ride.lapCount() == 0)
        return nullptr; // a ride that began mid-lap races its ghost from the first full lap
    if (m_world.isRoute() || m_ride.mode != pm::Mode::free)
        return nullptr;
    // A rider who never made this choice counts as having it off.
    if (!activeRider().showGhost.value_or(false))
        return nullptr;
    return m_library.findGhost(m_world);
}

std::optional<pm::GhostPose> Game::ghostPose() const
{
    // Runs every tick: the ghost is read in place, not copied.
    const pm::LapGhost *ghost = shownGhost();
    return ghost ? ghostPoseOf(*ghost, m_ride) : std::nullopt;
}

void Game::setStrength(double strength)
{
    // NaN has to be turned away by name: it equals nothing, itself included, so the comparison
    // alone would let it through and emit each time.
    if (!std::isfinite(strength) || strength == m_strength)
        return;
    m_strength = strength;
    emit strengthChanged();
}

// ---------------------------------------------------------------- career

const pm::Progression &Game::progress() const
{
    // Built on first use and then kept. It does not follow the rider or the history by itself, so
    // code that changes them has to call refreshProgress or set m_progress.
    if (!m_progress)
        m_progress = pm::Progression::build(activeRider(), m_library.history, libraryNow(),
                                            pm::historycalendar::systemZone());
    return *m_progress;
}

void Game::refreshProgress(double date)
{
    m_progress = pm::Progression::build(activeRider(), m_library.history, date,
                                        pm::historycalendar::systemZone());
}

int Game::rewardXP() const
{
    if (!m_rewards)
        return 0;
    // The additions stop at the limit instead of wrapping, and the clamp then fits the sum into an
    // int: 120 + 50 + 30 gives 200, a negative sum gives 0, and 3000000000 gives the largest int.
    const std::int64_t xp = pm::saturating::add(pm::saturating::add(m_rewards->rideXP, m_rewards->badgeXP), m_rewards->missionXP);
    return int(std::clamp<std::int64_t>(xp, 0, std::numeric_limits<int>::max()));
}

// ---------------------------------------------------------------- finish

void Game::finishRide()
{
    // Guards against a second call, which would record the same ride and its rewards twice.
    if (m_result)
        return;
    m_services.horn->stop();
    m_services.bikeAudio->stop();
    if (pm::RideSceneView *view = sceneView())
        view->setTraffic(std::nullopt);
    setExpandedMap(false);
    // Control is released while the flag is still set; the flag is cleared a few lines further
    // down.
    if (m_state.usesControl)
        m_loop->releaseControl();
    m_services.coach->setEnabled(false);
    m_state.usesControl = false;
    m_controls->setSpinningUp(false);
    m_messages->clearFeedback();
    m_services.online->restoreLobby();
    // One summary serves both the record and the result, so the screen and the history show the
    // same values and the same date.
    const pm::RideSummary summary = m_ride.summary(libraryNow());
    // A demo ride, or one without a recorded point, still gets a result but goes no further: no
    // files, no history entry and no rewards.
    if (m_ride.source == pm::RideInput::bluetooth && !m_ride.points.isEmpty()) {
        RecordedRide recorded = recordRide({m_library, activityFiles(), m_canWrite, m_previewOnly}, activeRider(), m_ride, summary);
        m_keptFiles = recorded.keptFiles.value_or(QString());
        // recordRide returns the progress that belongs to the library after the ride, which
        // replaces the cached one.
        m_progress = std::move(recorded.progress);
        if (recorded.problem)
            m_messages->setProblem(std::move(recorded.problem));
        if (recorded.rewards)
            m_rewards = std::move(recorded.rewards);
    }
    // From here on the ride counts as over: live scenery and online updates stop, and closing a
    // sheet no longer restores the pause or restarts the clock.
    m_result = summary;
    m_sheets->setPanel(std::nullopt);
    m_controls->setPaused(true);
    announce();
}

void Game::applyEstimatedFTP()
{
    // Both limits are allowed: 40 and 600 pass, 39.9 and 600.5 do not. A result without an
    // estimate changes nothing.
    if (!m_result || !m_result->ftp || *m_result->ftp < 40 || *m_result->ftp > 600)
        return;
    // Looks for the rider named in the result, who need not be the active one, and does nothing if
    // that rider is no longer in the library.
    for (const pm::Rider &r : m_library.riders) {
        if (r.id != m_result->riderID)
            continue;
        pm::Rider rider = r;
        rider.ftp = *m_result->ftp;
        saveRider(rider);
        // The conversion cuts the decimals for the message: 251.7 is passed as 251.
        m_messages->setFeedback(texts::ftpUpdated(int(*m_result->ftp)));
        return;
    }
}

pm::ActivityFiles Game::activityFiles() const
{
    return pm::ActivityFiles::over(m_folder, m_services.routes);
}

void Game::exportToGarmin(const pm::RideSummary &summary, std::optional<pm::RideExportKind> kind)
{
    // A preview renderer's session writes no activity files.
    if (m_previewOnly)
        return;
    // Without an explicit choice, the kind follows from the summary.
    const pm::RideExportKind chosen = kind.value_or(pm::rideexportkind::of(summary));
    QString file;
    try {
        file = activityFiles().activityFile(summary, chosen);
    } catch (const pm::LibraryError &error) {
        m_messages->setProblem(error.message());
        return;
    }
    // The file manager may say only later that it did not show the file; the banner then names
    // what did not open, once the browser's answer is known too.
    struct Shown {
        // file stays true until the file manager's callback says otherwise; page is empty until
        // the browser has answered.
        bool file = true;
        std::optional<bool> page;
    };
    // Shared, because the callback may run after this function has returned.
    const auto shown = std::make_shared<Shown>();
    const QString page = m_services.garminImportUrl;
    // Called by whichever answer comes in, and silent until page is known. If the file fails
    // during revealFile, the first call returns and the one at the end reports both. If it fails
    // later, the second call sets a new message with the whole picture.
    const auto tell = [messages = QPointer<RideMessages>(m_messages.get()), shown, file, page] {
        if (!messages || !shown->page)
            return;
        if (!shown->file)
            messages->setProblem(*shown->page ? texts::fileNotShown(file) : texts::exportNotShown(file, page));
        else if (!*shown->page)
            messages->setProblem(texts::importPageNotOpened(page));
    };
    m_services.desktop->revealFile(file, [shown, tell] {
        shown->file = false;
        tell();
    });
    shown->page = m_services.desktop->openUrl(page);
    tell();
}

void Game::revealFile(const QString &path)
{
    // The answer may come after the session has gone, so the callback holds the messages by a
    // guarded pointer and the path by value.
    m_services.desktop->revealFile(path, [messages = QPointer<RideMessages>(m_messages.get()), path] {
        if (messages)
            messages->setProblem(texts::fileNotShown(path));
    });
}

bool Game::sprintBeatsRecord() const
{
    if (m_state.preview || m_result)
        return false;
    // While the stream is riding, it alone decides; the rider's own record counts only otherwise.
    if (m_services.online->stream().riding())
        return m_services.online->stream().holdsGreen();
    // A time equal to the record does not beat it, and without a finished sprint the answer is
    // false.
    return m_ride.sprint.best && *m_ride.sprint.best < m_sprintRecord;
}

// ---------------------------------------------------------------- edits

void Game::persist()
{
    // Announced before the write, so listeners see the edit even when saving is off or fails; the
    // change then lasts only in memory.
    announce();
    if (!m_canWrite)
        return;
    try {
        m_library.save(m_folder);
    } catch (const pm::LibraryError &error) {
        m_messages->setProblem(texts::persistFailed() + error.message());
    }
}

void Game::saveRider(const pm::Rider &rider)
{
    if (!rider.isValid())
        return;
    // During a ride or under its result only the active rider can be saved, since saving another
    // one also switches to that rider.
    if (!m_state.preview && rider.id != m_library.active)
        return;
    m_library.storeRider(rider);
    // Compared before active is overwritten below; the other way round, a switch would never be
    // noticed. The new rider takes over neither the live scenery, the online login nor the sprint
    // record of the last one.
    if (rider.id != m_library.active) {
        setLiveEarth(false);
        m_services.coach->setEnabled(false);
        m_services.online->signOut();
        m_sprintRecord = std::numeric_limits<double>::infinity();
    }
    m_library.active = rider.id;
    if (m_state.preview) {
        m_world = preferredWorld(rider);
        // With the same world the preview keeps its place and only changes rider; a different
        // world needs a new ride.
        if (m_ride.world.rawValue() == m_world.rawValue()) {
            m_ride.rider = rider;
            // The speed model is made from the rider, so it has to be rebuilt along with it.
            m_ride.physics = pm::SpeedModel::make(rider, m_ride.source);
        } else {
            m_ride = previewRide(rider, m_world);
        }
    } else {
        // In a started ride only the kit changes. Other edits, such as weight or FTP, are stored
        // but take effect with the next ride, so the physics stay the same throughout.
        m_ride.rider.kit = rider.kit;
    }
    equipScene(rider);
    refreshProgress(libraryNow());
    persist();
}

void Game::saveWorkout(const pm::Workout &workout)
{
    if (!workout.isValid())
        return;
    m_library.storeWorkout(workout);
    // The saved workout also becomes the choice for the next ride and switches the mode to
    // workout; a ride already under way keeps its own mode.
    m_selected = workout;
    setMode(pm::Mode::workout);
    persist();
    m_sheets->setPanel(Sheet::Setup);
}

// Edits a copy and moves it in only after the write has succeeded, so a failure returns false and
// leaves the library, the ride and the scene as they were. persist works the other way round: it
// keeps the edit and reports the failure.
bool Game::saveKit(const std::function<void(pm::Rider &)> &edit)
{
    std::optional<SessionLibrary> copy;
    // A preview-only session may edit although it can't write; it skips the save below and keeps
    // the change in memory.
    if (m_canWrite || m_previewOnly)
        copy = m_library.withActiveRiderEdited(edit);
    if (!copy) {
        m_messages->setProblem(texts::storageUnavailable());
        return false;
    }
    if (!m_previewOnly) {
        try {
            copy->save(m_folder);
        } catch (const pm::LibraryError &error) {
            m_messages->setProblem(texts::designSaveFailed() + error.message());
            return false;
        }
    }
    m_library = std::move(*copy);
    announce();
    // Fetched after the move, because a reference taken earlier would belong to the library that
    // has just been replaced.
    const pm::Rider &active = activeRider();
    if (m_state.preview) {
        m_ride.rider = active;
        m_ride.physics = pm::SpeedModel::make(m_ride.rider, m_ride.source);
    } else {
        // As in saveRider, a started ride takes over the looks but not the values its physics were
        // built from.
        m_ride.rider.kit = active.kit;
        m_ride.rider.shareDesign = active.shareDesign;
    }
    equipScene(active);
    return true;
}

bool Game::saveSpeedSettings(const pm::SpeedSettings &settings)
{
    return saveKit([&](pm::Rider &rider) {
        // Settings equal to the defaults are stored as none, so going back to the defaults leaves
        // the rider as if nothing had been set.
        rider.speedSettings = settings == pm::SpeedSettings{} ? std::nullopt : std::optional<pm::SpeedSettings>(settings);
    });
}

bool Game::setShareDesign(bool share)
{
    return saveKit([share](pm::Rider &rider) { rider.shareDesign = share; });
}

bool Game::deleteLook(const QString &name)
{
    return saveKit([&name](pm::Rider &rider) {
        // A rider without any looks is left unchanged, and the library is still saved.
        if (rider.looks)
            rider.looks->remove(name);
    });
}

bool Game::equipKit(const pm::RiderKit &kit, const std::optional<pm::Rider> &bodySource)
{
    // The level is checked before anything is edited, so a kit above the rider's level is refused
    // without a message.
    if (progress().level < kit.requiredLevel())
        return false;
    if (bodySource) {
        // The body may come from an edited copy, but only of the active rider, and its profile has
        // to be valid for the weight that comes with it.
        if (bodySource->id != m_library.active || !bodySource->isValid())
            return false;
        if (bodySource->bodyProfile && !bodySource->bodyProfile->isValid(bodySource->weight))
            return false;
    }
    return saveKit([&](pm::Rider &rider) {
        if (bodySource) {
            // Profile and weight go over together, because the profile was checked against this
            // weight and not the stored one.
            rider.bodyProfile = bodySource->bodyProfile;
            rider.weight = bodySource->weight;
        }
        rider.kit = kit;
    });
}

void Game::routeRemoved(const pm::RealTrack &route) { routeRemoved(route.id()); }

void Game::routeRemoved(const QString &routeID)
{
    // Nothing is forgotten while a ride is on or its result is showing, as the ride may still be
    // using the route.
    if (!m_state.preview)
        return;
    // Runs before resetToPreview, which reads the rider's preferred world from the library.
    m_library.forgetRoute(routeID);
    if (SessionLibrary::onRoute(m_world, routeID)) {
        leaveLiveEarth();
        m_services.online->lobby().setShareLocation(false);
        resetToPreview();
    }
    persist();
}

// ---------------------------------------------------------------- choices and readouts

bool Game::canStart() const
{
    if (m_source == pm::RideInput::demo)
        return true;
    // A trainer that is merely connected is not enough; it must also accept control.
    return m_devices->trainerName() && m_devices->canControl();
}

QString Game::controlLabel() const
{
    // Goes by the source of the ride at hand and not by m_source, which may already hold the
    // choice for the next one. A spin-up outranks a target, and without target watts the label is
    // the free one.
    if (m_ride.source != pm::RideInput::bluetooth)
        return texts::controlDemo();
    if (m_controls->spinningUp())
        return texts::controlSpinUp();
    if (!m_ride.currentTargetWatts())
        return texts::controlFree();
    return texts::controlErg();
}

QString Game::sourceRaw() const { return pm::rawValue(m_source); }

void Game::setSource(pm::RideInput input)
{
    if (input == m_source)
        return;
    // Only the choice changes; the present ride keeps its source. canStart depends on it, hence
    // the announcement besides the signal.
    m_source = input;
    emit sourceChanged();
    announce();
}

QString Game::modeRaw() const { return pm::rawValue(m_mode); }

void Game::setMode(pm::Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

// ---------------------------------------------------------------- switches

void Game::setDesktopActive(bool on)
{
    if (on != m_state.desktopActive) {
        m_state.desktopActive = on;
        emit desktopActiveChanged();
    }
    // Stands outside the test for a change, so the horn stops on a repeated call too.
    if (on)
        m_services.horn->stop();
}

void Game::setStartOnDesktop(bool on)
{
    if (on == m_startOnDesktop)
        return;
    m_startOnDesktop = on;
    emit startOnDesktopChanged();
}

void Game::setLiveEarth(bool on)
{
    if (on != m_liveEarth) {
        m_liveEarth = on;
        emit liveEarthChanged();
    }
    // Also runs when live scenery was off already, so leaveLiveEarth has to bear being called
    // again.
    if (!on)
        leaveLiveEarth();
}

void Game::setExpandedMap(bool on)
{
    if (on == m_expandedMap)
        return;
    m_expandedMap = on;
    emit expandedMapChanged();
}

void Game::leaveLiveEarth()
{
    leaveScenery();
    resetWeather();
    setExpandedMap(false);
}

void Game::updateLiveEarth()
{
    if (m_previewOnly || !m_ride.world.isRoute() || !m_liveEarth || m_result)
        return;
    const double length = m_ride.world.lapLength();
    // The place on the route is offset plus distance, held at the end. With a length of 1000 and
    // an offset of 300, a distance of 200 gives 500, and 700 or more gives 1000.
    const double position = length - m_ride.routeOffset <= m_ride.distance ? length : m_ride.routeOffset + m_ride.distance;
    // The scenery stands still while the desktop view is active; the weather goes on following the
    // rider.
    if (!m_state.desktopActive)
        followScenery(position);
    updateWeather(position);
}

// ---------------------------------------------------------------- loop

void Game::announce() { emit changed(); }

void Game::startTimer()
{
    QPointer<Game> self(this);
    // Both callbacks hold the session by a guarded pointer: a call after its end reads 0 and ticks
    // nothing.
    m_loop->startTimer([self] { return self ? self->now() : 0.0; },
                       [self] {
                           if (self)
                               self->tick();
                       });
}

double Game::now() const { return m_services.clock->now(); }

void Game::tick()
{
    // 1. Clock.
    const double t = now();
    // Read on each tick, before the test for a live ride, so that time spent paused is not left to
    // pile up for the first step afterwards. The same t then serves the messages and the step.
    const double gap = m_loop->clockTick(t);
    // 2. Feedback expiry.
    m_messages->expire(t);
    // 3. Online.
    if (!m_state.preview && !m_result && m_services.online->lobby().canRideOnline())
        m_services.online->stream().tick(m_ride, m_controls->live() ? m_controls->spinningUp() : true);
    // 4. Live scenery.
    updateLiveEarth();
    // 5. Not live.
    if (!m_controls->live()) {
        // The ride does not advance, but the scene is still drawn in its present state, marked as
        // not live.
        syncScene(false);
        return;
    }
    m_loop->step(t, gap);
}

void Game::announceTick()
{
    // The loop sets the pace of announcements, which can be slower than the ticks. Milestones are
    // updated just before, so listeners find them up to date.
    if (!m_loop->announceDue(now()))
        return;
    if (m_state.usesControl)
        m_milestones.update(m_ride, progress());
    announce();
}

// The scene is made partway through the constructor, so this can be asked before it exists.
pm::RideSceneView *Game::sceneView() const { return m_rideScene ? m_rideScene->view() : nullptr; }

void Game::setSceneView(pm::RideSceneView *view) { m_rideScene->setView(view, activeRider()); }

void Game::equipScene() { equipScene(activeRider()); }

void Game::equipScene(const pm::Rider &rider) { m_rideScene->dress(rider); }

void Game::syncScene(bool live)
{
    RideScene::Frame frame;
    frame.live = live;
    // Sound needs a live, started ride with some time on it, so the bike is silent in the preview,
    // in a pause and before the first step.
    frame.sound = live && m_controls->live() && !m_state.preview && m_ride.elapsed > 0;
    frame.desktop = m_state.desktopActive;
    frame.preview = m_state.preview;
    frame.green = sprintBeatsRecord();
    frame.traffic = !m_state.preview && !m_result && m_controls->trafficEnabled();
    frame.camera = m_controls->camera();
    // Passed as a function, so the pose is worked out when the scene asks for it. It captures this
    // session and must not be kept beyond it.
    frame.ghost = [this] { return ghostPose(); };
    m_rideScene->sync(m_ride, now(), frame);
}

void Game::shutdown()
{
    leaveLiveEarth();
    m_services.horn->stop();
    m_services.bikeAudio->stop();
    m_services.online->restoreLobby();
    m_services.coach->reset();
    // Stopped before the devices disconnect, so that no tick steps the ride while they go.
    m_loop->stopTimer();
    m_devices->disconnectAll();
}

} // namespace pm::app
