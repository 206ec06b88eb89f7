#pragma once

#include "sound/BikeSound.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace pm::sound {

// The timing of an output's render calls, for benchmarks (monotonic nanoseconds): the longest gap
// between the starts of two calls and the longest call. Written by the render thread only.
struct BikeRenderTimes
{
    std::atomic<std::int64_t> calls{0};
    std::atomic<std::int64_t> longestGapNs{0};
    std::atomic<std::int64_t> longestCallNs{0};
    std::int64_t lastStartNs = 0; // render thread only; 0: no call yet
};

// The render state of one output: the frame the main thread hands over, and the mixer that the
// render thread alone runs. The main thread takes the frame lock waiting; the render side only
// tries it and keeps its previous frame when the lock is busy.
class BikeRender
{
public:
    // Status of a render call with a bad buffer list (the platform's parameter error).
    static constexpr int parameterError = -50;

    // Main thread: stores the frame.
    void store(const BikeSoundFrame &frame);
    // Main thread: switches the stored frame's mix off, so the level glides to zero.
    void fadeOut();
    // Main thread: a copy of the stored frame.
    BikeSoundFrame stored();

    // Render thread: fills two channel buffers of frameCount samples; 0, or parameterError
    // (writing nothing) unless there are exactly two non-null buffers.
    int render(int frameCount, float *const *buffers, int bufferCount);

    // Times the render calls into `times` from the next call on; null stops. `times` outlives the
    // output.
    void setTimes(BikeRenderTimes *times) { m_times.store(times, std::memory_order_release); }

    // The lock, for tests that hold it to see the render side keep its previous frame.
    std::mutex &frameLock() { return m_lock; }
    // Render thread only.
    BikeSound sound;

private:
    std::mutex m_lock;
    BikeSoundFrame m_controls;
    std::atomic<BikeRenderTimes *> m_times{nullptr};
};

} // namespace pm::sound
