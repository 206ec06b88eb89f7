#pragma once

#include "ride/HistoryCalendar.h"
#include "ride/Rider.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QTimeZone>
#include <QUuid>

#include <cstdint>

namespace pm {

struct RideSummary;

// One row of the standings of the riders kept on this computer.
struct LocalStanding {
    Rider rider;
    std::int64_t level = 1;
    std::int64_t xp = 0;

    friend bool operator==(const LocalStanding &, const LocalStanding &) = default;

    // The rider's level and XP from that rider's rides (none when the table has no entry).
    static LocalStanding make(const Rider &rider, const QHash<QUuid, QList<RideSummary>> &ridesByRider,
                              double now, const QTimeZone &timeZone = historycalendar::systemZone());

    // Highest XP first; equal XP by name in the locale's natural order (case-insensitive,
    // numbers by value in every locale, C included), ascending; rows that compare equal keep
    // their order.
    static void sort(QList<LocalStanding> &rows, const QLocale &locale = QLocale());

    // The sorted standings of every rider from the whole history.
    static QList<LocalStanding> standings(const QList<Rider> &riders, const QList<RideSummary> &history,
                                          double now, const QTimeZone &timeZone = historycalendar::systemZone(),
                                          const QLocale &locale = QLocale());
};

} // namespace pm
