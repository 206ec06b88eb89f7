#include "scene/gl/MeshPrefetch.h"

#include "scene/gl/SceneRiders.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

namespace pm {

bool sameWorld(const RideWorld &a, const RideWorld &b)
{
    return a == b && (!a.isRoute() || a.track() == b.track());
}

bool sceneryFits(const SceneryMesh *scenery, const RideWorld &world)
{
    return scenery && world.isRoute() && QStringLiteral("gpx-") + scenery->trackID == world.rawValue();
}

namespace {

// The light detail's work on each kind of mesh; a mesh that has it already is left as it is.
void lighten(MadeBlock &block, bool far)
{
    if (far && !block.far && !block.main.split)
        block.far = farCopy(block.main); // from the block as built, like the renderer's own
    splitForLightDetail(block.main);
}
void lighten(ReadyWorldMesh &backdrop, bool) { splitForLightDetail(backdrop); }
void lighten(MadeRider &rider, bool)
{
    if (!rider.coarse)
        rider.coarse = coarseMesh(rider.mesh.vertices, riderCell);
}

// One mesh being made: its result until handed over, whether it is still wanted, and whether
// it is a far block.
template <typename T>
struct Build
{
    std::future<T> result;
    std::shared_ptr<std::atomic<bool>> wanted = std::make_shared<std::atomic<bool>>(true);
    bool far = false;
};

struct BlockKey
{
    RideWorld world;
    int index = 0;
    bool ground = true;
    bool is(const RideWorld &w, int i, bool g) const { return index == i && ground == g && sameWorld(world, w); }
};

struct RiderKey
{
    RiderKit kit;
    RiderBody body;
    bool bikeOnly = false;
    bool is(const RiderKit &k, const RiderBody &b, bool only) const { return bikeOnly == only && kit == k && body == b; }
};

} // namespace

struct MeshPrefetch::State
{
    QThreadPool pool;
    std::atomic<bool> light = false;
    std::mutex mutex; // guards the lists below
    std::vector<std::pair<BlockKey, Build<MadeBlock>>> blocks;
    std::optional<std::pair<RideWorld, Build<ReadyWorldMesh>>> backdrop;
    std::optional<std::pair<RiderKey, Build<MadeRider>>> rider;

    // Queues `make` on the pool: the result is made only while the build is still wanted, and
    // given the light detail's work when that detail is known by the time it is made.
    template <typename T, typename Make>
    Build<T> start(Make make, bool far = false)
    {
        Build<T> build;
        build.far = far;
        auto promise = std::make_shared<std::promise<T>>();
        build.result = promise->get_future();
        pool.start([this, promise, far, wanted = build.wanted, make = std::move(make)]() mutable {
            if (!wanted->load())
                return; // dropped before it started: whoever waits gets nothing
            try {
                T made = make();
                // Handed over under the lock, so that setLightDetail finds it made either
                // with the light detail's work or without it, never in between.
                for (bool lightened = false;;) {
                    if (!lightened && light.load()) {
                        lighten(made, far);
                        lightened = true;
                    }
                    std::lock_guard lock(mutex);
                    if (lightened || !light.load()) {
                        promise->set_value(std::move(made));
                        break;
                    }
                }
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        return build;
    }

    // Gives a build that was made without the light detail's work that work, on the pool.
    template <typename T>
    void lightenMade(Build<T> &build)
    {
        if (!build.result.valid() || build.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return; // handed over, or still being made (it then looks at the detail itself)
        auto made = std::make_shared<std::future<T>>(std::move(build.result));
        build = start<T>([made] { return made->get(); }, build.far);
    }

    // A build handed over is waited for: it stays wanted.
    template <typename T>
    static void drop(const Build<T> &build)
    {
        if (build.result.valid())
            build.wanted->store(false);
    }

    // The made value; none when making it failed or was dropped.
    template <typename T>
    static std::optional<T> wait(std::future<T> result)
    {
        if (!result.valid())
            return std::nullopt;
        try {
            return result.get();
        } catch (...) {
            return std::nullopt;
        }
    }
};

MeshPrefetch::MeshPrefetch() : m_state(std::make_unique<State>())
{
    // A few threads at a low priority: they make meshes while the window is built and later
    // beside a software rasteriser's threads, which must not wait for them.
    m_state->pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 3));
    m_state->pool.setThreadPriority(QThread::LowPriority);
    m_state->pool.setObjectName(QStringLiteral("scene meshes"));
}

MeshPrefetch::~MeshPrefetch()
{
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto &[key, build] : m_state->blocks)
            State::drop(build);
        if (m_state->backdrop)
            State::drop(m_state->backdrop->second);
        if (m_state->rider)
            State::drop(m_state->rider->second);
    }
    m_state->pool.clear();
    m_state->pool.waitForDone();
}

void MeshPrefetch::requestBlocks(const RideWorld &world, int block, bool ground, const BlockBuilder &builder)
{
    if (!builder)
        return;
    const int first = block - blocksBehind, last = block + blocksAhead + 1;
    std::lock_guard lock(m_state->mutex);
    auto &blocks = m_state->blocks;
    const auto outside = [&](const auto &entry) {
        const BlockKey &key = entry.first;
        return key.index < first || key.index > last || key.ground != ground || !sameWorld(key.world, world);
    };
    for (const auto &entry : blocks)
        if (outside(entry))
            State::drop(entry.second);
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), outside), blocks.end());
    for (int index = first; index <= last; ++index) {
        if (std::any_of(blocks.begin(), blocks.end(), [&](const auto &e) { return e.first.index == index; }))
            continue;
        auto make = [world, index, ground, builder] {
            BlockMesh mesh = builder(world, index, ground);
            return MadeBlock{ReadyWorldMesh{std::move(mesh.vertices), mesh.casterStart, false, {}}, std::nullopt};
        };
        blocks.emplace_back(BlockKey{world, index, ground}, m_state->start<MadeBlock>(make, index >= block + firstFarBlock));
    }
}

