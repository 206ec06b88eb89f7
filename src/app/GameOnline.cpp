/*
 * Connects the online service to the ride session and its screens. Changes in the game, the sheets
 * or the online service lead to a refresh that updates the friends pane and copies stream, lobby
 * and ride values into the group card's model. In the other direction, the friends pages act on
 * the game through a forwarding session object, and a join announced by the service becomes a ride
 * once the session is in a state to accept it.
 */
#include "app/GameOnline.h"

#include "app/Game.h"
#include "app/RideMessages.h"
#include "reallife/RealTrack.h"
#include "scene/gl/RideSceneView.h"
#include "social/Multiplayer.h"
#include "socialui/FriendsPane.h"
#include "socialui/OnlineHudModel.h"
#include "socialui/RoutePreview.h"

#include <QDateTime>

#include <cmath>

// The online session in the ride session: made with the session's clock, and the joined rides it
// announces started from the friends sheet.
namespace pm::app {

namespace {

// Where a joined ride starts: a negative or non-finite distance is 0; on a built-in world it is
// taken modulo the lap, on a route it is at most the route's length.
double joinedStart(const pm::RideJoin &join)
{
    const double d = std::isfinite(join.distance) && join.distance > 0 ? join.distance : 0.0;
    const double lap = join.world.lapLength();
    // A start past the end of a route is held at its end: 12000 on a route of 10000 gives 10000.
    if (join.world.isRoute())
        return std::min(d, lap);
    // With a lap of 2000, a distance of 4500 starts at 500. The test on the lap is needed because
    // fmod with a zero divisor gives NaN.
    return lap > 0 ? std::fmod(d, lap) : 0.0;
}

} // namespace

void Game::wireOnline()
{
    connect(m_services.online.get(), &pm::Multiplayer::joinReady, this, &Game::startJoinedRide);
    // The constructor already calls refresh(), which reads the sheets, the ride and the online
    // service, so these must be set up before this point.
    m_onlineScreens = new OnlineScreens(*this);
    m_onlineScreens->setParent(this);
}

bool FriendsSession::preview() const { return m_game.preview(); }
pm::RideInput FriendsSession::source() const { return m_game.source(); }
void FriendsSession::setSource(pm::RideInput input) { m_game.setSource(input); }
pm::Mode FriendsSession::mode() const { return m_game.mode(); }
bool FriendsSession::canStart() const { return m_game.canStart(); }
bool FriendsSession::liveEarth() const { return m_game.liveEarth(); }
void FriendsSession::setLiveEarth(bool on) { m_game.setLiveEarth(on); }
bool FriendsSession::friendsShown() const { return m_game.sheets().panel() == Sheet::Friends; }
void FriendsSession::showSetup() { m_game.sheets().setPanel(Sheet::Setup); }
void FriendsSession::showFriends() { m_game.sheets().setPanel(Sheet::Friends); }
void FriendsSession::openDevices() { m_game.sheets().openPanel(Sheet::Devices); }
void FriendsSession::finishRide() { m_game.finishRide(); }
bool FriendsSession::hasProblem() const { return m_game.messages().problem().has_value(); }
void FriendsSession::reportProblem(const QString &text) { m_game.messages().setProblem(text); }
void FriendsSession::newRide() { m_game.newRide(); }

// The friends pane receives the address of m_session, which therefore has to be declared before
// m_friends, so that it is built earlier and destroyed later. The world is passed as a function
// and is read afresh on every call. The clock gives seconds with a fraction: 1500 milliseconds
// become 1.5. In a preview-only session the pane gets no route store.
OnlineScreens::OnlineScreens(Game &game)
    : m_game(game), m_session(game),
      m_friends(std::make_unique<pm::FriendsPane>(
          game.onlineObject(), [&game] { return game.world(); },
          [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }, &m_session,
          game.previewOnly() ? nullptr : game.routeStore())),
      m_hud(std::make_unique<pm::OnlineHudModel>())
{
    for (auto signal : {&Game::changed, &Game::modeChanged, &Game::sourceChanged, &Game::liveEarthChanged})
        connect(&game, signal, this, &OnlineScreens::refresh);
    connect(&game.sheets(), &GameSheets::panelChanged, this, &OnlineScreens::refresh);
    connect(game.onlineObject(), &pm::Multiplayer::changed, this, &OnlineScreens::refresh);
    connect(m_hud.get(), &pm::OnlineHudModel::cheerRequested, &game.online().stream(),
            qOverload<const QString &>(&pm::RideStream::cheer));
    refresh();
}

// Defined here, where the pane and the HUD model are complete types, as the unique_ptr members
// need for deletion.
OnlineScreens::~OnlineScreens() = default;

QVariant OnlineScreens::world() const
{
    return QVariant::fromValue(m_game.preview() ? m_game.world() : m_game.ride().world);
}
bool OnlineScreens::preview() const { return m_game.preview(); }
bool OnlineScreens::test() const { return pm::isTest(m_game.mode()); }

void OnlineScreens::refresh()
{
    // The friends pane keeps its data fresh only while it is the open screen.
    m_friends->setActive(m_game.sheets().panel() == Sheet::Friends);
    m_friends->sessionChanged();
    const pm::Multiplayer &online = m_game.online();
    const pm::Ride &ride = m_game.ride();
    pm::OnlineHudInput in;
    // The preview hides the group card even if the stream still reports riding.
    in.riding = online.stream().riding() && !m_game.preview();
    in.state = online.stream().state();
    in.riders = online.stream().riders();
    in.cheerMessage = online.stream().cheerText();
    in.reconnecting = online.stream().reconnecting();
    in.banded = online.lobby().banded();
    // Taken from the ride's own mode, whereas test() reports the mode chosen in the game.
    in.test = pm::isTest(ride.mode);
    in.privateRoom = online.stream().isPrivateRoom();
    in.roomLabel = online.lobby().roomLabel();
    in.shareLocation = online.lobby().shareLocation();
    in.located = online.stream().locations().size();
    in.world = ride.world;
    in.routeOffset = ride.routeOffset;
    in.distance = ride.distance;
    in.lapPosition = ride.coursePosition();
    in.sprintRunning = ride.sprint.running();
    m_hud->update(in);
    // Emitted last, so listeners find the pane and the card already updated.
    emit changed();
}

void Game::startJoinedRide(const pm::RideJoin &join)
{
    pm::Multiplayer &online = *m_services.online;
    // The announcement can come after the rider has moved on, so it is dropped unless the session
    // is still in the preview, able to start, without an open result, on the friends sheet, signed
    // in with a non-guest account and not already riding online.
    if (!m_state.preview || !canStart() || m_result || m_sheets->panel() != Sheet::Friends || !online.account().signedIn() || online.account().guest()
        || online.stream().riding())
        return;
    leaveLiveEarth();
    if (!online.beginJoinedRide(join))
        return;
    // Set only after the join was accepted, so a refusal keeps the chosen world. startRide() takes
    // no arguments, so both members must be in place before it.
    m_world = join.world;
    m_startOffset = joinedStart(join);
    startRide();
}

} // namespace pm::app
