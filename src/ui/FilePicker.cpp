#include "ui/FilePicker.h"

namespace pm::ui {

QString caselessFilter(const QString &filter)
{
    const qsizetype open = filter.lastIndexOf(u'(');
    const bool named = open >= 0 && filter.endsWith(u')');
    const qsizetype from = named ? open + 1 : 0;
    const qsizetype to = named ? filter.size() - 1 : filter.size();
    QString out = filter.left(from);
    bool inSet = false;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = filter.at(i);
        if (c == u'[')
            inSet = true;
        else if (c == u']')
            inSet = false;
        const QChar lower = c.toLower(), upper = c.toUpper();
        if (!inSet && lower != upper) {
            out += QChar(u'[');
            out += lower;
            out += upper;
            out += QChar(u']');
        } else {
            out += c;
        }
    }
    return out + filter.mid(to);
}

} // namespace pm::ui
