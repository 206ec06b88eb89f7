/*
 * Turns geographic fixes into an evenly spaced, smoothed path and then lifts that path to 3D.
 * TrackLine::make projects the fixes, drops near-duplicates and stores known heights as anchors
 * against the running distance. fillHeights adds fetched heights where the anchors leave gaps,
 * heights spreads anchors over the path points, and samples joins both and resamples along the 3D
 * line. Anchor distances, `spacing` and `length` share one scale, the distance measured before
 * smoothing. Anchors must be in ascending order of distance when they reach heights or samples.
 */
#include "reallife/TrackLine.h"

#include "reallife/RealTrackError.h"
#include "reallife/TrackNumbers.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace pm {

namespace {

Double2 lerp(const Double2 &a, const Double2 &b, double f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
}

Double3 lerp(const Double3 &a, const Double3 &b, double f)
{
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

// Needs at least two points, steps of at least 1, and `c` strictly increasing from 0, since each
// segment's length is a divisor. Targets only grow, so `j` never moves back and the whole walk is
// linear. With a total of 10 and 4 steps the inner targets are 2.5, 5 and 7.5.
template <typename V>
std::vector<V> resample(const std::vector<V> &p, const std::vector<double> &c, int steps)
{
    const size_t n = p.size();
    std::vector<V> out;
    out.reserve(size_t(steps) + 1);
    out.push_back(p.front());
    size_t j = 1;
    const double total = c[n - 1];
    for (int i = 1; i < steps; ++i) {
        const double target = total / steps * i;
        while (j < n - 1 && c[j] < target)
            ++j;
        out.push_back(lerp(p[j - 1], p[j], (target - c[j - 1]) / (c[j] - c[j - 1])));
    }
    // The last point is copied rather than interpolated, so rounding cannot shift the end of the
    // line.
    out.push_back(p[n - 1]);
    return out;
}

// Shifting the unsigned form fixes the byte order as lowest first on every platform, which keeps
// the ids comparable.
void putInt(QByteArray &bytes, std::int32_t v)
{
    const auto u = std::uint32_t(v);
    for (int b = 0; b < 4; ++b)
        bytes.append(char((u >> (8 * b)) & 0xff));
}

// Each fix adds 12 bytes. INT32_MIN marks an absent height and cannot clash with a real one, as
// valid heights scale to between -500000 and 9000000. Taking iterators lets the reverse id use the
// same code.
template <typename It>
QString idOf(It begin, It end)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(std::distance(begin, end) * 12));
    for (auto it = begin; it != end; ++it) {
        // Fixes are checked before; an out-of-range value would only reach the clamp.
        putInt(bytes, std::int32_t(tracknum::roundedClamped(it->latitude * 1e7, INT32_MIN, INT32_MAX, 0)));
        putInt(bytes, std::int32_t(tracknum::roundedClamped(it->longitude * 1e7, INT32_MIN, INT32_MAX, 0)));
        putInt(bytes, it->height ? std::int32_t(tracknum::roundedClamped(*it->height * 1000, INT32_MIN, INT32_MAX, 0))
                                 : std::numeric_limits<std::int32_t>::min());
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(16).toHex());
}

// A NaN fails these comparisons, so it is rejected along with out-of-range values.
bool validFix(const TrackFix &fix)
{
    return std::abs(fix.latitude) <= 90 && std::abs(fix.longitude) <= 180
        && (!fix.height || (*fix.height >= -500 && *fix.height <= 9000));
}

} // namespace

std::vector<Double2> resampled(const std::vector<Double2> &points, const std::vector<double> &cumulative, int steps)
{
    return resample(points, cumulative, steps);
}

std::vector<Double3> resampled(const std::vector<Double3> &points, const std::vector<double> &cumulative, int steps)
{
    return resample(points, cumulative, steps);
}

QString routeID(const std::vector<TrackFix> &fixes)
{
    return idOf(fixes.begin(), fixes.end());
}

QString reverseRouteID(const std::vector<TrackFix> &fixes)
{
    return idOf(fixes.rbegin(), fixes.rend());
}

