#pragma once

#include <QString>
#include <QTextBoundaryFinder>

namespace pm::earth {

// A name on a map, cut to its first `count` characters as a reader counts them (grapheme
// clusters), so an accent or a flag is never split.
inline QString mapLabel(const QString &name, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    for (int i = 0; i < count; ++i)
        if (finder.toNextBoundary() < 0)
            return name;
    const qsizetype end = finder.position();
    return end < 0 ? name : name.left(end);
}

} // namespace pm::earth
