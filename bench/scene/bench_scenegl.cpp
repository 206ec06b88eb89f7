// Frame time of the scene on this machine's OpenGL (run under xvfb-run for the software
// renderer): a world at 250 m at 1440 x 850, with and without the two shadow passes, and with
// one sample per pixel; and the frame a window of 1440 x 850 draws on a software rasteriser (the
// light detail, one sample, 960 x 567) with its processor time split into the drawing thread's
// (draw_cpu_ms: vertices and binning) and the rest (raster_cpu_ms: llvmpipe's threads).
#include "scene/gl/OffscreenScene.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

using namespace pm;

namespace {

OffscreenScene *scene = nullptr;
OffscreenScene *oneSample = nullptr;
OffscreenScene *light = nullptr;

double cpuMs(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void frame(benchmark::State &state, bool shadows, OffscreenScene *which = nullptr)
{
    OffscreenScene *scene = which ? which : ::scene;
    if (!scene) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    RideCamera camera;
    camera.distance = 250;
    camera.speed = 9;
    camera.cadence = 88;
    scene->makeCurrent();
    scene->renderer().setShadowPasses(shadows);
    const int w = 1440, h = 850;
    for (auto _ : state) {
        const QImage image = scene->render(camera, w, h);
        if (image.isNull()) {
            state.SkipWithError("render failed");
            break;
        }
        camera.time += 1.0f / 60;
    }
    scene->renderer().setShadowPasses(true);
}

void BM_LightFrame(benchmark::State &state)
{
    if (!light) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    RideCamera camera;
    camera.distance = 730;
    camera.speed = 9;
    camera.cadence = 88;
    light->makeCurrent();
    const double thread = cpuMs(CLOCK_THREAD_CPUTIME_ID), process = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        if (light->render(camera, 960, 567).isNull()) {
            state.SkipWithError("render failed");
            break;
        }
        camera.time += 1.0f / 60;
        camera.distance += 0.15;
    }
    const double drawing = cpuMs(CLOCK_THREAD_CPUTIME_ID) - thread;
    const double all = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process;
    const double frames = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["draw_cpu_ms"] = drawing / frames;
    state.counters["raster_cpu_ms"] = (all - drawing) / frames;
}

void BM_FrameWithShadows(benchmark::State &state) { frame(state, true); }
void BM_FrameWithoutShadows(benchmark::State &state) { frame(state, false); }
void BM_FrameOneSample(benchmark::State &state) { frame(state, true, oneSample); }

BENCHMARK(BM_FrameWithShadows)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FrameWithoutShadows)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FrameOneSample)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_LightFrame)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char **argv)
{
    setSceneSurfaceFormat();
    keepFrameMemory();
    QGuiApplication app(argc, argv);
    QString error;
    auto owned = OffscreenScene::create(&error);
    scene = owned.get();
    auto single = OffscreenScene::create(&error, 1);
    oneSample = single.get();
    auto lightOwned = OffscreenScene::create(&error, 1, {}, RideRenderer::Detail::light);
    light = lightOwned.get();
    if (!scene)
        qWarning("%s", qPrintable(error));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
