/*
 * Turns clock ticks into progress of the ride. A single-shot timer beats on a fixed grid; step()
 * takes the time since the last tick, reads the sensors, lets controlStep end the tick while the
 * trainer is awaited or the start gate holds, then advances the ride and commands the trainer at
 * most every 0.4 s. In m_lastTick and m_lastControl zero means start anew: no gap is counted, and
 * the next command is due at once. setControls must come before takeControl, unloadTrainer and
 * step, which can dereference m_controls, null until then.
 */
#include "app/RideLoop.h"

#include "app/Horn.h"
#include "app/RideControls.h"
#include "app/RideMessages.h"
#include "app/RideState.h"
#include "app/Texts.h"
#include "coach/Trainer.h"
#include "devices/BikeDevices.h"
#include "online/OnlineEvent.h"
#include "reallife/WeatherRules.h"
#include "ride/Ride.h"
#include "social/Multiplayer.h"

#include <QPointer>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>

namespace pm::app {

// ---------------------------------------------------------------- rules

bool gateHolds(SpinUp &gate, double now, const GateReading &reading)
{
    if (!reading.watts || !reading.cadence) {
        gate = SpinUp{};
        return true;
    }
    // A cadence stamped later than now has a negative age and counts as stale.
    const double age = now - reading.cadenceAt;
    const bool fresh = age >= 0 && age <= 2.2;
    if (gate.easing) {
        if (*reading.cadence >= 45 && fresh && reading.unloaded) {
            // Ticks come faster than packets, so a packet seen before must not be counted again.
            if (reading.cadenceAt > gate.lastPacket) {
                gate.lastPacket = reading.cadenceAt;
                // The span starts at the tick that saw the first packet, not at the packet's own
                // time. Packets stamped 10.0, 11.0 and 12.0, the first seen at 10.1, open the gate
                // at the third, as 12.0 - 10.1 = 1.9 s. At half-second spacing the third gives
                // only 0.9 s, and the fifth opens it.
                if (!gate.start)
                    gate.start = now;
                ++gate.samples;
                if (gate.samples >= 3 && reading.cadenceAt - *gate.start >= 1.8) {
                    gate.easing = false;
                    return false;
                }
            }
            return true;
        }
        gate = SpinUp{};
        return true;
    }
    // The lower threshold keeps the gate from flapping: 40 rpm is too slow to open it but enough
    // to keep it open.
    if (*reading.cadence > 34 && fresh)
        return false;
    gate = SpinUp{};
    return true;
}

double ridePosition(const pm::Ride &ride)
{
    const double p = ride.routeOffset + ride.distance;
    return ride.world.isRoute() ? std::min(p, ride.world.lapLength()) : p;
}

bool draftsBehind(const pm::Ride &ride, const QList<pm::OnlineRider> &riders)
{
    if (!ride.world.isRoute()) {
        const double c = ride.coursePosition();
        if (c >= 200 && c <= 450)
            return false;
    }
    if (ride.watts < 1)
        return false;
    const double p = ridePosition(ride);
    const bool demo = ride.source == pm::RideInput::demo;
    for (const pm::OnlineRider &r : riders) {
        if (r.demo != demo || !(r.speed > 1))
            continue;
        double gap = r.distance - p;
        // The remainder is the shortest signed distance around the lap. On a 1000 m lap with the
        // rider at 995 and another at 3, the gap of -992 becomes 8, so the draft holds across the
        // line.
        if (!ride.world.isRoute())
            gap = std::remainder(gap, ride.world.lapLength());
        if (gap >= 2 && gap <= 12)
            return true;
    }
    return false;
}

// Clamped while still 64 bits wide, so a huge value becomes 1200 instead of being cut to an
// unrelated int.
int ergTarget(std::int64_t watts) { return int(std::clamp<std::int64_t>(watts, 0, 1200)); }

// ---------------------------------------------------------------- the loop

RideLoop::RideLoop(Session &session, const RideState &state, pm::Ride &ride, RideMessages &messages,
                   pm::devices::BikeDevices &devices, const pm::Multiplayer &online, pm::coach::Trainer &coach,
                   Horn &horn, bool previewOnly)
    : m_session(session), m_state(state), m_ride(ride), m_messages(messages), m_devices(devices), m_online(online), m_coach(coach),
      m_horn(horn), m_previewOnly(previewOnly)
{
}

RideLoop::~RideLoop() = default;

void RideLoop::awaitFirstFrame(QQuickWindow *window)
{
    if (!window)
        return;
    // The connections' context object is owned by the loop and dies with it, so no callback runs
    // on a destroyed loop.
    if (!m_windowWatch)
        m_windowWatch = std::make_unique<QObject>();
    ++m_windowsOpening;
    // Whichever comes first of the three ends the wait; a swap already on its way is then ignored.
    auto connections = std::make_shared<std::array<QMetaObject::Connection, 3>>();
    auto drawn = [this, connections] {
        // The first call empties the handles. Without this check a swap still queued would lower
        // the window count a second time.
        if (!(*connections)[0])
            return;
        for (auto &c : *connections) {
            QObject::disconnect(c);
            c = {};
        }
        --m_windowsOpening;
        m_lastTick = 0;
    };
    // The swap is reported on the render thread; the loop hears of it on its own.
    (*connections)[0] = QObject::connect(window, &QQuickWindow::frameSwapped, m_windowWatch.get(), drawn, Qt::QueuedConnection);
    (*connections)[1] = QObject::connect(window, &QWindow::visibleChanged, m_windowWatch.get(), [drawn](bool visible) {
        if (!visible)
            drawn();
    });
    (*connections)[2] = QObject::connect(window, &QObject::destroyed, m_windowWatch.get(), drawn);
}

void RideLoop::startTimer(std::function<double()> now, std::function<void()> tick)
{
    // A timer that exists, even a stopped one, makes this call do nothing, so stopTimer is final
    // for this loop.
    if (m_timer)
        return;
    // Each tick is set for the next 1/60 s step counted on the session clock from now; the
    // timer is armed before the tick runs, so a tick that shuts the loop down stops it for good.
    m_timer = std::make_unique<QTimer>();
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setSingleShot(true);
    m_beat.emplace(now(), tickInterval);
    QTimer *timer = m_timer.get();
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, now, tick] {
        timer->start(m_beat->delayAfter(now()));
        tick();
    });
    m_timer->start(m_beat->delayAfter(now()));
}

