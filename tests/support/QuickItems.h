#pragma once

// Finding, clicking and photographing Qt Quick items in screen tests. Items are found by object
// name through the visual tree, since repeated delegates have no QObject parent.

#include "support/Waits.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QVariantMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

namespace pm::test {

// What a lookup of an item the test needs gives when no item has that name: the current test
// fails with a message that names it, and the caller goes on with a stand-in (an item of no size
// in no window, named "<no NAME>") rather than a null pointer, so that the line that reads the
// item fails or reads nothing instead of crashing the test program. The stand-ins live as long
// as this object; clicks and searches leave them alone.
class StandIns
{
public:
    QQuickItem *missing(const QString &name)
    {
        QTest::qFail(qPrintable(QStringLiteral("no item named %1").arg(name)), __FILE__, __LINE__);
        m_items.push_back(std::make_unique<QQuickItem>());
        m_items.back()->setObjectName(QStringLiteral("<no %1>").arg(name));
        m_items.back()->setProperty(marker, true);
        return m_items.back().get();
    }
    // `item` itself, or a stand-in for the item named `name` when it is null.
    QQuickItem *orMissing(QQuickItem *item, const QString &name) { return item ? item : missing(name); }
    // Whether `item` is a stand-in, of this object or of any other.
    static bool isStandIn(const QQuickItem *item) { return item && item->property(marker).toBool(); }
    void clear() { m_items.clear(); }

private:
    static constexpr const char *marker = "pmTestStandIn";
    std::vector<std::unique_ptr<QQuickItem>> m_items;
};

// The stand-ins of needItem, for the whole program: they go with the application object, which
// a Qt Quick item must not outlive.
inline StandIns &programStandIns()
{
    static StandIns standIns;
    [[maybe_unused]] static const bool clearedAtExit = (qAddPostRoutine([] { standIns.clear(); }), true);
    return standIns;
}

// An item made from QML `source` with initial properties, placed 20 points in on a new dark
// window of `size`, shown; null with the reason in `error` when the source does not load.
inline std::unique_ptr<QQuickItem> showItem(QQmlEngine *engine, const QByteArray &source, const QVariantMap &properties,
                                            QQuickWindow *window, QSize size, QString *error)
{
    window->resize(size);
    window->setColor(QColor(11, 22, 38));
    QQmlComponent component(engine);
    component.setData(source, QUrl(QStringLiteral("qrc:/test/Shown.qml")));
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
    if (!item) {
        *error = component.errorString();
        return item;
    }
    item->setPosition(QPointF(20, 20));
    item->setParentItem(window->contentItem());
    window->show();
    if (!pm::test::waitForExposed(window))
        *error = QStringLiteral("the window was not shown");
    return item;
}

// The one search of the test kit: the first item named `name` under `root` (root included), depth
// first along the visual tree; with `visibleOnly` only items that are visible. Null when there is
// none, under no root and under a stand-in: for a test that asks whether an item is there (or
// waits for one to come or go). A test that goes on to use the item looks it up with needItem.
inline QQuickItem *findItem(QQuickItem *root, const QString &name, bool visibleOnly = false)
{
    if (!root || StandIns::isStandIn(root))
        return nullptr;
    if (root->objectName() == name && (!visibleOnly || root->isVisible()))
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name, visibleOnly))
            return found;
    return nullptr;
}

// The first item named `name` under `root` (as findItem) that the test needs: without one, or
// without a root, the current test fails naming it and the caller goes on with a stand-in
// (StandIns). Every lookup of the test kit that gives an item to use ends here.
inline QQuickItem *needItem(QQuickItem *root, const QString &name, bool visibleOnly = false)
{
    return programStandIns().orMissing(findItem(root, name, visibleOnly), name);
}

// The `text` of the first visible item named `name` in the window; "<no name>" without one.
inline QString itemText(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = findItem(window->contentItem(), name, true);
    return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
}

// Every item named `name` under `root`, in tree order; none under no root or a stand-in.
inline void findItems(QQuickItem *root, const QString &name, QList<QQuickItem *> &out)
{
    if (!root || StandIns::isStandIn(root))
        return;
    if (root->objectName() == name)
        out << root;
    for (QQuickItem *child : root->childItems())
        findItems(child, name, out);
}

