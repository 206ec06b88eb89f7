/*
 * Reduces a ride's per-second samples to best average powers and lap figures, and converts that
 * record to and from JSON. make runs bestAverage for four window lengths and lapsOf once over the
 * same list, then keeps only the lap count and the fastest duration. Both scans are single forward
 * passes that compare neighbouring samples, so the list must be in ride order.
 */
#include "ride/RideAnalytics.h"

#include "ride/JsonFields.h"
#include "ride/Numeric.h"

#include <cmath>

namespace pm {

// Slides a window sum over the list: with n = 2 and watts 100, 200, 300 in seconds 1 to 3, the
// sums are 300 and 500, and the result is 250.
std::optional<std::int64_t> RideAnalytics::bestAverage(int n, const QList<RidePoint> &samples)
{
    if (n < 1 || samples.size() < n)
        return std::nullopt;
    std::int64_t sum = samples.first().watts;
    qsizetype run = 1;
    bool full = false;
    std::int64_t best = 0;
    if (n == 1) {
        full = true;
        best = std::max<std::int64_t>(0, sum);
    }
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const RidePoint &p = samples[i];
        if (p.second == samples[i - 1].second + 1) {
            sum += p.watts;
            ++run;
        } else {
            // A missing or repeated second starts a new run, so no window spans it.
            sum = p.watts;
            run = 1;
        }
        // With run > n, samples[i - n] belongs to the current run and is still in the sum.
        if (run > n)
            sum -= samples[i - n].watts;
        if (run >= n) {
            best = full ? std::max(best, sum) : std::max<std::int64_t>(0, sum);
            full = true;
        }
    }
    if (!full)
        return std::nullopt;
    return numeric::rounded(static_cast<double>(best) / n);
}

RideAnalytics::LapResult RideAnalytics::lapsOf(const QList<RidePoint> &samples, double L, double o)
{
    LapResult result;
    // The negated comparisons also reject a NaN offset.
    if (!(std::isfinite(L) && L > 0) || !(o >= 0) || !(o < L))
        return result;
    double previousTime = 0;
    double previousDistance = 0;
    double lapStart = 0;
    // A start past the line makes the first stretch a partial lap, which only sets lapStart.
    bool valid = o == 0;
    for (const RidePoint &p : samples) {
        const double t = static_cast<double>(p.second);
        const double d = p.distance;
        if (!std::isfinite(d) || d < previousDistance || !(t > previousTime))
            break;
        // After a gap or a jump of more than one lap the crossing time is unknown, so timing
        // resumes at the next line crossing.
        if (t != previousTime + 1 || d > previousDistance + L) {
            valid = false;
            previousTime = t;
            previousDistance = d;
            continue;
        }
        const double k = std::floor((previousDistance + o) / L);
        // Ride distance of the next line: with L = 1000 and o = 200 it is 800, then 1800.
        const double m = (k + 1) * L - o;
        if (previousDistance < d && m <= d) {
            // Interpolates within the second: from 795 m at 99 s to 805 m at 100 s, the line at
            // 800 m gives 99.5 s.
            const double c = previousTime + (m - previousDistance) / (d - previousDistance);
            if (valid) {
                ++result.count;
                const double duration = c - lapStart;
                if ((!result.fastestDuration && std::isfinite(duration))
                    || (result.fastestDuration && duration < *result.fastestDuration)) {
                    result.fastestStart = lapStart;
                    result.fastestDuration = duration;
                    result.fastestDistance = m - L;
                }
            }
            lapStart = c;
            valid = true;
        }
        previousTime = t;
        previousDistance = d;
    }
    if (result.count == 0) {
        result.fastestStart.reset();
        result.fastestDuration.reset();
        result.fastestDistance.reset();
    }
    return result;
}

RideAnalytics RideAnalytics::make(const QList<RidePoint> &samples, double lapLength, double offset)
{
    RideAnalytics a;
    a.best5s = bestAverage(5, samples);
    a.best1min = bestAverage(60, samples);
    a.best5min = bestAverage(300, samples);
    a.best20min = bestAverage(1200, samples);
    const LapResult laps = lapsOf(samples, lapLength, offset);
    a.laps = laps.count;
    a.bestLap = laps.fastestDuration;
    return a;
}

QJsonObject RideAnalytics::toJson() const
{
    QJsonObject o;
    jsonout::putOptionalInt(o, QStringLiteral("best5s"), best5s);
    jsonout::putOptionalInt(o, QStringLiteral("best1min"), best1min);
    jsonout::putOptionalInt(o, QStringLiteral("best5min"), best5min);
    jsonout::putOptionalInt(o, QStringLiteral("best20min"), best20min);
    jsonout::putOptionalDouble(o, QStringLiteral("bestLap"), bestLap);
    o.insert(QStringLiteral("laps"), static_cast<qint64>(laps));
    return o;
}

std::optional<RideAnalytics> RideAnalytics::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    JsonIn in(object);
    RideAnalytics a;
    a.best5s = in.optionalInt(QStringLiteral("best5s"));
    a.best1min = in.optionalInt(QStringLiteral("best1min"));
    a.best5min = in.optionalInt(QStringLiteral("best5min"));
    a.best20min = in.optionalInt(QStringLiteral("best20min"));
    a.bestLap = in.optionalDouble(QStringLiteral("bestLap"));
    a.laps = in.requiredInt(QStringLiteral("laps"));
    // Checked once after all the reads, so a partly read record is never returned.
    if (!in.ok())
        return std::nullopt;
    return a;
}

} // namespace pm
