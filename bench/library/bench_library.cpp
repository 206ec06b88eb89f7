// Benchmarks of the ride library: FIT encoding of a 3-hour ride beside the FIT SDK's own encoder
// on the same data, and loading and saving a library of 5,000 rides, in its own folder and beside
// 10,000 other files.
#include "library/Library.h"
#include "library/fit/ActivityBuilder.h"

#include "ride/Rider.h"
#include "ride/RideWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

using namespace pm;

namespace {

// Sets the number of samples as well as the duration, the divisor of the averages and the reported
// record count, so these stay in step.
constexpr int rideSeconds = 10800;

struct Ride3h {
    RideSummary summary;
    QList<RidePoint> samples;
};

// Built on the first call and kept for the whole process, so both encoders work on identical data
// and neither is charged for making it.
const Ride3h &threeHourRide()
{
    static const Ride3h ride = [] {
        Ride3h r;
        double distance = 0;
        for (int s = 1; s <= rideSeconds; ++s) {
            RidePoint p;
            p.second = s;
            // 37 shares no factor with 120, so each stretch of 120 seconds passes once through
            // every value from 180 to 299. The mean is 239.5 and the highest value 299, which the
            // average and peak in the summary below match.
            p.watts = 180 + (s * 37) % 120;
            p.cadence = 80 + s % 15;
            p.heart = 120 + (s / 60) % 40;
            p.speed = 8.0 + std::sin(s / 90.0) * 2.0;
            // Samples are one second apart, so adding the speed adds the distance covered in that
            // second.
            distance += p.speed;
            p.distance = distance;
            p.grade = std::sin(s / 300.0) * 4.0;
            p.gear = 12;
            r.samples.append(p);
        }
        RideSummary &s = r.summary;
        // A fixed id, because the serial number handed to the SDK is taken from its first part.
        s.id = QUuid("{6F1C2D3E-4A5B-4C6D-8E7F-0123456789AB}");
        s.date = 757000000;
        s.riderID = QUuid::createUuid();
        s.title = "Free ride";
        s.input = "Bluetooth";
        s.duration = rideSeconds;
        s.distance = distance;
        s.ascent = 420;
        s.average = 239;
        s.peak = 299;
        // Agrees with the other fields: 10,800 s at 239 W is 2,581,200 J. Change the duration or
        // the average and this has to follow.
        s.kilojoules = 2581;
        return r;
    }();
    return ride;
}


void fitEncodePedalmoor(benchmark::State &state)
{
    const Ride3h &ride = threeHourRide();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto file = ActivityFIT::writeFITActivity(ride.summary, ride.samples, nullptr, QTimeZone::utc());
        // An encoder that returns no file shows up as 0 bytes in the report.
        bytes = file ? std::size_t(file->size()) : 0;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["records"] = rideSeconds;
    state.counters["bytes"] = double(bytes);
}

// Writes the ride with the values the SDK takes (scaled units) for the node script.
QString writeSdkInput(const QString &folder)
{
    const Ride3h &ride = threeHourRide();
    // The summary date counts seconds from the start of 2001. Adding 978307200 turns it into Unix
    // time, here 1735307200, and subtracting the offset turns that into FIT time. The date is
    // taken as the end of the ride, so the start lies 10,800 seconds earlier.
    const std::int64_t end = std::int64_t(std::floor(ride.summary.date + 978307200.0)) - ActivityFIT::fitEpochOffset;
    const std::int64_t start = end - rideSeconds;
    QJsonArray records;
    std::int64_t heartSum = 0, cadenceSum = 0, heartMax = 0, cadenceMax = 0;
    double speedMax = 0;
    for (const RidePoint &p : ride.samples) {
        // The fields have no names, so the script depends on this order: time, heart, cadence,
        // distance, speed, watts, grade. Heart and cadence are dereferenced untested, which holds
        // because every generated sample sets both. Distance and grade are rounded to hundredths
        // and speed to thousandths.
        records.append(QJsonArray{double(start + p.second), double(*p.heart), double(*p.cadence),
                                  std::round(p.distance * 100) / 100, std::round(p.speed * 1000) / 1000,
                                  double(p.watts), std::round(p.grade * 100) / 100});
        heartSum += *p.heart;
        cadenceSum += *p.cadence;
        heartMax = std::max(heartMax, *p.heart);
        cadenceMax = std::max(cadenceMax, *p.cadence);
        speedMax = std::max(speedMax, p.speed);
    }
    const RideSummary &s = ride.summary;
    // Adding half the divisor before the integer division rounds the average to the nearest whole
    // number instead of down. A mean heart rate of 138.4 gives 138, and 138.6 would give 139.
    const QJsonObject summary{
        {"serial", double(s.id.data1)}, {"start", double(start)}, {"end", double(end)},
        {"duration", double(s.duration)}, {"distance", std::round(s.distance * 100) / 100},
        {"avgSpeed", std::round(s.distance / s.duration * 1000) / 1000}, {"maxSpeed", std::round(speedMax * 1000) / 1000},
        {"avgHeart", double((heartSum + rideSeconds / 2) / rideSeconds)}, {"maxHeart", double(heartMax)},
        {"avgCadence", double((cadenceSum + rideSeconds / 2) / rideSeconds)}, {"maxCadence", double(cadenceMax)},
        {"average", double(s.average)}, {"peak", double(s.peak)}, {"ascent", std::round(s.ascent)},
        {"work", double(s.duration * s.average)},
    };
    const QString path = folder + "/ride.json";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QJsonDocument(QJsonObject{{"summary", summary}, {"records", records}}).toJson(QJsonDocument::Compact));
    return path;
}