TrackLine TrackLine::make(const std::vector<TrackFix> &fixes)
{
    if (fixes.size() > size_t(GPXReader::maxPoints))
        throw RealTrackException(RealTrackError::limits);
    if (fixes.size() < 2)
        throw RealTrackException(RealTrackError::missing);
    if (!std::all_of(fixes.begin(), fixes.end(), validFix))
        throw RealTrackException(RealTrackError::coordinates);

    TrackLine line;
    line.map = TrackMap(fixes.front().latitude, fixes.front().longitude);
    std::vector<Double2> kept;
    std::vector<double> cumulative;
    kept.reserve(fixes.size());
    cumulative.reserve(fixes.size());
    double running = 0;
    for (const TrackFix &fix : fixes) {
        const Double2 p = line.map.point(fix.latitude, fix.longitude);
        if (!kept.empty()) {
            const double step = std::hypot(p.x - kept.back().x, p.y - kept.back().y);
            // The step is measured from the last kept point, so slow movement still adds up: with
            // fixes 0.1 m apart in a line, two are dropped and the third is kept at 0.3 m. A
            // dropped fix loses its height too. The minimum step also keeps `cumulative` strictly
            // increasing, as resample needs.
            if (step < 0.25)
                continue;
            running += step;
        }
        kept.push_back(p);
        cumulative.push_back(running);
        if (fix.height)
            line.heightAnchors.push_back({running, *fix.height});
    }
    if (!(running >= 20 && running <= 500000))
        throw RealTrackException(RealTrackError::distance);
    line.forwardID = routeID(fixes);
    line.reverseID = reverseRouteID(fixes);

    // Rounding up keeps the spacing at 4 m or less: 20 m gives 5 steps of 4 m, 21 m gives 6 steps
    // of 3.5 m.
    const int steps = int(std::ceil(running / 4));
    std::vector<Double2> path = resample(kept, cumulative, steps);
    std::vector<Double2> next = path;
    // Each pass weights a point 1:2:1 with its neighbours, reading `path` and writing `next` so
    // that no smoothed value feeds the same pass. The ends are not written; both buffers hold them
    // from the initial copy, so they survive the swaps.
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 1; k < steps; ++k) {
            next[size_t(k)].x = (path[size_t(k) - 1].x + 2 * path[size_t(k)].x + path[size_t(k) + 1].x) / 4;
            next[size_t(k)].y = (path[size_t(k) - 1].y + 2 * path[size_t(k)].y + path[size_t(k) + 1].y) / 4;
        }
        std::swap(path, next);
    }
    line.path = std::move(path);
    line.length = running;
    line.spacing = running / steps;
    // Compared with the kept points, so a dropped fix without a height does not count as a gap.
    line.missing = line.heightAnchors.size() < kept.size();
    return line;
}

TrackLine::Filled TrackLine::fillHeights(bool fetchHeights, const ElevationFetch &fetch, const ImportCancel &cancel) const
{
    if (!missing)
        return {heightAnchors, ElevationNote::gpx};
    const size_t m = heightAnchors.size();
    const QString base = m == 0 ? ElevationNote::none : m == 1 ? ElevationNote::one : ElevationNote::gaps;
    if (!fetchHeights || !fetch)
        return {heightAnchors, base};

    // Probes lie about 90 m apart, and the cap of 479 intervals limits a request to 480 points. A
    // 1000 m line gives 12 intervals, thus up to 13 probes.
    const int q = std::min(int(std::ceil(length / 90)), 479);
    const double lastIndex = double(path.size() - 1);
    std::vector<double> distances;
    std::vector<GeoPoint> points;
    size_t i = 0;
    for (int j = 0; j <= q; ++j) {
        const auto k = size_t(tracknum::roundedClamped(lastIndex * j / q, 0, std::int64_t(path.size()) - 1, 0));
        const double d = spacing * double(k);
        // Leaves `i` at the last anchor at or before `d`, or at the first anchor if none is. Only
        // `i` and `i + 1` can then be nearest, so the two tests below suffice to skip probes
        // within 45 m of a known height.
        while (i + 1 < m && heightAnchors[i + 1].at <= d)
            ++i;
        if (m > 0 && std::abs(heightAnchors[i].at - d) < 45)
            continue;
        if (i + 1 < m && std::abs(heightAnchors[i + 1].at - d) < 45)
            continue;
        distances.push_back(d);
        points.push_back(map.geoPoint(path[k], 0));
    }
    if (points.empty())
        return {heightAnchors, base};
    if (cancel.isCancelled())
        throw TrackCancelledException();
    std::vector<double> heights;
    bool failed = false;
    try {
        heights = fetch(points);
    } catch (const TrackCancelledException &) {
        // This handler must precede the catch-all, which would otherwise turn a cancellation into
        // a mere failure note.
        throw;
    } catch (...) {
        failed = true;
    }
    if (cancel.isCancelled())
        throw TrackCancelledException();
    // The answer is taken whole or not at all: a wrong count or a single NaN or out-of-range
    // height leaves the original anchors in use.
    if (!failed && heights.size() == points.size()
        && std::all_of(heights.begin(), heights.end(), [](double h) { return h >= -500 && h <= 9000; })) {
        std::vector<TrackHeight> anchors = heightAnchors;
        for (size_t p = 0; p < points.size(); ++p)
            anchors.push_back({distances[p], heights[p]});
        // The fetched anchors were appended at the end, while heights walks the list in order of
        // distance.
        std::stable_sort(anchors.begin(), anchors.end(), [](const TrackHeight &a, const TrackHeight &b) { return a.at < b.at; });
        return {std::move(anchors), ElevationNote::service};
    }
    return {heightAnchors, base + ElevationNote::unavailable};
}

