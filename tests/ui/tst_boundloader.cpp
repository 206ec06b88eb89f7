// Ui.BoundLoader stands in for Qt's Loader where a component is bound to its file, which Qt 6.4's
// Loader cannot load. Its rows run on both loaders wherever Qt's can run them, so that the stand-in
// keeps the Loader's behaviour the app relies on; the day Qt's Loader loads bound components,
// this file goes with the stand-in.

#include "support/QuickWarnings.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <utility>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)

class TestBoundLoader : public QObject
{
    Q_OBJECT

private:
    QQmlEngine *engine = nullptr;
    pm::test::QuickWarnings warnings;

    // Creates a QML snippet that imports the style module, with `LOADER` replaced by the row's
    // loader.
    std::unique_ptr<QObject> create(QByteArray qml)
    {
        QFETCH(QByteArray, loader);
        qml.replace("LOADER", loader);
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport Pedalmoor.Ui as Ui\n" + qml, QUrl("qrc:/test/Snippet.qml"));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errors();
        return object;
    }
    static QObject *loaderIn(const std::unique_ptr<QObject> &root)
    {
        return root->findChild<QObject *>("loader");
    }
    static QQuickItem *itemOf(QObject *loader) { return loader->property("item").value<QQuickItem *>(); }
    // The items in the loader once those it let go of are deleted.
    static QList<QQuickItem *> itemsIn(QObject *loader)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return qobject_cast<QQuickItem *>(loader)->childItems();
    }
    // Takes the warnings seen so far, for a row that expects some.
    QStringList takeWarnings()
    {
        QStringList seen;
        for (const QQmlError &e : std::as_const(warnings))
            seen << e.description();
        warnings.clear();
        return seen;
    }
    static void bothLoaders()
    {
        QTest::addColumn<QByteArray>("loader");
        QTest::newRow("Qt's Loader") << QByteArray("Loader");
        QTest::newRow("Ui.BoundLoader") << QByteArray("Ui.BoundLoader");
    }

