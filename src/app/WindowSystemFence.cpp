/*
 * Callbacks are released in batches, one X11 round trip per batch. after() queues a callback, and
 * send() moves the whole queue behind one synthetic expose event. When Marker receives that event,
 * passed() starts another trip for callbacks queued meanwhile, then runs the batch that waited.
 * Without an X11 connection, callbacks are posted to the event loop instead.
 */
#include "app/WindowSystemFence.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>
#include <utility>

namespace pm::app {

namespace {

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

// The marker is an expose event of no area: the window it reaches never shows, and it is never
// exposed by the display server itself.
class WindowSystemFence::Marker : public QWindow
{
public:
    explicit Marker(WindowSystemFence &fence) : m_fence(fence)
    {
        setTitle(QStringLiteral("hand-over"));
        create();
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::Expose)
            return QWindow::event(event);
        m_fence.passed();
        return true;
    }

private:
    WindowSystemFence &m_fence;
};

WindowSystemFence::WindowSystemFence(QObject *parent) : QObject(parent) {}

// Defined here because unique_ptr can delete Marker only where its type is complete.
WindowSystemFence::~WindowSystemFence() = default;

void WindowSystemFence::after(std::function<void()> done)
{
    if (!x11Connection()) {
        QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
        return;
    }
    m_next.push_back(std::move(done));
    if (!m_inFlight)
        send();
}

void WindowSystemFence::send()
{
    xcb_connection_t *connection = x11Connection();
    if (!m_marker)
        m_marker = std::make_unique<Marker>(*this);
    m_sent = std::exchange(m_next, {});
    m_inFlight = true;
    // Every event travels in 32 bytes.
    alignas(xcb_generic_event_t) char bytes[32] = {};
    xcb_expose_event_t expose{};
    expose.response_type = XCB_EXPOSE;
    expose.window = xcb_window_t(m_marker->winId());
    std::memcpy(bytes, &expose, sizeof expose);
    // With an empty event mask the server delivers to the client that created the window, which is
    // this app.
    xcb_send_event(connection, 0, expose.window, XCB_EVENT_MASK_NO_EVENT, bytes);
    // Unflushed, the request could stay in xcb's output buffer and leave the batch waiting.
    xcb_flush(connection);
}

void WindowSystemFence::passed()
{
    if (!m_inFlight)
        return;
    m_inFlight = false;
    // Taken out first, since send() overwrites m_sent and a callback may call after() again.
    const std::vector<std::function<void()>> ready = std::exchange(m_sent, {});
    if (!m_next.empty())
        send();
    for (const std::function<void()> &done : ready)
        done();
}

} // namespace pm::app
