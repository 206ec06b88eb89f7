/*
 * Measures and cuts text by grapheme cluster, so that a letter with a combining accent counts as
 * one character, and builds the name rule on that count.
 */
#include "base/TextRules.h"

#include <QTextBoundaryFinder>

namespace pm {

namespace textrules {

int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString leadingCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int i = 0; i < count; ++i)
        if (finder.toNextBoundary() == -1)
            return text;
    // The finder's position is in code units, as left() needs; a count of zero or less gives an
    // empty text.
    return text.left(finder.position());
}

bool isNameValid(const QString &name, int maximum)
{
    if (name.trimmed().isEmpty())
        return false;
    // Quick accept: fewer code units than the limit cannot be more characters.
    if (name.size() <= maximum)
        return true;
    return characterCount(name) <= maximum;
}

} // namespace textrules

} // namespace pm
