#pragma once

#include "geometry/LandscapeRandom.h"
#include "geometry/RoadFrame.h"
#include "geometry/WorldMesh.h"

namespace pm {

// Procedural scenery of the built-in worlds: props and roadside furniture. Every builder
// appends to the mesh it is given and takes a fixed number of draws from the random source.
namespace Landscape {

// A five-step round lathe about `centre` (a rock, a crown of leaves): radius a across x, b along
// z, halfHeight up and down. No draws.
void addRoundLathe(WorldMesh &mesh, std::uint32_t rgb, Float3 centre, float halfHeight, float a, float b);

// Sprint gantry over the road (finish: checkerboard banner and road line). No draws.
void addGantry(WorldMesh &mesh, bool finish, const RoadFrame &road);
// Kilometre board over the road with 33 light cells. No draws.
void addKilometreBoard(WorldMesh &mesh, const RoadFrame &road);
// Banner flag beside the road on side -1 (left) or +1 (right). No draws.
void addBannerFlag(WorldMesh &mesh, bool orange, const RoadFrame &road, float side);
// Conifer standing on base, size metres tall. Three draws.
void addTree(WorldMesh &mesh, LandscapeRandom &random, Float3 base, float size);
// Broadleaf tree. Thirteen draws.
void addBroadleafTree(WorldMesh &mesh, LandscapeRandom &random, Float3 base, float size);
// Coast house around a ground point, facing forward (unit, horizontal). Two draws.
void addHouse(WorldMesh &mesh, LandscapeRandom &random, Float3 ground, Float3 forward);
// Hot-air balloon hanging from its mouth point. One draw.
void addBalloon(WorldMesh &mesh, LandscapeRandom &random, Float3 mouth);
// Sailboat around its waterline centre. One draw.
void addSailboat(WorldMesh &mesh, LandscapeRandom &random, Float3 centre);
// Rock island with a lighthouse, centred at sea level. 27 draws.
void addLighthouseIsland(WorldMesh &mesh, LandscapeRandom &random, Float3 centre);

} // namespace Landscape

} // namespace pm
