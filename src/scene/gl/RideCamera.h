#pragma once

#include "kit/ClubBike.h"
#include "kit/StudioFocus.h"
#include "ride/RideWorld.h"
#include "rider/RiderBody.h"
#include "geometry/SceneMath.h"
#include "ride/TrafficPass.h"
#include "scene/gl/SceneBlocks.h"
#include "scene/gl/SceneRiders.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pm {

// Where the rider's lap ghost is.
struct GhostPose
{
    double distance = 0;
    float speed = 0;
    float cadence = 0;
    float phase = 0;

    friend bool operator==(const GhostPose &, const GhostPose &) = default;
};

// The live weather of a real route, as the sky reads it.
struct SkyWeather
{
    double clouds = 0; // percent
    double precipitation = 0; // mm
    bool daylight = true;

    friend bool operator==(const SkyWeather &, const SkyWeather &) = default;
};

// The 400-byte uniform record every scene shader reads (std140 layout, no padding).
struct SceneFrame
{
    Float4x4 projection;
    Float4x4 light;
    Float4x4 bikeLight;
    Float4x4 bike;
    Float4 eye;
    Float4 sun;
    Float4 across;
    Float4 above;
    Float4 forward;
    Float4 horizon;
    Float4 zenith;
    std::uint32_t jersey[4] = {0, 0, 0, 0};
    Float4 atmosphere;

    // Sky colours of the world and, on a real route, of the live weather.
    void applySky(const RideWorld &world, const std::optional<SkyWeather> &weather);
};
static_assert(sizeof(SceneFrame) == 400);

using JointList = std::vector<Float4x4>;

// The scene view's state for one frame.
struct RideCamera
{
    std::optional<SkyWeather> weather;
    RideWorld world;
    // The real-world scenery around the route (drawn only when it belongs to the world's route).
    std::shared_ptr<const SceneryMesh> scenery;
    std::vector<PackPose> pack;
    std::optional<TrafficPass> traffic;
    bool green = false;
    ClubBike model = ClubBike::terraRace;
    RiderBody body = RiderBody::standard();
    float studioPhase = 1.84f;
    float coastAngle = 0;
    bool bikeOnly = false;
    float effort = 0.5f;
    double distance = 0;
    float phase = 0.92f;
    float cadence = 0;
    float speed = 0;
    float slope = 0;
    float time = 0;
    int mode = 0; // 0 chase, 1 far chase, 2 rider's eye, 3 studio, 4 side view
    std::optional<GhostPose> ghost;
    float azimuth = 1.16f;
    // The kit studio's framing; absent keeps the live garage view's whole-bike framing.
    std::optional<StudioFocus> focus;

    RideCamera();

    struct Frame
    {
        SceneFrame frame;
        JointList joints;
    };
    Frame sceneFrame(float aspect) const;
    Frame studioFrame(float aspect) const;
    float lapDistance() const;
    std::optional<JointList> ghostJoints() const;
    // Joints of the passing car (index 4 the body, 5-8 the wheels); empty without a pass.
    JointList carJoints() const;
    // Joints of one online rider of the pack.
    JointList packJoints(const PackPose &rider) const;
};

// Eyelid closure 0...1 from the animation clock.
float blink(float time);
Float4x4 inverse(const Float4x4 &m);
// Reversed, infinite perspective with the near plane at 0.03 m.
Float4x4 reversedPerspective(float tanHalf, float aspect);

} // namespace pm
