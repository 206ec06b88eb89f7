/*
 * Presents the ride session to the Real Life screens through one adapter and carries local weather
 * into the running ride. The adapter caches nothing: a getter asks the game or one of its services
 * at the moment of the call, a setter forwards, and the change signals of those sources are merged
 * into the single `changed` signal. The weather functions at the end keep the value stored in the
 * ride in step with the conditions service while the ride follows a route.
 */
#include "app/Game.h"

#include "earth/EarthSession.h"
#include "reallife/LocalWeather.h"
#include "reallife/RealScenery.h"
#include "social/Multiplayer.h"
#include "reallife/RealTrack.h"


namespace pm::app {

namespace {

// The Real Life screens' view of the session.
class GameEarthSession : public pm::earth::EarthSession
{
public:
    explicit GameEarthSession(Game &game) : m_game(game)
    {
        // A braced list deduces one element type, so these signals must share class and
        // parameters; a signal of another type needs its own connect, as below.
        for (auto signal : {&Game::changed, &Game::liveEarthChanged, &Game::expandedMapChanged})
            connect(&game, signal, this, &EarthSession::changed);
        connect(&game.sheets(), &GameSheets::panelChanged, this, &EarthSession::changed);
        connect(game.conditions(), &pm::LocalWeather::statusChanged, this, &EarthSession::changed);
        connect(&game.scenery(), &pm::RealScenery::statusChanged, this, &EarthSession::changed);
        connect(&game.scenery(), &pm::RealScenery::snapshotChanged, this, &EarthSession::changed);
        connect(&game.online(), &pm::Multiplayer::changed, this, &EarthSession::changed);
    }
    pm::RideWorld world() const override { return m_game.world(); }
    bool preview() const override { return m_game.preview(); }
    bool liveEarth() const override { return m_game.liveEarth(); }
    void setLiveEarth(bool on) override { m_game.setLiveEarth(on); }
    void selectWorld(const pm::RideWorld &world) override { m_game.selectWorld(world); }
    void routeRemoved(const pm::RealTrack &route) override { m_game.routeRemoved(route); }
    std::shared_ptr<const pm::RealTrackStore> routeStore() const override
    {
        // A preview-only session yields null, so callers must test the store before using it.
        return m_game.previewOnly() ? nullptr : m_game.routeStore();
    }
    void showWorlds() override { m_game.sheets().setPanel(Sheet::Worlds); }
    void openRoutes() override { m_game.sheets().openPanel(Sheet::RealLife); }
    void openOnline() override { m_game.sheets().openPanel(Sheet::Online); }
    const pm::Ride &ride() const override { return m_game.ride(); }
    QString weatherStatus() const override { return m_game.conditions()->status(); }
    QString sceneryStatus() const override { return m_game.scenery().status(); }
    std::shared_ptr<const pm::RealScenerySnapshot> scenerySnapshot() const override { return m_game.scenery().snapshot(); }
    bool canRideOnline() const override { return m_game.online().lobby().canRideOnline(); }
    QString room() const override { return m_game.online().lobby().room(); }
    QString roomLabel() const override { return m_game.online().lobby().roomLabel(); }
    bool shareLocation() const override { return m_game.online().lobby().shareLocation(); }
    void setShareLocation(bool on) override { m_game.online().lobby().setShareLocation(on); }
    QList<pm::RealLocation> locations() const override { return m_game.online().stream().locations(); }
    bool rideIsLive() const override { return m_game.controls().live(); }
    bool expandedMap() const override { return m_game.expandedMap(); }
    void setExpandedMap(bool on) override { m_game.setExpandedMap(on); }

private:
    Game &m_game;
};

} // namespace

pm::earth::EarthSession *Game::earth() const
{
    // Built on the first request and kept by m_earth, so callers must not delete the result. The
    // accessor is const while the adapter also forwards setters, hence the const_cast.
    if (!m_earth)
        m_earth = std::make_unique<GameEarthSession>(const_cast<Game &>(*this));
    return m_earth.get();
}

void Game::resetWeather()
{
    // The ride holds its own weather value beside the service's, so clearing just one of them
    // would leave the old weather in the other.
    m_services.conditions->reset();
    m_ride.weather.reset();
}

void Game::updateWeather(double position)
{
    const std::shared_ptr<const pm::RealTrack> &track = m_ride.world.track();
    // Without a route there is no track to look up, and the ride's weather stays as it was;
    // clearing it is the job of resetWeather().
    if (!track)
        return;
    m_services.conditions->update(*track, position);
    m_ride.weather = m_services.conditions->current();
}

} // namespace pm::app
