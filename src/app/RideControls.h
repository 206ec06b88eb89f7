#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm {
struct Ride;
struct Rider;
} // namespace pm

namespace pm::coach {
class Trainer;
}

namespace pm::devices {
class BikeDevices;
class UptimeClock;
} // namespace pm::devices

namespace pm::sound {
class BikeAudio;
}

// The rider's controls during a ride (keys, HUD buttons, the click shifter) and the state they
// own: paused, spinning up, the camera, the minimal HUD and whether the ride was paused when a
// sheet opened. Main thread only.
namespace pm::app {

class Horn;
class RideLoop;
class RideMessages;
class RideScene;
struct RideState;

class RideControls : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The ride's controls belong to the session")
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(bool minimal READ minimal WRITE setMinimal NOTIFY minimalChanged)

public:
    // What the controls need of the session that runs them.
    class Session
    {
    public:
        virtual bool sheetShown() const = 0;
        virtual bool hasResult() const = 0;
        virtual const pm::Rider &activeRider() const = 0;
        virtual void saveRider(const pm::Rider &rider) = 0;
        virtual void finishRide() = 0;
        virtual void announce() = 0;

    protected:
        ~Session() = default;
    };

    // The parts of the session the controls act on; `ride` is the session's ride.
    struct Parts
    {
        pm::Ride &ride;
        pm::devices::BikeDevices &devices;
        RideLoop &loop;
        RideMessages &messages;
        RideScene &scene;
        Horn &horn;
        pm::sound::BikeAudio &bikeAudio;
        pm::coach::Trainer &coach;
        const pm::devices::UptimeClock &clock;
    };

    // `state` is the session's.
    RideControls(Session &session, const RideState &state, const Parts &parts, QObject *parent = nullptr);

    // No sheet, no result and not paused: the ride moves and takes the rider's controls.
    bool live() const;

    bool paused() const { return m_paused; }
    void setPaused(bool on);
    // Pauses or resumes the ride (not while a sheet or the result shows). Resuming a controlled
    // ride without the trainer asks for it again, or refuses while the trainer cannot be
    // controlled; pausing silences the ride, ends a sprint, spoils a test effort and unloads the
    // trainer.
    Q_INVOKABLE void togglePause();
    // A sheet opens over the ride: the same holds as a pause, and the pause state is kept for
    // restorePause.
    void holdForSheet();
    void restorePause() { setPaused(m_wasPaused); }
    void setWasPaused(bool on) { m_wasPaused = on; }

    // The trainer-controlled ride waits for a steady cadence (RideLoop's start gate).
    bool spinningUp() const { return m_spinningUp; }
    void setSpinningUp(bool on);

    // Virtual gears of a live ride; refused with a hint while a controlled ride spins up.
    Q_INVOKABLE void shift(int steps);
    // A click shifter's press: shown on the devices sheet, and a shift in a Bluetooth ride.
    void clickShifted(int delta);
    // The demo rider's effort (±600 W) while no block sets a target.
    Q_INVOKABLE void adjustEffort(int delta);
    // Skips the workout's block; the ride finishes when that was the last.
    Q_INVOKABLE void skipBlock();

    int camera() const { return m_camera; }
    // The next camera mode, named in the feedback.
    Q_INVOKABLE void cycleCamera();
    // Sets the camera mode directly (no feedback text).
    void setCamera(int mode);
    bool minimal() const { return m_minimal; }
    void setMinimal(bool on);

    // Traffic and the horn are the active rider's preferences.
    bool trafficEnabled() const;
    bool hornMuted() const;
    void setTraffic(bool on);
    // The rider reports the passing car `passId` (live rides with traffic, outside desktop mode).
    void reportTraffic(int passId);
    void toggleHornMuted();

signals:
    void pausedChanged();
    void spinningUpChanged();
    void cameraChanged();
    void minimalChanged();

private:
    // The sprint in progress ends and a test effort under way no longer counts.
    void breakEffort();

    Session &m_session;
    const RideState &m_state;
    Parts m_parts;

    bool m_paused = false;
    bool m_wasPaused = false;
    bool m_spinningUp = false;
    int m_camera = 0;
    bool m_minimal = false;
};

} // namespace pm::app
