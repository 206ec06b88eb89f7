// Building a whole bike mesh (frame, lettering, wheels, chain and cassette) for one kit.
#include "bike/BikeMesh.h"
#include "bike/BikeRunningGear.h"

#include <benchmark/benchmark.h>

using namespace pm;

namespace {

// With designed false the kit keeps the design it was constructed with. With true it is replaced
// as a whole by five string keys, which puts the pattern, name, logo, groupset and spoke choices
// into the measured build.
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
    // The first argument is cast straight to the enum, so the values registered below have to be
    // real cases of ClubBike.
    const RiderKit kit = kitOf(ClubBike(ClubBike::Case(state.range(0))), state.range(1) != 0);
    std::size_t vertices = 0;
    for (auto _ : state) {
        // The mesh is made and destroyed inside the loop, so its memory allocation is part of the
        // measured time.
        WorldMesh m = BikeMesh::buildBike(kit);
        vertices = m.size();
        benchmark::DoNotOptimize(m.vertices.data());
    }
    state.counters["vertices"] = double(vertices);
}

// Both wheels with their graphics and brakes: 0 default (disc brakes, frame swoosh), 1 catalogue
// rim and tyre with lettering and 180 mm rotors, 2 deep wheels with the wheel logo and V-brakes,
// 3 twin rings and a side-pull caliper.
void BM_Wheels(benchmark::State &state)
{
    RiderKit kit = kitOf(ClubBike::terraRace, false);
    kit.factoryWheels = false;
    // Replaces the whole design instead of merging into it, so the keys passed in one call are the
    // only ones the kit ends up with.
    auto set = [&kit](std::initializer_list<std::pair<const char *, const char *>> keys) {
        RiderKit::Design d;
        for (const auto &[k, v] : keys)
            d.insert(QString::fromUtf8(k), QString::fromUtf8(v));
        kit.design = d;
    };
    switch (state.range(0)) {
    case 1:
        set({{"rearWheel", "Zipp 404"}, {"frontWheel", "Zipp 404"}, {"tyres", "Continental GP 5000"}, {"brakes", "Disc 180"}});
        break;
    case 2:
        kit.wheels = RiderKit::Wheels::deep;
        set({{"brakes", "V-brake"}});
        break;
    case 3:
        set({{"rimGraphics", "Twin rings"}, {"rimName", "ANNA"}, {"brakes", "Rim caliper"}});
        break;
    default:
        break;
    }
    std::size_t vertices = 0;
    for (auto _ : state) {
        WorldMesh m;
        // Reserved up front so that growing the vertex array costs nothing extra up to 40,000
        // vertices; the reservation itself is timed.
        m.vertices.reserve(40000);
        // The joint is state on the mesh, so it is set before the wheel it belongs to: 6 for the
        // call with true, 7 for the call with false.
        m.joint = 6;
        BikeRunningGear::addWheel(m, kit, true);
        m.joint = 7;
        BikeRunningGear::addWheel(m, kit, false);
        vertices = m.size();
        benchmark::DoNotOptimize(m.vertices.data());
    }
    state.counters["vertices"] = double(vertices);
}

} // namespace

// Runs 0, 1, 2 and 3; 0 has no case of its own and falls to the default branch.
BENCHMARK(BM_Wheels)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
// The product of the two lists gives ten runs, each of the five bikes plain and designed.
BENCHMARK(BM_BikeMesh)->ArgsProduct({{0, 4, 7, 11, 12}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
