// Importing GPX tracks end to end (file checks, read, parse, route line, heights, samples, route
// rules), side by side with gpsbabel reading the same files, on a 100 km ride of 50,000 points
// and on a file of the largest size the import takes (32 MiB, a device export with extensions).
//
// gpsbabel runs as a process and reads its input only (no output format): its time per file is
// the processor time of the process less that of reading a two-point file, measured in the same
// run, so process start and exit are left out; compare it with the import's CPU column. The import's peak memory is measured in a child process of this
// program (the rise of its peak resident set over the import), next to the file's size.
#include "reallife/GPXReader.h"
#include "reallife/GPXTrackLoading.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace pm;

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

void writeFile(const QString &file, const QByteArray &bytes)
{
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write the benchmark file");
}

// A winding ride of points 2 m apart with a height on every point; `point` writes one point
// element. Points are added while the file stays within `maxBytes` and `maxPoints`.
template <typename Point>
QByteArray winding(int maxPoints, qsizetype maxBytes, const QByteArray &rootAttributes, Point point)
{
    QByteArray gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\""
        + rootAttributes + ">\n<trk><name>Century</name><trkseg>\n";
    const QByteArray tail = "</trkseg></trk>\n</gpx>\n";
    gpx.reserve(maxBytes);
    const double metre = 1 / 6371008.8 * 180 / M_PI;
    double lat = 47.0, lon = 8.0, heading = 0;
    for (int i = 0; i < maxPoints; ++i) {
        heading += 0.002 * std::sin(i / 700.0);
        lat += 2 * metre * std::cos(heading);
        lon += 2 * metre * std::sin(heading) / std::cos(lat * M_PI / 180);
        const double ele = 450 + 120 * std::sin(i / 4000.0) + 8 * std::sin(i / 90.0);
        const QByteArray element = point(i, QByteArray::number(lat, 'f', 7), QByteArray::number(lon, 'f', 7),
                                         QByteArray::number(ele, 'f', 1));
        if (gpx.size() + element.size() + tail.size() > maxBytes)
            break;
        gpx += element;
    }
    return gpx + tail;
}

// A winding 100 km ride of 50,000 points.
QString hundredKilometres()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("century.gpx"));
        writeFile(file, winding(50000, GPXReader::maxBytes, {}, [](int, const QByteArray &lat, const QByteArray &lon, const QByteArray &ele) {
                      return "<trkpt lat=\"" + lat + "\" lon=\"" + lon + "\"><ele>" + ele
                          + "</ele><time>2024-06-01T10:00:00Z</time></trkpt>\n";
                  }));
        return file;
    }();
    return path;
}

// A file of exactly 32 MiB as a bike computer exports it: time, heart rate, cadence and
// temperature on every point (about 146,000 points, 290 km).
QString largest()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("largest.gpx"));
        QByteArray gpx = winding(GPXReader::maxPoints, GPXReader::maxBytes,
                                 " xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\"",
                                 [](int i, const QByteArray &lat, const QByteArray &lon, const QByteArray &ele) {
                                     const auto two = [](int v) { return QByteArray::number(v).rightJustified(2, '0'); };
                                     const QByteArray time = "2024-06-0" + QByteArray::number(1 + i / 86400) + "T"
                                         + two(i / 3600 % 24) + ":" + two(i / 60 % 60) + ":" + two(i % 60) + "Z";
                                     return "  <trkpt lat=\"" + lat + "\" lon=\"" + lon + "\">\n    <ele>" + ele
                                         + "</ele>\n    <time>" + time
                                         + "</time>\n    <extensions>\n      <gpxtpx:TrackPointExtension>\n"
                                           "        <gpxtpx:atemp>21</gpxtpx:atemp>\n        <gpxtpx:hr>"
                                         + QByteArray::number(120 + i % 40) + "</gpxtpx:hr>\n        <gpxtpx:cad>"
                                         + QByteArray::number(80 + i % 15)
                                         + "</gpxtpx:cad>\n      </gpxtpx:TrackPointExtension>\n    </extensions>\n  </trkpt>\n";
                                 });
        // Fill to the size limit with white space before the root's end.
        gpx.insert(gpx.size() - 7, QByteArray(GPXReader::maxBytes - gpx.size(), '\n'));
        writeFile(file, gpx);
        return file;
    }();
    return path;
}

