// Importing a 100 km GPX track of 50,000 points end to end (file checks, read, parse, route line,
// heights, samples, route rules), side by side with gpsbabel reading the same file.
#include "reallife/GPXTrackLoading.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

using namespace pm;

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A winding 100 km ride of 50,000 points, 2 m apart, with a height on every point.
QString hundredKilometres()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("century.gpx"));
        QByteArray gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                         "<trk><name>Century</name><trkseg>\n";
        const double metre = 1 / 6371008.8 * 180 / M_PI;
        double lat = 47.0, lon = 8.0, heading = 0;
        for (int i = 0; i < 50000; ++i) {
            heading += 0.002 * std::sin(i / 700.0);
            lat += 2 * metre * std::cos(heading);
            lon += 2 * metre * std::sin(heading) / std::cos(lat * M_PI / 180);
            const double ele = 450 + 120 * std::sin(i / 4000.0) + 8 * std::sin(i / 90.0);
            gpx += "<trkpt lat=\"" + QByteArray::number(lat, 'f', 7) + "\" lon=\"" + QByteArray::number(lon, 'f', 7)
                + "\"><ele>" + QByteArray::number(ele, 'f', 1) + "</ele><time>2024-06-01T10:00:00Z</time></trkpt>\n";
        }
        gpx += "</trkseg></trk>\n</gpx>\n";
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(gpx) != gpx.size())
            qFatal("cannot write the benchmark file");
        return file;
    }();
    return path;
}

void BM_ImportGPX(benchmark::State &state)
{
    const QUrl url = QUrl::fromLocalFile(hundredKilometres());
    for (auto _ : state) {
        auto track = loadGPXTrack(url, false);
        benchmark::DoNotOptimize(track);
    }
    auto track = loadGPXTrack(url, false);
    state.counters["km"] = track->length() / 1000;
    state.counters["samples"] = double(track->samples().size());
}

void BM_GpsbabelRead(benchmark::State &state)
{
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty()) {
        state.SkipWithError("gpsbabel is not installed");
        return;
    }
    const QString file = hundredKilometres();
    for (auto _ : state) {
        QProcess p;
        p.start(gpsbabel, {QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), file,
                           QStringLiteral("-o"), QStringLiteral("gpx"), QStringLiteral("-F"), QStringLiteral("/dev/null")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("gpsbabel failed");
            return;
        }
    }
}

BENCHMARK(BM_ImportGPX)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpsbabelRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
