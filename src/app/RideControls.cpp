#include "app/RideControls.h"

#include "app/Clock.h"
#include "app/Horn.h"
#include "app/RideLoop.h"
#include "app/RideMessages.h"
#include "app/RideScene.h"
#include "app/Texts.h"
#include "coach/Trainer.h"
#include "devices/BikeDevices.h"
#include "reallife/WeatherRules.h"
#include "ride/Ride.h"
#include "scene/gl/RideSceneView.h"
#include "sound/BikeAudio.h"

#include <algorithm>

namespace pm::app {

RideControls::RideControls(Session &session, const Parts &parts, QObject *parent)
    : QObject(parent), m_session(session), m_ride(parts.ride), m_devices(parts.devices), m_loop(parts.loop),
      m_messages(parts.messages), m_scene(parts.scene), m_horn(parts.horn), m_bikeAudio(parts.bikeAudio),
      m_coach(parts.coach), m_clock(parts.clock)
{
}

bool RideControls::live() const { return !m_session.sheetShown() && !m_session.hasResult() && !m_paused; }

void RideControls::setPaused(bool on)
{
    if (on == m_paused)
        return;
    m_paused = on;
    emit pausedChanged();
}

void RideControls::breakEffort()
{
    m_ride.sprint.startedAt.reset();
    if (m_ride.inTestEffort())
        m_ride.invalidTest = true;
}

void RideControls::togglePause()
{
    if (m_session.sheetShown() || m_session.hasResult())
        return;
    const bool usesControl = m_session.usesControl();
    if (m_paused && usesControl && !m_devices.controlling()) {
        if (!m_devices.canControl()) {
            m_messages.setFeedback(texts::reconnectTrainer());
            return;
        }
        m_loop.requestControl(m_clock.now());
    }
    setPaused(!m_paused);
    if (m_paused) {
        m_horn.stop();
        m_bikeAudio.stop();
        m_coach.pause();
        breakEffort();
        if (usesControl)
            m_loop.unloadTrainer();
    }
    m_loop.restartClock();
}

void RideControls::holdForSheet()
{
    m_horn.stop();
    m_coach.pause();
    if (m_session.usesControl())
        m_loop.unloadTrainer();
    m_wasPaused = m_paused;
    if (!m_session.preview())
        breakEffort();
}

void RideControls::setSpinningUp(bool on)
{
    if (on == m_spinningUp)
        return;
    m_spinningUp = on;
    emit spinningUpChanged();
}

void RideControls::shift(int steps)
{
    if (!live())
        return;
    const bool usesControl = m_session.usesControl();
    if (usesControl && m_spinningUp) {
        m_messages.showFeedback(texts::holdCadence());
        return;
    }
    const std::int64_t before = m_ride.gear;
    m_ride.shift(steps);
    const bool changed = m_ride.gear != before;
    if (changed)
        m_bikeAudio.shift(m_ride.gear > before);
    if (usesControl && m_devices.controlling() && changed)
        m_devices.setGearTarget(int(m_ride.gear), pm::weather::trainerGrade(m_ride), true, m_clock.now());
    if (pm::isTest(m_ride.mode) && m_ride.currentTargetWatts())
        m_messages.showFeedback(texts::fixedTestTarget());
    m_loop.commandNow();
    m_session.announce();
}

void RideControls::clickShifted(int delta)
{
    m_messages.clickPressed(delta);
    if (m_ride.source == pm::RideInput::bluetooth)
        shift(delta);
}

void RideControls::adjustEffort(int delta)
{
    if (!live() || m_ride.source != pm::RideInput::demo || m_ride.currentTargetWatts())
        return;
    m_ride.effort = std::clamp<std::int64_t>(m_ride.effort + delta, -600, 600);
    m_session.announce();
}

void RideControls::skipBlock()
{
    if (!live())
        return;
    m_ride.skipBlock();
    if (m_ride.isComplete())
        m_session.finishRide();
    m_session.announce();
}

void RideControls::cycleCamera()
{
    m_camera = texts::nextCamera(m_camera);
    emit cameraChanged();
    m_messages.setFeedback(texts::cameraLabel(m_camera));
}

void RideControls::setCamera(int mode)
{
    if (mode == m_camera)
        return;
    m_camera = mode;
    emit cameraChanged();
}

void RideControls::setMinimal(bool on)
{
    if (on == m_minimal)
        return;
    m_minimal = on;
    emit minimalChanged();
}

bool RideControls::trafficEnabled() const { return m_session.activeRider().trafficEnabled.value_or(false); }

bool RideControls::hornMuted() const { return m_session.activeRider().hornMuted.value_or(false); }

void RideControls::setTraffic(bool on)
{
    if (trafficEnabled() == on)
        return;
    pm::Rider rider = m_session.activeRider();
    rider.trafficEnabled = on;
    m_ride.rider.trafficEnabled = on;
    if (!on) {
        m_horn.stop();
        m_ride.traffic.next.reset();
        m_ride.traffic.pass.reset();
        if (pm::RideSceneView *view = m_scene.view())
            view->setTraffic(std::nullopt);
    }
    m_session.saveRider(rider);
}

void RideControls::reportTraffic(int passId)
{
    if (!live() || m_session.desktopActive() || m_session.preview() || m_spinningUp || !trafficEnabled())
        return;
    if (m_ride.traffic.report(passId))
        m_session.announce();
}

void RideControls::toggleHornMuted()
{
    pm::Rider rider = m_session.activeRider();
    const bool muted = !rider.hornMuted.value_or(false);
    rider.hornMuted = muted;
    if (muted)
        m_horn.stop();
    m_session.saveRider(rider);
}

} // namespace pm::app
