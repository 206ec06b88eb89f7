/*
 * Turns the state of a ride into one frame of sound and picture. The pedal clock advances first,
 * because its cadence feeds the bike's sound and its phase and cadence then move the rider in the
 * view. Online riders go through a pack whose shown state is kept between frames.
 */
#include "app/RideScene.h"

#include "app/RideLoop.h"
#include "app/SceneDressing.h"
#include "coach/Trainer.h"
#include "devices/BikeDevices.h"
#include "library/LapGhost.h"
#include "online/RiderPack.h"
#include "ride/Ride.h"
#include "scene/gl/RideSceneView.h"
#include "social/Multiplayer.h"
#include "sound/BikeAudio.h"

#include <algorithm>
#include <cmath>

namespace pm::app {

std::optional<pm::GhostPose> ghostPoseOf(const pm::LapGhost &ghost, const pm::Ride &ride)
{
    // The ghost is asked by time within the lap: with `elapsed` 130 and `lapStart` 100 it gives
    // its pose at 30.
    const std::optional<pm::LapGhostPose> pose = ghost.pose(ride.lapCount(), ride.elapsed - ride.lapStart);
    if (!pose || !std::isfinite(pose->distance) || !std::isfinite(pose->speed) || !std::isfinite(pose->cadence)
        || !std::isfinite(pose->phase))
        return std::nullopt;
    return pm::GhostPose{pose->distance, float(pose->speed), float(pose->cadence), float(pose->phase)};
}

RideScene::RideScene(const pm::devices::BikeDevices &devices, pm::sound::BikeAudio &audio,
                     const pm::coach::Trainer &coach, const pm::RealScenery &scenery, const pm::Multiplayer &online,
                     Dress dress, bool previewOnly)
    : m_devices(devices), m_audio(audio), m_coach(coach), m_scenery(scenery), m_online(online),
      m_dress(std::move(dress)), m_previewOnly(previewOnly), m_pack(std::make_unique<pm::RiderPack>())
{
}

// Defined here, where RiderPack is a complete type, as the unique_ptr needs to delete it; the
// header only declares it.
RideScene::~RideScene() = default;

void RideScene::setView(pm::RideSceneView *view, const pm::Rider &rider)
{
    m_view = view;
    if (m_view)
        giveSceneBlocks(*m_view);
    dress(rider);
}

void RideScene::dress(const pm::Rider &rider)
{
    if (m_view)
        m_dress(*m_view, sceneOutfit(rider));
}

void RideScene::sync(const pm::Ride &ride, double now, const Frame &frame)
{
    // Pedal clock.
    std::optional<double> rpm;
    double sampleTime = now;
    // A Bluetooth cadence brings its own sample time; a figure from the ride counts as sampled at
    // `now`. With neither, `rpm` stays empty.
    if (ride.source == pm::RideInput::bluetooth && !m_previewOnly) {
        rpm = m_devices.animationRPM();
        sampleTime = m_devices.cadenceAt();
    } else if (ride.rpm) {
        rpm = double(*ride.rpm);
    }
    m_pedalClock.advance(rpm, frame.live, now, sampleTime);
    // Sound.
    if (frame.sound && !m_previewOnly)
        m_audio.update(ride, m_coach.isSpeaking(), frame.desktop, m_pedalClock.rpm);
    // Returns only after the clock and the sound, so both keep running in desktop mode.
    if (frame.desktop)
        return;
    // The scene view, while the window holds one.
    if (!m_view)
        return;
    m_view->setWorld(ride.world);
    syncPack(ride, now, frame.preview);
    m_view->setScenery(sceneryMesh(m_scenery.snapshot()));
    std::optional<pm::SkyWeather> sky;
    if (ride.weather)
        sky = pm::SkyWeather{ride.weather->clouds, ride.weather->precipitation, ride.weather->daylight};
    m_view->setWeather(sky);
    m_view->setGreen(frame.green);
    m_view->setTraffic(frame.traffic ? ride.traffic.pass : std::nullopt);
    m_view->setCameraMode(frame.camera);
    // An empty std::function would throw if called, hence the test.
    m_view->setGhost(frame.ghost ? frame.ghost() : std::nullopt);
    const double p = ridePosition(ride);
    const double speed = frame.live ? ride.speed : 0.0;
    // The floor of 1 prevents a division by zero. 250 W at an FTP of 200 gives 1.25; 500 W gives
    // 2.5, which the clamp below cuts to 2.
    const double effort = double(ride.watts) / double(std::max<std::int64_t>(ride.rider.ftp, 1));
    m_view->advanceRide(p, float(m_pedalClock.phase), float(std::clamp(effort, 0.0, 2.0)), float(speed),
                        float(m_pedalClock.rpm), ride.world.grade(p).grade);
}

void RideScene::syncPack(const pm::Ride &ride, double now, bool preview)
{
    const QList<pm::OnlineRider> riders = m_online.stream().riding() && !preview ? m_online.stream().riders() : QList<pm::OnlineRider>{};
    // Preview renderers place their own pack; the view keeps it until the session has riders.
    if (riders.isEmpty() && !m_packShown)
        return;
    // Once a pack was shown, an empty list still gets here, so that the view receives the update
    // that removes the riders; when no poses remain, later empty frames return early.
    const std::vector<pm::PackPose> poses = m_pack->update(riders, ride.world, ridePosition(ride), now);
    m_view->setPack(poses);
    m_packShown = !poses.empty();
}

} // namespace pm::app