// The SDK encodes inside node; node times its own runs and the benchmark reports that time.
void fitEncodeSdk(benchmark::State &state)
{
    // The folder and the input file in it are deleted when the function returns, so node has to be
    // finished by then.
    QTemporaryDir dir;
    const QString input = writeSdkInput(dir.path());
    for (auto _ : state) {
        QProcess node;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PM_NODE_MODULES", PM_NODE_MODULES_DIR);
        node.setProcessEnvironment(env);
        node.start("node", {PM_BENCH_SOURCE_DIR "/fitsdk_encode.mjs", input, "20"});
        // Waits up to five minutes. The wait also fails when node cannot be started, so a machine
        // without it reports an error instead of a time. The return is needed because a skipped
        // benchmark must leave its loop.
        if (!node.waitForFinished(300000) || node.exitCode() != 0) {
            state.SkipWithError(("node failed: " + node.readAllStandardError().toStdString()).c_str());
            return;
        }
        const QJsonObject answer = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
        // The script answers in nanoseconds and the library expects seconds. Starting the process
        // and parsing its answer are therefore left out of the reported time.
        state.SetIterationTime(answer["meanNs"].toDouble() / 1e9);
        state.counters["bytes"] = answer["bytes"].toDouble();
    }
    state.counters["records"] = rideSeconds;
}

// A library of 5,000 Bluetooth rides, every one with analytics (as after the backfill).
QByteArray libraryFile()
{
    Library library = Library::makeDefault();
    // The rides all belong to the first rider of the default library, so that library has to have
    // one.
    const QUuid rider = library.riders[0].id;
    const RideWorld worlds[] = {RideWorld(RideWorld::Kind::vuraz), RideWorld(RideWorld::Kind::dunes),
                                RideWorld(RideWorld::Kind::fjord), RideWorld(RideWorld::Kind::alpine)};
    for (int i = 0; i < 5000; ++i) {
        RideSummary s;
        s.id = QUuid::createUuid();
        // Three rides a day, eight hours apart. Together with the prepend below this leaves the
        // newest ride at the front of the history.
        s.date = 700000000 + i * 86400.0 / 3;
        s.riderID = rider;
        s.title = "Free ride";
        s.mode = "Free ride";
        s.input = "Bluetooth";
        s.duration = 1800 + i % 3600;
        s.distance = 15000 + i % 20000;
        s.ascent = 100 + i % 300;
        s.average = 150 + i % 150;
        s.peak = 400 + i % 400;
        // Derived from the two fields above, so both must be set first: 1800 s at 150 W gives 270
        // kJ.
        s.kilojoules = s.duration * s.average / 1000;
        s.course = worlds[i % 4];
        s.routeOffset = 0;
        RideAnalytics a;
        a.best5s = 500;
        a.best1min = 350;
        a.best5min = 280;
        a.best20min = 250;
        a.bestLap = 612.5;
        a.laps = 2;
        s.analytics = a;
        library.history.prepend(s);
    }
    return library.encode();
}

