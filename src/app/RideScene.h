#pragma once

#include "ride/PedalClock.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace pm {
class Multiplayer;
class RealScenery;
class RideSceneView;
class RiderPack;
struct GhostPose;
class LapGhost;
struct Ride;
struct Rider;
} // namespace pm

namespace pm::coach {
class Trainer;
}

namespace pm::devices {
class BikeDevices;
}

namespace pm::sound {
class BikeAudio;
}

// What the rider sees and hears of the ride each frame: the pedal clock, the bike's sound and,
// while the window holds a scene view, the world, the room's riders, the scenery, the sky, the
// sprint colour, traffic, camera, ghost and the rider's place. Main thread only.
namespace pm::app {

struct SceneOutfit;

// The lap ghost's pose at the ride's current lap and time; none where the ghost has none or its
// figures are not finite.
std::optional<pm::GhostPose> ghostPoseOf(const pm::LapGhost &ghost, const pm::Ride &ride);

class RideScene
{
public:
    using Dress = std::function<void(pm::RideSceneView &, const SceneOutfit &)>;

    // The session's state a frame shows.
    struct Frame
    {
        bool live = false;      // the ride moves in this frame
        bool sound = false;     // the bike sounds (a live ride under way)
        bool desktop = false;   // desktop mode: no scene is drawn
        bool preview = false;   // the idle preview: no room riders
        bool green = false;     // the sprint beats the record
        bool traffic = false;   // the ride's passing car shows
        int camera = 0;
        // The lap ghost's pose; asked for only when a scene is drawn.
        std::function<std::optional<pm::GhostPose>()> ghost;
    };

    RideScene(const pm::devices::BikeDevices &devices, pm::sound::BikeAudio &audio, const pm::coach::Trainer &coach,
              const pm::RealScenery &scenery, const pm::Multiplayer &online, Dress dress, bool previewOnly);
    ~RideScene();

    // The window's scene view, held weakly (null: none).
    pm::RideSceneView *view() const { return m_view.data(); }
    // Takes the view, hands it its blocks and dresses it as `rider`.
    void setView(pm::RideSceneView *view, const pm::Rider &rider);
    // Dresses the view's rider figure as `rider` (nothing without a view).
    void dress(const pm::Rider &rider);
    // One frame at `now`.
    void sync(const pm::Ride &ride, double now, const Frame &frame);

    const pm::PedalClock &pedalClock() const { return m_pedalClock; }
    // A new ride's pedals start from rest.
    void resetPedals() { m_pedalClock = pm::PedalClock{}; }

private:
    // Places the room's riders in the view.
    void syncPack(const pm::Ride &ride, double now, bool preview);

    const pm::devices::BikeDevices &m_devices;
    pm::sound::BikeAudio &m_audio;
    const pm::coach::Trainer &m_coach;
    const pm::RealScenery &m_scenery;
    const pm::Multiplayer &m_online;
    Dress m_dress;
    bool m_previewOnly;
    QPointer<pm::RideSceneView> m_view;
    pm::PedalClock m_pedalClock;
    std::unique_ptr<pm::RiderPack> m_pack;
    bool m_packShown = false;
};

} // namespace pm::app
