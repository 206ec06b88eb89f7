#pragma once

#include "library/Library.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QSettings;

namespace pm {
class LocalWeather;
class Multiplayer;
class RealScenery;
class RealTrackStore;
class RideSceneView;
} // namespace pm

namespace pm::devices {
class BleCentral;
class UptimeClock;
} // namespace pm::devices

namespace pm::coach {
class Trainer;
}

namespace pm::sound {
class BikeAudio;
}

namespace pm::app {

using Clock = pm::devices::UptimeClock;
class DesktopServices;
class Horn;
struct SceneOutfit;

// The Garmin Connect page where the rider uploads an exported FIT file.
inline const QString garminImportPage = QStringLiteral("https://connect.garmin.com/modern/import-data");

// The services and settings a ride session is built from. Tests pass fakes; missing entries
// get the production defaults.
struct GameServices
{
    GameServices();
    GameServices(GameServices &&) noexcept;
    GameServices &operator=(GameServices &&) noexcept;
    ~GameServices();

    std::shared_ptr<Clock> clock; // empty: the system's uptime; in a preview-only session, still
    // The rider's settings (coach voice, reduced motion, sound, desktop HUD, scenery and weather
    // hosts); empty: the application's settings file.
    std::shared_ptr<QSettings> settings;
    // How the Bluetooth central is made; empty: the Qt Bluetooth layer.
    std::function<pm::devices::BleCentral *(QObject *parent)> makeCentral;
    bool runDeviceTimer = true; // false: the owner drives devices().tick()
    bool previewOnly = false;
    std::optional<pm::Library> library; // used by a preview-only session only
    QString libraryFolder;              // empty: the application folder
    // Why the library folder could not be locked against another start; set, the session never
    // writes the library and shows why as its problem.
    QString libraryNotLocked;
    // Why the library folder could not be made (a home that can't be written); set, the session
    // never writes the library and shows why as its problem.
    QString libraryFolderFailed;
    // The saved Real Life routes; empty: the store over the application's route folder.
    std::shared_ptr<const pm::RealTrackStore> routes;
    std::unique_ptr<pm::sound::BikeAudio> bikeAudio;
    std::unique_ptr<pm::coach::Trainer> coach; // empty: the session's coach
    std::unique_ptr<pm::Multiplayer> online; // empty: the game server's session
    std::unique_ptr<Horn> horn;
    // The live weather of route rides; empty: asks the forecast service (nobody under tests).
    std::unique_ptr<pm::LocalWeather> conditions;
    std::unique_ptr<pm::RealScenery> scenery; // empty: the tile client of the settings
    std::unique_ptr<DesktopServices> desktop;
    // How the scene view is dressed; empty: dressSceneView.
    std::function<void(pm::RideSceneView &, const SceneOutfit &)> dressScene;
    QString garminImportUrl = garminImportPage;

    // Gives every missing service the production one: silent, offline and without the desktop
    // for a preview-only session. QObjects made for the services are children of `owner`.
    void complete(QObject *owner);
};

} // namespace pm::app
