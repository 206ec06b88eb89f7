#pragma once

#include <QString>

namespace pm {

namespace textrules {
// Number of user-perceived characters (grapheme clusters).
int characterCount(const QString &text);
// A name rule: trimmed of white space and line breaks not empty, at most `maximum`
// user-perceived characters as stored (untrimmed).
bool isNameValid(const QString &name, int maximum);
} // namespace textrules

} // namespace pm
