#include "ride/FixedText.h"

#include <algorithm>
#include <charconv>

namespace pm {

namespace {

// std::to_chars with a precision rounds the exact binary value, ties to even, as glibc's
// printf does. The buffer holds the largest double (309 digits) with the widest precision.
constexpr int maxDecimals = 64;
constexpr int bufferSize = 400;

template<typename Out>
void writeFixed(double value, int decimals, Out &&out)
{
    char buffer[bufferSize];
    const auto result = std::to_chars(buffer, buffer + bufferSize, value, std::chars_format::fixed,
                                      std::clamp(decimals, 0, maxDecimals));
    out(buffer, result.ec == std::errc() ? result.ptr - buffer : 0);
}

} // namespace

QString fixedText(double value, int decimals)
{
    QString text;
    writeFixed(value, decimals, [&](const char *data, qsizetype size) { text = QString::fromLatin1(data, size); });
    return text;
}

QString signedFixedText(double value, int decimals)
{
    QString text = fixedText(value, decimals);
    if (!text.startsWith(u'-'))
        text.prepend(u'+');
    return text;
}

void appendFixedText(QByteArray &out, double value, int decimals)
{
    writeFixed(value, decimals, [&](const char *data, qsizetype size) { out.append(data, size); });
}

} // namespace pm