private slots:
    void initTestCase()
    {
        engine = new QQmlEngine(this);
        engine->addImportPath("qrc:/");
        warnings.watch(engine);
    }
    void cleanup() { warnings.verify(__FILE__, __LINE__); }

    // The loader of bound components sizes as Qt's Loader does: an item without a size of its
    // own takes the item's and follows it, one with a set width or with anchors gives its own to
    // the item and takes the item's implicit size for the rest.
    void sizesAsALoader_data() { bothLoaders(); }
    void sizesAsALoader()
    {
        const QByteArray card = "sourceComponent: Rectangle { width: 50; height: 30; implicitWidth: 20; implicitHeight: 10 } }";
        auto root = create("Item { width: 200; height: 200\n"
                           "LOADER { objectName: 'free'; focus: true; " + card + "\n"
                           "LOADER { objectName: 'wide'; width: 80; " + card + "\n"
                           "LOADER { objectName: 'filled'; anchors.fill: parent; " + card + "\n}");
        QVERIFY(root);
        auto loaded = [&root](const char *name) {
            QObject *loader = root->findChild<QObject *>(name);
            return std::pair(qobject_cast<QQuickItem *>(loader), itemOf(loader));
        };
        const auto [free, freeItem] = loaded("free");
        QVERIFY(freeItem);
        QCOMPARE(freeItem->parentItem(), free);
        QCOMPARE(QSizeF(free->width(), free->height()), QSizeF(50, 30));
        QCOMPARE(free->implicitWidth(), 50.0);
        QVERIFY(free->flags() & QQuickItem::ItemIsFocusScope);
        freeItem->setWidth(60);
        QCOMPARE(free->width(), 60.0);

        const auto [wide, wideItem] = loaded("wide");
        QCOMPARE(QSizeF(wideItem->width(), wideItem->height()), QSizeF(80, 30));
        QCOMPARE(QSizeF(wide->implicitWidth(), wide->height()), QSizeF(20, 30));
        wide->setWidth(90);
        QCOMPARE(wideItem->width(), 90.0);

        const auto [filled, filledItem] = loaded("filled");
        QCOMPARE(QSizeF(filledItem->width(), filledItem->height()), QSizeF(200, 200));
        QCOMPARE(QSizeF(filled->implicitWidth(), filled->implicitHeight()), QSizeF(20, 10));
    }

    // A component whose required property nothing sets is refused: one warning that names the
    // property, no item, and none of the item's bindings run on the unset property (a TypeError
    // would fail the test). Made again, it is refused again the same way, and a component whose
    // property is set still loads. The refused item is deleted: there Qt's Loader is at fault.
    void refusesUnsetRequiredProperty_data() { bothLoaders(); }
    void refusesUnsetRequiredProperty()
    {
        const bool qtsLoader = QByteArray(QTest::currentDataTag()) == "Qt's Loader";
        auto root = create("Item { id: file; property bool on: true\n"
                           "  LOADER { objectName: 'loader'; active: file.on\n"
                           "    sourceComponent: Item { required property Item target; width: target.width } }\n"
                           "  LOADER { objectName: 'set'\n"
                           "    sourceComponent: Item { required property int n; n: 4 } }\n}");
        QVERIFY(root);
        QObject *loader = loaderIn(root);
        for (int round = 0; round < 2; ++round) {
            if (round) {
                root->setProperty("on", false);
                root->setProperty("on", true);
            }
            const QStringList seen = takeWarnings();
            QCOMPARE(seen.size(), 1);
            QVERIFY2(seen.first().contains("Required property target was not initialized"), qPrintable(seen.first()));
            QVERIFY(!itemOf(loader));
            // Qt 6.4's Loader leaves the refused item in it, shown, and never deletes it (it
            // deletes the incubator's object, which an incubator in error no longer gives).
            if (!qtsLoader)
                QVERIFY(itemsIn(loader).isEmpty());
        }
        QObject *set = root->findChild<QObject *>("set");
        QVERIFY(itemOf(set));
        QCOMPARE(itemOf(set)->property("n").toInt(), 4);
    }

    // The new item's completion (its Component.onCompleted, or a binding) changes the loader:
    // the loader ends as the last change asked, with one item or none, and the item it dropped
    // is deleted.
    void completionChangesTheLoader_data()
    {
        QTest::addColumn<QByteArray>("loader");
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<QString>("kept");
        for (const QByteArray &loader : {QByteArray("Loader"), QByteArray("Ui.BoundLoader")}) {
            const QByteArray name = loader == "Loader" ? "Qt's Loader" : "Ui.BoundLoader";
            QTest::newRow(name + ", completion deactivates")
                << loader << QByteArray("Component.onCompleted: loader.active = false") << QString();
            QTest::newRow(name + ", completion switches")
                << loader << QByteArray("Component.onCompleted: loader.sourceComponent = second") << "second";
            QTest::newRow(name + ", binding switches")
                << loader << QByteArray("property bool moved: { file.useSecond = true; return true }") << "second";
        }
    }
    void completionChangesTheLoader()
    {
        QFETCH(QByteArray, change);
        QFETCH(QString, kept);
        auto root = create("Item { id: file; property bool useSecond: false\n"
                           "  LOADER { id: loader; objectName: 'loader'; sourceComponent: file.useSecond ? second : first }\n"
                           "  Component { id: first; Item { objectName: 'first'; " + change + " } }\n"
                           "  Component { id: second; Item { objectName: 'second' } }\n}");
        QVERIFY(root);
        QObject *loader = loaderIn(root);
        const QList<QQuickItem *> items = itemsIn(loader);
        if (kept.isEmpty()) {
            QVERIFY(!itemOf(loader));
            QVERIFY(!loader->property("active").toBool());
            QCOMPARE(items.size(), 0);
        } else {
            QVERIFY(itemOf(loader));
            QCOMPARE(itemOf(loader)->objectName(), kept);
            QCOMPARE(items.size(), 1);
            QCOMPARE(items.first(), itemOf(loader));
        }
        QVERIFY(!root->findChild<QObject *>("first"));
    }

    // `sourceComponent` resets as a Loader's does: a binding that gives undefined unloads the
    // item, with no warning, and loads it again when it gives the component.
    void undefinedUnloads_data() { bothLoaders(); }
    void undefinedUnloads()
    {
        auto root = create("Item { id: file; property bool on: true\n"
                           "  LOADER { objectName: 'loader'; sourceComponent: file.on ? card : undefined }\n"
                           "  Component { id: card; Item { objectName: 'card' } }\n}");
        QVERIFY(root);
        QObject *loader = loaderIn(root);
        QVERIFY(itemOf(loader));
        root->setProperty("on", false);
        QVERIFY(!itemOf(loader));
        QVERIFY(!loader->property("sourceComponent").value<QObject *>());
        QVERIFY(itemsIn(loader).isEmpty());
        root->setProperty("on", true);
        QVERIFY(itemOf(loader));
        QCOMPARE(itemOf(loader)->objectName(), QStringLiteral("card"));
    }

    // One change of the loader tells of its item once: a switch from one component to another
    // gives the new item at once (a binding on `item` never sees a passing null), an unload
    // gives null.
    void oneChangeOneSignal_data() { bothLoaders(); }
    void oneChangeOneSignal()
    {
        auto root = create("Item { id: file; property int shown: 0\n"
                           "  property int nulls: 0\n"
                           "  LOADER { id: loader; objectName: 'loader'; sourceComponent: [first, second, null][file.shown]\n"
                           "    onItemChanged: if (!item) file.nulls += 1 }\n"
                           "  Component { id: first; Item { objectName: 'first' } }\n"
                           "  Component { id: second; Item { objectName: 'second' } }\n}");
        QVERIFY(root);
        QObject *loader = loaderIn(root);
        QSignalSpy changed(loader, SIGNAL(itemChanged()));
        root->setProperty("shown", 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(itemOf(loader)->objectName(), QStringLiteral("second"));
        QCOMPARE(root->property("nulls").toInt(), 0);
        root->setProperty("shown", 2);
        QCOMPARE(changed.size(), 2);
        QVERIFY(!itemOf(loader));
        QCOMPARE(root->property("nulls").toInt(), 1);
    }

    // In a file whose components are bound to it, where Qt 6.4's Loader refuses to create its
    // component, the loader of bound components creates it in the file, reading its ids. An item
    // it lets go of (inactive, another component) leaves the loader at once and is deleted, its
    // Component.onDestruction run, at the next turn of the event loop: the function that let it
    // go, here one of its own, returns. Until then the loaders in it load nothing more, and its
    // handlers do not run (its width follows the file, and tells no one). As a
    // loader goes, its item's parts do not run their bindings on the parents taken from them
    // (the swatches' anchors: a TypeError, which fails the test).
    void makesItsItemInTheFile_data()
    {
        QTest::addColumn<QByteArray>("loader");
        QTest::newRow("Ui.BoundLoader") << QByteArray("Ui.BoundLoader");
    }
    void makesItsItemInTheFile()
    {
        auto root = create("pragma ComponentBehavior: Bound\n"
                           "Item { id: file; property int shown: 1; property int size: 40; property int gone: 0\n"
                           "  property bool inner: true; property int made: 0; property int resized: 0\n"
                           "  LOADER { id: loader; objectName: 'loader'\n"
                           "    sourceComponent: file.shown === 1 ? second : first\n"
                           "    active: file.shown >= 0 }\n"
                           "  Component { id: first; Row { objectName: 'first'; width: file.size\n"
                           "    Repeater { model: 2; Item { required property int index; width: 4; height: 4\n"
                           "      anchors.verticalCenter: parent.verticalCenter } } } }\n"
                           "  Component { id: second; Item { objectName: 'second'; width: file.size * 2\n"
                           "    onWidthChanged: file.resized += 1; Component.onDestruction: file.gone += 1\n"
                           "    function leave() { file.shown = 0; return objectName }\n"
                           "    LOADER { active: file.inner; sourceComponent: Item { Component.onCompleted: file.made += 1 } } } }\n}");
        QVERIFY(root);
        QObject *loader = loaderIn(root);
        auto item = [loader] { return QPointer(itemOf(loader)); };
        const QPointer second = item();
        QVERIFY(second);
        QCOMPARE(second->objectName(), QStringLiteral("second"));
        QCOMPARE(second->width(), 80.0);
        root->setProperty("size", 45);
        QCOMPARE(second->width(), 90.0);

        QVariant left;
        QVERIFY(QMetaObject::invokeMethod(second, "leave", Q_RETURN_ARG(QVariant, left)));
        QCOMPARE(left.toString(), QStringLiteral("second"));
        const QPointer first = item();
        QVERIFY(first);
        QCOMPARE(first->objectName(), QStringLiteral("first"));
        QCOMPARE(first->width(), 45.0);
        QVERIFY(second);
        QVERIFY(second->parentItem() != loader);
        const int resized = root->property("resized").toInt();
        QVERIFY(resized > 0);
        root->setProperty("size", 50);
        QCOMPARE(first->width(), 50.0);
        QCOMPARE(root->property("resized").toInt(), resized);
        QCOMPARE(root->property("gone").toInt(), 0);
        QCOMPARE(loader->property("width").toReal(), 50.0);
        QCOMPARE(root->property("made").toInt(), 1);
        root->setProperty("inner", false);
        root->setProperty("inner", true);
        QCOMPARE(root->property("made").toInt(), 1);

        root->setProperty("shown", -1);
        QVERIFY(!item());
        QVERIFY(first && first->parentItem() != loader);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(!second);
        QCOMPARE(root->property("gone").toInt(), 1);
        root->setProperty("shown", 1);
        QVERIFY(item());
        QCOMPARE(item()->objectName(), QStringLiteral("second"));
        // The loader goes, its item with it.
        root->setProperty("shown", 0);
        const QPointer last = item();
        QCOMPARE(last->objectName(), QStringLiteral("first"));
        delete loader;
        QVERIFY(!last);
    }
};

QTEST_MAIN(TestBoundLoader)
#include "tst_boundloader.moc"
