#pragma once

#include <QString>

// The value rules of the social records.
namespace pm::socialrules {

// 3–24 bytes, each a–z, 0–9 or "_"; nothing trimmed or folded.
bool isValidUsername(const QString &text);
// A built-in world id ("vuraz" … "midnight") or "gpx-" with 1–32 lower-case hex digits.
bool isValidRouteID(const QString &text);
// 1–30 scalars, no control character, no line break; not trimmed.
bool isValidDisplayName(const QString &text);
// 1–60 scalars, no control character, no line break.
bool isValidTitle(const QString &text);
// Empty, or 1–80 scalars with no control character and no line break.
bool isValidRouteName(const QString &text);
// 1–128 bytes, each an ASCII letter, digit, "-" or "_".
bool isValidRideID(const QString &text);
// 0 ≤ seconds since 1970 ≤ 4,102,444,800.
bool isValidStart(double seconds);
// At most 16 bytes, each A–Z or 0–9; empty is the public room.
bool isValidRoom(const QString &text);
// 0 ≤ metres ≤ 10,000,000.
bool isValidJoinDistance(double metres);
// Trimmed of white space and line breaks, then lower-cased.
QString normalizedUsername(const QString &typed);

inline constexpr double latestStart = 4102444800.0;
// The course ids of the eight built-in worlds, as the course-id rule lists them.
inline constexpr const char *builtInCourseIDs[] = {"vuraz", "dunes", "fjord", "alpine", "blossom", "canyon", "ember", "midnight"};

} // namespace pm::socialrules
