#include "scene/gl/SoftwareFrameLock.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include <atomic>
#include <mutex>

namespace pm {

namespace {

std::mutex frameMutex;
// Whether the renderer is a software one: -1 until a render thread has asked its context.
std::atomic<int> software{-1};
// Whether this render thread holds the frame lock.
thread_local bool holding = false;

bool softwareRenderer()
{
    int known = software.load();
    if (known < 0) {
        // Every window of the process draws through the same driver; its name is read once,
        // on a render thread whose context is current at the beginning of a frame.
        QOpenGLContext *context = QOpenGLContext::currentContext();
        if (!context)
            return false;
        const auto *name = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
        known = name && isSoftwareRasteriser(QByteArray(name)) ? 1 : 0;
        software.store(known);
    }
    return known == 1;
}

} // namespace

bool isSoftwareRasteriser(const QByteArray &glRenderer)
{
    const QByteArray name = glRenderer.toLower();
    return name.contains("llvmpipe") || name.contains("softpipe") || name.contains("software rasterizer");
}

void SoftwareFrameLock::attach(QQuickWindow *window)
{
    if (window && !attached(window))
        new SoftwareFrameLock(window);
}

bool SoftwareFrameLock::attached(const QQuickWindow *window)
{
    return window && window->findChild<SoftwareFrameLock *>(QString(), Qt::FindDirectChildrenOnly);
}

bool SoftwareFrameLock::engaged() { return software.load() == 1; }

SoftwareFrameLock::SoftwareFrameLock(QQuickWindow *window) : QObject(window)
{
    // Qt Quick emits both signals on the render thread, paired also when a frame fails to begin.
    connect(window, &QQuickWindow::beforeFrameBegin, this, [] {
        if (!holding && softwareRenderer()) {
            frameMutex.lock();
            holding = true;
        }
    }, Qt::DirectConnection);
    auto release = [] {
        if (holding) {
            holding = false;
            frameMutex.unlock();
        }
    };
    connect(window, &QQuickWindow::afterFrameEnd, this, release, Qt::DirectConnection);
    connect(window, &QQuickWindow::sceneGraphInvalidated, this, release, Qt::DirectConnection);
}

} // namespace pm
