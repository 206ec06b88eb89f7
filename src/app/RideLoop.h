#pragma once

#include "app/TickSchedule.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class QObject;
class QQuickWindow;
class QTimer;

namespace pm {
struct Ride;
struct RideReading;
struct OnlineRider;
class Multiplayer;
} // namespace pm

namespace pm::coach {
class Trainer;
}

namespace pm::devices {
class BikeDevices;
}

// The 60 Hz ride loop: the step of a live ride, the start gate of a trainer-controlled ride,
// drafting in an online room and the trainer's commands. Main thread only.
namespace pm::app {

class Horn;
class RideControls;
class RideMessages;
struct RideState;

// ---------------------------------------------------------------- rules

// The start gate that holds a trainer-controlled ride until the cadence is steady.
struct SpinUp
{
    bool easing = true;
    std::optional<double> start;
    double lastPacket = -std::numeric_limits<double>::infinity();
    int samples = 0;
};

// What the start gate reads of one tick.
struct GateReading
{
    std::optional<std::int64_t> watts;
    std::optional<std::int64_t> cadence;
    double cadenceAt = 0;  // when the trainer measured the cadence
    bool unloaded = false; // the trainer holds the unload grade (BikeDevices::unloaded)
};

// The start gate's decision for the tick at `now`: true while the ride is held. While easing,
// the gate opens after three new cadence packets of 45 rpm or more, fresh (at most 2.2 s old),
// spanning 1.8 s, with the trainer unloaded; once open it holds again when the cadence falls
// to 34 rpm or goes stale. Without power or cadence, and whenever it holds after easing, the
// gate starts over.
bool gateHolds(SpinUp &gate, double now, const GateReading &reading);

// Where the rider is along the course; a route's position stops at its end.
double ridePosition(const pm::Ride &ride);

// Whether the rider drafts behind one of the room's riders: one of the same kind (demo or not)
// moving faster than 1 m/s, 2 to 12 m ahead (a free course's laps wrap), while the rider
// pedals and is outside a free course's sprint zone (200–450 m of the lap).
bool draftsBehind(const pm::Ride &ride, const QList<pm::OnlineRider> &riders);

// The ERG target sent for a block's watts.
int ergTarget(std::int64_t watts);

// ---------------------------------------------------------------- the loop

class RideLoop
{
public:
    // What the loop needs of the session that runs it.
    class Session
    {
    public:
        virtual void finishRide() = 0;
        virtual void resetToPreview() = 0;
        virtual void syncScene(bool live) = 0;
        // The tick's change announcement (at most once per announcePeriod).
        virtual void announceTick() = 0;

    protected:
        ~Session() = default;
    };

    static constexpr double tickInterval = 1.0 / 60.0;
    static constexpr double interruptionGap = 2.0;
    static constexpr double controlWait = 8.0;
    static constexpr double trainerPeriod = 0.4;
    static constexpr double announcePeriod = 0.125;

    // `state` is the session's, `ride` its ride, stepped in place; `messages` take the loop's
    // feedback and problems.
    RideLoop(Session &session, const RideState &state, pm::Ride &ride, RideMessages &messages,
             pm::devices::BikeDevices &devices, const pm::Multiplayer &online, pm::coach::Trainer &coach, Horn &horn,
             bool previewOnly);
    ~RideLoop();

    // The rider's controls, which the loop pauses (an interruption, the trainer or the power lost)
    // and holds while the start gate does. Given once, before the first ride starts.
    void setControls(RideControls &controls) { m_controls = &controls; }

    // Runs `tick` on the 1/60 s grid of the clock `now` (TickSchedule). Each beat arms the timer
    // before it ticks, so a tick that stops the loop stops it for good.
    void startTimer(std::function<double()> now, std::function<void()> tick);
    void stopTimer();
    QTimer *timer() const { return m_timer.get(); }

    // The tick's clock: the seconds since the last tick, 0 on the first after a restart.
    double clockTick(double now);
    // The next tick starts the clock anew (after a pause, a sheet or at a ride's start).
    void restartClock() { m_lastTick = 0; }
    // The app shows `window` (the desktop HUD, its controls, the main window again): the main
    // thread then waits for the window's first frame, which a software rasteriser on a loaded
    // machine takes seconds to draw. That wait is the rider's own doing, not an interruption: no
    // gap pauses the ride until the window has drawn or is gone, and the clock starts anew then.
    void awaitFirstFrame(QQuickWindow *window);
    // The tick of a live ride at `now`, `gap` s after the last: interruption, reading, trainer
    // control and start gate, power, drafting, the ride's step, horn, end, trainer command,
    // coach and scene.
    void step(double now, double gap);
    // The change announcement of the tick at `now`: true at most once per announcePeriod.
    bool announceDue(double now);

    // --- what the session starts and stops
    // A new ride: nothing asked of the trainer, no drafting, the clock and commands anew.
    void beginRide();
    // The ride takes the trainer at `now`: the gate armed, first gear, spinning up.
    void takeControl(double now, double shiftStrength);
    // Asks for the trainer again at `now` (a paused ride resumes).
    void requestControl(double now);
    // Leaves the trainer unloaded while the ride waits (a pause, a sheet).
    void unloadTrainer();
    // Gives the trainer back at the finish.
    void releaseControl();
    // The next tick sends the trainer's command.
    void commandNow() { m_lastControl = 0; }

    const SpinUp &startGate() const { return m_gate; }
    bool drafting() const { return m_drafting; }
    std::optional<double> requestedAt() const { return m_requestedAt; }
    double lastControl() const { return m_lastControl; }
    double lastTick() const { return m_lastTick; }

private:
    // The trainer step of a controlled ride; true when the tick ends there.
    bool controlStep(double now, double dt, const pm::RideReading &reading);
    // Drafting and the group's pace for this tick.
    bool draftingNow(double &bandPace) const;

    Session &m_session;
    const RideState &m_state;
    RideControls *m_controls = nullptr;
    pm::Ride &m_ride;
    RideMessages &m_messages;
    pm::devices::BikeDevices &m_devices;
    const pm::Multiplayer &m_online;
    pm::coach::Trainer &m_coach;
    Horn &m_horn;
    bool m_previewOnly;

    SpinUp m_gate;
    bool m_drafting = false;
    double m_lastTick = 0;
    double m_lastHUD = 0;
    double m_lastControl = 0;
    std::optional<double> m_requestedAt;
    std::unique_ptr<QTimer> m_timer;
    std::optional<TickSchedule> m_beat;
    // The windows shown whose first frame has not been drawn yet, and the object their
    // connections live on.
    int m_windowsOpening = 0;
    std::unique_ptr<QObject> m_windowWatch;
};

} // namespace pm::app
