/*
 * Turns the rider's input into changes to the running ride, the trainer, the sounds and the view
 * settings. Most ride actions first pass live(), then change the shared Ride, and finish with
 * announce() on the session; simple settings compare with the stored value and emit a signal only
 * on a change. Pausing and opening a sheet both quiet the horn and coach and unload a controlled
 * trainer, but only pausing sets the paused flag. Rider preferences are changed on a copy and take
 * effect through saveRider().
 */
#include "app/RideControls.h"

#include "app/Clock.h"
#include "app/Horn.h"
#include "app/RideLoop.h"
#include "app/RideMessages.h"
#include "app/RideScene.h"
#include "app/RideState.h"
#include "app/Texts.h"
#include "coach/Trainer.h"
#include "devices/BikeDevices.h"
#include "reallife/WeatherRules.h"
#include "ride/Ride.h"
#include "scene/gl/RideSceneView.h"
#include "sound/BikeAudio.h"

#include <algorithm>

namespace pm::app {

RideControls::RideControls(Session &session, const RideState &state, const Parts &parts, QObject *parent)
    : QObject(parent), m_session(session), m_state(state), m_parts(parts)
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

// Drops a sprint in progress, and marks a test invalid only if the interruption falls inside its
// measured effort.
void RideControls::breakEffort()
{
    m_parts.ride.sprint.startedAt.reset();
    if (m_parts.ride.inTestEffort())
        m_parts.ride.invalidTest = true;
}

void RideControls::togglePause()
{
    if (m_session.sheetShown() || m_session.hasResult())
        return;
    const bool usesControl = m_state.usesControl;
    // Resuming needs control of the trainer again. If it cannot be had, the ride stays paused and
    // the rider is told to reconnect; otherwise control is requested before the pause is lifted.
    if (m_paused && usesControl && !m_parts.devices.controlling()) {
        if (!m_parts.devices.canControl()) {
            m_parts.messages.setFeedback(texts::reconnectTrainer());
            return;
        }
        m_parts.loop.requestControl(m_parts.clock.now());
    }
    setPaused(!m_paused);
    if (m_paused) {
        m_parts.horn.stop();
        m_parts.bikeAudio.stop();
        m_parts.coach.pause();
        breakEffort();
        if (usesControl)
            m_parts.loop.unloadTrainer();
    }
    m_parts.loop.restartClock();
}

void RideControls::holdForSheet()
{
    m_parts.horn.stop();
    m_parts.coach.pause();
    if (m_state.usesControl)
        m_parts.loop.unloadTrainer();
    // The pause state is only remembered here, not changed; live() already refuses input while the
    // sheet is shown.
    m_wasPaused = m_paused;
    if (!m_state.preview)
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
    const bool usesControl = m_state.usesControl;
    if (usesControl && m_spinningUp) {
        m_parts.messages.showFeedback(texts::holdCadence());
        return;
    }
    pm::Ride &ride = m_parts.ride;
    // The gear is compared before and after, so a shift that leaves it unchanged makes no sound
    // and sends no gear target.
    const std::int64_t before = ride.gear;
    ride.shift(steps);
    const bool changed = ride.gear != before;
    if (changed)
        m_parts.bikeAudio.shift(ride.gear > before);
    if (usesControl && m_parts.devices.controlling() && changed)
        m_parts.devices.setGearTarget(int(ride.gear), pm::weather::trainerGrade(ride), true, m_parts.clock.now());
    if (pm::isTest(ride.mode) && ride.currentTargetWatts())
        m_parts.messages.showFeedback(texts::fixedTestTarget());
    m_parts.loop.commandNow();
    m_session.announce();
}

void RideControls::clickShifted(int delta)
{
    // The press is reported for every input source, but only a Bluetooth ride shifts.
    m_parts.messages.clickPressed(delta);
    if (m_parts.ride.source == pm::RideInput::bluetooth)
        shift(delta);
}

void RideControls::adjustEffort(int delta)
{
    if (!live() || m_parts.ride.source != pm::RideInput::demo || m_parts.ride.currentTargetWatts())
        return;
    // The offset stays within -600 to 600: at 590, a step of 20 gives 600.
    m_parts.ride.effort = std::clamp<std::int64_t>(m_parts.ride.effort + delta, -600, 600);
    m_session.announce();
}

void RideControls::skipBlock()
{
    if (!live())
        return;
    m_parts.ride.skipBlock();
    if (m_parts.ride.isComplete())
        m_session.finishRide();
    m_session.announce();
}

void RideControls::cycleCamera()
{
    m_camera = texts::nextCamera(m_camera);
    emit cameraChanged();
    m_parts.messages.setFeedback(texts::cameraLabel(m_camera));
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

// An unset preference counts as off, so setTraffic(false) on such a rider returns early and saves
// nothing.
bool RideControls::trafficEnabled() const { return m_session.activeRider().trafficEnabled.value_or(false); }

bool RideControls::hornMuted() const { return m_session.activeRider().hornMuted.value_or(false); }

void RideControls::setTraffic(bool on)
{
    if (trafficEnabled() == on)
        return;
    pm::Rider rider = m_session.activeRider();
    rider.trafficEnabled = on;
    pm::Ride &ride = m_parts.ride;
    // The ride holds its own rider record, so it is updated along with the copy that is saved.
    ride.rider.trafficEnabled = on;
    if (!on) {
        m_parts.horn.stop();
        ride.traffic.next.reset();
        ride.traffic.pass.reset();
        if (pm::RideSceneView *view = m_parts.scene.view())
            view->setTraffic(std::nullopt);
    }
    m_session.saveRider(rider);
}

void RideControls::reportTraffic(int passId)
{
    if (!live() || m_state.desktopActive || m_state.preview || m_spinningUp || !trafficEnabled())
        return;
    if (m_parts.ride.traffic.report(passId))
        m_session.announce();
}

void RideControls::toggleHornMuted()
{
    pm::Rider rider = m_session.activeRider();
    // An unset preference counts as unmuted, so the first toggle mutes.
    const bool muted = !rider.hornMuted.value_or(false);
    rider.hornMuted = muted;
    if (muted)
        m_parts.horn.stop();
    m_session.saveRider(rider);
}

} // namespace pm::app
