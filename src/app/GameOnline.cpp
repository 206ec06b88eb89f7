#include "app/Game.h"

#include "reallife/RealTrack.h"
#include "scene/gl/RideSceneView.h"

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
    if (join.world.isRoute())
        return std::min(d, lap);
    return lap > 0 ? std::fmod(d, lap) : 0.0;
}

} // namespace

void Game::wireOnline()
{
    if (!m_services.online) {
        const std::shared_ptr<Clock> clock = m_services.clock;
        m_services.online = std::make_unique<pm::Multiplayer>([clock] { return clock->now(); });
    }
    connect(m_services.online.get(), &pm::Multiplayer::joinReady, this, &Game::startJoinedRide);
}

void Game::startJoinedRide(const pm::RideJoin &join)
{
    pm::Multiplayer &online = *m_services.online;
    if (!m_preview || !canStart() || m_result || m_panel != Panel::friends || !online.signedIn() || online.guest()
        || online.riding())
        return;
    leaveLiveEarth();
    if (!online.beginJoinedRide(join))
        return;
    m_world = join.world;
    m_startOffset = joinedStart(join);
    startRide();
}

void Game::syncOnlinePack()
{
    const pm::Multiplayer &online = *m_services.online;
    const QList<pm::OnlineRider> riders = online.riding() && !m_preview ? online.riders() : QList<pm::OnlineRider>{};
    // Preview renderers place their own pack; the view keeps it until the session has riders.
    if (riders.isEmpty() && !m_onlinePackShown)
        return;
    const std::vector<pm::PackPose> poses = m_onlinePack.update(riders, m_ride.world, unwrappedPosition(), now());
    m_scene->setPack(poses);
    m_onlinePackShown = !poses.empty();
}

} // namespace pm::app
