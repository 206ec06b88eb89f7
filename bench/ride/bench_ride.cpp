// One hour of riding stepped at 60 ticks per second, reported per tick. The ride loop has
// 16.7 ms per tick; the step must stay far below 1 % of that.
#include "ride/Ride.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace pm;

namespace {

constexpr int ticksPerHour = 60 * 60 * 60;

void hourOfRide(benchmark::State &state, Mode mode, RideInput input)
{
    Rider rider = Rider::makeDefault();
    rider.trafficEnabled = true;
    const RideWorld world(RideWorld::Kind::alpine);
    world.grade(0); // build the course once, outside the timing
    for (auto _ : state) {
        Ride ride = Ride::make(rider, world, 0, input, mode, Workout::steadyEndurance(), 7);
        for (int i = 0; i < ticksPerHour; ++i) {
            const RideReading reading{input == RideInput::bluetooth ? std::optional<std::int64_t>(200 + (i / 60) % 90)
                                                                    : std::nullopt,
                                      88, 140};
            ride.advance(reading, false, true, 1.0 / 60, 0);
        }
        benchmark::DoNotOptimize(ride.distance);
    }
    state.SetItemsProcessed(state.iterations() * ticksPerHour);
    state.counters["s_per_tick"] =
        benchmark::Counter(double(state.iterations()) * ticksPerHour, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FreeRideBluetooth(benchmark::State &state) { hourOfRide(state, Mode::free, RideInput::bluetooth); }
void BM_DemoRide(benchmark::State &state) { hourOfRide(state, Mode::free, RideInput::demo); }

} // namespace

BENCHMARK(BM_FreeRideBluetooth)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DemoRide)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