QString twoPoints()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("two.gpx"));
        writeFile(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
                        "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg><trkpt lat=\"47\" lon=\"8\"/>"
                        "<trkpt lat=\"47.001\" lon=\"8\"/></trkseg></trk></gpx>\n");
        return file;
    }();
    return path;
}

QString fileOf(int which)
{
    return which == 0 ? hundredKilometres() : largest();
}

void label(benchmark::State &state)
{
    const QString file = fileOf(int(state.range(0)));
    state.SetLabel(QFile(file).fileName().section(QLatin1Char('/'), -1).toStdString());
    state.counters["MB"] = double(QFile(file).size()) / 1e6;
}

void BM_ImportGPX(benchmark::State &state)
{
    const QUrl url = QUrl::fromLocalFile(fileOf(int(state.range(0))));
    for (auto _ : state) {
        auto track = loadGPXTrack(url, false);
        benchmark::DoNotOptimize(track);
    }
    auto track = loadGPXTrack(url, false);
    label(state);
    state.counters["km"] = track->length() / 1000;
    state.counters["samples"] = double(track->samples().size());
}

double seconds(const timeval &t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Processor seconds (user and system) of the child processes that have ended so far.
double childrenSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Run {
    double wall = -1; // seconds
    double cpu = -1;  // processor seconds
};

// One gpsbabel run that reads `file` and writes nothing.
Run gpsbabelRun(const QString &gpsbabel, const QString &file)
{
    QProcess p;
    const double before = childrenSeconds();
    QElapsedTimer clock;
    clock.start();
    p.start(gpsbabel, {QStringLiteral("-i"), QStringLiteral("gpx"), QStringLiteral("-f"), file});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return {double(clock.nsecsElapsed()) / 1e9, childrenSeconds() - before};
}

// The benchmark's time is gpsbabel's processor time for reading the file, less that of a run
// on a two-point file; its wall time (less the same) is a counter. The import's processor time
// is the CPU column of BM_ImportGPX.
void BM_GpsbabelRead(benchmark::State &state)
{
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty()) {
        state.SkipWithError("gpsbabel is not installed");
        return;
    }
    const QString file = fileOf(int(state.range(0)));
    // Process start, reading a two-point file and exit: the least of several runs.
    Run start{1e9, 1e9};
    for (int i = 0; i < 7; ++i) {
        const Run run = gpsbabelRun(gpsbabel, twoPoints());
        start = {std::min(start.wall, run.wall), std::min(start.cpu, run.cpu)};
    }
    double wall = 0;
    for (auto _ : state) {
        const Run run = gpsbabelRun(gpsbabel, file);
        if (run.wall < 0 || start.wall < 0) {
            state.SkipWithError("gpsbabel failed");
            return;
        }
        state.SetIterationTime(std::max(run.cpu - start.cpu, 0.0));
        wall += run.wall - start.wall;
    }
    label(state);
    state.counters["start ms"] = start.wall * 1000;
    state.counters["wall ms"] = wall * 1000 / double(state.iterations());
}

// Peak resident memory of this process image in bytes: VmHWM starts afresh at exec, where
// getrusage's maximum would carry the parent's peak over into the child.
double peakBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
    }
    return 0;
}

// In a child process: the rise of the peak resident set over one import of the file.
void BM_ImportPeakMemory(benchmark::State &state)
{
    const QString file = fileOf(int(state.range(0)));
    double rise = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--import-peak"), file});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            state.SkipWithError("the import failed");
            return;
        }
        rise = child.readAllStandardOutput().trimmed().toDouble();
    }
    label(state);
    state.counters["peak MB"] = rise / 1e6;
    state.counters["x file"] = rise / double(QFile(file).size());
}

BENCHMARK(BM_ImportGPX)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GpsbabelRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ImportPeakMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--import-peak") == 0) {
        QCoreApplication app(argc, argv);
        const QUrl url = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[2]));
        const double before = peakBytes();
        auto track = loadGPXTrack(url, false);
        benchmark::DoNotOptimize(track);
        std::printf("%.0f\n", peakBytes() - before);
        return 0;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
