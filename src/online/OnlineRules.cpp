/*
 * Counts and screens text by Unicode scalar rather than by UTF-16 unit, so that characters outside
 * the basic plane are judged whole.
 */
#include "online/OnlineRules.h"

#include <QChar>

namespace pm::onlinerules {

qsizetype scalarCount(const QString &text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // U+1F600 takes two UTF-16 units but counts 1; an unpaired surrogate also counts 1.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

bool hasControlOrLineBreak(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // U+2028 and U+2029 have separator categories of their own (Zl, Zp), so the control and
        // format test below would let them through.
        if ((c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
            return true;
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return true;
    }
    return false;
}

bool isPlainName(const QString &text, qsizetype maximum)
{
    if (text.isEmpty())
        return false;
    const qsizetype n = scalarCount(text);
    return n >= 1 && n <= maximum && !hasControlOrLineBreak(text);
}

} // namespace pm::onlinerules
