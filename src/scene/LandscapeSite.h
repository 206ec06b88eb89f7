#pragma once

#include "scene/Landscape.h"
#include "geometry/MeshAxisNames.h"

// Shorthands of the world decorators (the themed scenery files).
namespace pm::Landscape {

// The current road frame of a decorator and its shorthand.
struct Site
{
    const RideWorld &world;
    RoadFrame road;

    void at(float s) { road = roadFrame(world, s); }
    Float3 r() const { return road.right; }
    Float3 t() const { return road.tangent; }
    Float3 along() const { return cross(road.right, up); }
    Float3 offset(float d, float h) const { return road.offsetPoint(d, h); }
    Float3 ground(float d) const { return groundPoint(world, road, d); }
};

// The point moved to the level of the backdrop's sea (height 0), whatever the road's height.
inline Float3 atSeaLevel(Float3 p)
{
    p.y = 0;
    return p;
}

inline void ellipsoid(WorldMesh &m, std::uint32_t rgb, int sides, int n, Float3 centre, float a, float h, float b)
{
    m.addEllipsoid(rgb, sides, n, centre, {a, h, b});
}

} // namespace pm::Landscape
