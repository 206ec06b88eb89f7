#pragma once

#include "geometry/LandscapeProps.h"
#include "geometry/WorldBlock.h"

#include <array>
#include <cstdint>

namespace pm {

class RideWorld;

// Road and ground colours of a world (0xRRGGBB).
struct WorldPalette
{
    std::uint32_t asphalt;
    std::uint32_t wheelTrack;
    std::uint32_t edgeLine;
    std::uint32_t centreLine;
    std::uint32_t shoulder;
    std::array<std::uint32_t, 10> groundBands;
};

// Procedural scenery of the built-in worlds (the props are in geometry/LandscapeProps.h): whole
// blocks, ground and themes.
namespace Landscape {

// The road frame of a course at a distance.
RoadFrame roadFrame(const RideWorld &world, float distance);

// The world's road and ground colours; any world without its own gets the coast set.
WorldPalette palette(const RideWorld &world);
// 100 m blocks per lap (the lap length / 100); 0 on a route.
int blocksPerLap(const RideWorld &world);

// The block of a world starting at index x 100 m. Later laps and negative indexes repeat the
// first lap's blocks, moved by the laps' net displacement. Empty on a route: its road blocks
// come from the route model (reallife's routeWorldBlock), through the renderer's block builder.
WorldBlock buildBlock(std::int64_t block, const RideWorld &world);

// Ground shaping: the point e metres to the right of the road at this frame.
Float3 groundPoint(const RideWorld &world, const RoadFrame &road, float e);
Float3 coastGroundPoint(const RoadFrame &road, float e);
// One cross-section band from offset a to b between two frames (two triangles).
void addGroundBand(WorldMesh &mesh, std::uint32_t rgb, const RideWorld &world, const RoadFrame &from,
                   const RoadFrame &to, float a, float b);

// Props of a themed world's block: roadside furniture, kilometre board, theme scenery.
void decorateBlock(WorldMesh &mesh, std::int64_t block, LandscapeRandom &random, const RideWorld &world);
// Guard rail, marker posts and undergrowth of a themed world's block starting at x.
void addRoadside(WorldMesh &mesh, LandscapeRandom &random, const RideWorld &world, float x);
// Tufts and flowers of one 2 m strip of the coast world, at the strip's end frame.
void addCoastPlants(WorldMesh &mesh, LandscapeRandom &random, const RoadFrame &stripEnd);
// The coast world's scenery of one block starting at s0.
void decorateCoast(WorldMesh &mesh, LandscapeRandom &random, std::int64_t block, float s0, const RideWorld &world);

// The distant scenery of a world (joints 1 relief, 2 clouds, 3 sea), built with a fixed seed.
WorldMesh backdrop(const RideWorld &world);
// The skyscraper rings of the night city.
void addSkyline(WorldMesh &mesh, LandscapeRandom &random);
// The snow peak (blossom) or volcano (ember) of the backdrop.
void addPeak(const RideWorld &world, LandscapeRandom &random, WorldMesh &mesh);

// Theme scenery of one block starting at x = block x 100 m.
void decorateDunes(WorldMesh &mesh, std::int64_t block, LandscapeRandom &random, const RideWorld &world, float x);
void decorateCanyon(WorldMesh &mesh, std::int64_t block, LandscapeRandom &random, const RideWorld &world, float x);
void decorateEmber(WorldMesh &mesh, std::int64_t block, LandscapeRandom &random, const RideWorld &world, float x);
void decorateBlossom(WorldMesh &mesh, std::int64_t block, LandscapeRandom &random, const RideWorld &world, float x);
void decorateMidnight(WorldMesh &mesh, std::int64_t block, LandscapeRandom &random, const RideWorld &world, float x);
void decorateFjord(WorldMesh &mesh, std::int64_t block, LandscapeRandom &random, const RideWorld &world, float x);
void decorateAlpine(WorldMesh &mesh, std::int64_t block, LandscapeRandom &random, const RideWorld &world, float x);
// A chalet whose 10 m high body is centred on c, its long axis across forward. No draws.
void addChalet(WorldMesh &mesh, std::uint32_t colour, Float3 c, Float3 forward);

} // namespace Landscape

} // namespace pm
