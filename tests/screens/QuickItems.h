#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

// Finding, clicking and photographing the items of a Qt Quick window in tests.
namespace pm::test {

// The first visible item called `name` below `root`, searched along the visual tree (list
// delegates have no object parent); null when there is none.
inline QQuickItem *visibleItem(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = visibleItem(child, name))
            return found;
    }
    return nullptr;
}

// A left click at the centre of `item`, as the rider's mouse does it.
inline void clickCentre(QQuickWindow *window, QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QCoreApplication::processEvents();
}

// Saves the window as `file` in the folder PM_SCREENSHOT_DIR names; nothing without it.
// False when the image could not be written.
inline bool screenshot(QQuickWindow *window, const QString &file, int settleMs = 100)
{
    const QString dir = qEnvironmentVariable("PM_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return true;
    QTest::qWait(settleMs);
    QDir().mkpath(dir);
    return window->grabWindow().save(QDir(dir).filePath(file));
}

} // namespace pm::test
