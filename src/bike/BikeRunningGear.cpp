/*
 * Works out the closed path of a bike's chain and the transforms that move it with the cranks. The
 * round parts the chain passes over become signed circles, and chainPath() joins neighbours by
 * tangents, splitting each arc and straight run into whole links. These paths are computed once
 * per frame and shared, so partMatrices() only derives the pose for a crank angle. Frames without
 * a chain have an empty path and get no matrices.
 */
#include "bike/BikeRunningGear.h"

#include "bike/BikeMeshParts.h"

#include <array>
#include <cmath>
#include <mutex>
#include <optional>

namespace pm::BikeRunningGear {

namespace {

int roundLinks(float v)
{
    // At least 1, because chainPath() divides by the result; the upper limit keeps the conversion
    // to int defined.
    if (!std::isfinite(v))
        return 1;
    const float r = std::round(v);
    if (r < 1.0f)
        return 1;
    if (r > 100000.0f)
        return 100000;
    return int(r);
}

Float4x4 translate(Float3 t) { return Float4x4::fromAxes(t, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}); }

bool hasChain(ClubBike frame) { return frame != ClubBike::kubikes && frame != ClubBike::ardixRide; }

const std::array<std::vector<Section>, ClubBike::count> &table()
{
    static const std::array<std::vector<Section>, ClubBike::count> paths = [] {
        std::array<std::vector<Section>, ClubBike::count> t;
        for (ClubBike f : ClubBike::allCases())
            if (hasChain(f))
                t[std::size_t(f.index())] = chainPath(f);
        return t;
    }();
    return paths;
}

} // namespace

bool isSingleRingFrame(ClubBike frame)
{
    switch (frame.value()) {
    case ClubBike::terraRace:
    case ClubBike::brff:
    case ClubBike::backroadAL:
    case ClubBike::lavender:
    case ClubBike::muellrad:
    case ClubBike::kubikes:
    case ClubBike::intec:
        return true;
    default:
        return false;
    }
}

int chainringTeeth(ClubBike frame)
{
    // Must come first: this frame is also in the single-ring list and would otherwise get 42.
    if (frame == ClubBike::kubikes)
        return 28;
    if (isSingleRingFrame(frame) || frame.isSpecialCrankFrame())
        return 42;
    return 50;
}

// The order matters: chainring, cog, then the two small wheels, as partMatrices() picks parts by
// index. A negative radius means the chain wraps that wheel in the opposite sense.
std::vector<Pulley> pulleys(ClubBike frame)
{
    const FrameGeometry g = frame.frameGeometry();
    const float ringR = float(chainringTeeth(frame)) * linkPitch / twoPi;
    std::vector<Pulley> p;
    p.push_back({Float3{g.bottomBracket.x, g.bottomBracket.y, g.bottomBracket.z} + Float3{chainLine, 0, 0}, ringR});
    const Float3 cog = Float3{g.rearAxle.x, g.rearAxle.y, g.rearAxle.z} + Float3{chainLine, 0, 0};
    p.push_back({cog, frame.isSpecialCrankFrame() ? ringR / 3.0f : ringR / 2.0f});
    if (!frame.isSpecialCrankFrame()) {
        const Float3 upper = cog + Float3{0, -0.087f, 0.023f};
        p.push_back({upper, -0.024f});
        p.push_back({upper + Float3{0, -0.092f, -0.034f}, 0.024f});
    }
    return p;
}

std::vector<Section> chainPath(ClubBike frame)
{
    const std::vector<Pulley> p = pulleys(frame);
    const std::size_t n = p.size();
    std::vector<float> a(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const Float3 d = p[j].at - p[i].at;
        const float L = length(d);
        float s = L > 0 ? (p[i].radius - p[j].radius) / L : 0.0f;
        s = std::fmax(-1.0f, std::fmin(1.0f, s));
        // Angle of the normal shared by both circles at the tangent, from d·n = r[i] - r[j]. A
        // negative radius turns this into the crossing tangent. The clamp above keeps asin defined
        // when circles overlap.
        a[i] = std::atan2(-d.y, d.z) + std::asin(s);
    }
    std::vector<Section> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const std::size_t prev = (i + n - 1) % n;
        Section sec;
        sec.pulley = p[i];
        sec.start = a[prev];
        float o = a[i] - a[prev];
        const float r = p[i].radius;
        // The arc must turn the way the radius sign says, so a difference of the wrong sign gets
        // one full turn.
        if (o < 0 && r > 0)
            o += twoPi;
        if (r < 0 && o > 0)
            o -= twoPi;
        sec.arcLinks = roundLinks(std::fabs(r * o) / linkPitch);
        // Dividing by the rounded count makes the links fill the arc exactly, so spacing may
        // differ slightly from linkPitch.
        sec.angle = o / float(sec.arcLinks);
        const Float3 dir{0, std::cos(a[i]), std::sin(a[i])};
        const Float3 v = (p[j].at + dir * p[j].radius) - (p[i].at + dir * r);
        sec.runLinks = roundLinks(length(v) / linkPitch);
        sec.step = v * (1.0f / float(sec.runLinks));
        out.push_back(sec);
    }
    return out;
}

std::span<const Section> chainPathOf(ClubBike frame)
{
    const auto &t = table();
    const std::size_t i = std::size_t(frame.index());
    return i < t.size() ? std::span<const Section>(t[i]) : std::span<const Section>();
}

std::vector<Float4x4> partMatrices(ClubBike frame, float crankAngle, const Float4x4 &base)
{
    const std::span<const Section> path = chainPathOf(frame);
    if (path.empty())
        return {};
    std::vector<Float4x4> m(9, base);
    const float teeth = float(chainringTeeth(frame));
    // Chain travel in links, reduced to -1...1 because the pose repeats every two links: 42 teeth
    // at a quarter turn give 10.5, so z is 0.5.
    float z = std::remainder(teeth * crankAngle / twoPi, 2.0f);
    if (!std::isfinite(z))
        z = 0;
    const Float3 xAxis{1, 0, 0};
    for (std::size_t i = 0; i < path.size() && i < 4; ++i) {
        const Section &s = path[i];
        float a = s.angle;
        // The small wheels turn 30 degrees per link whatever their arc's link angle; only its
        // direction is kept.
        if (i >= 2)
            a = std::copysign(0.52359873f, a);
        const Float3 c = s.pulley.at;
        m[2 * i] = base * translate(c) * Float4x4::rotation(-z * a, xAxis) * translate(-c);
        m[2 * i + 1] = base * translate(s.step * (-z));
    }
    if (path.size() >= 2) {
        // Must match the ring-to-cog radius ratio in pulleys().
        const float k = frame.isSpecialCrankFrame() ? 3.0f : 2.0f;
        const Float3 c = path[1].pulley.at;
        const float ang = std::isfinite(crankAngle) ? -k * crankAngle : 0.0f;
        m[8] = base * translate(c) * Float4x4::rotation(ang, xAxis) * translate(-c);
    }
    return m;
}

} // namespace pm::BikeRunningGear
