/*
 * Holds a route as evenly spaced samples and answers where the road runs at a distance along it.
 * The factory checks the samples before a track is handed out, so the later interpolation can
 * count on bounded spacing and at least two points. Poses come from a cubic curve through the
 * samples; road frames build on them with unit vectors and a straight run beyond both ends. At
 * start-up a table of functions is installed through which the ride model reaches these answers.
 */
#include "reallife/RealTrack.h"

#include "reallife/RealTrackError.h"
#include "reallife/TrackNumbers.h"
#include "ride/RouteAccess.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm {

namespace {

bool isControl(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

double harmonicSlope(double a, double b)
{
    // Harmonic mean of two neighbouring rises, zero when they differ in sign or one is flat. Rises
    // of 1 and 3 give 1.5. This keeps the height curve from overshooting, so no false bumps appear
    // between samples.
    return a * b > 0 ? 2 * a * b / (a + b) : 0.0;
}

} // namespace

QString RealTrack::cleanName(const QString &name)
{
    // Working on code points means that the cut at 80 cannot split a surrogate pair. Control and
    // format characters become spaces before trimming, so those at the ends vanish with the other
    // white space.
    QList<uint> scalars = name.toUcs4();
    for (uint &c : scalars) {
        if (isControl(c))
            c = ' ';
    }
    qsizetype begin = 0;
    qsizetype end = scalars.size();
    while (begin < end && QChar::isSpace(scalars[begin]))
        ++begin;
    while (end > begin && QChar::isSpace(scalars[end - 1]))
        --end;
    if (begin == end)
        return RealTrackText::defaultName;
    end = std::min(end, begin + 80);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(scalars.constData() + begin), end - begin);
}

QString RealTrack::reversedName(const QString &name)
{
    // Reversing twice returns to the plain name, but one longer than 70 characters does not come
    // back whole.
    if (name.endsWith(RealTrackText::reverseSuffix))
        return name.chopped(RealTrackText::reverseSuffix.size());
    return leadingCharacters(name, 70) + RealTrackText::reverseSuffix;
}

