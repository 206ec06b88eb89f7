/*
 * Builds a list of time and distance marks for one lap from ride samples or JSON, and reads
 * positions and time gaps back out of it. Both sources end in validated, which alone fills a
 * ghost: it checks order and ranges and works out crank phases. pose and timeGap bisect the list
 * and interpolate between neighbours, so they depend on strictly rising times and distances that
 * never fall.
 */
#include "library/LapGhost.h"

#include "ride/Numeric.h"

#include "ride/RideAnalytics.h"
#include "ride/RidePoint.h"
#include "ride/RideWorld.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm {

namespace {
constexpr double kPi = std::numbers::pi;
}

bool LapGhost::isBuiltInLapLength(double d)
{
    for (double l : {8000.0, 4000.0, 12000.0, 24000.0, 6000.0, 16000.0, 20000.0, 10000.0})
        if (d == l)
            return true;
    return false;
}

std::optional<LapGhost> LapGhost::validated(std::vector<Mark> marks)
{
    if (marks.empty() || marks.front().t != 0 || marks.front().d != 0)
        return std::nullopt;
    if (!isBuiltInLapLength(marks.back().d))
        return std::nullopt;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        Mark &m = marks[i];
        if (!std::isfinite(m.t) || m.rpm < 0 || m.rpm > 300)
            return std::nullopt;
        if (i == 0)
            continue;
        const Mark &p = marks[i - 1];
        // Negated comparisons also refuse NaN. Equal distances mark a stop, but equal times would
        // make pose divide by zero.
        if (!(m.t > p.t) || !(m.d >= p.d))
            return std::nullopt;
        // Mean cadence times elapsed time, in radians: 2 s from 60 to 90 rpm adds 2 * 150 * pi /
        // 60 = 5 pi, two and a half turns.
        m.phase = p.phase + (m.t - p.t) * double(m.rpm + p.rpm) * kPi / 60.0;
    }
    marks.front().phase = 0;
    LapGhost ghost;
    ghost.m_marks = std::move(marks);
    return ghost;
}

std::optional<LapGhostPose> LapGhost::pose(std::int64_t laps, double tau) const
{
    if (m_marks.size() < 2 || laps < 0 || !std::isfinite(tau) || tau < 0 || tau > m_marks.back().t)
        return std::nullopt;
    std::size_t lo = 0, hi = m_marks.size() - 1;
    if (m_marks.size() >= 3) {
        // A time on an inner mark makes that mark lo; the lap's exact end stays in the last
        // segment, with delta equal to span.
        while (hi - lo > 1) {
            const std::size_t mid = (lo + hi) / 2;
            if (m_marks[mid].t > tau)
                hi = mid;
            else
                lo = mid;
        }
    }
    const Mark &p = m_marks[lo];
    const Mark &q = m_marks[hi];
    const double delta = tau - p.t;
    const double span = q.t - p.t;
    LapGhostPose pose;
    pose.speed = (q.d - p.d) / span;
    pose.cadence = p.rpm + delta * double(q.rpm - p.rpm) / span;
    pose.distance = p.d + double(laps) * m_marks.back().d + delta * pose.speed;
    // The same trapezoid as in validated, run only up to tau, so the phase meets the next mark's
    // without a jump.
    pose.phase = std::fmod(p.phase + delta * (pose.cadence + p.rpm) * kPi / 60.0, 2 * kPi);
    if (pose.phase < 0)
        pose.phase += 2 * kPi;
    return pose;
}

double LapGhost::timeGap(double x, double tau) const
{
    if (!std::isfinite(x) || !std::isfinite(tau) || m_marks.size() < 2)
        return 0;
    double ghostTime = 0;
    if (x < 0) {
        ghostTime = 0;
    } else if (x >= m_marks.back().d) {
        ghostTime = m_marks.back().t;
    } else {
        std::size_t lo = 0, hi = m_marks.size() - 1;
        if (m_marks.size() >= 3) {
            while (hi - lo > 1) {
                const std::size_t mid = (lo + hi) / 2;
                const Mark &m = m_marks[mid];
                // Marks at one distance are told apart by time. With a stop at 400 m from 50 s to
                // 80 s and x at 400, tau 60 falls inside the stop and gives gap 0, tau 40 gives
                // -10 and tau 90 gives 10.
                if (m.d > x || (m.d == x && m.t >= tau))
                    hi = mid;
                else
                    lo = mid;
            }
        }
        const Mark &p = m_marks[lo];
        const Mark &q = m_marks[hi];
        if (p.d == q.d)
            ghostTime = std::clamp(tau, p.t, q.t);
        else
            ghostTime = p.t + (x - p.d) * (q.t - p.t) / (q.d - p.d);
    }
    return tau - ghostTime;
}

