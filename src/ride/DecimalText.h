#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace pm::decimaltext {

// True when every character is a number character (Unicode numeric property) or "."; true
// for the empty text.
bool isDecimalText(const QString &text);

// A typed decimal number: trimmed at both ends, "," read as "."; absent for an empty text,
// NaN when a character is neither a number character nor "." or the C-locale conversion of
// the whole text fails or is not finite.
std::optional<double> parse(const QString &text);

// The number in the locale (its decimal separator), without grouping, with 0 to `maxFraction`
// fraction digits (trailing zeros dropped).
QString format(double value, int maxFraction, const QLocale &locale = QLocale());

} // namespace pm::decimaltext
