#include "app/GameServices.h"

#include "app/Clock.h"
#include "app/HornPlayer.h"
#include "app/SceneDressing.h"
#include "app/SystemDesktop.h"
#include "coach/SoundCoachSpeech.h"
#include "coach/Trainer.h"
#include "reallife/LocalWeather.h"
#include "reallife/RealScenery.h"
#include "reallife/RealTrackStore.h"
#include "social/Multiplayer.h"
#include "sound/BikeAudio.h"

#include <QNetworkAccessManager>
#include <QSettings>

namespace pm::app {

namespace {

// Test and CI runs never reach the outside services.
bool offline() { return qEnvironmentVariableIsSet("PEDALMOOR_TEST") || qEnvironmentVariableIsSet("CI"); }

} // namespace

GameServices::GameServices() = default;
GameServices::GameServices(GameServices &&) noexcept = default;
GameServices &GameServices::operator=(GameServices &&) noexcept = default;
GameServices::~GameServices() = default;

void GameServices::complete(QObject *owner)
{
    // A preview renderer's clock stands still: the crank's angle and the messages in a picture
    // follow from the staged ride, not from how long the pictures before it took to make.
    if (!clock && previewOnly)
        clock = std::make_shared<ManualClock>();
    if (!clock)
        clock = std::make_shared<pm::devices::SystemUptimeClock>();
    if (!settings)
        settings = std::make_shared<QSettings>();
    if (!routes)
        routes = std::make_shared<pm::RealTrackStore>(pm::RealTrackStore::applicationDirectory());
    if (!bikeAudio) {
        // A preview renderer's session neither plays nor keeps the rider's sound settings.
        if (previewOnly)
            bikeAudio = std::make_unique<pm::sound::BikeAudio>(nullptr, false);
        else
            bikeAudio = std::make_unique<pm::sound::BikeAudio>(std::make_unique<QSettings>(settings->fileName(), settings->format()), true);
    }
    const std::shared_ptr<Clock> sessionClock = clock;
    if (!coach)
        coach = pm::coach::Trainer::forSession(previewOnly, settings, [sessionClock] { return sessionClock->now(); },
                                               &pm::coach::useSoundSpeech);
    if (!online)
        online = std::make_unique<pm::Multiplayer>([sessionClock] { return sessionClock->now(); });
    if (!horn)
        horn = std::make_unique<HornPlayer>(!previewOnly && audioOutputAllowed());
    if (!conditions) {
        QNetworkAccessManager *network = nullptr;
        if (!previewOnly && !offline())
            network = new QNetworkAccessManager(owner);
        conditions = std::make_unique<pm::LocalWeather>(network, pm::WeatherSettings::fromSettings(*settings));
    }
    if (!scenery)
        scenery = std::make_unique<pm::RealScenery>(pm::RealScenery::tileClient(pm::SceneryHosts::fromSettings(*settings)));
    if (!desktop) {
        // A preview renderer's session never reaches out to the desktop.
        if (previewOnly)
            desktop = std::make_unique<DesktopServices>();
        else
            desktop = std::make_unique<SystemDesktop>();
    }
    if (!dressScene)
        dressScene = &dressSceneView;
}

} // namespace pm::app
