#pragma once

#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace pm {

// Dates of the screens in the reader's locale, built from ICU's best pattern for a set of fields,
// so the order and punctuation follow the locale ("Jan 5", "5. Jan.", "1月5日").
enum class DateStyle {
    weekday,         // "Mon"
    monthDay,        // "Jan 5"
    monthYear,       // "Jan 26" (two-digit year)
    weekdayMonthDay, // "Mon, Jan 5"
    monthDayYear,    // "Jan 5, 2026"
    dateTime,        // "Jan 5, 2026, 3:24 PM"
};

// `date` (seconds since 2001-01-01 UTC) as the wall clock of `zone` shows it; empty for a date
// no calendar holds.
QString formatDate(double date, DateStyle style, const QTimeZone &zone, const QLocale &locale);

} // namespace pm
