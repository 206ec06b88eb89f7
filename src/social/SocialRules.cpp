/*
 * Checks names, ids, times and distances against fixed limits, without changing the value it is
 * given. Only normalizedUsername alters text, and it has to run before isValidUsername, which
 * refuses capitals and spaces.
 */
#include "social/SocialRules.h"

#include "online/OnlineRules.h"

namespace pm::socialrules {

namespace {

bool allAscii(const QString &text, bool (*allowed)(char16_t))
{
    // Empty text passes, so callers that need content test the length themselves.
    for (QChar c : text)
        if (!allowed(c.unicode()))
            return false;
    return true;
}

bool isLowerHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); }

} // namespace

bool isValidUsername(const QString &text)
{
    // size() counts UTF-16 units; it equals the byte count here because allAscii admits only
    // one-byte characters.
    return text.size() >= 3 && text.size() <= 24 && allAscii(text, [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

bool isValidRouteID(const QString &text)
{
    for (const char *id : builtInCourseIDs)
        if (text == QLatin1String(id))
            return true;
    if (!text.startsWith(QLatin1String("gpx-")))
        return false;
    // "gpx-1f" passes, while "gpx-" has no digits and "gpx-1F" has a capital, so both are refused.
    const QString hex = text.mid(4);
    return !hex.isEmpty() && hex.size() <= 32 && allAscii(hex, isLowerHex);
}

bool isValidDisplayName(const QString &text) { return onlinerules::isPlainName(text, 30); }

bool isValidTitle(const QString &text) { return onlinerules::isPlainName(text, 60); }

bool isValidRouteName(const QString &text) { return text.isEmpty() || onlinerules::isPlainName(text, 80); }

bool isValidRideID(const QString &text)
{
    return !text.isEmpty() && text.size() <= 128 && allAscii(text, [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
            || c == u'_';
    });
}

// NaN fails both comparisons and is refused, as in isValidJoinDistance.
bool isValidStart(double seconds) { return seconds >= 0 && seconds <= latestStart; }

bool isValidRoom(const QString &text)
{
    return text.size() <= 16
        && allAscii(text, [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); });
}

bool isValidJoinDistance(double metres) { return metres >= 0 && metres <= 10000000; }

QString normalizedUsername(const QString &typed) { return typed.trimmed().toLower(); }

} // namespace pm::socialrules