void RideLoop::stopTimer()
{
    if (m_timer)
        m_timer->stop();
}

double RideLoop::clockTick(double now)
{
    const double gap = m_lastTick == 0 ? 0 : now - m_lastTick;
    m_lastTick = now;
    return gap;
}

bool RideLoop::announceDue(double now)
{
    if (now - m_lastHUD < announcePeriod)
        return false;
    m_lastHUD = now;
    return true;
}

void RideLoop::beginRide()
{
    m_drafting = false;
    m_requestedAt.reset();
    m_lastTick = 0;
    m_lastControl = 0;
}

void RideLoop::takeControl(double now, double shiftStrength)
{
    m_gate = SpinUp{};
    m_ride.gear = 1;
    m_controls->setSpinningUp(true);
    m_lastControl = 0;
    m_devices.shiftStrength = shiftStrength;
    // Starts the wait of up to controlWait seconds that controlStep allows for the grant.
    m_requestedAt = now;
    m_devices.requestControl();
}

// Leaves the gate and gear alone, since unloadTrainer has already reset them for the wait.
void RideLoop::requestControl(double now)
{
    m_requestedAt = now;
    m_devices.requestControl();
}

void RideLoop::unloadTrainer()
{
    m_devices.clearTarget();
    m_gate = SpinUp{};
    m_ride.gear = 1;
    m_controls->setSpinningUp(true);
    m_lastControl = 0;
}

void RideLoop::releaseControl()
{
    m_devices.releaseControl();
    m_requestedAt.reset();
}

bool RideLoop::draftingNow(double &bandPace) const
{
    bandPace = 0;
    if (m_state.preview || !m_online.stream().riding() || pm::isTest(m_ride.mode))
        return false;
    // A banded room sets a group pace in place of drafting, so the two never apply in the same
    // tick.
    if (m_online.lobby().banded()) {
        bandPace = m_online.stream().bandPace();
        return false;
    }
    return draftsBehind(m_ride, m_online.stream().riders());
}

