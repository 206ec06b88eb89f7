// Frame time of the scene on this machine's OpenGL (run under xvfb-run for the software
// renderer): a world at 250 m at 1440 x 850, with and without the two shadow passes, and with
// one sample per pixel; and the frame a window of 1440 x 850 draws on a software rasteriser (the
// light detail, one sample, 960 x 567). Each gives its processor time per frame split into the
// drawing thread's (draw_cpu_ms: vertices and binning) and the rest (raster_cpu_ms: llvmpipe's
// threads).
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

// Frames of `scene` at `distance` m, `size` pixels; the processor time per frame split into the
// drawing thread's (draw_cpu_ms) and the rest (raster_cpu_ms).
void frame(benchmark::State &state, OffscreenScene *scene, bool shadows, double distance, QSize size)
{
    if (!scene) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    RideCamera camera;
    camera.distance = distance;
    camera.speed = 9;
    camera.cadence = 88;
    scene->makeCurrent();
    scene->renderer().setShadowPasses(shadows);
    const double thread = cpuMs(CLOCK_THREAD_CPUTIME_ID), process = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        if (scene->render(camera, size.width(), size.height()).isNull()) {
            state.SkipWithError("render failed");
            break;
        }
        camera.time += 1.0f / 60;
    }
    const double drawing = cpuMs(CLOCK_THREAD_CPUTIME_ID) - thread;
    const double all = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process;
    const double frames = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["draw_cpu_ms"] = drawing / frames;
    state.counters["raster_cpu_ms"] = (all - drawing) / frames;
    scene->renderer().setShadowPasses(true);
}

const QSize window(1440, 850);

void BM_FrameWithShadows(benchmark::State &state) { frame(state, scene, true, 250, window); }
void BM_FrameWithoutShadows(benchmark::State &state) { frame(state, scene, false, 250, window); }
void BM_FrameOneSample(benchmark::State &state) { frame(state, oneSample, true, 250, window); }
void BM_LightFrame(benchmark::State &state) { frame(state, light, true, 730, QSize(960, 567)); }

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
