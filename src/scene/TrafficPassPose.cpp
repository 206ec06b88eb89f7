/*
 * Places a passing car on the road at the rider's lap distance plus the car's offset, turns it by
 * its yaw, and hangs the four rolling wheels on the body's matrix.
 */
#include "scene/TrafficCarMesh.h"

#include "ride/RideWorld.h"

#include <cmath>
#include <numbers>

namespace pm {

std::array<Float4x4, 9> trafficPassPose(const TrafficPass &pass, const RideWorld &world, float lapDistance,
                                        double distance, float speed)
{
    const TrafficCar &car = pass.car;
    const double ahead = pass.offset();
    const float d = float(ahead) + lapDistance;
    const RideWorld::Pose road = world.pose(d);
    const Float3 t{road.tangent.x, road.tangent.y, road.tangent.z};
    const Float3 r{road.right.x, road.right.y, road.right.z};
    const Float3 up = normalize(cross(r, t));
    const Vec3f o = RideWorld::offsetPoint(road, float(pass.lateral()), 0.008f);
    // The car's local -z runs along the road tangent, so its forward direction is -z.
    const Float4x4 M = Float4x4::fromAxes({o.x, o.y, o.z}, r, up, -t);
    const float heading = float(pass.yaw(double(speed)));
    const Float4x4 B = M * Float4x4::rotation(-heading, {0, 1, 0});

    const double radius = double(car.wheelRadius());
    // Rolling without slipping turns a wheel by distance over radius. Reducing to one turn in
    // double keeps the angle precise after the cast to float.
    double turn = std::fmod((ahead + distance) / radius, 2 * std::numbers::pi);
    if (!std::isfinite(turn))
        turn = 0; // a distance that is not a number leaves the wheels unturned
    const Float4x4 roll = Float4x4::rotation(-float(turn), {1, 0, 0});

    std::array<Float4x4, 9> joints;
    joints[4] = B;
    const auto centres = car.wheelCenters();
    for (std::size_t i = 0; i < 4; ++i) {
        Float4x4 wheel = B;
        wheel.columns[3] = B * Float4{centres[i].x, centres[i].y, centres[i].z, 1};
        // Roll is applied first, about the wheel's own origin; in the other order the wheel would
        // swing around the world origin.
        joints[5 + i] = wheel * roll;
    }
    return joints;
}

} // namespace pm
