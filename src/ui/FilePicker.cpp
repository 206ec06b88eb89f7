/*
 * Turns name filters into patterns that match either letter case, and sorts a dialog's answer into
 * readable file, folder or unreadable.
 */
#include "ui/FilePicker.h"

#include "base/FileRead.h"

namespace pm::ui {

QString caselessFilter(const QString &filter)
{
    // Only the last bracket pair holds patterns, so "Rides (old) (*.gpx)" keeps "Rides (old) (" as
    // its label.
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
        // Dots, stars and digits have the same lower and upper form, so they pass through without
        // a set.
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

PickedFile checkPickedFile(const QUrl &file)
{
    if (!file.isLocalFile())
        return {};
    const FileCheck check = pm::checkFile(file.toLocalFile());
    if (check.ok())
        return {PickedFile::Kind::readable, {}};
    return {check.folder ? PickedFile::Kind::folder : PickedFile::Kind::unreadable, check.reason};
}

} // namespace pm::ui
