#include "scene/Landscape.h"
#include "scene/TrafficCarMesh.h"

#include <benchmark/benchmark.h>

using namespace pm;

#include "ride/RideWorld.h"

// One 100 m block of a world (block 4: with the finish gantry). The first build of a world also
// samples its course path, so the world is warmed up before timing.
static void BM_WorldBlock(benchmark::State &state)
{
    const RideWorld world = RideWorld::allCases().at(int(state.range(0)));
    state.SetLabel(world.rawValue().toStdString());
    benchmark::DoNotOptimize(Landscape::buildBlock(0, world));
    std::int64_t block = 0;
    for (auto _ : state) {
        WorldBlock b = Landscape::buildBlock(block, world);
        benchmark::DoNotOptimize(b.mesh.vertices.data());
        block = (block + 1) % 8;
    }
}
BENCHMARK(BM_WorldBlock)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The backdrop of a world, built once per world change.
static void BM_Backdrop(benchmark::State &state)
{
    const RideWorld world = RideWorld::allCases().at(int(state.range(0)));
    state.SetLabel(world.rawValue().toStdString());
    for (auto _ : state) {
        WorldMesh m = Landscape::backdrop(world);
        benchmark::DoNotOptimize(m.vertices.data());
    }
}
BENCHMARK(BM_Backdrop)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// One complete traffic car mesh of each body kind.
static void BM_TrafficCar(benchmark::State &state)
{
    TrafficCar car;
    car.body = *TrafficCar::bodyFromRaw(int(state.range(0)));
    const TrafficCarMesh builder(car);
    for (auto _ : state) {
        WorldMesh m = builder.mesh();
        benchmark::DoNotOptimize(m.vertices.data());
    }
}
BENCHMARK(BM_TrafficCar)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The props a coast block places most often.
static void BM_Props(benchmark::State &state)
{
    RoadFrame road;
    road.tangent = {0, 0, -1};
    road.right = {1, 0, 0};
    for (auto _ : state) {
        WorldMesh m;
        LandscapeRandom r{117};
        Landscape::addGantry(m, true, road);
        Landscape::addLighthouseIsland(m, r, {0, 0, 0});
        for (int i = 0; i < 20; ++i)
            Landscape::addBroadleafTree(m, r, {float(i), 0, 0}, 10);
        benchmark::DoNotOptimize(m.vertices.data());
    }
}
BENCHMARK(BM_Props)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
