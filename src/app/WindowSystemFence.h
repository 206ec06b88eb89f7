#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace pm::app {

// Waits until every event that the window system delivered before has been handled. Its events
// reach the app in order, but not in order with the app's own posted calls: a close request or a
// key that came first may be handled after a call posted later. On X11 a marker goes to the
// display server and back, to a window of the fence's own that is never shown, through the same
// queue as the events of the app's windows; once it is delivered, every event before it has been.
// Elsewhere the fence waits one turn of the event loop.
class WindowSystemFence : public QObject
{
public:
    explicit WindowSystemFence(QObject *parent = nullptr);
    ~WindowSystemFence() override;

    // Calls `done` on this thread once every event that the window system delivered before this
    // call has been handled.
    void after(std::function<void()> done);
    // Whether a call waits for a marker that has not come back yet.
    bool waiting() const { return m_inFlight; }

private:
    class Marker;
    void send();
    void passed();

    std::unique_ptr<Marker> m_marker;
    bool m_inFlight = false;
    std::vector<std::function<void()>> m_sent; // wait for the marker in flight
    std::vector<std::function<void()>> m_next; // came after it was sent: wait for the next one
};

} // namespace pm::app
