#include "ride/TextRules.h"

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
