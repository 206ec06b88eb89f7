// Building the whole career of a rider from a long history.
#include "career/LocalStanding.h"
#include "career/Progression.h"
#include "ride/RideSummary.h"
#include "ride/Rider.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace pm;

namespace {

// The inputs of one career build kept together; now is on the same scale of seconds as the dates
// of the rides.
struct History {
    Rider rider;
    QList<RideSummary> rides;
    double now = 0;
};

// About 14 years of riding: one ride on most days, some workouts and tests, a few duplicates.
History makeHistory(int count)
{
    // The fixed seed repeats the same draws in each run, while the ids are still random. An added
    // or removed draw shifts the values after it.
    QRandomGenerator rng(5000);
    History h;
    h.rider.id = QUuid::createUuid();
    h.rider.name = QStringLiteral("Bench");
    const double start = 400'000'000; // 2013
    double date = start;
    for (int i = 0; i < count; ++i) {
        // Steps of 6 to 45 whole hours, 25.5 on average, so 5,000 rides span about 127,500 hours
        // or 14.5 years, in ascending order.
        date += 3600.0 * (6 + rng.bounded(40));
        RideSummary s;
        // Rides 97, 194 and so on repeat the id of the ride before them, with their own date and
        // values; 5,000 rides hold 51 such repeats. The test for i > 0 keeps last() off the empty
        // list.
        s.id = (i % 97 == 0 && i > 0) ? h.rides.last().id : QUuid::createUuid();
        s.date = date;
        s.riderID = h.rider.id;
        s.duration = 600 + rng.bounded(7200);
        s.distance = rng.bounded(80000);
        s.ascent = rng.bounded(1200);
        s.average = 180;
        s.peak = 300 + rng.bounded(900);
        s.kilojoules = 400;
        s.input = QStringLiteral("Bluetooth");
        switch (rng.bounded(4)) {
        case 0: s.mode = QStringLiteral("Free ride"); break;
        case 1:
            s.mode = QStringLiteral("ERG workout");
            s.workoutCompleted = rng.bounded(2) == 0;
            s.title = QStringLiteral("My intervals");
            break;
        case 2: s.mode = QStringLiteral("Ramp test"); s.ftp = 200 + rng.bounded(100); break;
        default: s.title = QStringLiteral("Steady endurance"); break;
        }
        s.trafficReports = rng.bounded(5);
        h.rides << s;
    }
    // One hour after the last ride, so that no ride lies in the future.
    h.now = date + 3600;
    return h;
}

// The history is made once outside the loop, and each iteration builds the career again from all
// of it. The named zone keeps the result independent of the machine's setting.
void BM_BuildCareer(benchmark::State &state)
{
    const History h = makeHistory(int(state.range(0)));
    const QTimeZone zone("Europe/Berlin");
    for (auto _ : state) {
        Progression p = Progression::build(h.rider, h.rides, h.now, zone);
        benchmark::DoNotOptimize(p.xp);
    }
    // Lets the report show rides per second next to the time per build.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildCareer)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same build with the zone of the machine, so its time can differ from one computer to
// another.
void BM_BuildCareerSystemZone(benchmark::State &state)
{
    const History h = makeHistory(int(state.range(0)));
    const QTimeZone zone = QTimeZone::systemTimeZone();
    for (auto _ : state) {
        Progression p = Progression::build(h.rider, h.rides, h.now, zone);
        benchmark::DoNotOptimize(p.xp);
    }
}
BENCHMARK(BM_BuildCareerSystemZone)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
