#pragma once

#include <QDate>
#include <QTimeZone>

#include <optional>

namespace pm {

// Calendar days of history dates (seconds since 2001-01-01T00:00:00Z). The career and the
// rider statistics both count days through here, so they agree on which day a ride belongs to
// and on the zone that decides it.
namespace historycalendar {

// The system's time zone; UTC when the system names a zone the time-zone database lacks.
QTimeZone systemZone();
// `zone` when it is usable, otherwise UTC (the same fallback as systemZone()).
QTimeZone resolved(const QTimeZone &zone);

// The calendar day that holds `date` in `zone` (resolved as above); invalid for a non-finite
// date and for dates no calendar holds.
QDate dayOf(double date, const QTimeZone &zone);

// The first instant whose local date in `zone` is `day`, as seconds since 2001. On a day whose
// midnight happens twice that is the first midnight; on a day the zone skipped it is the instant
// the clock jumped past it. Absent for an invalid day.
std::optional<double> startOfDay(QDate day, const QTimeZone &zone);

} // namespace historycalendar

} // namespace pm
