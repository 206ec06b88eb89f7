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
// drawing thread's time. Blocks up to 32 MB now come from the heap, and up to 128 MB at its top
// stay. All threads share that one heap, and its first 96 MB are advised as huge pages: the first
// frame (textures, buffers, bins: tens of megabytes) reuses what loading the window freed and
// faults in 2 MB pages instead of 4 kB ones. On a virtual machine, where a fault is dear, the two
// brought the first picture from 1.1 to 0.9 s. Call it first in main, before any thread starts.
void keepFrameMemory();

} // namespace pm
