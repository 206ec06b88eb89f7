/*
 * Turns the state of a ride into the text rows of the power breakdown card. It takes the ride's
 * force terms at the current position, multiplies them by speed to get watts, and gives losses a
 * minus sign, so the rows add up to the net power. Assistance, braking and weather decide which
 * optional rows and lines appear.
 */
#include "screens/SpeedBreakdown.h"

#include "ride/FixedText.h"
#include "screens/SheetTexts.h"

#include <cmath>

namespace pm::screens {

QString powerText(double watts)
{
    // Small values are caught first because rounding them would print a signed zero; -0.4 gives "0
    // W", while -12.6 gives "-13 W".
    if (std::abs(watts) < 0.5)
        return QStringLiteral("0 W");
    return signedFixedText(watts, 0) + QStringLiteral(" W");
}

namespace {

BreakdownRow powerRow(const QString &label, double value)
{
    return {label, value, powerText(value), value > 0.5};
}

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

Breakdown speedBreakdown(const Ride &ride)
{
    Breakdown b;
    const SpeedModel &physics = ride.physics;
    double p = ride.routeOffset + ride.distance;
    // A route ends at its lap length, so the position is held there before both the forces and the
    // grade are read from it.
    if (ride.world.isRoute())
        p = std::min(p, ride.world.lapLength());
    const bool drafting = ride.assistance == Ride::Assistance::draft;
    const SpeedModel::Forces f = ride.forces(p, drafting);
    const double v = ride.speed;

    const double wheel = physics.efficiency * double(ride.watts);
    // Power is force times speed, so traction caps it at low speed: with a traction of 400 N at
    // 0.5 m/s, at most 200 W counts, and at standstill none.
    const double drive = std::min(v * f.traction, wheel);
    const double air = v + f.alongWind;
    // Multiplying by air rather than its square keeps the sign. At 5 m/s with alongWind -7, air is
    // -2 and the drag turns into a push, shown as a positive row.
    const double drag = f.aero * air * std::sqrt(air * air + f.crossSquare);
    const double tyres = 0.091 + 0.0087 * v + f.rolling;
    // Braking is always subtracted here, even when it is too small for its own row below.
    b.net = drive - v * (tyres + f.gravity + drag) - ride.brakeWatts;

    b.speed = fixedText(v * 3.6, 1) + QStringLiteral(" km/h");
    b.constants = fixedText(physics.mass, 2) + QStringLiteral(" kg  ·  ") + SpeedSettings::rawValue(physics.position)
                  + QStringLiteral("  ·  ") + capitalised(rawValue(physics.surface));
    const double grade = ride.world.grade(p).grade;
    b.rows = {powerRow(sheettext::powerAtWheel, drive), powerRow(sheettext::airDrag, -drag * v),
              powerRow(sheettext::tyres, -tyres * v),
              powerRow(QStringLiteral("Slope  ") + signedFixedText(grade, 1) + QStringLiteral("%"), -f.gravity * v)};
    if (ride.brakeWatts > 0.5)
        b.rows.append(powerRow(sheettext::cornerBraking, -ride.brakeWatts));
    // The band shows the solo speed in place of the net row, falling back to the current speed
    // when none is stored; b.net stays filled.
    if (ride.assistance == Ride::Assistance::band) {
        b.assistance = QStringLiteral("Stay together · solo ") + fixedText(ride.soloSpeed.value_or(v) * 3.6, 1) + QStringLiteral(" km/h");
        b.assistanceGold = true;
    } else {
        b.rows.append(powerRow(sheettext::netPower, b.net));
        if (drafting)
            b.assistance = sheettext::drafting;
    }
    b.physics = QStringLiteral("CdA ") + fixedText(physics.cda, 3) + QStringLiteral(" m²  ·  Crr ")
                + fixedText(physics.crr + f.wetRolling, 4) + QStringLiteral("  ·  ") + fixedText(f.density, 3)
                + QStringLiteral(" kg/m³");
    if (ride.weather) {
        // The sign picks the word and the number is printed without it: -2 m/s reads "7.2 km/h
        // tailwind", and exactly 0 counts as headwind.
        b.wind = QStringLiteral("At rider height · ") + fixedText(std::abs(f.headwind) * 3.6, 1) + QStringLiteral(" km/h ")
                 + (f.headwind >= 0 ? QStringLiteral("headwind") : QStringLiteral("tailwind")) + QStringLiteral(" · ")
                 + fixedText(std::abs(f.crosswind) * 3.6, 1) + QStringLiteral(" km/h crosswind");
    }
    return b;
}

} // namespace pm::screens
