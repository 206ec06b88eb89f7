#pragma once

#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QQuickWindow>
#include <QWaitCondition>

#include <memory>

namespace pm::test {

// Holds one frame of a window on its render thread, after the frame's sync and before it is
// drawn, until the test lets it go: as a renderer that is slow to draw holds it, for as long as
// the test likes, so the test can look at what the GUI thread does meanwhile. A frame held longer
// than a test waits for anything goes on by itself and is counted as expired: a GUI thread that
// waits for the frame then fails its checks instead of hanging.
class FrameHold
{
public:
    explicit FrameHold(QQuickWindow *window)
    {
        m_connection = QObject::connect(window, &QQuickWindow::beforeRendering, window,
                                        [state = m_state] { state->pass(); }, Qt::DirectConnection);
    }
    ~FrameHold()
    {
        QObject::disconnect(m_connection);
        const QMutexLocker lock(&m_state->mutex);
        m_state->forGood = true;
        m_state->changed.wakeAll();
    }
    FrameHold(const FrameHold &) = delete;
    FrameHold &operator=(const FrameHold &) = delete;

    // The next frame that begins to be drawn waits.
    void holdNext()
    {
        const QMutexLocker lock(&m_state->mutex);
        m_state->armed = true;
    }
    // A frame is waiting now.
    bool holding() const
    {
        const QMutexLocker lock(&m_state->mutex);
        return m_state->holding;
    }
    // Lets the waiting frame go on.
    void release()
    {
        const QMutexLocker lock(&m_state->mutex);
        m_state->released = m_state->holding;
        m_state->changed.wakeAll();
    }
    // Frames that went on by themselves.
    int expired() const
    {
        const QMutexLocker lock(&m_state->mutex);
        return m_state->expired;
    }

private:
    // Shared with the render thread's connection, which may outlive this object by one call.
    struct State
    {
        QMutex mutex;
        QWaitCondition changed;
        bool armed = false;
        bool holding = false;
        bool released = false;
        bool forGood = false;
        int expired = 0;

        void pass()
        {
            QMutexLocker lock(&mutex);
            if (!armed || forGood)
                return;
            armed = false;
            holding = true;
            const QDeadlineTimer limit(waitLimitMs);
            while (!released && !forGood) {
                if (!changed.wait(&mutex, limit)) {
                    ++expired;
                    break;
                }
            }
            released = false;
            holding = false;
        }
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
    QMetaObject::Connection m_connection;
};

} // namespace pm::test
