/*
 * Converts between seconds since 1970 and the texts the planner and calendar show, and holds the
 * rules for the title's length. Most date texts go through dateOf, so they agree on the local
 * zone; fromLocal is the way back from typed text.
 */
#include "socialui/PlannerTimes.h"

#include "socialui/SocialUiTexts.h"
#include "ui/ClockText.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace pm::plannertimes {

double initialStart(double now)
{
    // With now = 1000, 2800 / 300 rounds up to 10, giving 3000; now = 1200 gives exactly 3000 too.
    return std::ceil((now + 1800) / 300) * 300;
}

double startInFiveMinutes(double now)
{
    // With now = 61 the next minute is 120, giving 420; now = 60 gives 360.
    return std::ceil(now / 60) * 60 + 300;
}

QDateTime dateOf(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000), QTimeZone::utc()).toLocalTime();
}

QString zoneAbbreviation(double seconds)
{
    // Asked for the given time and not for today, since daylight saving can change the
    // abbreviation.
    const QString text = QTimeZone::systemTimeZone().abbreviation(dateOf(seconds));
    return text.isEmpty() ? socialuitext::localZone : text;
}

QString localTime(double seconds)
{
    return dateOf(seconds).toString(QStringLiteral("HH:mm"));
}

QString localDate(double seconds)
{
    return dateOf(seconds).toString(QStringLiteral("yyyy-MM-dd"));
}

double fromLocal(const QString &date, const QString &time)
{
    const QDate d = QDate::fromString(date.trimmed(), QStringLiteral("yyyy-MM-dd"));
    const QTime t = QTime::fromString(time.trimmed(), QStringLiteral("H:mm"));
    // NaN compares unequal even to itself, so a caller has to test the result with std::isnan.
    if (!d.isValid() || !t.isValid())
        return std::nan("");
    return QDateTime(d, t, Qt::LocalTime).toMSecsSinceEpoch() / 1000.0;
}

QString monthAbbreviation(double seconds)
{
    return QLocale::system().toString(dateOf(seconds), QStringLiteral("MMM")).toUpper();
}

QString dayOfMonth(double seconds)
{
    return QLocale::system().toString(dateOf(seconds).date().day());
}

QString timeOfDay(double seconds)
{
    return ui::hoursAndMinutes(dateOf(seconds).time());
}

QString startHeading(double seconds)
{
    const QLocale locale = QLocale::system();
    return locale.toString(dateOf(seconds), QStringLiteral("ddd MMM d ")) + timeOfDay(seconds) + QLatin1Char(' ')
        + zoneAbbreviation(seconds);
}

QString sendLabel(qsizetype invitees)
{
    return invitees > 0 ? QStringLiteral("Schedule & invite %1").arg(invitees) : socialuitext::schedule;
}

qsizetype titleLength(const QString &title)
{
    // A character outside the basic plane, such as many emoji, counts as one here but as two in
    // QString::size().
    return title.trimmed().toUcs4().size();
}

bool titleSendable(const QString &title)
{
    const qsizetype n = titleLength(title);
    // A title of spaces alone trims to 0, so it is neither sendable nor too long.
    return n >= 1 && n <= 60;
}

bool titleTooLong(const QString &title)
{
    return titleLength(title) > 60;
}

} // namespace pm::plannertimes
