// Building one scenery snapshot around the rider of a 4 km route through a made-up town served
// by a tile server on 127.0.0.1 (no request pacing): cold, with every tile fetched and decoded,
// and again from the tile caches, which is the meshing alone. The counters report what one
// snapshot holds.
#include "reallife/RealScenerySource.h"
#include "reallife/RealTrack.h"

#include "reallife/TownTiles.h"
#include "reallife/TrackFixtures.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace pm;

namespace {

towntiles::TownServer &server()
{
    static towntiles::TownServer s(trackfixture::flat(1001, 4));
    return s;
}

RealScenerySource unpacedSource()
{
    return RealScenerySource(server().hosts(), {}, [](double, const std::atomic<bool> *) {});
}

void report(benchmark::State &state, const std::optional<RealScenerySnapshot> &snapshot)
{
    if (!snapshot) {
        state.SkipWithError("no snapshot");
        return;
    }
    state.counters["vertices"] = double(snapshot->context.vertices.size());
    state.counters["shadowStart"] = double(snapshot->shadowStart);
    state.counters["buildings"] = double(snapshot->buildingCount);
    state.counters["mapRoads"] = double(snapshot->mapRoads.size());
}

void snapshotCold(benchmark::State &state)
{
    const auto &route = server().town.route();
    std::optional<RealScenerySnapshot> snapshot;
    int revision = 0;
    for (auto _ : state) {
        RealScenerySource source = unpacedSource();
        snapshot = source.build(*route, ++revision, 2000);
        benchmark::DoNotOptimize(snapshot);
    }
    report(state, snapshot);
}

void snapshotCached(benchmark::State &state)
{
    const auto &route = server().town.route();
    RealScenerySource source = unpacedSource();
    int revision = 0;
    std::optional<RealScenerySnapshot> snapshot = source.build(*route, ++revision, 2000);
    for (auto _ : state) {
        snapshot = source.build(*route, ++revision, 2000);
        benchmark::DoNotOptimize(snapshot);
    }
    report(state, snapshot);
}

BENCHMARK(snapshotCold)->Unit(benchmark::kMillisecond);
BENCHMARK(snapshotCached)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
