#pragma once

#include "kit/ClubBike.h"
#include "kit/RiderKit.h"
#include "ride/RideWorld.h"
#include "rider/RiderBody.h"
#include "kit/PackPose.h"
#include "geometry/SceneMath.h"
#include "geometry/WorldMesh.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace pm {

namespace SceneRiders {

// The look the scene starts with: ember jersey on a mint road bike with deep wheels, no club
// frame chosen, no factory flags.
RiderKit defaultKit();
// The look of online riders without a design of their own, on their club frame.
RiderKit stockKit(ClubBike model);

// The rider seated on the bike of the kit's club frame (joints 4 and above).
WorldMesh riderMesh(const RiderKit &kit, const RiderBody &body);
// The bike alone, its seat post raised for the body's stature.
WorldMesh bikeMesh(const RiderKit &kit, const RiderBody &body);

// Everything the figure's pose needs beyond where the bike stands.
struct Motion
{
    float crank = 0; // rad
    float wheel = 0; // rad
    float spin = 0; // cadence factor, cadence / 90 (at most 1.6)
    float effort = 0.5f;
    float time = 0;
    float steer = 0; // rad
};
// Joint matrices 4 and above of the rider on `model` whose bike stands at `placement`.
std::vector<Float4x4> pose(ClubBike model, const Float4x4 &placement, const Motion &motion, const RiderBody &body);

// The course at a lap distance: road position, direction of travel, right, up (perpendicular
// to the road) and the curvature over the next 5 m.
struct CourseFrame
{
    Float3 position, tangent, right, up;
    float curvature = 0;
};
CourseFrame courseFrame(const RideWorld &world, float at);

// Model matrix of a bike at `origin` on the course frame, rolled into the bend by the lateral
// load of `speed`; also gives the yaw rate.
Float4x4 leanedBike(const CourseFrame &course, Float3 origin, float speed, float *yawRate = nullptr);

// Joint list of an online rider (the pose's transform): four identities, then the rider and
// bike posed `gap` metres ahead of the local rider's course position `position`, in its lane,
// leaning into the bend at its own speed and pedalling with its own crank, wheel, cadence and
// effort. Non-finite inputs count as 0, so the matrices are always finite.
std::vector<Float4x4> packJoints(const RideWorld &world, float position, const PackPose &rider);

} // namespace SceneRiders
} // namespace pm
