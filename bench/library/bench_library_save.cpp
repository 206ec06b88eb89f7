// A library save in an empty folder and in one that holds 10,000 other files (the sample logs and
// FIT files of 5,000 rides): a save reads nothing of the folder, so the two cost the same.
#include "library/Library.h"

#include "ride/RideWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace pm;

namespace {

Library manyRides()
{
    Library library = Library::makeDefault();
    // Takes the first rider of the default library, which therefore must not be without riders.
    const QUuid rider = library.riders[0].id;
    for (int i = 0; i < 1000; ++i) {
        RideSummary s;
        s.id = QUuid::createUuid();
        s.date = 700000000 + i * 86400.0 / 3;
        s.riderID = rider;
        s.title = "Free ride";
        s.mode = "Free ride";
        s.input = "Bluetooth";
        s.duration = 1800 + i % 3600;
        s.distance = 15000 + i % 20000;
        s.average = 150 + i % 150;
        s.peak = 400 + i % 400;
        s.kilojoules = s.duration * s.average / 1000;
        s.course = RideWorld(RideWorld::Kind::dunes);
        // Dates rise by eight hours per ride, so prepending keeps the newest ride first.
        library.history.prepend(s);
    }
    return library;
}

void saveBesideFiles(benchmark::State &state)
{
    // The rides and the neighbouring files are made before the loop, so only the saves are timed.
    const Library library = manyRides();
    QTemporaryDir dir;
    const int others = int(state.range(0));
    for (int i = 0; i < others; ++i) {
        // A random name per file avoids collisions, and the endings alternate, starting with .csv.
        // The files stay empty.
        QFile file(QDir(dir.path()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                             + (i % 2 ? QStringLiteral(".fit") : QStringLiteral(".csv"))));
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the files beside the library could not be made");
            return;
        }
    }
    // Saves once untimed, so that each measured save meets an existing library instead of the
    // first one creating it.
    library.save(dir.path());
    for (auto _ : state)
        library.save(dir.path());
    state.counters["files beside"] = others;
}

} // namespace

// The run with 0 is the baseline for the run with 10,000.
BENCHMARK(saveBesideFiles)->Arg(0)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The application object is created before any benchmark runs and lives until main returns,
    // which is why main is written out here.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