std::shared_ptr<const RealTrack> RealTrack::make(const QString &id, const QString &reverseID, const QString &name,
                                                 const QString &elevationNote, double length, const TrackMap &map,
                                                 std::vector<Double3> samples)
{
    const auto count = samples.size();
    if (!(length >= minLength && length <= maxLength) || count < size_t(minSamples) || count > size_t(maxSamples))
        throw RealTrackException(RealTrackError::distance);
    // There is one gap fewer than samples: 1000 m with 251 samples gives 4 m.
    const double spacing = length / double(count - 1);
    if (!(spacing >= 3.3 && spacing <= 4.01))
        throw RealTrackException(RealTrackError::storage);

    std::shared_ptr<RealTrack> track(new RealTrack);
    track->m_name = cleanName(name);

    double climb = 0;
    double lo = 0;
    double hi = 0;
    for (size_t k = 0; k < count; ++k) {
        const Double3 &p = samples[k];
        if (!(p.y >= -500 && p.y <= 9000 && std::abs(p.x) < 510000 && std::abs(p.z) < 510000))
            throw RealTrackException(RealTrackError::storage);
        if (k == 0) {
            lo = hi = p.y;
            continue;
        }
        const Double3 &q = samples[k - 1];
        // The straight line between neighbours cannot be longer than the road between them, so a
        // wider step means damaged samples. The 0.01 allows for rounding.
        if (!((p - q).length() <= spacing + 0.01))
            throw RealTrackException(RealTrackError::storage);
        // Only rises count: heights 10, 12, 11, 14 give 2 + 3 = 5. The reversed track is measured
        // afresh by make() and gives 1.
        climb += std::max(0.0, p.y - q.y);
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    track->m_minElevation = lo;
    track->m_maxElevation = hi;
    track->m_ascent = int(tracknum::roundedClamped(climb, 0, std::numeric_limits<int>::max(), 0));
    track->m_id = id;
    track->m_reverseID = reverseID;
    track->m_elevationNote = elevationNote;
    track->m_length = length;
    track->m_map = map;
    track->m_samples = std::move(samples);
    track->m_spacing = spacing;
    return track;
}

std::shared_ptr<const RealTrack> RealTrack::reversed() const
{
    std::vector<Double3> samples(m_samples.rbegin(), m_samples.rend());
    return make(m_reverseID, m_id, reversedName(m_name), m_elevationNote, m_length, m_map, std::move(samples));
}

RealTrack::Pose RealTrack::pose(double distance) const
{
    const auto &P = m_samples;
    const size_t n = P.size();
    // Any non-finite distance, even positive infinity, goes to the start rather than the end.
    double d = std::isfinite(distance) ? std::min(distance, m_length) : 0.0;
    if (d < 0)
        d = 0;
    const double u = d / m_spacing;
    // Limited to the last segment so that P[i + 1] exists. At the end of a 1000 m track with 4 m
    // spacing u is 250, i stays 249 and t is 1.
    const size_t i = size_t(std::min<std::int64_t>(std::int64_t(n) - 2, tracknum::truncatedClamped(u, 0, std::int64_t(n), 0)));
    const double t = std::min(u - double(i), 1.0);

    const Double3 c = P[i + 1] - P[i];
    Double3 m = c;
    // Tangents are per sample step. The first and last segments lack a neighbour on one side and
    // use their own chord there.
    if (i > 0) {
        m.x = (P[i + 1].x - P[i - 1].x) / 2;
        m.z = (P[i + 1].z - P[i - 1].z) / 2;
        m.y = harmonicSlope(c.y, P[i].y - P[i - 1].y);
    }
    Double3 q = c;
    if (i + 2 < n) {
        q.x = (P[i + 2].x - P[i].x) / 2;
        q.z = (P[i + 2].z - P[i].z) / 2;
        q.y = harmonicSlope(c.y, P[i + 2].y - P[i + 1].y);
    }
    // Hermite coefficients: at t = 1 the terms m + b2 + b3 add up to c, so the curve meets the
    // next sample, and shared tangents keep the direction smooth across it.
    const Double3 b2 = c * 3 - m * 2 - q;
    const Double3 b3 = m + q - c * 2;
    Pose pose;
    pose.position = P[i] + m * t + b2 * (t * t) + b3 * (t * t * t);
    const Double3 D = m + b2 * (2 * t) + b3 * (3 * t * t);
    // D is the change per sample step, so dividing by the spacing gives rise per metre: 0.2 over 4
    // m is 0.05.
    pose.grade = D.y / m_spacing;

    Double3 dir;
    // The horizontal part of the direction is never zero after these fallbacks, so roadFrame() can
    // divide by its length. The slope limit below affects the direction but not the grade.
    if (std::hypot(D.x, D.z) >= 0.01)
        dir = D;
    else if (std::hypot(c.x, c.z) > 0.01)
        dir = c;
    else
        dir = {0, 0, -1};
    const double limit = 0.25 * std::hypot(dir.x, dir.z);
    dir.y = std::clamp(dir.y, -limit, limit);
    pose.direction = dir;
    return pose;
}

RealTrack::RoadFrame RealTrack::roadFrame(float distance) const
{
    double d = double(distance);
    if (!std::isfinite(d))
        d = 0;
    const Pose p = pose(d);
    // Distance beyond either end, at most 500 m. On a 1000 m track, 1030 gives the end pose moved
    // 30 m straight on, and -20 gives the start moved 20 m back.
    const double e = std::clamp(d - std::clamp(d, 0.0, m_length), -500.0, 500.0);
    const double len = p.direction.length();
    const Double3 u = p.direction * (1.0 / len);

    RoadFrame frame;
    const float ef = float(e);
    frame.position = {float(p.position.x) + ef * float(u.x), float(p.position.y) + ef * float(u.y),
                      float(p.position.z) + ef * float(u.z)};
    frame.direction = {float(u.x), float(u.y), float(u.z)};
    // The heading turned a quarter to the right and kept level: (0, 0, -1) gives (1, 0, 0).
    const float rx = -float(u.z);
    const float rz = float(u.x);
    const float rl = std::sqrt(rx * rx + rz * rz);
    frame.right = {rx / rl, 0.0f, rz / rl};
    frame.phase = float(d * 2 * std::numbers::pi / m_length);
    return frame;
}

QString leadingCharacters(const QString &text, int count)
{
    // Counts what a reader sees as characters, so an accent or a joined emoji is not cut apart.
    // Shorter text comes back whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusters = 0;
    while (finder.toNextBoundary() != -1) {
        if (++clusters == count)
            return text.left(finder.position());
    }
    return text;
}

size_t qHash(const RealTrack &track, size_t seed)
{
    return qHash(track.id(), seed);
}

// The ride model's questions about a route (ride/RouteAccess.h), answered for every program that
// links the routes: installed before main() runs.
namespace {
// The constant exists so that its initialiser runs the installation. The pose direction passed on
// is not of unit length, whereas the road frame's tangent is.
const bool routeAccessInstalled = [] {
    RouteAccess access;
    access.id = [](const RealTrack &track) { return track.id(); };
    access.name = [](const RealTrack &track) { return track.name(); };
    access.length = [](const RealTrack &track) { return track.length(); };
    access.minElevation = [](const RealTrack &track) { return track.minElevation(); };
    access.maxElevation = [](const RealTrack &track) { return track.maxElevation(); };
    access.ascent = [](const RealTrack &track) { return std::int64_t(track.ascent()); };
    access.pose = [](const RealTrack &track, double distance) {
        const RealTrack::Pose p = track.pose(distance);
        return std::pair<Vec3d, Vec3d>{{p.position.x, p.position.y, p.position.z},
                                       {p.direction.x, p.direction.y, p.direction.z}};
    };
    access.roadFrame = [](const RealTrack &track, float distance) {
        const RealTrack::RoadFrame f = track.roadFrame(distance);
        RideWorld::Pose pose;
        pose.position = {f.position.x, f.position.y, f.position.z};
        pose.tangent = {f.direction.x, f.direction.y, f.direction.z};
        pose.right = {f.right.x, f.right.y, f.right.z};
        // The track's own phase is deliberately not handed over; the ride model receives zero
        // here.
        pose.phase = 0;
        return pose;
    };
    RouteAccess::install(access);
    return true;
}();
} // namespace

} // namespace pm
