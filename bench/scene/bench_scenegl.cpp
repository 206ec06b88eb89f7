// Frame time of the scene on this machine's OpenGL (run under xvfb-run for the software
// renderer): a world at 250 m at 1440 x 850, with and without the two shadow passes, and with
// one sample per pixel as the window draws it on a software rasteriser.
#include "scene/gl/OffscreenScene.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <benchmark/benchmark.h>

using namespace pm;

namespace {

OffscreenScene *scene = nullptr;
OffscreenScene *oneSample = nullptr;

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

void BM_FrameWithShadows(benchmark::State &state) { frame(state, true); }
void BM_FrameWithoutShadows(benchmark::State &state) { frame(state, false); }
void BM_FrameOneSample(benchmark::State &state) { frame(state, true, oneSample); }

BENCHMARK(BM_FrameWithShadows)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FrameWithoutShadows)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_FrameOneSample)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

int main(int argc, char **argv)
{
    setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    QString error;
    auto owned = OffscreenScene::create(&error);
    scene = owned.get();
    auto single = OffscreenScene::create(&error, 1);
    oneSample = single.get();
    if (!scene)
        qWarning("%s", qPrintable(error));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
