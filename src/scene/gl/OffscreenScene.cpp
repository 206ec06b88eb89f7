/*
 * Renders pictures through a private OpenGL context and, separately, tunes how glibc keeps and
 * returns heap memory. A scene is built in a fixed order: context, a surface in the context's
 * format, the context made current, then the renderer, which needs it current. Any failure on the
 * way gives a null scene. Returning free memory is left to one background thread that callers only
 * signal.
 */
#include "scene/gl/OffscreenScene.h"

#include "scene/gl/SceneRiders.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <thread>

namespace pm {

namespace {

QSurfaceFormat sceneFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    return format;
}

} // namespace

void setSceneSurfaceFormat()
{
    // Takes effect for the contexts and windows made after this call that set no format of their
    // own.
    QSurfaceFormat::setDefaultFormat(sceneFormat());
}

void keepFrameMemory()
{
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
    // The main thread's heap grows by the blocks, which are freed at once; the range stays
    // reserved below the trim threshold and is faulted in 2 MB at a time from then on.
    constexpr std::uintptr_t block = 24 << 20, huge = 2 << 20;
    // Each 24 MB block is below the 32 MB mmap threshold, so it comes from the heap instead of a
    // mapping of its own; together they cover 96 MB, under the 128 MB trim threshold.
    std::array<void *, 4> blocks{};
    for (void *&b : blocks)
        b = ::malloc(block);
    const auto [low, high] = std::minmax_element(blocks.begin(), blocks.end());
    // The start rounds up and the end down to 2 MB, so that only whole huge pages inside the
    // blocks are advised: a start of 0x1234000 becomes 0x1400000, an end of 0x7234000 becomes
    // 0x7200000.
    const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(*low) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(*high) + block) & ~(huge - 1);
    // A failed allocation makes the lowest pointer null, and then nothing is advised.
    if (*low && end > start)
        ::madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
    for (void *b : blocks)
        ::free(b);
}

namespace {

// The thread that hands free memory back, asked by releaseFreeMemory(); calls that come while it
// trims ask for one pass more.
class MemoryRelease
{
public:
    MemoryRelease() : m_thread([this] { run(); }) {}
    ~MemoryRelease()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    MemoryRelease(const MemoryRelease &) = delete;
    MemoryRelease &operator=(const MemoryRelease &) = delete;

    void request()
    {
        {
            // The flag changes under the lock, so the change cannot fall between the thread's test
            // of it and its wait, where the wake-up would be lost.
            const std::lock_guard lock(m_mutex);
            m_requested = true;
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_requested || m_stopping; });
            if (m_stopping)
                return;
            // Cleared before the trim, not after, so a request made during the trim is still there
            // for the next wait. However many come meanwhile, they make one pass.
            m_requested = false;
            // Without the unlock, request() would block its caller for the whole trim.
            lock.unlock();
            ::malloc_trim(0);
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the rest is made
};

} // namespace

void releaseFreeMemory()
{
    // The thread starts with the first call and is joined when the static is destroyed at exit.
    static MemoryRelease release;
    release.request();
}

std::unique_ptr<OffscreenScene> OffscreenScene::create(QString *error, int samples, ContextFactory factory,
                                                       RideRenderer::Detail detail)
{
    std::unique_ptr<OffscreenScene> scene(new OffscreenScene);
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return nullptr;
    };
    const QString noGl = QStringLiteral("OpenGL 3.3 graphics are required.");
    if (factory) {
        scene->m_context = factory();
    } else {
        scene->m_context = std::make_unique<QOpenGLContext>();
        scene->m_context->setFormat(sceneFormat());
        if (!scene->m_context->create())
            scene->m_context.reset();
    }
    if (!scene->m_context || !scene->m_context->isValid())
        return fail(noGl);
    scene->m_surface = std::make_unique<QOffscreenSurface>();
    // The context's actual format may differ from the one asked for, and the surface has to be
    // compatible with what was really made.
    scene->m_surface->setFormat(scene->m_context->format());
    scene->m_surface->create();
    if (!scene->m_surface->isValid() || !scene->makeCurrent())
        return fail(noGl);
    int maxSamples = 0;
    scene->m_context->extraFunctions()->glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Multisampling is either 4 samples or none: a request for 8 gives 4, and one for 2, or a
    // driver limit below 4, gives 1.
    scene->m_renderer = RideRenderer::create(samples >= 4 && maxSamples >= 4 ? 4 : 1, error, detail);
    if (!scene->m_renderer)
        return nullptr;
    scene->m_renderer->prepareCyclist(SceneRiders::defaultKit(), RiderBody::standard(), false);
    return scene;
}

OffscreenScene::~OffscreenScene()
{
    // The renderer goes first and with the context current, because OpenGL objects can only be
    // deleted in a current context.
    if (m_renderer && makeCurrent())
        m_renderer.reset();
    if (m_context)
        m_context->doneCurrent();
}

bool OffscreenScene::makeCurrent()
{
    return m_context && m_surface && m_context->makeCurrent(m_surface.get());
}

QImage OffscreenScene::render(const RideCamera &camera, int width, int height)
{
    if (!m_renderer || !makeCurrent())
        return {};
    QImage image = m_renderer->renderImage(camera, width, height);
    // Waits until the driver has completed all the commands given so far.
    m_context->functions()->glFinish();
    return image;
}

} // namespace pm
