#pragma once

#include <QObject>
#include <QTimer>

#include <atomic>

class QQuickWindow;

namespace pm {

// Keeps the GUI thread of a window with a slow scene running. Under Qt Quick's threaded render
// loop every update of the window makes the GUI thread wait until the render thread has taken
// the new state; a request made while the render thread is still drawing the previous frame
// waits for that whole frame. With a slow renderer (software OpenGL draws a large scene in
// tenths of a second) the ride loop, the Bluetooth readings and the keys would then wait most
// of the time. The pacer holds the window's update requests while a frame is being drawn and
// passes one on as soon as it is done, so the GUI thread never queues behind a frame.
class FramePacer : public QObject
{
    Q_OBJECT

public:
    // The pacer of `window`, made on first use; the window owns it.
    static FramePacer *of(QQuickWindow *window);

    // A frame is being drawn or swapped now (set and cleared on the render thread).
    bool drawing() const { return m_drawing.load(); }
    // Update requests held back so far (for tests).
    int heldRequests() const { return m_held; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FramePacer(QQuickWindow *window);
    void frameDrawn();
    void frameDone();

    QQuickWindow *m_window;
    std::atomic<bool> m_drawing{false};
    std::atomic<bool> m_drawn{false}; // the frame has been drawn; its swap may still run
    QTimer m_grace;
    bool m_waiting = false; // an update request waits for the frame
    int m_held = 0;
};

} // namespace pm
