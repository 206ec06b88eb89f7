/*
 * Reads and writes coach settings as text and interprets that text. Unusable text becomes an
 * absent value, leaving the choice of default to the caller.
 */
#include "coach/CoachPreferences.h"

#include <QSettings>

#include <algorithm>
#include <cmath>

namespace pm::coach {

std::optional<QString> SettingsCoachPreferences::read(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void SettingsCoachPreferences::write(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
}

std::optional<bool> storedBool(const std::optional<QString> &text)
{
    // The match is exact, so "True" and "1" count as absent, as does a missing value.
    if (text == QStringLiteral("true"))
        return true;
    if (text == QStringLiteral("false"))
        return false;
    return std::nullopt;
}

std::optional<double> storedVolume(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok); // C locale
    if (!ok)
        return std::nullopt;
    // Handled before the clamp, whose comparisons are false for NaN and would let it through.
    if (std::isnan(value))
        return 0.0;
    return std::clamp(value, 0.0, 1.0);
}

} // namespace pm::coach
