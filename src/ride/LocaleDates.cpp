/*
 * Formats a stored date for display by splitting the work between Qt and ICU. Qt turns the instant
 * into the wall clock of the requested zone, and ICU picks the locale's pattern for the wanted
 * fields and writes the text. Each step can fail, and a failure gives an empty string.
 */
#include "ride/LocaleDates.h"

#include "ride/HistoryCalendar.h"
#include "ride/JsonFields.h"

#include <QDateTime>

#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <cmath>
#include <memory>

namespace pm {

namespace {

// ICU skeletons name the fields wanted, not their order. The j in the last style asks for the
// locale's own hour cycle, 12 or 24 hours.
const char16_t *skeleton(DateStyle style)
{
    switch (style) {
    case DateStyle::weekday: return u"EEE";
    case DateStyle::monthDay: return u"MMMd";
    case DateStyle::monthYear: return u"MMMyy";
    case DateStyle::weekdayMonthDay: return u"EEEMMMd";
    case DateStyle::monthDayYear: return u"yMMMd";
    case DateStyle::dateTime: return u"yMMMdjmm";
    }
    return u"yMMMd";
}

// ICU's name of a Qt locale; the C locale reads as plain English.
QByteArray icuLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return QByteArrayLiteral("en_US_POSIX");
    return locale.name().toLatin1();
}

} // namespace

QString formatDate(double date, DateStyle style, const QTimeZone &zone, const QLocale &locale)
{
    // The bound keeps the milliseconds inside 64 bits: 1e14 s is about 1e17 ms, while qint64
    // reaches about 9.2e18.
    if (!std::isfinite(date) || std::abs(date) > 1e14)
        return {};
    // floor() also rounds instants before 1970 down to the earlier millisecond, where a plain cast
    // would round them up.
    const qint64 ms = qint64(std::floor((date + referencedate::unixOffset) * 1000.0));
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, historycalendar::resolved(zone));
    if (!local.isValid())
        return {};
    // The wall clock written as a UTC instant and formatted in UTC: ICU then shows exactly the
    // date and time Qt's zone data gives, whatever zone data ICU carries.
    const QDateTime wall(local.date(), local.time(), QTimeZone::utc());
    const UDate instant = UDate(wall.toMSecsSinceEpoch());

    const QByteArray name = icuLocale(locale);
    UErrorCode status = U_ZERO_ERROR;
    // The smart pointers close the ICU handles on the early returns too.
    std::unique_ptr<UDateTimePatternGenerator, decltype(&udatpg_close)> generator(udatpg_open(name.constData(), &status),
                                                                                 &udatpg_close);
    if (U_FAILURE(status))
        return {};
    UChar pattern[128];
    const int32_t length = udatpg_getBestPattern(generator.get(), reinterpret_cast<const UChar *>(skeleton(style)), -1,
                                                 pattern, 128, &status);
    if (U_FAILURE(status))
        return {};
    // The formatter must run in UTC because the wall clock was written as a UTC instant; another
    // zone would shift it a second time.
    static const char16_t utc[] = u"UTC";
    std::unique_ptr<UDateFormat, decltype(&udat_close)> format(
        udat_open(UDAT_PATTERN, UDAT_PATTERN, name.constData(), reinterpret_cast<const UChar *>(utc), -1, pattern,
                  length, &status),
        &udat_close);
    if (U_FAILURE(status))
        return {};
    UChar out[256];
    const int32_t written = udat_format(format.get(), instant, out, 256, nullptr, &status);
    // Text too long for the buffer also sets a failure status, so it is dropped and not cut short.
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(out), written);
}

} // namespace pm
