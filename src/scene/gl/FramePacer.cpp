#include "scene/gl/FramePacer.h"

#include <QEvent>
#include <QQuickWindow>

namespace pm {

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
    // afterRendering; that holds for grabs too, which are drawn but never swapped. With QRhi
    // every sync is followed by a rendered frame. A window that stops drawing (hidden, lost
    // its graphics) is drawn again on its next exposure, which syncs without an update request.
    connect(window, &QQuickWindow::afterSynchronizing, this, [this] { m_drawing = true; }, Qt::DirectConnection);
    connect(window, &QQuickWindow::afterRendering, this, [this] { m_drawing = false; }, Qt::DirectConnection);
    connect(window, &QQuickWindow::afterRendering, this, &FramePacer::frameDrawn, Qt::QueuedConnection);
    connect(window, &QQuickWindow::sceneGraphInvalidated, this, [this] { m_drawing = false; }, Qt::DirectConnection);
    connect(window, &QQuickWindow::sceneGraphInvalidated, this, &FramePacer::frameDrawn, Qt::QueuedConnection);
    window->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::UpdateRequest || !m_drawing.load())
        return false;
    m_waiting = true;
    ++m_held;
    return true;
}

void FramePacer::frameDrawn()
{
    if (!m_waiting)
        return;
    m_waiting = false;
    m_window->requestUpdate();
}

} // namespace pm