QJsonArray LapGhost::toJson() const
{
    QJsonArray array;
    for (const Mark &m : m_marks)
        array.append(QJsonObject{{"t", m.t}, {"d", m.d}, {"rpm", m.rpm}});
    return array;
}

std::optional<LapGhost> LapGhost::fromJson(const QJsonValue &value, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<LapGhost> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!value.isArray())
        return fail(QStringLiteral("A lap ghost is not a list of marks."));
    std::vector<Mark> marks;
    const QJsonArray array = value.toArray();
    marks.reserve(array.size());
    for (const QJsonValue &item : array) {
        if (!item.isObject())
            return fail(QStringLiteral("A lap ghost mark is not an object."));
        const QJsonObject o = item.toObject();
        const QJsonValue t = o.value("t"), d = o.value("d"), rpm = o.value("rpm");
        if (!t.isDouble() || !d.isDouble() || !rpm.isDouble())
            return fail(QStringLiteral("A lap ghost mark lacks \"t\", \"d\" or \"rpm\"."));
        const double r = rpm.toDouble();
        // NaN fails the first test and infinity the second, which also keeps the cast to int
        // within range; validated checks 0 to 300.
        if (r != std::trunc(r) || !(std::fabs(r) < 2147483648.0))
            return fail(QStringLiteral("A lap ghost mark has a cadence that is not an integer."));
        marks.push_back({t.toDouble(), d.toDouble(), static_cast<int>(r), 0});
    }
    auto ghost = validated(std::move(marks));
    if (!ghost)
        return fail(invalidText);
    return ghost;
}

std::optional<LapGhost> LapGhost::fromRide(const QList<RidePoint> &samples, const RideWorld &world,
                                           double startOffset)
{
    if (world.isRoute())
        return std::nullopt;
    const double L = world.lapLength();
    const RideAnalytics::LapResult laps = RideAnalytics::lapsOf(samples, L, startOffset);
    if (laps.count < 1 || !laps.fastestStart || !laps.fastestDuration || !laps.fastestDistance)
        return std::nullopt;
    const double s0 = *laps.fastestStart;
    const double T = *laps.fastestDuration;
    const double D0 = *laps.fastestDistance;
    const std::int64_t n = numeric::truncated(L / 40, 1, 1, 1000000);

    std::vector<Mark> marks;
    marks.reserve(std::size_t(n) + 8);
    double previousTime = 0, previousDistance = 0;
    std::int64_t previousCadence = 0;
    bool stopped = false;
    std::int64_t j = 1;
    for (const RidePoint &s : samples) {
        if (!(double(s.second) > s0))
            continue;
        std::int64_t cadence = s.cadence ? *s.cadence : (s.watts >= 1 ? 80 : 0);
        cadence = std::clamp<std::int64_t>(cadence, 0, 300);
        if (marks.empty()) {
            marks.push_back({0, 0, int(cadence), 0});
            previousCadence = cadence;
        }
        const double lapTime = std::min(double(s.second) - s0, T);
        const double lapDistance = std::min(s.distance - D0, L);
        // A stop is framed by zero-cadence marks at the stopping point.
        if ((lapDistance == previousDistance) != stopped) {
            // Samples at 100 m for seconds 10, 11 and 12, then 105 m at 13, give stop marks at 10
            // and 12: each change of state marks the previous sample. A mark already at that time
            // is changed instead, because validated refuses equal times.
            stopped = !stopped;
            if (marks.back().t == previousTime)
                marks.back().rpm = 0;
            else
                marks.push_back({previousTime, previousDistance, 0, 0});
            previousCadence = 0;
        }
        while (j <= n) {
            const double target = L * double(j) / double(n);
            if (target > lapDistance)
                break;
            // Targets up to previousDistance are already used up, so the divisor is above zero.
            // From 35 m at 4 s to 45 m at 5 s, the 40 m target gets f = 0.5 and time 4.5 s.
            const double f = (target - previousDistance) / (lapDistance - previousDistance);
            // The finish takes the measured duration, so lapTime equals it exactly.
            const double t = j == n ? T : previousTime + (lapTime - previousTime) * f;
            const auto rpm = numeric::rounded(f * double(cadence - previousCadence) + double(previousCadence),
                                              -1, -1, 301);
            marks.push_back({t, target, int(rpm), 0});
            ++j;
        }
        if (j > n)
            break;
        previousTime = lapTime;
        previousDistance = lapDistance;
        previousCadence = cadence;
    }
    // With no sample after the lap's start the list is empty, and validated turns that into no
    // ghost.
    return validated(std::move(marks));
}

} // namespace pm
