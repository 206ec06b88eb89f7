#pragma once

#include "ride/RideWeather.h"

#include <QString>
#include <QStringList>
#include <optional>

// Services the ride session owns whose subsystems are not built yet. Each is the least the
// session needs of that subsystem; the real service replaces the stand-in when it lands.
// The default implementations do nothing and remember what they were asked, which is also
// what tests inspect.
namespace pm::app {

// A remote rider of the online session.
struct OnlineRiderInfo
{
    QString id;
    QString name;
    double distance = 0; // m along the course, unwrapped
    double speed = 0;    // m/s
    int watts = 0;
    bool demo = false;
};

// Online multiplayer (stand-in: never online).
class OnlineStandIn
{
public:
    virtual ~OnlineStandIn() = default;
    virtual bool canRideOnline() const { return false; }
    virtual double bandPace() const { return 0; }
    virtual bool holdsGreen() const { return false; }
    virtual void tick(bool paused) { Q_UNUSED(paused) ++ticks; }
    virtual void restoreLobby() { ++lobbyRestores; shareLocation = false; }
    virtual void signOut() { ++signOuts; }
    bool riding = false;
    bool banded = false;
    bool shareLocation = false;
    QList<OnlineRiderInfo> riders;
    int ticks = 0;
    int lobbyRestores = 0;
    int signOuts = 0;
};

// The horn of passing cars (stand-in: silent).
class HornStandIn
{
public:
    virtual ~HornStandIn() = default;
    virtual void honk() { ++honks; }
    virtual void stop() { ++stops; }
    int honks = 0;
    int stops = 0;
};

// Live weather for route rides (stand-in: nothing is fetched).
class LiveEarthStandIn
{
public:
    virtual ~LiveEarthStandIn() = default;
    virtual void reset() { ++resets; weather.reset(); }
    virtual void update(double position) { Q_UNUSED(position) ++updates; }
    // The latest weather reading of the route position; none until one has arrived.
    virtual std::optional<pm::RideWeather> current() const { return weather; }
    std::optional<pm::RideWeather> weather;
    int resets = 0;
    int updates = 0;
};

// Reveals files and opens web pages (a fake records the calls).
class DesktopServices
{
public:
    virtual ~DesktopServices() = default;
    virtual void revealFile(const QString &path) { revealed.append(path); }
    virtual void openUrl(const QString &url) { opened.append(url); }
    QStringList revealed;
    QStringList opened;
};

} // namespace pm::app
