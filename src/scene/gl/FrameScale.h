#pragma once

#include <vector>

namespace pm {

// The share of the window's width and height a software rasteriser draws the scene at, adjusted
// from the time between the frames it draws. It starts at `high` and moves in steps of 1/12
// between `low` and `high`: once 12 frames were drawn at a scale, a median frame time above
// 1/24 s steps down, one below 1/30 s steps up. A gap of a quarter second or more is a pause
// (the ride stopped asking for frames), not a frame time. With `low` equal to `high` (a GPU)
// the scale never moves.
class FrameScale
{
public:
    FrameScale(double low, double high);

    double scale() const { return m_scale; }
    // A frame begins at `seconds` on a steady clock; true when the scale changed.
    bool frameBegins(double seconds);

    static constexpr double step = 1.0 / 12.0;
    static constexpr int window = 12;
    static constexpr double slower = 1.0 / 24.0;
    static constexpr double faster = 1.0 / 30.0;
    static constexpr double pause = 0.25;

private:
    double m_low, m_high, m_scale;
    double m_last = -1;
    std::vector<double> m_times; // the frame times at this scale
};

} // namespace pm
