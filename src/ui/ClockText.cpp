/*
 * Cuts the seconds from the locale's short time pattern before formatting.
 */
#include "ui/ClockText.h"

#include <QRegularExpression>

namespace pm::ui {

QString hoursAndMinutes(QTime time, const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // The separator goes too: HH:mm:ss leaves HH:mm.
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    format.remove(seconds);
    return locale.toString(time, format);
}

} // namespace pm::ui
