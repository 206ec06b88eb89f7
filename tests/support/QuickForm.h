#pragma once

// A window for one screen component in Qt Quick tests: loads QML text with initial properties,
// finds items by object name, clicks and types as a rider would, and saves pictures to a folder
// of the build tree. QML warnings are collected for the test to fail on; one that comes while the
// form is destroyed fails the test too. An item the test needs and the form lacks fails the test,
// naming it (needItem).

#include "support/QuickItems.h"
#include "support/QuickToolTipStyle.h"
#include "support/QuickWarnings.h"
#include "support/Waits.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace pm::test {

struct QuickForm {
    // The first lines of every loaded text ("import QtQuick\nimport Pedalmoor.Garage\n") and
    // the folder the pictures go to.
    QByteArray imports;
    QString shotFolder;
    std::unique_ptr<QQmlEngine> ownedEngine = std::make_unique<QQmlEngine>();
    QQmlEngine &engine = *ownedEngine;
    QuickWarnings warnings;
    std::unique_ptr<QQuickItem> toolTipStyle; // the help's look, as in the app's window
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> item;

    QuickForm(const QByteArray &imports, const QString &shotFolder)
        : imports(imports)
        , shotFolder(shotFolder)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        warnings.watch(&engine);
    }
    // The item first, then its window, the help's look and the engine: a binding that still runs
    // meanwhile must find what it shows alive, so a test declares the models a form shows before
    // the form.
    ~QuickForm()
    {
        warnings.teardown([this] {
            item.reset();
            window.reset();
            toolTipStyle.reset();
            ownedEngine.reset();
        }, __FILE__, __LINE__);
    }

    // Creates the component in a window of `size`; shows the window unless `shown` is false
    // (then `show` does it, so a test can look at the first state before any frame).
    bool load(const QByteArray &source, const QVariantMap &properties, QSize size, bool shown = true)
    {
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        window->setColor(QColor(11, 22, 38));
        if (!toolTipStyle && !(toolTipStyle = makeToolTipStyle(engine)))
            return false;
        QQmlComponent component(&engine);
        component.setData(imports + source, QUrl(QStringLiteral("qrc:/test/Form.qml")));
        if (!pm::test::waitFor([&] { return !component.isLoading(); })) {
            qWarning() << "the form is still loading";
            return false;
        }
        if (component.isError()) {
            qWarning() << component.errorString();
            return false;
        }
        QObject *object = component.createWithInitialProperties(properties);
        if (!object) {
            qWarning() << component.errorString();
            return false;
        }
        item.reset(qobject_cast<QQuickItem *>(object));
        item->setParentItem(window->contentItem());
        return !shown || show();
    }
    bool show()
    {
        window->show();
        return pm::test::waitForExposed(window.get());
    }

    // The item named `name` (under `root`) that the test needs, by the test kit's one search:
    // without one the test fails naming it and goes on with a stand-in (StandIns), which click and
    // type leave alone. `find` and `need` are the same lookup; a test that asks whether an item is
    // there uses findItem.
    QQuickItem *find(const QString &name) { return need(name); }
    QQuickItem *need(const QString &name) { return need(window ? window->contentItem() : nullptr, name); }
    static QQuickItem *need(QQuickItem *root, const QString &name) { return needItem(root, name); }
    // A click on the item's centre; no item fails the test.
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
        QTest::qWait(20);
    }
    void click(const QString &name) { click(need(name)); }
    // Replaces a field's text by typing, as a rider would.
    void type(const QString &name, const QString &text)
    {
        QQuickItem *field = need(name);
        if (StandIns::isStandIn(field))
            return;
        click(field);
        field->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
        QTest::qWait(20);
    }
    bool shot(const QString &name, int wait = 60)
    {
        QTest::qWait(wait);
        const QString folder = QDir::currentPath() + QLatin1Char('/') + shotFolder;
        QDir().mkpath(folder);
        return window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

} // namespace pm::test
