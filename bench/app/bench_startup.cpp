// The time from the start of the pedalmoor process to its first picture of the ride, on this
// machine's OpenGL (run under xvfb-run for the software renderer), started as a rider starts
// it: no test mode, the sound server running (a private PulseAudio null sink), a private home.
// The first start fills the caches (fonts, shaders) and is not counted; the later ones are warm
// starts. Counters, in ms after the process was started, the median over the warm starts: each
// milestone the process reports with PEDALMOOR_STARTUP_TRACE set (see app/StartupTrace.h),
// ending with first-scene-frame, the first frame on screen that shows the scene. PM_STARTUP_RUNS
// sets the number of warm starts (default 7).
#include "RiderRun.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <vector>

namespace {

double monotonicSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Milestone -> ms after the start; empty when the process showed no scene within a minute.
std::map<QByteArray, double> startOnce()
{
    QProcess process;
    process.setProgram(QStringLiteral(PM_PEDALMOOR));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PEDALMOOR_STARTUP_TRACE"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    std::map<QByteArray, double> at;
    const double start = monotonicSeconds();
    process.start();
    bool shown = false;
    QByteArray pending;
    while (!shown && monotonicSeconds() - start < 60 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        pending += process.readAllStandardError();
        for (qsizetype end; !shown && (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            if (words.size() != 4 || words[0] != "pedalmoor" || words[1] != "startup")
                continue;
            at[words[2]] = (words[3].toDouble() - start) * 1000;
            shown = words[2] == "first-scene-frame";
        }
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!shown)
        at.clear();
    return at;
}

int startCount()
{
    bool ok = false;
    const int runs = qEnvironmentVariableIntValue("PM_STARTUP_RUNS", &ok);
    return ok && runs > 0 ? runs : 7;
}

void BM_StartToFirstPicture(benchmark::State &state)
{
    std::map<QByteArray, std::vector<double>> times;
    for (auto _ : state) {
        startOnce(); // fills the caches
        for (int i = 0; i < startCount(); ++i) {
            const auto at = startOnce();
            if (at.empty()) {
                state.SkipWithError("pedalmoor showed no scene within a minute");
                return;
            }
            for (const auto &[milestone, ms] : at)
                times[milestone].push_back(ms);
        }
    }
    for (auto &[milestone, list] : times) {
        std::sort(list.begin(), list.end());
        state.counters[(milestone + "_ms").toStdString()] = list[list.size() / 2];
    }
}

BENCHMARK(BM_StartToFirstPicture)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    pm::bench::RiderRun rider;
    QCoreApplication app(argc, argv);
    rider.startSound();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
