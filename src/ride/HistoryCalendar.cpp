#include "ride/HistoryCalendar.h"

#include "ride/JsonFields.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace pm::historycalendar {

QTimeZone systemZone()
{
    return resolved(QTimeZone::systemTimeZone());
}

QTimeZone resolved(const QTimeZone &zone)
{
    return zone.isValid() ? zone : QTimeZone::utc();
}

QDate dayOf(double date, const QTimeZone &zone)
{
    if (!std::isfinite(date))
        return {};
    const double ms = std::floor((date + referencedate::unixOffset) * 1000.0);
    // QDateTime holds about ±292 million years; anything beyond has no calendar day.
    constexpr double limit = 9.0e18;
    if (!(ms > -limit && ms < limit))
        return {};
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(qint64(ms), resolved(zone));
    return t.isValid() ? t.date() : QDate();
}

std::optional<double> startOfDay(QDate day, const QTimeZone &zone)
{
    if (!day.isValid())
        return std::nullopt;
    const QDateTime utcMidnight = day.startOfDay(QTimeZone::utc());
    if (!utcMidnight.isValid())
        return std::nullopt;
    // The day's midnight on the local clock, written as milliseconds since 1970 as if the clock
    // were UTC. The local clock reads (instant + offset).
    const qint64 midnight = utcMidnight.toMSecsSinceEpoch();
    const QTimeZone z = resolved(zone);

    // No zone's offset comes near 30 hours, so the local clock passes that midnight inside this
    // window. Walk the window's spans of constant offset in time order; the first span whose
    // clock gets past midnight holds the start of the day.
    constexpr qint64 window = 30LL * 3600 * 1000;
    const qint64 from = midnight - window;
    const qint64 to = midnight + window;
    const auto instant = [](qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()); };

    qint64 spanStart = from;
    qint64 offset = qint64(z.offsetFromUtc(instant(from))) * 1000;
    QTimeZone::OffsetDataList changes;
    if (z.hasTransitions())
        changes = z.transitions(instant(from), instant(to));
    for (qsizetype i = 0;; ++i) {
        const bool last = i >= changes.size();
        const qint64 spanEnd = last ? to : changes[i].atUtc.toMSecsSinceEpoch();
        if (last || spanEnd + offset > midnight)
            return double(std::max(spanStart, midnight - offset)) / 1000.0 - referencedate::unixOffset;
        spanStart = std::max(spanStart, spanEnd);
        offset = qint64(changes[i].offsetFromUtc) * 1000;
    }
}

} // namespace pm::historycalendar
