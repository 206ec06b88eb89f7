/*
 * Measures what the heads-up display costs per update during a structured workout. A ride is first
 * simulated up to a chosen second, outside the timed loop, and then stays unchanged. One benchmark
 * refreshes the model from that ride and a ghost and then derives the graph timeline from the
 * model; the other computes the timeline alone, directly from the ride.
 */
#include "hud/HudModel.h"
#include "hud/WorkoutGraph.h"
#include "library/LapGhost.h"
#include "ride/Ride.h"

#include <benchmark/benchmark.h>

using namespace pm;
using namespace pm::hud;

namespace {

// A 30-block workout, `seconds` into it, with every second recorded.
Ride workoutRide(int seconds)
{
    Workout w;
    w.name = QStringLiteral("Thirty");
    // Blocks alternate between 110 and 60, starting at 110. Thirty blocks of 120 make 3,600
    // seconds, so a ride 3,500 seconds in is still in the last block.
    for (int i = 0; i < 30; ++i)
        w.blocks.append(Interval::make(QStringLiteral("Block %1").arg(i + 1), 120, i % 2 ? 60 : 110));
    Ride ride = Ride::make(Rider{}, RideWorld(RideWorld::Kind::alpine), 0, RideInput::demo, Mode::workout, w, 7);
    // Ten steps of 0.1 s make one second, so 3,500 seconds take 35,000 calls.
    for (int s = 0; s < seconds * 10; ++s)
        ride.advance({}, false, false, 0.1, 0);
    return ride;
}

LapGhost steadyGhost()
{
    std::vector<LapGhost::Mark> marks;
    // The first value climbs by 4 while the second climbs by 40, a constant ratio of 10, up to
    // 2,400 and 24,000: 601 marks in all.
    for (int d = 0; d <= 24000; d += 40)
        marks.push_back({d / 10.0, double(d), 90, 0});
    // The result is dereferenced without a test, so the marks above have to pass validation.
    return *LapGhost::validated(std::move(marks));
}

// What the cards compute on each announced change: every card value, and the workout graph's
// timeline at the card's width (510 − 30 − 40 columns).
void BM_HudTick(benchmark::State &state)
{
    const Ride ride = workoutRide(int(state.range(0)));
    const LapGhost ghost = steadyGhost();
    HudModel model;
    WorkoutGraph::Timeline timeline;
    const auto scale = WorkoutGraph::Scale(state.range(1));
    for (auto _ : state) {
        // The session holds only a pointer to the ghost, which therefore has to outlive the loop.
        // The update comes first because the timeline below reads the ride through the model.
        model.update(ride, HudSession{.ghost = &ghost});
        WorkoutGraph::timeline(model.ride(), scale, 440, timeline);
        benchmark::DoNotOptimize(timeline.ceiling);
    }
}
BENCHMARK(BM_HudTick)
    ->ArgNames({"seconds", "scale"})
    ->Args({600, int(WorkoutGraph::Scale::all)})
    ->Args({3500, int(WorkoutGraph::Scale::all)})
    ->Args({3500, int(WorkoutGraph::Scale::five)})
    ->Unit(benchmark::kMicrosecond);

// The timeline alone, for a long ride.
void BM_WorkoutTimeline(benchmark::State &state)
{
    const Ride ride = workoutRide(3500);
    WorkoutGraph::Timeline timeline;
    for (auto _ : state) {
        WorkoutGraph::timeline(ride, WorkoutGraph::Scale::all, 440, timeline);
        benchmark::DoNotOptimize(timeline.trace.data());
    }
}
BENCHMARK(BM_WorkoutTimeline)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
