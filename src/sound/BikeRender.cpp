/*
 * Hands frames from the main thread to the mixer and fills the channel buffers with its samples.
 * Writers change m_controls under the lock, while render() copies it out and works on the copy, so
 * the audio callback does not wait for the main thread.
 */
#include "sound/BikeRender.h"

#include <ctime>

namespace pm::sound {

namespace {

std::int64_t monotonicNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// A separate load and store suffice only because a single thread writes these values.
void keepLongest(std::atomic<std::int64_t> &longest, std::int64_t value)
{
    if (value > longest.load(std::memory_order_relaxed))
        longest.store(value, std::memory_order_relaxed);
}

} // namespace

void BikeRender::store(const BikeSoundFrame &frame)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_controls = frame;
}

void BikeRender::fadeOut()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    // The other fields stay, so the voices keep sounding while the level glides down. A later
    // store() would replace this switch.
    m_controls.mix.enabled = false;
}

BikeSoundFrame BikeRender::stored()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_controls;
}

int BikeRender::render(int frameCount, float *const *buffers, int bufferCount)
{
    if (bufferCount != 2 || !buffers || !buffers[0] || !buffers[1])
        return parameterError;
    // Read once, so a setTimes() during the call cannot change the pointer halfway through.
    BikeRenderTimes *times = m_times.load(std::memory_order_acquire);
    const std::int64_t start = times ? monotonicNs() : 0;
    if (m_lock.try_lock()) {
        const BikeSoundFrame frame = m_controls;
        m_lock.unlock();
        sound.update(frame);
    }
    float *left = buffers[0];
    float *right = buffers[1];
    for (int i = 0; i < frameCount; ++i) {
        const auto [l, r] = sound.next();
        left[i] = l;
        right[i] = r;
    }
    if (times) {
        // The first call has no earlier start to measure from.
        if (times->lastStartNs != 0)
            keepLongest(times->longestGapNs, start - times->lastStartNs);
        times->lastStartNs = start;
        keepLongest(times->longestCallNs, monotonicNs() - start);
        times->calls.fetch_add(1, std::memory_order_relaxed);
    }
    return 0;
}

} // namespace pm::sound
