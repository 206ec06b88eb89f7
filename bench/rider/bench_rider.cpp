#include "rider/Cyclist.h"
#include "rider/RiderMesh.h"

#include <benchmark/benchmark.h>

using namespace pm;

namespace {

// The whole figure: torso, head, then per side leg, foot, arm and hand, appended (as on a bike)
// to a mesh whose storage is already reserved.
void buildFigure(const RiderKit &kit, const RiderBody &body, WorldMesh &mesh)
{
    mesh.vertices.reserve(120000);
    RiderMesh(kit, body).build(mesh);
}

void BM_BuildRiderFigure(benchmark::State &state)
{
    RiderKit kit;
    kit.design = RiderKit::Design{{QStringLiteral("collarStyle"), QStringLiteral("High")},
                                  {QStringLiteral("sleeveLength"), QStringLiteral("Long")},
                                  {QStringLiteral("jerseyColor"), QStringLiteral("#336699")}};
    const RiderBody body = RiderBody::make(183, 78, 16);
    std::size_t vertices = 0;
    for (auto _ : state) {
        WorldMesh mesh;
        buildFigure(kit, body, mesh);
        vertices = mesh.size();
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_BuildRiderFigure)->Unit(benchmark::kMicrosecond);

// The head alone: shell, face, hair, eyewear and helmet, with a busy face.
void BM_BuildRiderHead(benchmark::State &state)
{
    RiderKit kit;
    kit.design = RiderKit::Design{{QStringLiteral("expression"), QStringLiteral("Grin")},
                                  {QStringLiteral("beard"), QStringLiteral("Full")},
                                  {QStringLiteral("freckles"), QStringLiteral("Dense")},
                                  {QStringLiteral("glasses"), QStringLiteral("Round")},
                                  {QStringLiteral("hair"), QStringLiteral("Curls")}};
    const RiderMesh rider(kit, RiderBody::make(183, 78, 16));
    std::size_t vertices = 0;
    for (auto _ : state) {
        WorldMesh mesh;
        rider.addHead(mesh);
        vertices = mesh.size();
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_BuildRiderHead)->Unit(benchmark::kMicrosecond);

// One frame's pose for 30 riders on a chain-driven frame.
void BM_Pose30Riders(benchmark::State &state)
{
    Cyclist::PoseInput in;
    in.spin = 1;
    in.effort = 0.8f;
    in.body = RiderBody::make(183, 78, 16);
    float phase = 0;
    for (auto _ : state) {
        for (int r = 0; r < 30; ++r) {
            in.phase = phase + float(r) * 0.37f;
            in.wheelAngle = in.phase * 2.7f;
            in.time = phase;
            auto m = Cyclist::pose(in);
            benchmark::DoNotOptimize(m.data());
        }
        phase += 0.1f;
    }
}
BENCHMARK(BM_Pose30Riders)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