void MeshPrefetch::requestBackdrop(const RideWorld &world, const BackdropBuilder &builder)
{
    if (!builder)
        return;
    std::lock_guard lock(m_state->mutex);
    auto &backdrop = m_state->backdrop;
    if (backdrop && sameWorld(backdrop->first, world))
        return;
    if (backdrop)
        State::drop(backdrop->second);
    backdrop.emplace(world, m_state->start<ReadyWorldMesh>([world, builder] { return ReadyWorldMesh{builder(world), 0, false, {}}; }));
}

void MeshPrefetch::requestRider(const RiderKit &kit, const RiderBody &body, bool bikeOnly)
{
    std::lock_guard lock(m_state->mutex);
    auto &rider = m_state->rider;
    if (rider && rider->first.is(kit, body, bikeOnly))
        return;
    if (rider)
        State::drop(rider->second);
    rider.emplace(RiderKey{kit, body, bikeOnly}, m_state->start<MadeRider>([kit, body, bikeOnly] {
        return MadeRider{bikeOnly ? SceneRiders::bikeMesh(kit, body) : SceneRiders::riderMesh(kit, body), std::nullopt};
    }));
}

void MeshPrefetch::setLightDetail(bool light)
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->light.exchange(light) == light || !light)
        return;
    for (auto &[key, build] : m_state->blocks)
        m_state->lightenMade(build);
    if (m_state->backdrop)
        m_state->lightenMade(m_state->backdrop->second);
    if (m_state->rider)
        m_state->lightenMade(m_state->rider->second);
}

std::optional<MadeBlock> MeshPrefetch::takeBlock(const RideWorld &world, int index, bool ground)
{
    std::future<MadeBlock> result;
    {
        std::lock_guard lock(m_state->mutex);
        auto &blocks = m_state->blocks;
        const auto it = std::find_if(blocks.begin(), blocks.end(), [&](const auto &e) { return e.first.is(world, index, ground); });
        if (it != blocks.end())
            result = std::move(it->second.result);
    }
    return State::wait(std::move(result));
}

std::optional<ReadyWorldMesh> MeshPrefetch::takeBackdrop(const RideWorld &world)
{
    std::future<ReadyWorldMesh> result;
    {
        std::lock_guard lock(m_state->mutex);
        auto &backdrop = m_state->backdrop;
        if (backdrop && sameWorld(backdrop->first, world))
            result = std::move(backdrop->second.result);
    }
    return State::wait(std::move(result));
}

std::optional<MadeRider> MeshPrefetch::takeRider(const RiderKit &kit, const RiderBody &body, bool bikeOnly)
{
    std::future<MadeRider> result;
    {
        std::lock_guard lock(m_state->mutex);
        auto &rider = m_state->rider;
        if (rider && rider->first.is(kit, body, bikeOnly))
            result = std::move(rider->second.result);
    }
    return State::wait(std::move(result));
}

} // namespace pm
