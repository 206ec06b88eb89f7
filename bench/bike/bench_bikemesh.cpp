// Building a whole bike mesh (frame, lettering, wheels, chain and cassette) for one kit.
#include "bike/BikeMesh.h"

#include <benchmark/benchmark.h>

using namespace pm;

namespace {

RiderKit kitOf(ClubBike f, bool designed)
{
    RiderKit k;
    k.clubBike = f;
    if (designed)
        k.design = RiderKit::Design{{QStringLiteral("framePattern"), QStringLiteral("Stripes")},
                                    {QStringLiteral("frameName"), QStringLiteral("ZEPHYR")},
                                    {QStringLiteral("frameLogo"), QStringLiteral("Peak")},
                                    {QStringLiteral("groupset"), QStringLiteral("SRAM RED AXS")},
                                    {QStringLiteral("spokes"), QStringLiteral("Classic 32")}};
    return k;
}

void BM_BikeMesh(benchmark::State &state)
{
    const RiderKit kit = kitOf(ClubBike(ClubBike::Case(state.range(0))), state.range(1) != 0);
    std::size_t vertices = 0;
    for (auto _ : state) {
        WorldMesh m = BikeMesh::buildBike(kit);
        vertices = m.size();
        benchmark::DoNotOptimize(m.vertices.data());
    }
    state.counters["vertices"] = double(vertices);
}

} // namespace

BENCHMARK(BM_BikeMesh)->ArgsProduct({{0, 4, 7, 11, 12}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
