#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

namespace pm::ui {

// A time of day as hours and minutes in the locale's short time format (seconds left out,
// which some locales' short format, the C locale's among them, includes).
QString hoursAndMinutes(QTime time, const QLocale &locale = QLocale::system());

} // namespace pm::ui
