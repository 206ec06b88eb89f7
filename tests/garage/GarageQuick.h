/*
 * Builds a QML form from source text in a real window, so that a test can drive it with synthetic
 * mouse and key events. load() has to succeed first: it makes the window and the item that find(),
 * click(), type() and shot() work on. Lookups go by object name from the window's content item
 * down, and the actions wait briefly so that the event loop can react.
 */
#pragma once

// A window for one garage form in Qt Quick tests: loads a component of Pedalmoor.Garage with
// initial properties, finds items by object name, clicks and types as a rider would, and saves
// pictures to the build folder's garage-shots. QML warnings are collected for the test to fail on.

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace pm::garagetest {

struct QuickForm {
    QQmlEngine engine;
    QList<QQmlError> warnings;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> item;

    QuickForm()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QObject::connect(&engine, &QQmlEngine::warnings, &engine, [this](const QList<QQmlError> &w) { warnings += w; });
    }
    // The item goes before the window it is shown in, and both go before the engine, which as the
    // first member is destroyed last.
    ~QuickForm()
    {
        item.reset();
        window.reset();
    }

    bool load(const QByteArray &source, const QVariantMap &properties, QSize size)
    {
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        window->setColor(QColor(11, 22, 38));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Pedalmoor.Garage\n" + source, QUrl(QStringLiteral("qrc:/test/Form.qml")));
        // Waits up to 200 times 50 ms, ten seconds, for imports that load in the background; a
        // component that is ready at once skips the wait.
        for (int i = 0; i < 200 && component.isLoading(); ++i)
            QTest::qWait(50);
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
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    // Depth first, the root included: the first match wins, so a duplicate name further on is not
    // reached. It walks visual children, which also include the items a Repeater makes.
    static QQuickItem *search(QQuickItem *root, const QString &name)
    {
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = search(child, name))
                return found;
        return nullptr;
    }
    QQuickItem *find(const QString &name)
    {
        QQuickItem *found = search(window->contentItem(), name);
        if (!found)
            qWarning() << "no item" << name;
        return found;
    }
    void click(QQuickItem *target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        QTest::qWait(20);
    }
    void click(const QString &name) { click(find(name)); }
    // Replaces a field's text by typing, as a rider would.
    void type(const QString &name, const QString &text)
    {
        QQuickItem *field = find(name);
        click(field);
        field->forceActiveFocus();
        // Select all and Backspace empty the field first, since the typed keys would otherwise
        // join the old text. Each character is sent as a Latin-1 key.
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
        QTest::qWait(20);
    }
    bool shot(const QString &name)
    {
        QTest::qWait(60);
        const QString folder = QDir::currentPath() + QStringLiteral("/garage-shots");
        QDir().mkpath(folder);
        return window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

} // namespace pm::garagetest
