/*
 * Builds ride summaries that all belong to one fixed rider, along with totals to compare against,
 * so a test spells out only the numbers it is about; at() makes the dates that ride() takes.
 */
#pragma once

// Small builders for statistics tests: counted rides with the fields that matter, and times as
// seconds since 2001 of a local wall time.

#include "library/RiderStats.h"
#include "ride/RideSummary.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

namespace statstest {

inline const QUuid riderID("{11111111-2222-4333-8444-555555555555}");

inline double at(const QTimeZone &zone, int y, int m, int d, int hh = 12, int mm = 0)
{
    // 978307200 is the Unix time of 1 January 2001, 00:00 UTC, so that moment gives 0 and the
    // default noon on the same UTC day gives 43200.
    return double(QDateTime(QDate(y, m, d), QTime(hh, mm), zone).toSecsSinceEpoch()) - 978307200.0;
}

inline pm::RideSummary ride(double date, double metres = 10000, std::int64_t seconds = 1800, double climb = 50)
{
    pm::RideSummary s;
    // A fresh id each time keeps two rides with equal arguments distinct.
    s.id = QUuid::createUuid();
    s.date = date;
    s.riderID = riderID;
    s.title = QStringLiteral("Free ride");
    s.input = QStringLiteral("Bluetooth");
    s.duration = seconds;
    s.distance = metres;
    s.ascent = climb;
    s.average = 200;
    s.peak = 500;
    // Matches the defaults: 200 W for 1800 s is 360 kJ. It stays 360 when another duration is
    // passed.
    s.kilojoules = 360;
    return s;
}

inline pm::RiderStats::Totals totals(double metres, std::int64_t seconds = 0, double climb = 0, std::int64_t work = 0,
                                     double wattSeconds = 0, std::int64_t count = 1)
{
    pm::RiderStats::Totals t;
    t.count = count;
    t.meters = metres;
    t.seconds = seconds;
    t.climb = climb;
    t.work = work;
    t.wattSeconds = wattSeconds;
    return t;
}

} // namespace statstest
