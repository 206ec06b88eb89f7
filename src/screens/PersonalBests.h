#pragma once

#include "ride/RideSummary.h"
#include "ride/RideWorld.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace pm::screens {

// One row of the personal-bests card: its title, and for a record the ride that set it (its
// index in the rides given), that ride's date, the value and a tooltip naming the ride.
struct BestRow {
    QString title;
    std::optional<qsizetype> ride;
    QString dateText;  // "Jan 5"; empty without a record
    QString valueText; // "412 W"; "—" without a record
    QString tooltip;   // "Free ride · Jan 5, 2026, 3:24 PM", or the placeholder
};

// The rows in card order: Peak power, 5 sec, 1 min, 5 min, 20 min, the lap of `world`
// (index lapRow, after the divider), Distance, Ride time, Most ascent. Of equal rides the first
// in `rides` wins.
QList<BestRow> personalBests(const QList<RideSummary> &rides, const RideWorld &world, const QTimeZone &zone,
                             const QLocale &locale = QLocale::system());
inline constexpr qsizetype lapRow = 5;
// "8 km lap": the whole kilometres of the world's lap.
QString lapTitle(const RideWorld &world);

} // namespace pm::screens
