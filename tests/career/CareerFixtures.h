#pragma once

// Small builders for career tests: riders and saved rides with only the fields that matter.

#include "career/Progression.h"
#include "ride/RideSummary.h"
#include "ride/Rider.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

namespace pm::careertest {

// Seconds since 2001-01-01 UTC of a local wall time in a zone.
inline double at(const QTimeZone &tz, int y, int m, int d, int hh = 12, int mm = 0, int ss = 0)
{
    const QDateTime t(QDate(y, m, d), QTime(hh, mm, ss), tz);
    return double(t.toMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

inline Rider rider(const QString &name = QStringLiteral("Rider"))
{
    Rider r;
    r.id = QUuid::createUuid();
    r.name = name;
    return r;
}

// A counted free ride of the rider.
inline RideSummary ride(const Rider &who, double date, std::int64_t seconds, double metres, double climb = 0)
{
    RideSummary s;
    s.id = QUuid::createUuid();
    s.date = date;
    s.riderID = who.id;
    s.title = QStringLiteral("Free ride");
    s.duration = seconds;
    s.distance = metres;
    s.ascent = climb;
    s.average = 150;
    s.peak = 400;
    s.kilojoules = 100;
    s.input = QStringLiteral("Bluetooth");
    s.mode = QStringLiteral("Free ride");
    return s;
}

inline const Progression::Badge *find(const QList<Progression::Badge> &list, const QString &id)
{
    for (const auto &b : list)
        if (b.id == id)
            return &b;
    return nullptr;
}

} // namespace pm::careertest
