/*
 * Reads typed decimals with either separator and writes them in a locale's style. parse separates
 * empty text from unreadable text, which gives NaN, so callers must check the number as well as
 * its presence.
 */
#include "ride/DecimalText.h"

#include <cmath>
#include <limits>

namespace pm::decimaltext {

bool isDecimalText(const QString &text)
{
    for (const QChar c : text) {
        if (c != u'.' && !c.isNumber())
            return false;
    }
    return true;
}

std::optional<double> parse(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    if (t.isEmpty())
        return std::nullopt;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // Signs and exponents stop here, so "-5" and "1e3" give NaN.
    if (!isDecimalText(t))
        return nan;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return nan;
    return value;
}

QString format(double value, int maxFraction, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = l.toString(value, 'f', maxFraction);
    const QString point = l.decimalPoint();
    // Zeros are stripped only after a separator; otherwise "100" would shrink to "1".
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    // A value such as -0.001 at two decimals is trimmed to "-0" first.
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text;
}

} // namespace pm::decimaltext