// What an item of a column shows: for a slot that loads its card (Qt's Loader, Ui.BoundLoader:
// any item with an `item`), the card, null while it holds none; any other item itself.
inline QQuickItem *slotContent(QQuickItem *child)
{
    if (child->metaObject()->indexOfProperty("item") < 0)
        return child;
    return child->property("item").value<QQuickItem *>();
}

// The scene point at the fractions (fx, fy) of the item's size.
inline QPoint scenePoint(QQuickItem *item, double fx = 0.5, double fy = 0.5)
{
    return item->mapToScene(QPointF(item->width() * fx, item->height() * fy)).toPoint();
}

// Waits until the window has laid out what changed: rows, columns and layouts place their items
// when the next frame is prepared, after the items are polished and before the window's
// afterAnimating. A window that is not shown draws no frame and is taken as it stands.
inline bool waitForLayout(QQuickWindow *window)
{
    if (!window->isExposed())
        return true;
    bool prepared = false;
    const QMetaObject::Connection c = QObject::connect(window, &QQuickWindow::afterAnimating, [&prepared] { prepared = true; });
    window->update();
    const bool done = pm::test::waitFor([&prepared] { return prepared; });
    QObject::disconnect(c);
    return done;
}

// The popup (Popup, Dialog, Menu) an item is shown in; null when it is in no popup.
inline QObject *popupOf(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem()) {
        if (QObject *owner = i->parent(); owner && owner->inherits("QQuickPopup"))
            return owner;
    }
    return nullptr;
}

// Waits until the popup an item is shown in has finished its opening transition (`opened`), so
// a click lands where the item stays. True at once for an item in no popup.
inline bool waitForPopupOpened(QQuickItem *item)
{
    QObject *popup = popupOf(item);
    return !popup || pm::test::waitFor([popup] { return popup->property("opened").toBool(); });
}

// A left click on the item's centre once the window is laid out and the popup it is in has
// opened, then a short wait for the bindings to settle. No item fails the test; a stand-in is
// left alone (its lookup failed the test).
inline void clickItem(QQuickWindow *window, QQuickItem *item)
{
    if (!item) {
        QTest::qFail("no item to click", __FILE__, __LINE__);
        return;
    }
    if (StandIns::isStandIn(item))
        return;
    waitForPopupOpened(item);
    waitForLayout(window);
    QTest::mouseClick(window, Qt::LeftButton, {}, scenePoint(item));
    QTest::qWait(30);
}

// Waits up to five seconds for a visible item named `name` in the window and clicks it; false
// when none shows.
inline bool clickNamed(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = nullptr;
    if (!pm::test::waitFor([&] { return (item = findItem(window->contentItem(), name, true)) != nullptr; }))
        return false;
    clickItem(window, item);
    return true;
}

// The scene rectangle of `item` and everything visible inside it, as drawn: a text counts with
// its full content when it is wider than its box. A card's soft shadow, which spills past the
// card by design, does not count.
inline QRectF drawnRect(QQuickItem *item)
{
    QRectF local(0, 0, item->width(), item->height());
    const QVariant cw = item->property("contentWidth");
    const QVariant ch = item->property("contentHeight");
    if (item->inherits("QQuickText") && cw.isValid() && ch.isValid())
        local = local.united(QRectF(0, 0, cw.toReal(), ch.toReal()));
    QRectF rect = item->mapRectToScene(local);
    for (QQuickItem *child : item->childItems())
        if (child->isVisible() && child->opacity() > 0
            && !QByteArray(child->metaObject()->className()).startsWith("DropShadow"))
            rect = rect.united(drawnRect(child));
    return rect;
}

// The window as drawn, saved as `<working folder>/<folder>/<name>.png`.
inline bool saveShot(QQuickWindow *window, const QString &folder, const QString &name)
{
    QTest::qWait(60);
    const QString path = QDir::currentPath() + QLatin1Char('/') + folder;
    QDir().mkpath(path);
    return window->grabWindow().save(path + QLatin1Char('/') + name + QStringLiteral(".png"));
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
