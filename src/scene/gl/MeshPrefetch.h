#pragma once

#include "kit/RiderKit.h"
#include "ride/RideWorld.h"
#include "rider/RiderBody.h"
#include "geometry/WorldMesh.h"
#include "scene/gl/CoarseMesh.h"
#include "scene/gl/SceneBlocks.h"

#include <memory>
#include <optional>
#include <vector>

namespace pm {

// Whether two worlds draw the same: the same world, and for a route the same loaded track.
bool sameWorld(const RideWorld &a, const RideWorld &b);
// Whether the scene draws `scenery` around `world`: only the scenery of the route ridden. The
// blocks bring their own ground where it does not.
bool sceneryFits(const SceneryMesh *scenery, const RideWorld &world);

// The blocks a renderer keeps around the rider's block: one behind and five ahead.
inline constexpr int blocksBehind = 1;
inline constexpr int blocksAhead = 5;

// A world block made ahead; for the light detail split, with the coarse copy of a far block.
struct MadeBlock
{
    ReadyWorldMesh main;
    std::optional<ReadyWorldMesh> far;
};
// The rider made ahead; for the light detail with its coarse copy.
struct MadeRider
{
    WorldMesh mesh;
    std::optional<std::vector<WorldVertex>> coarse;
};

// Meshes the scene is about to draw, made ahead on worker threads so that the thread that draws
// does not stop to make them: the world blocks around and ahead of the rider, the world's
// backdrop and the rider on the bike. That thread also draws the first picture, which then
// mostly uploads what was made while the window was still being built.
// - Requests come from any thread and are idempotent: a mesh asked for again is made once.
// - take… hands a requested mesh over once, waiting while it is being made; for a mesh never
//   requested (or handed over before) it gives nothing, and the caller makes it itself.
// - Requesting the blocks around another block or world drops those outside the new stretch
//   (the ones not started are never made); asking for another backdrop or rider drops the old.
// - Once told the light detail, it also does the light detail's work (see CoarseMesh.h) on its
//   threads; a mesh made before that comes without it.
// - The destructor drops what has not started and waits for what is being made.
// The builders run on the worker threads, so they must not touch shared state unguarded.
class MeshPrefetch
{
public:
    MeshPrefetch();
    ~MeshPrefetch();
    MeshPrefetch(const MeshPrefetch &) = delete;
    MeshPrefetch &operator=(const MeshPrefetch &) = delete;

    // The blocks a renderer keeps with the rider in block `block`, and the next one ahead;
    // `ground` as BlockBuilder takes it.
    void requestBlocks(const RideWorld &world, int block, bool ground, const BlockBuilder &builder);
    void requestBackdrop(const RideWorld &world, const BackdropBuilder &builder);
    // The rider on the kit's bike, or the bike alone.
    void requestRider(const RiderKit &kit, const RiderBody &body, bool bikeOnly);
    // Whether the meshes are drawn in the light detail.
    void setLightDetail(bool light);

    std::optional<MadeBlock> takeBlock(const RideWorld &world, int index, bool ground);
    std::optional<ReadyWorldMesh> takeBackdrop(const RideWorld &world);
    std::optional<MadeRider> takeRider(const RiderKit &kit, const RiderBody &body, bool bikeOnly);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace pm
