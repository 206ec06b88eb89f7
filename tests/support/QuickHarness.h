#pragma once

#include "support/QuickItems.h"
#include "support/QuickToolTipStyle.h"
#include "support/QuickWarnings.h"
#include "support/Waits.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace pm::test {

// A QML window made from inline source with initial properties, and the ways a rider uses it:
// find an item by object name along the visual tree (an item the test needs and the window lacks
// fails the test, naming it), click it, type into it, grab the frame.
// Every QML warning is collected; a test fails on any (see `warnings`), and on one that comes while
// the harness is destroyed, after the test's own checks.
struct QuickHarness
{
    std::unique_ptr<QQmlEngine> ownedEngine = std::make_unique<QQmlEngine>();
    QQmlEngine &engine = *ownedEngine;
    QuickWarnings warnings;
    std::unique_ptr<QQuickItem> toolTipStyle; // the help's look, as in the app's window
    std::unique_ptr<QQuickWindow> window;

    QuickHarness()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        warnings.watch(&engine);
    }
    // The window first, then the help's look and the engine: a binding that still runs meanwhile
    // must find what it shows alive, so a test declares the models it shows before the harness.
    ~QuickHarness()
    {
        warnings.teardown([this] {
            window.reset();
            toolTipStyle.reset();
            ownedEngine.reset();
        }, __FILE__, __LINE__);
    }

    // Shows the window; false (with the errors printed) when the source does not load.
    bool open(const QByteArray &source, const QVariantMap &properties)
    {
        window.reset();
        if (!toolTipStyle && !(toolTipStyle = makeToolTipStyle(engine)))
            return false;
        QQmlComponent component(&engine);
        component.setData(source, QUrl(QStringLiteral("qrc:/test/Harness.qml")));
        QObject *object = component.createWithInitialProperties(properties);
        if (!object)
            qWarning() << component.errors();
        window.reset(qobject_cast<QQuickWindow *>(object));
        if (!window)
            return false;
        window->show();
        return pm::test::waitForExposed(window.get());
    }

    // The window's root item, under which its content and its popup layer lie; null without a
    // window.
    QQuickItem *root() const
    {
        QQuickItem *top = window ? window->contentItem() : nullptr;
        while (top && top->parentItem())
            top = top->parentItem();
        return top;
    }
    // The item named `name` that the test needs, by the test kit's one search (needItem): without
    // one the test fails naming it and goes on with a stand-in. `item` searches the content,
    // `popupItem` the whole window, so popups and menus on the overlay are found too. A test that
    // asks whether an item is there uses findItem, on `root()` for a popup's.
    QQuickItem *item(const QString &name) const { return needItem(window ? window->contentItem() : nullptr, name); }
    QQuickItem *popupItem(const QString &name) const { return needItem(root(), name); }
    // The text of the item named `name` in the content; "<no NAME>" without one, so that a check
    // of it fails naming the item.
    QString text(const QString &name) const
    {
        QQuickItem *found = findItem(window ? window->contentItem() : nullptr, name);
        return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    // Visible on screen: the item and all its ancestors.
    bool shown(const QString &name) const
    {
        QQuickItem *found = findItem(window ? window->contentItem() : nullptr, name);
        for (QQuickItem *i = found; i; i = i->parentItem()) {
            if (!i->isVisible())
                return false;
        }
        return found != nullptr;
    }
    // A click on the item's centre; no item fails the test, and a stand-in is left alone (its
    // lookup failed the test).
    void click(QQuickItem *target)
    {
        if (!target) {
            QTest::qFail("no item to click", __FILE__, __LINE__);
            return;
        }
        if (StandIns::isStandIn(target))
            return;
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    void click(const QString &name) { click(item(name)); }
    // Clicks the field, selects what it holds and types the text (Latin-1; empty: clears it).
    void type(const QString &name, const QString &text)
    {
        QQuickItem *field = item(name);
        if (StandIns::isStandIn(field))
            return;
        click(field);
        QTest::keySequence(window.get(), QKeySequence::SelectAll);
        QTest::keyClick(window.get(), Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }
    // Saves the window's frame as <PM_SCREENSHOTS>/<name>.png when that folder is set.
    void shoot(const QString &name)
    {
        const QString folder = qEnvironmentVariable("PM_SCREENSHOTS");
        if (folder.isEmpty() || !window)
            return;
        QTest::qWait(50);
        window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

} // namespace pm::test
