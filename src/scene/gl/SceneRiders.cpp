/*
 * Gives cyclists their looks, their meshes and the joint matrices that place them on the course.
 * Cyclist does the modelling and posing; the code here prepares its input. For an online rider,
 * packJoints samples the course through courseFrame, tilts the bike with leanedBike and hands that
 * placement to pose. Nothing is kept between calls.
 */
#include "scene/gl/SceneRiders.h"

#include "rider/Cyclist.h"

#include <algorithm>
#include <cmath>

namespace pm::SceneRiders {

namespace {

Float3 f3(Vec3f v) { return {v.x, v.y, v.z}; }

} // namespace

RiderKit defaultKit()
{
    RiderKit kit;
    kit.wheels = RiderKit::Wheels::deep;
    kit.clubBike.reset();
    kit.factoryPaint.reset();
    kit.factoryWheels.reset();
    return kit;
}

RiderKit stockKit(ClubBike model)
{
    RiderKit kit;
    kit.wheels = RiderKit::Wheels::light;
    kit.clubBike = model;
    kit.factoryPaint = true;
    kit.factoryWheels = true;
    return kit;
}

WorldMesh riderMesh(const RiderKit &kit, const RiderBody &body)
{
    return Cyclist::buildMesh(kit, body);
}

WorldMesh bikeMesh(const RiderKit &kit, const RiderBody &body)
{
    return Cyclist::buildBikeMesh(kit, body);
}

std::vector<Float4x4> pose(ClubBike model, const Float4x4 &placement, const Motion &motion, const RiderBody &body)
{
    Cyclist::PoseInput in;
    in.model = model;
    in.placement = placement;
    in.phase = motion.crank;
    in.wheelAngle = motion.wheel;
    in.spin = motion.spin;
    in.effort = motion.effort;
    in.body = body;
    in.time = motion.time;
    in.steer = motion.steer;
    return Cyclist::pose(in);
}

CourseFrame courseFrame(const RideWorld &world, float at)
{
    const RideWorld::Pose p = world.pose(at);
    const RideWorld::Pose ahead = world.pose(at + 5.0f);
    CourseFrame c;
    c.position = f3(p.position);
    c.tangent = f3(p.tangent);
    c.right = f3(p.right);
    c.up = normalize(cross(c.right, c.tangent));
    // The share of the tangent 5 m ahead that points right, per metre: positive in a right-hand
    // bend, 0 on a straight. A turn of 0.1 rad gives sin(0.1) / 5, about 0.02, a radius of 50 m.
    c.curvature = dot(c.right, f3(ahead.tangent)) / 5.0f;
    return c;
}

Float4x4 leanedBike(const CourseFrame &c, Float3 origin, float speed, float *yawRate)
{
    const float omega = speed * c.curvature;
    // Lateral load in units of gravity: 10 m/s at curvature 0.02 gives 0.2 rad/s and 0.204, so a
    // roll of -0.204 rad. The roll stops at 0.23 either way; the yaw rate is not limited.
    const float g = speed * omega / 9.81f;
    if (yawRate)
        *yawRate = omega;
    const float roll = std::clamp(-g, -0.23f, 0.23f);
    return Float4x4::fromAxes(origin, c.right, c.up, -c.tangent) * Float4x4::rotation(roll, Float3{0, 0, 1});
}

std::vector<Float4x4> packJoints(const RideWorld &world, float position, const PackPose &rider)
{
    const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    // The sum is filtered again because two finite floats can still add up to infinity.
    const CourseFrame c = courseFrame(world, finite(finite(rider.gap) + finite(position)));
    // The lean saturates long before 1000 m/s; the bound keeps speed² finite.
    const float speed = std::clamp(finite(rider.speed), -1000.0f, 1000.0f);
    const Float4x4 W = leanedBike(c, c.position + c.right * std::clamp(finite(rider.lane), -50.0f, 50.0f), speed);
    // The figure's matrices start at index 4, so four must stand before them.
    std::vector<Float4x4> joints(4, Float4x4::identity());
    Motion m;
    m.crank = std::fmod(finite(rider.phase), 6.2831853f);
    m.wheel = std::fmod(finite(rider.roll), 6.2831853f);
    m.spin = finite(rider.activity);
    m.effort = finite(rider.effort);
    const std::vector<Float4x4> figure = pose(rider.model, W, m, RiderBody::standard());
    joints.insert(joints.end(), figure.begin(), figure.end());
    return joints;
}

} // namespace pm::SceneRiders