bool RideLoop::controlStep(double t, double dt, const pm::RideReading &reading)
{
    if (m_devices.controlling()) {
        m_messages.clearFeedback(texts::requestingControl());
        m_messages.clearControlProblem();
    } else {
        if (m_requestedAt && t - *m_requestedAt < controlWait && m_devices.requestingControl()) {
            m_messages.showFeedback(texts::requestingControl());
            m_session.syncScene(false);
            return true;
        }
        m_requestedAt.reset();
        // The status is read before the pause, which unloads the trainer and may change it. The
        // problem is set afterwards so that it is the last one written.
        const QString text = texts::controlUnavailable() + m_devices.controlStatus();
        m_controls->togglePause();
        m_messages.setProblem(text);
        return true;
    }
    m_requestedAt.reset();
    const bool hold = gateHolds(m_gate, t, {reading.watts, reading.cadence, m_devices.cadenceAt(), m_devices.unloaded()});
    if (hold != m_controls->spinningUp()) {
        if (hold) {
            m_ride.gear = 1;
            // A ramp test that already yields a result ends here as a finished ride; another test
            // effort broken by the hold is marked invalid below.
            if (m_ride.inTestEffort() && m_ride.mode == pm::Mode::ramp && m_ride.testFTP()) {
                m_session.finishRide();
                return true;
            }
            m_ride.sprint.startedAt.reset();
            if (m_ride.inTestEffort())
                m_ride.invalidTest = true;
        }
        m_controls->setSpinningUp(hold);
        // Makes a command due within this same tick: the unload below when the gate closes, or the
        // ride's own command in step() when it opens.
        m_lastControl = 0;
    }
    // The gate also holds without power, but that case must go on to step(), whose power check
    // pauses the ride and names the problem.
    if (!hold || !reading.watts)
        return false;
    m_coach.pause();
    if (t - m_lastControl >= trainerPeriod) {
        m_devices.holdUnloaded(t);
        m_lastControl = t;
    }
    m_ride.watts = *reading.watts;
    m_ride.rpm = reading.cadence;
    m_ride.heart = reading.heart;
    // A free ride already under way keeps advancing through the hold, without draft or group pace;
    // other rides stand still.
    if (m_ride.mode == pm::Mode::free && m_ride.elapsed > 0) {
        m_ride.advance(reading, false, false, dt, 0);
        if (m_ride.isComplete()) {
            m_session.finishRide();
            return true;
        }
    } else {
        m_ride.speed = 0;
    }
    m_session.syncScene(true);
    m_session.announceTick();
    return true;
}

void RideLoop::step(double t, double gap)
{
    // A preview rides on through a gap of any length, clamped to a 1 s step. In a real ride a 3 s
    // gap pauses, while 1.5 s advances it by 1 s and drops the rest.
    const bool preview = m_state.preview;
    // Interruption (not while the app waits for a window of its own to draw).
    if (gap > interruptionGap && !preview && m_windowsOpening == 0) {
        m_controls->togglePause();
        m_messages.setFeedback(texts::pausedAfterInterruption());
        return;
    }
    // Time step.
    const double dt = std::clamp(gap, 0.0, 1.0);
    // Reading.
    const bool bluetooth = m_ride.source == pm::RideInput::bluetooth;
    // Stays empty unless the source is Bluetooth, and advance() then gets no sensor values.
    pm::RideReading reading;
    if (bluetooth) {
        reading.watts = m_devices.watts();
        reading.cadence = m_devices.cadence();
        reading.heart = m_devices.heartRate();
    }
    // Trainer control and the start gate.
    if (bluetooth && m_state.usesControl && controlStep(t, dt, reading))
        return;
    // Power.
    if (!reading.watts && bluetooth) {
        m_coach.pause();
        m_controls->togglePause();
        m_messages.setProblem(texts::powerLost());
        m_session.announceTick();
        return;
    }
    // Drafting and group pace.
    double bandPace = 0;
    m_drafting = draftingNow(bandPace);
    // Step.
    const int honks = m_ride.traffic.honks;
    // Changes the honk count, which is why it was copied beforehand: a difference means a horn is
    // due.
    m_ride.advance(reading, m_drafting, !m_state.desktopActive && !preview, dt, bandPace);
    // Horn.
    if (m_ride.traffic.honks != honks && !m_controls->hornMuted() && !m_previewOnly && !m_ride.isComplete())
        m_horn.honk();
    // End.
    if (m_ride.isComplete()) {
        if (preview)
            m_session.resetToPreview();
        else
            m_session.finishRide();
        return;
    }
    // Trainer command.
    if (m_state.usesControl && t - m_lastControl >= trainerPeriod) {
        m_lastControl = t;
        // A block with target watts gets ERG mode; otherwise the trainer follows the gear and the
        // grade.
        if (const auto watts = m_ride.currentTargetWatts())
            m_devices.setErgTarget(ergTarget(*watts), t);
        else
            m_devices.setGearTarget(int(m_ride.gear), pm::weather::trainerGrade(m_ride), false, t);
    }
    // Coach and scene.
    if (!preview && m_coach.enabled())
        m_coach.tick(m_ride, t);
    m_session.syncScene(true);
    // Change announcement.
    m_session.announceTick();
}

} // namespace pm::app
