#include "scene/gl/FramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>

namespace pm {

namespace {

// How long a frame that has been drawn may take to reach the screen before the pacer stops
// waiting for it. A grab is drawn but never swapped, so its end is never reported.
constexpr int swapGrace = 100; // ms

} // namespace

FramePacer *FramePacer::of(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    if (auto *pacer = window->findChild<FramePacer *>(QString(), Qt::FindDirectChildrenOnly))
        return pacer;
    return new FramePacer(window);
}

FramePacer::FramePacer(QQuickWindow *window) : QObject(window), m_window(window)
{
    // A frame is drawn from the end of its sync (an OpenGL item draws its own target first) to
    // the end of its swap, which on a software rasteriser also takes a while. With QRhi every
    // sync is followed by a drawn frame. A window that stops drawing (hidden, lost its graphics)
    // is drawn again on its next exposure, which syncs without an update request.
    connect(window, &QQuickWindow::afterSynchronizing, this, [this] {
        m_drawn = false;
        m_drawing = true;
    }, Qt::DirectConnection);
    connect(window, &QQuickWindow::afterRendering, this, [this] { m_drawn = true; }, Qt::DirectConnection);
    connect(window, &QQuickWindow::afterRendering, this, &FramePacer::frameDrawn, Qt::QueuedConnection);
    for (auto end : {&QQuickWindow::afterFrameEnd, &QQuickWindow::sceneGraphInvalidated}) {
        connect(window, end, this, [this] { m_drawing = false; }, Qt::DirectConnection);
        connect(window, end, this, &FramePacer::frameDone, Qt::QueuedConnection);
    }
    m_grace.setSingleShot(true);
    m_grace.setInterval(swapGrace);
    connect(&m_grace, &QTimer::timeout, this, [this] {
        if (m_drawn.load())
            m_drawing = false;
        frameDone();
    });
    window->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::UpdateRequest || !m_drawing.load())
        return false;
    m_waiting = true;
    ++m_held;
    frameDrawn();
    return true;
}

void FramePacer::frameDrawn()
{
    if (m_waiting && m_drawn.load() && !m_grace.isActive())
        m_grace.start();
}

void FramePacer::frameDone()
{
    if (!m_waiting || m_drawing.load())
        return;
    m_waiting = false;
    m_grace.stop();
    // Straight to the window: requestUpdate would wait for the platform's update timer (5 ms on
    // X11 without a compositor), a tenth of a frame here, before the next frame could begin.
    QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest));
}

} // namespace pm
