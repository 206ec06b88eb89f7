/*
 * Compares names by cutting both into alternating runs of digits and other text and comparing them
 * pair by pair. The first unequal pair decides; if one name runs out first, the shorter comes
 * first.
 */
#include "ride/NameOrder.h"

namespace pm {

namespace {

bool isDigit(QChar c)
{
    return c.isDigit() && c.digitValue() >= 0;
}

// `digits` must be the class of s[from]. The run then holds at least one character, which keeps
// the loop in compare() moving forward.
qsizetype runEnd(QStringView s, qsizetype from, bool digits)
{
    while (from < s.size() && isDigit(s[from]) == digits)
        ++from;
    return from;
}

// Two runs of digits by value, whatever their length; leading zeros do not count.
int compareNumbers(QStringView a, QStringView b)
{
    const auto significant = [](QStringView s) {
        qsizetype k = 0;
        // The last digit is kept even when it is zero, so "000" becomes "0" and not an empty run.
        while (k + 1 < s.size() && s[k].digitValue() == 0)
            ++k;
        return s.sliced(k);
    };
    a = significant(a);
    b = significant(b);
    // Without leading zeros the longer run is the larger number, so 10 beats 2 on length alone. No
    // conversion to an integer means no overflow on long runs.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (qsizetype k = 0; k < a.size(); ++k)
        if (a[k].digitValue() != b[k].digitValue())
            return a[k].digitValue() < b[k].digitValue() ? -1 : 1;
    return 0;
}

QLocale collationLocale(const QLocale &locale)
{
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

} // namespace

NameOrder::NameOrder(const QLocale &locale) : m_collator(collationLocale(locale))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(false);
}

int NameOrder::compare(QStringView a, QStringView b) const
{
    // Walk both names run by run: digits against digits by value, anything else by collation.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitsA = isDigit(a[i]);
        const bool digitsB = isDigit(b[j]);
        const qsizetype endA = runEnd(a, i, digitsA);
        const qsizetype endB = runEnd(b, j, digitsB);
        const QStringView runA = a.sliced(i, endA - i);
        const QStringView runB = b.sliced(j, endB - j);
        const int c = digitsA && digitsB ? compareNumbers(runA, runB) : m_collator.compare(runA, runB);
        if (c != 0)
            return c < 0 ? -1 : 1;
        i = endA;
        j = endB;
    }
    // With "Rider" against "Rider 2" only the second has text left, giving 0 - 1 = -1. "Rider 2"
    // and "Rider 02" give 0.
    return int(i < a.size()) - int(j < b.size());
}

} // namespace pm
