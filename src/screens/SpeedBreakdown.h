#pragma once

#include "ride/Ride.h"

#include <QList>
#include <QString>

namespace pm::screens {

// One power row of the breakdown card.
struct BreakdownRow
{
    QString label;
    double value = 0; // W
    QString text;     // "0 W" or "%+.0f W"
    bool mint = false;
};

// The breakdown of the rider's power at this moment, from the ride step's own force terms.
struct Breakdown
{
    QString speed;     // "%.1f km/h"
    QString constants; // mass · position · surface
    QList<BreakdownRow> rows; // wheel, air, tyres, slope, [braking], [net]
    QString assistance;       // the band or drafting line, or empty
    bool assistanceGold = false;
    QString physics; // CdA · Crr · density
    QString wind;    // empty without weather
    double net = 0;  // W, also while the band hides its row
};

// "0 W" when |value| < 0.5, otherwise the value with its sign.
QString powerText(double watts);
Breakdown speedBreakdown(const Ride &ride);

} // namespace pm::screens
