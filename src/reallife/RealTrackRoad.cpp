/*
 * Builds the road of a route in blocks of 100 one-metre steps. At each step the route gives a
 * frame of position and axes, and the fixed cross-section is stretched as quads between that frame
 * and the next. The finish gantry goes in last, so one vertex count can divide road from shadow
 * casters. routeWorldBlock checks the world and the block number before it builds anything.
 */
#include "reallife/RealTrackRoad.h"

#include "ride/RideWorld.h"
#include "geometry/LandscapeProps.h"

#include <array>
#include <limits>

namespace pm {

namespace {

// Offsets run sideways from the centre line and heights run from the road surface. In the table
// each strip starts at the offset and height where the one before ended, which keeps the surface
// closed; change both ends together.
struct Strip {
    float fromOffset, fromHeight, toOffset, toHeight;
    std::uint32_t colour;
    bool vergeOnly;
};

// One side of the road, from the centre outwards.
constexpr std::array<Strip, 11> strips{{
    {0.06f, 0, 0.76f, 0, 0x656E79, false},
    {0.76f, 0, 1.08f, 0, 0x616A74, false},
    {1.08f, 0, 2.08f, 0, 0x656E79, false},
    {2.08f, 0, 2.53f, 0, 0x616A74, false},
    {2.53f, 0, 3.22f, 0, 0x656E79, false},
    {3.22f, 0, 3.34f, 0, 0xFFFAE7, false},
    {3.34f, 0, 3.62f, 0, 0x666D75, false},
    {3.62f, 0, 3.97f, -0.025f, 0xB7AF97, false},
    {3.97f, -0.025f, 4.68f, -0.49f, 0x978F79, false},
    {4.68f, -0.49f, 12, -0.82f, 0x82A981, true},
    {12, -0.82f, 80, -8.2f, 0x71987E, true},
}};

constexpr std::uint32_t dashColour = 0xFFE69F;
constexpr std::uint32_t asphaltColour = 0x656E79;

RoadFrame sceneFrame(const RealTrack::RoadFrame &frame)
{
    return RoadFrame{frame.position, frame.direction, frame.right, frame.phase};
}

} // namespace

RoadBlockMesh roadBlockVertices(int block, const RealTrack &route, bool verges)
{
    RoadBlockMesh out;
    out.mesh.joint = 0;
    out.mesh.vertices.reserve(9400);
    // Block 3 covers 300 m to 400 m along the route.
    const float s = float(block * 100);
    RoadFrame f0 = sceneFrame(route.roadFrame(s));
    const Float3 up{0, 1, 0};
    for (int i = 0; i < 100; ++i) {
        const RoadFrame f1 = sceneFrame(route.roadFrame(s + float(i + 1)));
        const auto quad = [&](float o1, float h1, float o2, float h2, std::uint32_t colour) {
            out.mesh.addQuad(colour, f0.offsetPoint(o1, h1), f0.offsetPoint(o2, h2), f1.offsetPoint(o2, h2),
                             f1.offsetPoint(o1, h1), up);
        };
        // The first three metres of every eight, counted from the block's start, carry the dash: i
        // = 0 to 2, then 8 to 10.
        quad(-0.06f, 0, 0.06f, 0, i % 8 <= 2 ? dashColour : asphaltColour);
        for (const float side : {-1.0f, 1.0f}) {
            for (const Strip &strip : strips) {
                if (strip.vergeOnly && !verges)
                    continue;
                quad(strip.fromOffset * side, strip.fromHeight, strip.toOffset * side, strip.toHeight, strip.colour);
            }
        }
        // The far frame becomes the next near one, so neighbouring quads share their edge exactly.
        f0 = f1;
    }
    out.roadVertexCount = int(out.mesh.vertices.size());
    const double length = route.length();
    // A route of 250.5 m gives 250 / 100 = 2, so block 2 gets the gantry, placed at the exact
    // length.
    if (int(length) / 100 == block)
        Landscape::addGantry(out.mesh, true, sceneFrame(route.roadFrame(float(length))));
    return out;
}

WorldBlock routeWorldBlock(std::int64_t block, const RideWorld &world, bool verges)
{
    // The range test must come before the narrowing to int below.
    if (!world.isRoute() || !world.track() || block < std::numeric_limits<int>::min() ||
        block > std::numeric_limits<int>::max())
        return {};
    RoadBlockMesh road = roadBlockVertices(int(block), *world.track(), verges);
    return {std::move(road.mesh), road.roadVertexCount};
}

} // namespace pm
