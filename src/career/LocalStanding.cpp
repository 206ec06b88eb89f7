/*
 * Ranks the riders of this computer by XP. standings first groups the whole history by rider id,
 * so that make finds each rider's rides with one lookup, has Progression::build work out level and
 * XP, and leaves the order to sort.
 */
#include "career/LocalStanding.h"

#include "career/Progression.h"
#include "ride/NameOrder.h"
#include "ride/RideSummary.h"

#include <algorithm>

namespace pm {

LocalStanding LocalStanding::make(const Rider &rider, const QHash<QUuid, QList<RideSummary>> &ridesByRider,
                                  double now, const QTimeZone &timeZone)
{
    const Progression p = Progression::build(rider, ridesByRider.value(rider.id), now, timeZone);
    return {rider, p.level, p.xp};
}

void LocalStanding::sort(QList<LocalStanding> &rows, const QLocale &locale)
{
    const NameOrder names(locale);
    std::stable_sort(rows.begin(), rows.end(), [&](const LocalStanding &a, const LocalStanding &b) {
        if (a.xp != b.xp)
            return a.xp > b.xp;
        return names(a.rider.name, b.rider.name);
    });
}

QList<LocalStanding> LocalStanding::standings(const QList<Rider> &riders, const QList<RideSummary> &history,
                                              double now, const QTimeZone &timeZone, const QLocale &locale)
{
    QHash<QUuid, QList<RideSummary>> byRider;
    // Rides whose riderID belongs to none of the given riders are grouped too but never read,
    // while a rider without rides still gets a row.
    for (const RideSummary &r : history)
        byRider[r.riderID].append(r);
    QList<LocalStanding> rows;
    rows.reserve(riders.size());
    for (const Rider &rider : riders)
        rows.append(make(rider, byRider, now, timeZone));
    sort(rows, locale);
    return rows;
}

} // namespace pm
