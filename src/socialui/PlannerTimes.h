#pragma once

#include <QDateTime>
#include <QString>

// The times of the ride planner and the calendar, in seconds since 1970 and shown in the
// system's time zone and locale.
namespace pm::plannertimes {

// The planner's first start: the first multiple of 300 s at or after now + 1800 s.
double initialStart(double now);
// "In 5 min": the next whole minute (now itself when on a minute) plus 300 s.
double startInFiveMinutes(double now);
// Seconds since 1970 as a date (milliseconds rounded).
QDateTime dateOf(double seconds);
// The local zone's abbreviation at that time, or "Local" when the system has none.
QString zoneAbbreviation(double seconds);
// The local start time "HH:mm" and date "yyyy-MM-dd" the planner's picker shows.
QString localTime(double seconds);
QString localDate(double seconds);
// Seconds since 1970 of a local date and time; NaN when the text does not read.
double fromLocal(const QString &date, const QString &time);
// The calendar's date block and time of day, in the user's locale.
QString monthAbbreviation(double seconds);
QString dayOfMonth(double seconds);
QString timeOfDay(double seconds);
// The detail page's start: weekday, month, day, time of day and zone ("Tue Mar 3 6:30 PM CET").
QString startHeading(double seconds);

// The send button: "Schedule & invite %lld" with N > 0 invitees, else "Schedule".
QString sendLabel(qsizetype invitees);
// The trimmed title counted in Unicode scalars: sendable with 1–60, the "60 max" badge above 60.
qsizetype titleLength(const QString &title);
bool titleSendable(const QString &title);
bool titleTooLong(const QString &title);

} // namespace pm::plannertimes
