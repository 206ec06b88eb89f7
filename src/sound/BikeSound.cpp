#include "sound/BikeSound.h"

#include <cmath>
#include <initializer_list>

namespace pm::sound {

namespace {

// x glides to t at rate c; within a hair of the target it lands on it, so a glide towards
// zero ends at exact zero instead of running on through subnormal numbers.
template <typename T>
inline void glide(T &x, T t, T c)
{
    constexpr T hair = sizeof(T) == sizeof(float) ? T(1e-7) : T(1e-12);
    if (x == t)
        return;
    x += (t - x) * c;
    if (std::abs(t - x) < hair)
        x = t;
}

inline float limit(float x) { return x / std::sqrt(1.0f + 1.2f * x * x); }

} // namespace

void BikeSound::update(const BikeSoundFrame &given)
{
    // A number that is not finite never reaches the voices: the last good value stays.
    BikeSoundFrame f = given;
    for (double BikeSoundFrame::*field : {&BikeSoundFrame::speed, &BikeSoundFrame::airSpeed, &BikeSoundFrame::tread,
                                          &BikeSoundFrame::wet, &BikeSoundFrame::rpm, &BikeSoundFrame::load,
                                          &BikeSoundFrame::brake, &BikeSoundFrame::teeth, &BikeSoundFrame::freewheelRPS})
        if (!std::isfinite(f.*field))
            f.*field = frame.*field;
    for (double BikeMix::*level : {&BikeMix::master, &BikeMix::hub, &BikeMix::drivetrain, &BikeMix::tyres, &BikeMix::wind})
        if (!std::isfinite(f.mix.*level))
            f.mix.*level = frame.mix.*level;
    if (f.shiftID != shiftID && !f.solo)
        chain.shift(f.harder);
    frame = f;
    master = f.mix.enabled ? f.mix.master : 0;
    target = {float(f.mix.hub), float(f.mix.drivetrain), float(f.mix.tyres), float(f.mix.wind)};
    shiftID = f.shiftID;
    if (f.freewheelRPS == 0 || rps == 0)
        rps = f.freewheelRPS;
}

std::pair<float, float> BikeSound::next()
{
    // 1–3. Levels, ducking and the freewheel rate.
    for (int i = 0; i < 4; ++i)
        glide(gains[i], target[i], 0.0026f);
    if (frame.speaking)
        glide(duck, 0.18, 0.0014);
    else
        glide(duck, 1.0, 0.000098);
    glide(rps, frame.freewheelRPS, 0.001);
    glide(level, master, 0.0026);

    // 4. Freehub.
    const float h = hub.next(frame.hub, rps) * gains[0];
    float left = 0.91f * h;
    float right = h;

    // 5. Drivetrain, road and wind (not advanced for the hub audition).
    if (!frame.solo) {
        glide(speed, frame.speed, 0.001);
        glide(air, frame.airSpeed, 0.0004);
        glide(rpm, frame.rpm, 0.001);
        glide(load, frame.load, 0.001);
        glide(brake, frame.brake, 0.001);
        glide(wet, frame.wet, 0.0002);
        const float c = chain.next(rpm, frame.teeth, load, brake) * gains[1];
        auto [r, w] = road.next(frame.surface, speed, air, frame.tread, wet);
        r *= gains[2];
        w *= gains[3];
        const float a = windMemory - 0.94f * w;
        windMemory = w + 0.94f * a;
        if (std::abs(windMemory) < 1e-30f)
            windMemory = 0; // still air: the all-pass rings down to exact zero
        left += (r + w) + 0.76f * c + 0.34f * a;
        right += (r + w) + c - 0.34f * a;
    }

    // 6–7. Duck and master, then the soft limiter.
    const float g = float(duck * level);
    return {limit(left * g), limit(right * g)};
}

} // namespace pm::sound
