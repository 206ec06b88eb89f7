// One minute of the scripted riding sequence rendered through the bike-sound mixer as the output
// renders it: one frame taken per 10 ms callback, samples written to a fixed stereo buffer.
// Reported as a multiple of real time (x_realtime); the goal is at least 200 × on one core.
#include "BikeSoundScript.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace pm::sound;

namespace {

void BM_RidingMinute(benchmark::State &state)
{
    const script::Script ride = script::ridingMinute(HubVoice(state.range(0)));
    constexpr int seconds = 60;
    constexpr int callbacks = seconds * 48000 / script::callbackFrames;
    std::array<float, 2 * script::callbackFrames> buffer{};
    for (auto _ : state) {
        BikeSound sound;
        for (int c = 0; c < callbacks; ++c) {
            sound.update(script::frameAt(ride, double(c) * script::callbackFrames / 48000));
            for (int i = 0; i < script::callbackFrames; ++i) {
                const auto [l, r] = sound.next();
                buffer[std::size_t(2 * i)] = l;
                buffer[std::size_t(2 * i + 1)] = r;
            }
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
        }
    }
    // Rendered seconds per second of processor time: the multiple of real time.
    state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()) * seconds, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_RidingMinute)->Arg(int(HubVoice::stock))->Arg(int(HubVoice::hope))->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
