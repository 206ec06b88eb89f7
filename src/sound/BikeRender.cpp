#include "sound/BikeRender.h"

namespace pm::sound {

void BikeRender::store(const BikeSoundFrame &frame)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_controls = frame;
}

void BikeRender::fadeOut()
{
    const std::lock_guard<std::mutex> hold(m_lock);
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
    return 0;
}

} // namespace pm::sound
