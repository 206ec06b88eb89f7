#pragma once

#include <vector>

namespace pm {

// The share of the window's width and height a software rasteriser draws the scene at, adjusted
// from the time between the frames it draws. It starts at `high` and moves in steps of 1/12
// between `low` and `high`: once 12 frame times were taken at a scale, a median above 1/24 s
// steps down, one below 1/36 s steps up. A step changes the pixels by 0.73–0.77× (down to 1/2),
// and the band between the limits is wider, so that a frame whose time follows its pixels,
// stepped out of the band on one side, lands in it and not beyond its other side.
//
// The time between two frames' beginnings is a frame time, however long, when the later frame was
// asked for before the earlier one was done: the renderer went from one to the next. When it was
// asked for only after that (the ride stopped asking for frames, a pause), the renderer stood
// idle in between and the time only bounds the frame's from above: it counts only when it is
// below 1/36 s, fast whatever the wait. With `low` equal to `high` (a GPU) the scale never moves.
class FrameScale
{
public:
    FrameScale(double low, double high);

    double scale() const { return m_scale; }
    // A frame at this scale begins at `seconds` on a steady clock; `asked` when it was asked for
    // before the previous one was done. True when the scale changed.
    bool frameBegins(double seconds, bool asked);

    static constexpr double step = 1.0 / 12.0;
    static constexpr int window = 12;
    static constexpr double slower = 1.0 / 24.0;
    static constexpr double faster = 1.0 / 36.0;
    // The largest change of the pixels in a step, from 1/2 to 7/12.
    static_assert(slower / faster > (7.0 / 6.0) * (7.0 / 6.0));

private:
    double m_low, m_high, m_scale;
    double m_last = -1;
    std::vector<double> m_times; // the frame times at this scale
};

} // namespace pm
