#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace pm::test {

// The longest wait, on the wall clock, between two firings of a timer, counted from this object's
// construction (so a first firing that is held up counts too). A thread that blocks shows here as
// one long gap; a busy machine only spreads the firings a little.
class TickGaps
{
public:
    explicit TickGaps(QTimer *timer)
    {
        m_wall.start();
        m_connection = QObject::connect(timer, &QTimer::timeout, [this] {
            const qint64 now = m_wall.elapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++m_count;
        });
    }
    ~TickGaps() { QObject::disconnect(m_connection); }
    TickGaps(const TickGaps &) = delete;
    TickGaps &operator=(const TickGaps &) = delete;

    // The longest gap so far in milliseconds, including the one still open.
    qint64 longest() const { return std::max(m_longest, m_wall.elapsed() - m_last); }
    int count() const { return m_count; }

private:
    QElapsedTimer m_wall;
    QMetaObject::Connection m_connection;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_count = 0;
};

} // namespace pm::test