std::vector<double> TrackLine::heights(const std::vector<TrackHeight> &anchors) const
{
    const size_t n = path.size();
    std::vector<double> h(n, 0.0);
    const size_t m = anchors.size();
    if (m == 0)
        return h;

    // Repairs read the anchors as received; a repaired value never feeds another test.
    std::vector<TrackHeight> a = anchors;
    if (m >= 3) {
        const auto &r = anchors;
        // An end anchor has one neighbour to judge it by, so it takes that neighbour's height when
        // they differ too much. The limit is 10 m for anchors 20 m apart and 45 m for anchors 100
        // m apart.
        if (std::abs(r[0].height - r[1].height) > std::max(10.0, 0.45 * std::abs(r[0].at - r[1].at)))
            a[0].height = r[1].height;
        if (std::abs(r[m - 1].height - r[m - 2].height) > std::max(10.0, 0.45 * std::abs(r[m - 1].at - r[m - 2].at)))
            a[m - 1].height = r[m - 2].height;
        for (size_t i = 1; i + 1 < m; ++i) {
            const double s1 = (r[i].height - r[i - 1].height) / (r[i].at - r[i - 1].at);
            const double s2 = (r[i + 1].height - r[i].height) / (r[i + 1].at - r[i].at);
            // A spike is a change of direction with both sides steeper than 0.45. Heights 100,
            // 110, 100 at 0, 10 and 20 m give slopes 1 and -1, so the middle one becomes 100.
            if (s1 * s2 < 0 && std::min(std::abs(s1), std::abs(s2)) > 0.45)
                a[i].height = r[i - 1].height
                    + (r[i + 1].height - r[i - 1].height) * (r[i].at - r[i - 1].at) / (r[i + 1].at - r[i - 1].at);
        }
    }

    size_t l = 0;
    for (size_t k = 0; k < n; ++k) {
        const double d = spacing * double(k);
        // Stops at the first anchor at or beyond `d`, or at the last one. Before the first anchor
        // `p` equals `l` and its height is held; beyond the last, the clamp of `f` holds the last
        // height.
        while (l < m - 1 && a[l].at < d)
            ++l;
        const size_t p = l > 0 ? l - 1 : 0;
        double f = 1;
        if (a[l].at != a[p].at) {
            f = (d - a[p].at) / (a[l].at - a[p].at);
            f = std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
        }
        h[k] = a[p].height + (a[l].height - a[p].height) * f;
    }

    // Each height is held to a slope of 0.25 from its already limited predecessor, so the first
    // height stays fixed and a steep rise is spread over the following points.
    for (size_t k = 1; k < n; ++k) {
        const double s = 0.25 * std::hypot(path[k].x - path[k - 1].x, path[k].y - path[k - 1].y);
        h[k] = std::clamp(h[k], h[k - 1] - s, h[k - 1] + s);
    }

    std::vector<double> next = h;
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t k = 1; k + 1 < n; ++k) {
            // The window shrinks near the ends to stay symmetric: 3 points at k = 1, up to 9 from
            // k = 4. The end heights stay unchanged.
            const size_t r = std::min({k, n - 1 - k, size_t(4)});
            double sum = 0;
            for (size_t j = k - r; j <= k + r; ++j)
                sum += h[j];
            next[k] = sum / double(2 * r + 1);
        }
        std::swap(h, next);
    }
    return h;
}

TrackLine::Samples TrackLine::samples(const std::vector<TrackHeight> &anchors) const
{
    const std::vector<double> h = heights(anchors);
    std::vector<Double3> listed;
    std::vector<double> cumulative;
    listed.reserve(path.size());
    cumulative.reserve(path.size());
    double running = 0;
    for (size_t k = 0; k < path.size(); ++k) {
        // Height becomes y, and the plane's y is negated into z.
        const Double3 p{path[k].x, h[k], -path[k].y};
        if (!listed.empty()) {
            const double d = (p - listed.back()).length();
            if (d < 0.001)
                continue;
            running += d;
        }
        listed.push_back(p);
        cumulative.push_back(running);
    }
    // Checked again because smoothing and the added heights change the length that make measured.
    if (!(running >= 20 && running <= 500000))
        throw RealTrackException(RealTrackError::distance);
    const int steps = int(std::ceil(running / 4));
    return {resample(listed, cumulative, steps), running};
}

} // namespace pm
