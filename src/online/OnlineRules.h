#pragma once

#include <QString>

// Character rules shared by the account checks and the social records.
namespace pm::onlinerules {

// Unicode scalars (code points) of the text.
qsizetype scalarCount(const QString &text);
// True when the text holds a control or format character (Cc, Cf) or a line break
// (U+000A–U+000D, U+0085, U+2028, U+2029).
bool hasControlOrLineBreak(const QString &text);
// 1 to `maximum` Unicode scalars, no control character, no line break.
bool isPlainName(const QString &text, qsizetype maximum);

} // namespace pm::onlinerules
