#pragma once

#include "kit/ClubBike.h"
#include "rider/RiderBody.h"
#include "geometry/SceneMath.h"

#include <utility>
#include <vector>

namespace pm {

struct RiderKit;
struct WorldMesh;

// The rider on the bike. Holds the segment proportions the pose and the rider mesh share.
struct Cyclist {
    struct Proportions {
        float torso = 1;        // length factor
        float arm = 1;          // length factor
        float shoulder = 0.169f; // half the shoulder width, m
        float hip = 0.086f;      // half the distance between the hip joints, m

        friend bool operator==(const Proportions &, const Proportions &) = default;

        static Proportions of(const RiderBody &body);
    };

    // Frames of a two-bone limb: upper bone, lower bone and the joint between them.
    struct Skeleton {
        Float4x4 upper, lower, joint;
    };

    // Ride state of one frame for the pose.
    struct PoseInput {
        ClubBike model;
        Float4x4 placement;  // bike into the world
        float phase = 0;     // crank angle, radians; 0 = side-0 pedal at the top
        float wheelAngle = 0;
        float spin = 0;      // pedalling intensity, 0…1.25
        float effort = 0;    // 0…1.6
        RiderBody body;
        float time = 0;      // seconds, idle motion
        float steer = 0;     // radians, head turn
    };

    static constexpr int riderJointCount = 23; // pose entries before the bike's moving parts

    // Shift of the saddle along the seat tube for the rider's stature.
    static Float3 saddleLift(const FrameGeometry &g, float stature);
    // Thigh and shin length in metres.
    static std::pair<float, float> legLengths(const FrameGeometry &g, float stature);
    static Skeleton skeleton(Float3 root, Float3 target, float upperLength, float lowerLength,
                             Float3 hint);
    // The rider's 23 joint matrices (entry j moves joint j + 4), followed by the bike's
    // moving-part matrices when the frame has a chain path.
    static std::vector<Float4x4> pose(const PoseInput &in);

    // Mesh assembly (built in the rider figure library).
    // The seat point: the frame's seat cluster raised by the saddle lift for the stature.
    static Float3 seatPoint(const FrameGeometry &g, float stature);
    // The bike alone, with the saddle set for the body, on the frame joint.
    static WorldMesh buildBikeMesh(const RiderKit &kit, const RiderBody &body);
    // The bike followed by the rider: one mesh whose vertices carry their joint indices.
    static WorldMesh buildMesh(const RiderKit &kit, const RiderBody &body);
};

} // namespace pm
