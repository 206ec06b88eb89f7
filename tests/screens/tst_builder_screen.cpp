/*
 * Drives the builder's QML screen in a real window with synthetic clicks and keys, and checks the
 * outcome both in the items' properties and in the C++ Builder behind them. A test that needs the
 * screen first fills the session, then calls open(), which makes a Builder on that session and a
 * window bound to it, and finds its items by objectName or by button text. A save runs from the
 * screen through the Builder to the session and into a folder that is read back. One QML engine
 * serves the whole run, while the session is replaced before each test and the window and builder
 * are dropped after it.
 */
#include "TestSession.h"

#include "screens/Builder.h"
#include "screens/PowerEditor.h"
#include "support/FieldStart.h"
#include "support/QuickWarnings.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked in statically, so their plugins have to be named here. Without these
// lines the linker may drop them and the harness's imports would not resolve.
Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_ScreensPlugin)

using namespace pm;
using namespace pm::screens;

class TestBuilderScreen : public QObject
{
    Q_OBJECT

private:
    // A child of the test object, but deleted by hand in cleanupTestCase so that warnings raised
    // while it goes are still caught.
    QQmlEngine *engine = nullptr;
    pm::test::QuickWarnings warnings;
    // The Builder keeps working on this object's address, so init() assigns a new value in place
    // and does not create another session.
    TestSession session;
    // One folder for the whole run. insertASetAndSave expects exactly one workout in it, so
    // another test that saves here would break that count.
    QTemporaryDir folder;
    std::unique_ptr<Builder> builder;
    // Declared after the builder, so that even by default destruction the window, whose QML refers
    // to the builder, goes first.
    std::unique_ptr<QQuickWindow> window;

    // Returns void because QVERIFY leaves a function by a plain return. Changes to the session
    // that the builder should see from the start belong before this call.
    void open()
    {
        builder = std::make_unique<Builder>(&session);
        QQmlComponent component(engine);
        component.setData(R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens
Window {
    id: harness
    required property Builder builder
    width: 1100; height: 700
    color: Ui.Palette.surface
    BuilderScreen { anchors.fill: parent; anchors.margins: 16; builder: harness.builder }
})", QUrl("qrc:/test/Harness.qml"));
        // The harness declares builder as a required property, so it has to be given at creation.
        // Setting it on the finished object would be too late, as creation itself would fail.
        QObject *object = component.createWithInitialProperties({{"builder", QVariant::fromValue(builder.get())}});
        if (!object)
            qWarning() << component.errors();
        // The cast gives null both for a failed creation and for a root that is not a window, so
        // the check below covers the two cases.
        window.reset(qobject_cast<QQuickWindow *>(object));
        QVERIFY(window);
        window->show();
        // Mouse events and grabbed frames need a window that is on screen and laid out, so no test
        // goes on before it is exposed.
        QVERIFY(pm::test::waitForExposed(window.get()));
    }
    // Searched along the visual tree: list delegates have no object parent.
    static QQuickItem *find(QQuickItem *root, const QString &name)
    {
        // Depth first in child order, so of several items with one name the first wins. Visibility
        // is not looked at, and a hidden item is found as well.
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }
    // Gives null after logging the name, which tells a failed click() apart from a wrong value.
    // textOf() uses the result unchecked, so its name has to exist.
    QQuickItem *item(const char *name)
    {
        QQuickItem *found = find(window->contentItem(), QString::fromLatin1(name));
        if (!found)
            qWarning() << "no item" << name;
        return found;
    }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        // The event is sent to the window at the item's centre, not to the item itself. Whatever
        // lies on top at that point gets it, as it would under a real pointer.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    void typeInto(QQuickItem *field, const QString &text)
    {
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Selecting everything first makes the typed text replace the old one instead of joining
        // it. The focus check above matters, since keys go to whichever item has focus.
        QTest::keySequence(window.get(), QKeySequence::SelectAll);
        for (QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
    }
    // The visible item whose text is `text`, popups included.
    static QQuickItem *findText(QQuickItem *root, const QString &text)
    {
        // The class is tested by name, which needs no private Qt header. It also passes over the
        // label inside a button, which can carry the same text.
        if (root->isVisible() && root->property("text").toString() == text && root->inherits("QQuickAbstractButton"))
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findText(child, text))
                return found;
        }
        return nullptr;
    }
    // Climbs to the topmost item before searching, so that the search starts above whatever holds
    // the popup. The result is null while the entry is not shown, which lets callers poll it.
    QQuickItem *menuEntry(const QString &text)
    {
        QQuickItem *root = window->contentItem();
        while (root->parentItem())
            root = root->parentItem();
        return findText(root, text);
    }
    // Clicks Load and waits until its menu is open and its entries laid out (the last preset
    // below the first entry), so a click lands on the entry it aims at.
    void openLoadMenu()
    {
        click(item("loadButton"));
        // A popup is a plain QObject and not an item, so find() cannot reach it through the visual
        // tree. The same holds for dialog().
        QObject *menu = window->findChild<QObject *>("loadMenu");
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        // Entries that are not yet placed share one y and fail the strict comparison, so the
        // polling goes on until the layout has spread them.
        QTRY_VERIFY(menuEntry("New workout") && menuEntry("Quick spins · 5 × 30s")
                    && menuEntry("Quick spins · 5 × 30s")->y() > menuEntry("New workout")->y());
    }
    QObject *dialog() { return window->findChild<QObject *>("discardDialog"); }
    QString textOf(const char *name) { return item(name)->property("text").toString(); }

