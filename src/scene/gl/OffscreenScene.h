#pragma once

#include "scene/gl/RideRenderer.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;

namespace pm {

// The scene rendered without a window: its own OpenGL context and offscreen surface on the
// calling (GUI) thread, with a renderer of its own. Snapshots and preview images come from here.
class OffscreenScene
{
public:
    // Makes a context; tests replace it with one that fails.
    using ContextFactory = std::function<std::unique_ptr<QOpenGLContext>()>;

    static std::unique_ptr<OffscreenScene> create(QString *error, int samples = 4, ContextFactory factory = {},
                                                  RideRenderer::Detail detail = RideRenderer::Detail::full);
    ~OffscreenScene();

    // A rendered picture, or a null image when the frame could not be rendered.
    QImage render(const RideCamera &camera, int width, int height);
    RideRenderer &renderer() { return *m_renderer; }
    // Makes the context current (for callers that use the renderer directly).
    bool makeCurrent();

private:
    OffscreenScene() = default;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<RideRenderer> m_renderer;
};

// The default surface format of the scene: OpenGL 3.3 core, 24-bit depth.
void setSceneSurfaceFormat();

// Keeps the memory a frame frees in the process for the next frame, and makes fresh memory
// cheap to fault in. A software rasteriser allocates and frees tens of megabytes of bins every
// frame; with glibc's defaults the large blocks were mapped and unmapped and a freed heap top went
// back to the system, so every frame faulted its memory in again, which on llvmpipe doubled the
// drawing thread's time. Blocks up to 32 MB now come from the heaps, and up to 128 MB at a heap's
// top stay. The main thread's heap, where loading the window allocates, has its first 96 MB
// advised as huge pages, faulted in 2 MB at a time instead of 4 kB: bench_startup's first picture
// came 0.3 to 0.5 s sooner with them, at no cost in bench_rideloop.
// Each thread keeps its own heap (glibc's arenas). One heap for all threads (M_ARENA_MAX 1) brought
// the first picture a further 0.5 s sooner (3.5 against 4.0 s on a loaded machine), but then every
// thread, the bike sound's output thread among them, takes the one heap's lock behind the
// rasteriser threads' large frees: in bench_rideloop the longest gap between two pulls of the bike
// sound grew from 171 to 224 ms (2 rasteriser threads) and from 193 to 241 ms (8), and the scene's
// drawing took up to 2 ms more per frame. A ride's sound and frames weigh more than one start-up.
// Call it first in main, before any thread starts.
// The thresholds also keep what the window's sheets free: the memory a closed sheet freed stayed
// in the heaps, and each sheet a rider opened added to it. releaseFreeMemory() hands it back.
void keepFrameMemory();

// Hands the memory the heaps hold free back to the system (glibc's malloc_trim): the free pages
// inside every heap and the free top of the main thread's. For a moment when the frames pause,
// such as a sheet just closed; the next frame faults its memory in once more, and the heap the
// main thread grows from then on is in 4 kB pages. The trim takes a median of 3 to 6 ms and on a
// loaded machine up to 130 ms (bench_sheets), so it runs on a thread of its own and the call
// returns at once. glibc holds each heap's lock while it trims that heap, so the caller's thread,
// which may tick the ride, still waits when it allocates meanwhile: at most 2.4 ms at a time in
// a trace of the main thread through 30 s of sheets opened and closed (load 40), where the trim
// on that thread held it for the whole trim.
void releaseFreeMemory();

} // namespace pm
