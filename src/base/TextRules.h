#pragma once

#include <QString>

namespace pm {

namespace textrules {
// Number of user-perceived characters (grapheme clusters).
int characterCount(const QString &text);
// The first `count` user-perceived characters (the whole text when it is shorter).
QString leadingCharacters(const QString &text, int count);
// A name rule: trimmed of white space and line breaks not empty, at most `maximum`
// user-perceived characters as stored (untrimmed).
bool isNameValid(const QString &name, int maximum);
} // namespace textrules

} // namespace pm