private slots:
    void initTestCase()
    {
        ui::Fonts::load();
        QVERIFY(folder.isValid());
        engine = new QQmlEngine(this);
        engine->addImportPath("qrc:/");
        // Watching has to begin before the first component is loaded, or its early warnings would
        // be missed.
        warnings.watch(engine);
    }
    void init()
    {
        session = TestSession();
        session.folder = folder.path();
    }
    // A QML warning fails the test, one while its items go too; one while the engine goes
    // fails the program.
    void cleanup()
    {
        warnings.teardown([this] {
            // The window goes before the builder, because its bindings still read the builder
            // while the items are being destroyed.
            window.reset();
            builder.reset();
        }, __FILE__, __LINE__);
    }
    void cleanupTestCase()
    {
        // The pointer is cleared as the engine is deleted, and a deleted child leaves its parent's
        // list, so the test object does not delete it a second time.
        warnings.teardown([this] { delete std::exchange(engine, nullptr); }, __FILE__, __LINE__);
    }

    void symbolsResolve()
    {
        // The symbol is also the failure message, so a failed run names the one that is unknown.
        for (const char *symbol : {"chevron.up", "chevron.down", "plus.square.on.square", "trash", "plus"})
            QVERIFY2(ui::Icons::known(symbol), symbol);
    }

    // Goes the whole way from the stepper to the stored file. The starting draft has three blocks,
    // and one copy of Tempo makes the four checked at the end.
    void insertASetAndSave()
    {
        open();
        QCOMPARE(textOf("statusText"), QStringLiteral("Drag a bar up or down to change power. Targets are capped at 800 W."));
        QCOMPARE(textOf("insertButton"), QStringLiteral("Insert set"));
        QVERIFY(!builder->hasUnsavedEdits()); // the screen captured its baseline

        // The stepper of the copies shows "1 more" on the panels' dark card, never on a light
        // field; its up and down arrows step the copies.
        QQuickItem *copies = item("copies");
        QVERIFY(copies);
        QCOMPARE(copies->property("displayText").toString(), QStringLiteral("1 more"));
        const QImage frame = window->grabWindow();
        // Samples the fill four pixels in from the left edge at mid height. Scene coordinates are
        // used as image pixels, which fits a device pixel ratio of 1.
        const QColor fill = frame.pixelColor(copies->mapToScene(QPointF(4, copies->height() / 2)).toPoint());
        QVERIFY2(fill.lightness() < 80, qPrintable(fill.name()));
        const auto arrow = [&](bool up) {
            // Both arrows lie 14 pixels in from the right edge, the up arrow at 30 % of the height
            // and the down arrow at 70 %.
            return copies->mapToScene(QPointF(copies->width() - 14, copies->height() * (up ? 0.3 : 0.7))).toPoint();
        };
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, arrow(true));
        QCOMPARE(builder->copies(), 2);
        QTRY_COMPARE(copies->property("displayText").toString(), QStringLiteral("2 more"));
        // Steps back to one copy, which the count of four after the insert depends on.
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, arrow(false));
        QCOMPARE(builder->copies(), 1);

        click(item("insertButton"));
        QCOMPARE(builder->count(), 4);
        // Positions in a selection count from 1, so the new copy is interval 3, while
        // draft().blocks counts from 0.
        QCOMPARE(builder->selection(), (IntervalSet{3, 3, 1}));

        typeInto(item("workoutName"), "Tempo twice");
        QTRY_COMPARE(builder->name(), QStringLiteral("Tempo twice"));
        QVERIFY(builder->hasUnsavedEdits());

        click(item("saveButton"));
        QCOMPARE(session.saved.size(), 1);
        // Read back from the folder, so the check covers what was written and not just what the
        // session holds in memory.
        const Library stored = Library::load(folder.path());
        QCOMPARE(stored.workouts.size(), 1);
        const Workout &w = stored.workouts.first();
        QCOMPARE(w.name, QStringLiteral("Tempo twice"));
        QStringList names;
        for (const Interval &b : w.blocks)
            names << b.name;
        QCOMPARE(names, (QStringList{"Warm up", "Tempo", "Tempo", "Cool down"}));
        // A copied block needs an id of its own, or the two Tempo blocks could not be told apart
        // by id.
        QVERIFY(w.blocks.at(1).id != w.blocks.at(2).id);
    }

    // The workout's name and a block's, each of the longest its rule takes, typed and left, show
    // their start; a wide block name runs past its field (a workout name fits whole).
    void longNamesShowTheirStart_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("overflows");
        struct Field
        {
            const char *name;
            int length;
            bool narrow; // too narrow for the longest wide name
        };
        // Overflow is expected for a wide name in the narrow field alone: a wide 28-character
        // block name runs over, a wide 40-character workout name does not.
        for (const Field &field : {Field{"workoutName", 40, false}, Field{"blockName1", 28, true}})
            for (const pm::test::LongName &n : pm::test::longNames(field.length))
                QTest::addRow("%s, %s", field.name, n.tag) << QString::fromLatin1(field.name) << n.name << (n.wide && field.narrow);
    }
    void longNamesShowTheirStart()
    {
        QFETCH(QString, field);
        QFETCH(QString, name);
        QFETCH(bool, overflows);
        open();
        // The temporary byte array lives until the end of this statement, so the pointer stays
        // valid during the lookup.
        QQuickItem *input = item(field.toLatin1().constData());
        QVERIFY(input);
        typeInto(input, name);
        QTRY_COMPARE(input->property("text").toString(), name);
        QVERIFY(builder->draft().isValid());
        QTRY_COMPARE(pm::test::overflows(input), overflows); // once the screen is laid out anew
        // The field shows the end of the text while the cursor is there, so focus has to leave
        // before the start can be expected in view.
        pm::test::leave(input);
        // An empty string means that nothing is wrong. Otherwise the comparison prints the text
        // that startShown returned.
        QCOMPARE(pm::test::startShown(input), QString());
    }

    void invalidInputDisablesSave()
    {
        open();
        // A target out of range is kept, shown and named; the unit switch to W makes it valid.
        session.lib.riders.first().ftp = 200;
        // The FTP was changed behind the builder's back, so it has to be told. The second interval
        // then shows 170 W, which is 85 % of 200.
        builder->libraryChanged();
        QTRY_COMPARE(textOf("watts2"), QStringLiteral("170 W"));
        // One above the highest percentage, 250. The number must stay in the draft although no
        // watts can be shown for it.
        typeInto(item("target2"), "251");
        QTRY_COMPARE(builder->draft().blocks.at(1).percent, 251);
        QCOMPARE(textOf("watts2"), QStringLiteral("–"));
        QVERIFY(textOf("statusText").startsWith("Check interval 2."));
        QVERIFY(!item("saveButton")->isEnabled());
        // The argument is the 0-based index of interval 2. The number 251 is kept and read as
        // watts, which is within the 800 W cap.
        builder->setIntervalAbsolute(1, true);
        QTRY_COMPARE(textOf("watts2"), QStringLiteral("251 W"));
        QVERIFY(item("saveButton")->isEnabled());

        // One space has a length of 1 but is refused, so a name of blanks does not count as a
        // name.
        typeInto(item("workoutName"), " ");
        QTRY_COMPARE(textOf("statusText"), QStringLiteral("Use a workout name of 1–40 characters."));
        QVERIFY(!item("saveButton")->isEnabled());
        // A click on the disabled button must not reach the session either.
        click(item("saveButton"));
        QVERIFY(session.saved.isEmpty());
    }

    // Both answers to the question are tried: keeping leaves the edited draft alone, discarding
    // carries out the load that had been waiting.
    void discardConfirmation()
    {
        open();
        typeInto(item("workoutName"), "Edited");
        QTRY_VERIFY(builder->hasUnsavedEdits());
        builder->newWorkout();
        QTRY_VERIFY(dialog()->property("opened").toBool());
        QVERIFY(window->grabWindow().save(
            QDir(QString::fromLocal8Bit(qgetenv("HOME"))).filePath("builder-discard.png")));
        click(item("keepEditing"));
        QTRY_VERIFY(!builder->confirming());
        QCOMPARE(builder->name(), QStringLiteral("Edited"));
        // Waits until the dialog is fully gone. Otherwise the next wait for an opened dialog could
        // be met by the old one.
        QTRY_VERIFY(!dialog()->property("visible").toBool());

        builder->loadPreset(0);
        QTRY_VERIFY(dialog()->property("opened").toBool());
        click(item("discardAndLoad"));
        QTRY_VERIFY(!builder->confirming());
        QCOMPARE(builder->name(), QStringLiteral("Sweet spot · 3 × 6 copy"));
    }

    // A preset is loaded under its name with "copy" added, while a saved workout keeps its name
    // and its id. A draft just loaded has no edits, so the next choice goes through without a
    // question.
    void loadMenu()
    {
        session.lib.workouts << Workout{QUuid::createUuid(), "Saved one", {Interval::make("Only", 60, 100)}};
        open();
        openLoadMenu();
        QTRY_VERIFY(menuEntry("Saved one"));
        click(menuEntry("Steady endurance"));
        QTRY_COMPARE(builder->name(), QStringLiteral("Steady endurance copy"));
        QVERIFY(!builder->confirming());

        openLoadMenu();
        QTRY_VERIFY(menuEntry("Saved one"));
        click(menuEntry("Saved one"));
        QTRY_COMPARE(builder->name(), QStringLiteral("Saved one"));
        QCOMPARE(builder->draft().id, session.lib.workouts.first().id);

        openLoadMenu();
        QTRY_VERIFY(menuEntry("New workout"));
        click(menuEntry("New workout"));
        QTRY_COMPARE(builder->count(), 1);
    }

    void screenshotWithASetSelected()
    {
        session.lib.riders.first().ftp = 250;
        open();
        builder->loadPreset(0);
        builder->pick(Builder::FirstEnd, 1);
        builder->pick(Builder::LastEnd, 2);
        builder->setCopies(2);
        // Gives the screen time to settle after the picks, since the picture has no single
        // property to wait for.
        QTest::qWait(200);
        const QImage shot = window->grabWindow();
        QVERIFY(!shot.isNull());
        const QString path = QDir(QString::fromLocal8Bit(qgetenv("HOME"))).filePath("builder-screen.png");
        QVERIFY(shot.save(path));
        qInfo() << "screenshot" << path;
    }
};

QTEST_MAIN(TestBuilderScreen)
#include "tst_builder_screen.moc"
