#pragma once

#include "kit/ClubBike.h"
#include "geometry/SceneMath.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pm::BikeRunningGear {

// Link pitch of the chain, metres.
inline constexpr float linkPitch = 0.0127f;
// Lateral position of the chain line.
inline constexpr float chainLine = 0.049f;

// One wheel of the chain path. A negative radius wraps the chain the other way round.
struct Pulley
{
    Float3 at;
    float radius = 0;
};

// One pulley with the chain's arc around it and the straight run to the next pulley.
struct Section
{
    Pulley pulley;
    float start = 0;  // angle where the chain arrives
    float angle = 0;  // signed angle step between arc links
    int arcLinks = 1;
    int runLinks = 1;
    Float3 step;      // displacement between run links
};

// Joint indices of the moving parts.
inline constexpr int frameJoint = 4;
inline constexpr int rearWheelJoint = 6;
inline constexpr int frontWheelJoint = 7;
inline constexpr int cranksetJoint = 8;
inline constexpr int rightPedalJoint = 11;
inline constexpr int leftPedalJoint = 14;
inline constexpr int arcJoint(int pulley) { return 27 + 2 * pulley; }
inline constexpr int runJoint(int pulley) { return 28 + 2 * pulley; }
inline constexpr int cassetteJoint = 35;

// Frames with one chainring and no front derailleur unless a groupset says otherwise.
bool isSingleRingFrame(ClubBike frame);

int chainringTeeth(ClubBike frame);
// The pulleys of a frame's chain: chainring, cog, then the two jockey wheels where there are any.
std::vector<Pulley> pulleys(ClubBike frame);
// The chain path of one frame, computed from its geometry.
std::vector<Section> chainPath(ClubBike frame);
// The precomputed path of a frame; empty for the frames that show no chain.
std::span<const Section> chainPathOf(ClubBike frame);

// The nine transforms of the chain sections and the cassette at a crank angle, multiplied by
// base; empty for a frame without a chain.
std::vector<Float4x4> partMatrices(ClubBike frame, float crankAngle, const Float4x4 &base);

} // namespace pm::BikeRunningGear

namespace pm {
struct RiderKit;
struct WorldMesh;
}

namespace pm::BikeRunningGear {

struct CassetteSpec
{
    int cogs = 10;
    int largest = 44;
    int smallest = 11;
    friend bool operator==(const CassetteSpec &, const CassetteSpec &) = default;
};
CassetteSpec cassetteSpec(const RiderKit &kit);

// One chain link from b to e; odd indices are the narrower inner links.
void addChainLink(WorldMesh &mesh, int index, std::optional<std::uint32_t> colour, Float3 b, Float3 e);
void addCassette(WorldMesh &mesh, const RiderKit &kit, Float3 centre, float radius);
// Freehub, cassette or single cog and every chain link; leaves the joint at 4.
void addChain(WorldMesh &mesh, const RiderKit &kit);

// The crankset round the bottom bracket at crank angle 0 (joint 8 set by the caller).
void addCranks(WorldMesh &mesh, const RiderKit &kit, int teeth, float ringRadius);
// One pedal round its own centre; side -1 left, +1 right.
void addPedals(WorldMesh &mesh, const RiderKit &kit, int side);

// The rear derailleur from the cog and the two jockey centres; the jockey wheels on joints 31, 33.
void addRearDerailleur(WorldMesh &mesh, const RiderKit &kit, Float3 cog, Float3 upper, Float3 lower);
void addFrontDerailleur(WorldMesh &mesh, const RiderKit &kit, Float3 ring, float radius);
void addJockeyWheel(WorldMesh &mesh, std::uint32_t accent, int joint, Float3 centre);
Float3 derailleurFacePoint(float a, float b, Float3 c);

// One wheel round its own axle at the origin; the caller sets the joint (6 rear, 7 front).
void addWheel(WorldMesh &mesh, const RiderKit &kit, bool rear);
// Wheels, chain, cassette and axle caps; restores the mesh's joint.
void buildDrivetrain(WorldMesh &mesh, const RiderKit &kit);

} // namespace pm::BikeRunningGear

// Wheel graphics and brakes.
namespace pm {
struct BikeRim;
}

namespace pm::BikeRunningGear {

// The rim lettering chosen in the garage on both faces: style "rimGraphics", word "rimName" or the
// catalogue rim's word, colour "rimDecalColor" or the ink of the rim colour m.
void addRimGraphics(WorldMesh &mesh, const RiderKit &kit, const std::optional<BikeRim> &rim, std::uint32_t m,
                    float depth, float outerRadius, float halfWidth);
// The built-in rim decals (the wheel logo, the grey swooshes or the frame swoosh) on both faces.
void addStockRimDecals(WorldMesh &mesh, const RiderKit &kit, bool polished, float depth, float outerRadius,
                       float halfWidth);
// A text printed round the tyre's sidewall on both faces, `repeats` times from startAngle on.
void addTyreLettering(WorldMesh &mesh, const QString &text, int repeats, std::uint32_t rgb, float slant,
                      float centreRadius, float lateral, float maxHeight, float maxLength, float startAngle);

// Rotor on the mesh's joint round the wheel's axle, caliper on the frame joint at the axle of the
// frame; the mesh's joint is restored. rotorRadius is the rotor's outer radius.
void addDiscBrake(WorldMesh &mesh, const FrameGeometry &geometry, bool rear, std::uint32_t caliper,
                  float rotorRadius);
// A side-pull caliper or a V-brake on the frame joint above the rim; halfWidth is the larger of
// the tyre's and the rim's half-widths. The mesh's joint is restored.
void addRimBrake(WorldMesh &mesh, ClubBike frame, bool rear, bool polished, std::optional<std::uint32_t> custom,
                 bool vBrake, float outerRadius, float halfWidth);
// The brake of one wheel as the kit chooses it: disc, V-brake, side-pull caliper or none.
void addWheelBrake(WorldMesh &mesh, const RiderKit &kit, bool rear, bool discBrakes, bool polished,
                   float outerRadius, float halfWidth);

} // namespace pm::BikeRunningGear