// One temporary folder shared by the load and save benchmarks, created on first use and removed
// when the process ends.
QTemporaryDir &libraryFolder()
{
    static QTemporaryDir dir;
    return dir;
}

void libraryLoad(benchmark::State &state)
{
    // Static because the benchmark library may call this function several times while it looks for
    // an iteration count; the 5,000 rides are then encoded only once.
    static const QByteArray bytes = libraryFile();
    const QString folder = libraryFolder().path();
    QFile f(Library::fileURL(folder));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Closed before the loop so that the buffered bytes are in the file when the first load reads
    // it.
    f.close();
    for (auto _ : state) {
        Library library = Library::load(folder);
        benchmark::DoNotOptimize(library.history.size());
    }
    state.counters["rides"] = 5000;
    state.counters["bytes"] = double(bytes.size());
}

void librarySave(benchmark::State &state)
{
    // The library is encoded and decoded once before timing, so what is saved has been through the
    // file format like a loaded one.
    const Library library = Library::decode(libraryFile());
    const QString folder = libraryFolder().path();
    for (auto _ : state)
        library.save(folder);
    state.counters["rides"] = 5000;
}

// The same save beside `range(0)` other files (the sample logs and FIT files of half as many
// rides): a save reads nothing of its folder, so the count does not change its cost.
void librarySaveBesideFiles(benchmark::State &state)
{
    const Library library = Library::decode(libraryFile());
    QTemporaryDir dir;
    const int others = int(state.range(0));
    for (int i = 0; i < others; ++i) {
        // Even numbers become .csv and odd ones .fit, so 10,000 files are 5,000 of each. The
        // random names keep them from colliding.
        QFile file(QDir(dir.path()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                             + (i % 2 ? QStringLiteral(".fit") : QStringLiteral(".csv"))));
        // Opening for writing is enough to create the file; it stays empty, since only its
        // presence in the folder matters here.
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the files beside the library could not be made");
            return;
        }
    }
    // An untimed first save, so that the timed ones find a library already in the folder.
    library.save(dir.path());
    for (auto _ : state)
        library.save(dir.path());
    state.counters["rides"] = 5000;
    state.counters["files beside"] = others;
}

} // namespace

BENCHMARK(fitEncodePedalmoor)->Unit(benchmark::kMillisecond);
// Manual time makes the report use the figure from node. One iteration is enough, since the
// averaging over runs happens inside the script.
BENCHMARK(fitEncodeSdk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(libraryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(librarySave)->Unit(benchmark::kMillisecond);
BENCHMARK(librarySaveBesideFiles)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

namespace {
// Keeps each benchmark's time as the console shows it (milliseconds): the median when the runs
// are repeated (--benchmark_repetitions), else the single run. The ratio line is built from these.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions the library also reports each repetition and further aggregates
            // such as the mean; only the median is kept from those.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            // The key is the bare function name, without suffixes such as the iteration count, so
            // main can look up fitEncodeSdk although it is registered with Iterations(1). Runs
            // with different arguments share a key, and the last one stays.
            if ((median || single) && !run.error_occurred && run.iterations > 0)
                milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        // Passes the runs on, so the usual console table still appears.
        ConsoleReporter::ReportRuns(runs);
    }

    // Gives 0 for a benchmark that was filtered out or failed, which main takes as no result.
    double time(const std::string &name) const
    {
        const auto it = milliseconds.find(name);
        return it == milliseconds.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> milliseconds;
};
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the benchmark functions exactly; after a rename the lookup gives 0 and
    // the ratio line disappears.
    const double ours = reporter.time("fitEncodePedalmoor"), sdk = reporter.time("fitEncodeSdk");
    // Both times are needed, which also rules out a division by zero. With 10 ms for pedalmoor and
    // 50 ms for the SDK the line shows 5.0, so a value above 1 means pedalmoor is faster.
    if (ours > 0 && sdk > 0)
        std::printf("FIT encoding of %d records: FIT SDK / pedalmoor = %.1f (pedalmoor %.2f ms, SDK %.2f ms)\n",
                    rideSeconds, sdk / ours, ours, sdk);
    benchmark::Shutdown();
    return 0;
}
