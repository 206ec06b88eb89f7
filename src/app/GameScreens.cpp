/*
 * Implements the two session objects through which the library and setup screens see the game, and
 * builds the screens on top of them. Reads and commands are forwarded directly, so the sessions
 * hold no copies that could go stale. A shared helper turns the signals of the game, sheets and
 * controls into each session's `changed`, which tells the screens to read again. The finish screen
 * differs: its result is pushed into it.
 */
#include "app/GameScreens.h"

#include "app/DesktopServices.h"
#include "app/Game.h"
#include "app/GameStrava.h"
#include "devices/BikeDevices.h"

namespace pm::app {

namespace {

// Announces every change of the session that the screens read.
template <typename Session>
void follow(Game &game, Session *session)
{
    // The session is the receiver, so Qt drops these connections when it is destroyed. A getter
    // added to a session needs its source's signal here or in that session's constructor, or the
    // screens will not learn of the change.
    for (auto signal : {&Game::changed, &Game::startOnDesktopChanged, &Game::sourceChanged})
        QObject::connect(&game, signal, session, &Session::changed);
    QObject::connect(&game.sheets(), &GameSheets::panelChanged, session, &Session::changed);
    for (auto signal : {&RideControls::pausedChanged, &RideControls::spinningUpChanged})
        QObject::connect(&game.controls(), signal, session, &Session::changed);
}

} // namespace

// ---------------------------------------------------------------- library screens

GameLibrarySession::GameLibrarySession(Game &game, QObject *parent) : LibrarySession(parent), m_game(game)
{
    follow(game, this);
    // release() reads the trainer's control state, which the signals in follow() do not cover.
    connect(&game.devices(), &pm::devices::BikeDevices::controlStatusChanged, this, &LibrarySession::changed);
}

const pm::Library &GameLibrarySession::library() const { return m_game.library(); }
QString GameLibrarySession::dataFolder() const { return m_game.dataFolder(); }
bool GameLibrarySession::preview() const { return m_game.preview(); }
bool GameLibrarySession::previewOnly() const { return m_game.previewOnly(); }
const pm::Ride &GameLibrarySession::ride() const { return m_game.ride(); }
bool GameLibrarySession::hasRewards() const { return m_game.hasRewards(); }

pm::library::ReleaseState GameLibrarySession::release() const
{
    // A copy of the state at the time of the call. The first value is true just while the
    // controller is in its releasing state; the acknowledgement and the status text are passed on
    // unchanged.
    const auto &control = m_game.devices().controller;
    return {control.state == pm::devices::TrainerControl::State::releasing, control.resetAcknowledged,
            m_game.devices().controlStatus()};
}

QString GameLibrarySession::savingOff() const { return m_game.savingOff(); }
QString GameLibrarySession::keptFiles() const { return m_game.keptFiles(); }

void GameLibrarySession::saveRider(const pm::Rider &rider) { m_game.saveRider(rider); }

void GameLibrarySession::setPanel(Sheet panel) { m_game.sheets().setPanel(panel); }
void GameLibrarySession::openPanel(Sheet panel) { m_game.sheets().openPanel(panel); }

void GameLibrarySession::exportToGarmin(const pm::RideSummary &ride, std::optional<pm::RideExportKind> kind)
{
    m_game.exportToGarmin(ride, kind);
}

void GameLibrarySession::shareToStrava(const pm::RideSummary &ride) { m_game.strava()->present(ride); }

void GameLibrarySession::revealFile(const QString &path) { m_game.revealFile(path); }
void GameLibrarySession::applyEstimatedFTP() { m_game.applyEstimatedFTP(); }

void GameLibrarySession::openCareer()
{
    // The panel opens last because GameGarage reacts to panelChanged by reading the tab. Had the
    // tab still been Garage at that moment, a garage session would start and be stopped again by
    // the change to Overview.
    m_game.sheets().setShowBikes(false);
    m_game.sheets().setCareerTab(CareerTab::Overview);
    m_game.sheets().openPanel(Sheet::Career);
}

void GameLibrarySession::startNewRide() { m_game.newRide(); }

// ---------------------------------------------------------------- setup screens

GameSheetSession::GameSheetSession(Game &game, QObject *parent) : SheetSession(parent), m_game(game)
{
    follow(game, this);
}

const pm::Library &GameSheetSession::library() const { return m_game.library(); }
pm::RideInput GameSheetSession::source() const { return m_game.source(); }
bool GameSheetSession::preview() const { return m_game.preview(); }
pm::RideWorld GameSheetSession::world() const { return m_game.world(); }
const pm::Ride &GameSheetSession::ride() const { return m_game.ride(); }

bool GameSheetSession::rideShowing() const
{
    // Live controls are not enough: the preview and the spin-up before a ride both count as not
    // showing one.
    return m_game.controls().live() && !m_game.preview() && !m_game.controls().spinningUp();
}

bool GameSheetSession::trafficEnabled() const { return m_game.controls().trafficEnabled(); }
bool GameSheetSession::hornMuted() const { return m_game.controls().hornMuted(); }
bool GameSheetSession::startOnDesktop() const { return m_game.startOnDesktop(); }
bool GameSheetSession::saveSpeedSettings(const pm::SpeedSettings &settings) { return m_game.saveSpeedSettings(settings); }
void GameSheetSession::selectWorld(const pm::RideWorld &world) { m_game.selectWorld(world); }

void GameSheetSession::setPanel(Sheet panel) { m_game.sheets().setPanel(panel); }
void GameSheetSession::openPanel(Sheet panel) { m_game.sheets().openPanel(panel); }

void GameSheetSession::setTraffic(bool on) { m_game.controls().setTraffic(on); }
void GameSheetSession::toggleHornMuted() { m_game.controls().toggleHornMuted(); }
void GameSheetSession::reportTraffic(int passId) { m_game.controls().reportTraffic(passId); }

// ---------------------------------------------------------------- the screens

GameScreens::GameScreens(Game &game, QObject *parent)
    : QObject(parent), m_game(game), m_library(game), m_setup(game), m_history(&m_library), m_profiles(&m_library),
      m_finish(&m_library), m_breakdown(&m_setup), m_worlds(&m_setup), m_shortcuts(&m_setup), m_traffic(&m_setup)
{
    // The library session already gathers the game's signals, so its `changed` serves as the cue
    // to hand over the current result, including an empty one, which clears the screen's earlier
    // value.
    const auto result = [this] { m_finish.setResult(m_game.result()); };
    connect(&m_library, &GameLibrarySession::changed, this, result);
    // Run once by hand, since the connection covers later changes only and a result may already be
    // there.
    result();
}

pm::screens::SpeedSetup *GameScreens::newSpeedSetup()
{
    // Every call makes another sheet over the same setup session. That session is a member of this
    // object, so a sheet should not be used after this object is gone.
    return new pm::screens::SpeedSetup(&m_setup);
}

} // namespace pm::app
