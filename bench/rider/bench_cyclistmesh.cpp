// Building the whole rider-on-bike mesh (bike with cockpit and accessories, then the figure) for
// one kit and body: what the scene pays once per rider whenever a kit or body changes.
#include "kit/RiderKit.h"
#include "rider/Cyclist.h"
#include "geometry/WorldMesh.h"

#include <benchmark/benchmark.h>

using namespace pm;

namespace {

// Variant 1 dresses the bike with frame, cockpit and bottle choices, and variant 2 fits flat bars,
// bag, guards, lights and long sleeves. For any other number, such as the 0 registered below, both
// branches are skipped and the kit keeps its default design.
RiderKit kitOf(ClubBike f, int variant)
{
    RiderKit k;
    k.clubBike = f;
    if (variant == 1)
        k.design = RiderKit::Design{{QStringLiteral("framePattern"), QStringLiteral("Stripes")},
                                    {QStringLiteral("frameName"), QStringLiteral("ZEPHYR")},
                                    {QStringLiteral("groupset"), QStringLiteral("SRAM RED AXS")},
                                    {QStringLiteral("bars"), QStringLiteral("Aero")},
                                    {QStringLiteral("tape"), QStringLiteral("Chevron")},
                                    {QStringLiteral("computer"), QStringLiteral("Garmin Edge")},
                                    {QStringLiteral("bottles"), QStringLiteral("Double")}};
    else if (variant == 2)
        k.design = RiderKit::Design{{QStringLiteral("bars"), QStringLiteral("Flat")},
                                    {QStringLiteral("bag"), QStringLiteral("Panniers")},
                                    {QStringLiteral("guards"), QStringLiteral("Full")},
                                    {QStringLiteral("lights"), QStringLiteral("Front and rear")},
                                    {QStringLiteral("sleeveLength"), QStringLiteral("Long")}};
    return k;
}

void BM_CyclistMesh(benchmark::State &state)
{
    // The first argument is cast unchecked to a ClubBike case, so the numbers registered below
    // must be valid case values. Kit and body are made before the loop to keep their cost out of
    // the timing.
    const RiderKit kit = kitOf(ClubBike(ClubBike::Case(state.range(0))), int(state.range(1)));
    const RiderBody body = RiderBody::make(183, 78, 16);
    std::size_t vertices = 0;
    for (auto _ : state) {
        // The mesh is created and destroyed within each pass, so its memory handling is timed too.
        WorldMesh m = Cyclist::buildMesh(kit, body);
        vertices = m.size();
        benchmark::DoNotOptimize(m.vertices.data());
    }
    state.counters["vertices"] = double(vertices);
}

void BM_BikeAlone(benchmark::State &state)
{
    // Same kit arguments as BM_CyclistMesh, but the build below takes the standard body.
    const RiderKit kit = kitOf(ClubBike(ClubBike::Case(state.range(0))), int(state.range(1)));
    std::size_t vertices = 0;
    for (auto _ : state) {
        WorldMesh m = Cyclist::buildBikeMesh(kit, RiderBody::standard());
        vertices = m.size();
        benchmark::DoNotOptimize(m.vertices.data());
    }
    state.counters["vertices"] = double(vertices);
}

} // namespace

// Every bike is paired with every variant, giving 6 x 3 = 18 runs; {7, 2} is case 7 with the
// panniers kit.
BENCHMARK(BM_CyclistMesh)->ArgsProduct({{0, 4, 7, 11, 12, 13}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
// These 9 pairs also occur above, so each has a full-mesh counterpart.
BENCHMARK(BM_BikeAlone)->ArgsProduct({{0, 7, 13}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
