#include "ui/FilePicker.h"

#include <QFile>
#include <QFileInfo>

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

PickedFile checkPickedFile(const QUrl &file)
{
    if (!file.isLocalFile())
        return PickedFile::unreadable;
    const QString path = file.toLocalFile();
    const QFileInfo info(path);
    if (info.isDir())
        return PickedFile::folder;
    // Only a regular file is opened: opening a pipe would wait for a writer.
    if (!info.isFile())
        return PickedFile::unreadable;
    QFile opened(path);
    return opened.open(QIODevice::ReadOnly) ? PickedFile::readable : PickedFile::unreadable;
}

} // namespace pm::ui
