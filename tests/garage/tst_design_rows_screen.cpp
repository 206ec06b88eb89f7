// The design rows in Qt Quick: swatches, the hex entry, the choice menu with its locks, the
// text entry, the logo button, the reset button and the jersey style strip, each clicked and
// typed as a rider would. Pictures go to garage-shots. Qt's model checks run over the kit's
// lists and every row's.

#include "GarageForm.h"

#include "garage/KitDraftModel.h"
#include "support/FieldStart.h"
#include "support/ModelTesters.h"
#include "support/QuickItems.h"
#include "support/RowSignals.h"
#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_GaragePlugin)

using namespace pm;
using namespace pm::test;

class TestDesignRowsScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuickForm> form;
    KitDraftModel *kit = nullptr;
    ModelTesters models;

    void load(const QStringList &keys, QSize size, bool strip = false)
    {
        QByteArray rows;
        for (const QString &key : keys)
            rows += "        DesignRow { objectName: \"row_" + key.toUtf8() + "\"; width: parent.width; kit: root.kit; key: \"" + key.toUtf8() + "\" }\n";
        const QByteArray source = "Column {\n    id: root\n    property KitDraftModel kit\n    x: 20; y: 20; width: 480; spacing: 2\n"
                                + QByteArray(strip ? "    StyleStrip { objectName: \"strip\"; width: parent.width; kit: root.kit }\n" : "")
                                + rows + "}\n";
        QVERIFY(form->load(source, {{"kit", QVariant::fromValue(kit)}}, size));
        for (const QString &key : keys) {
            const DesignRowModel *rowModel = rowModelOf(key);
            QVERIFY(rowModel);
            models.watch(rowModel, "swatches");
            models.watch(rowModel, "items");
        }
    }
    DesignRowModel *rowModelOf(const QString &key) { return form->need("row_" + key)->findChild<DesignRowModel *>(); }
    DesignRowView row(const QString &key) { return kit->row(key); }
    QQuickItem *inRow(const QString &key, const QString &name) { return form->need(form->need("row_" + key), name); }
    // The text an item shows in its first child (the hex button's label).
    static QString label(QQuickItem *item)
    {
        const QList<QQuickItem *> children = item->childItems();
        return children.isEmpty() ? QStringLiteral("<nothing in %1>").arg(item->objectName())
                                  : children.first()->property("text").toString();
    }

private slots:
    void initTestCase() { ui::Fonts::load(); }
    void init()
    {
        form = garageForm();
        kit = new KitDraftModel(this);
        models.watch(kit, "frameCells");
        models.watch(kit, "styles");
    }
    void cleanup()
    {
        const QList<QQmlError> warnings = form->warnings;
        models.clear();
        form.reset();
        delete kit;
        if (!warnings.isEmpty())
            QFAIL(qPrintable(warnings.first().toString()));
    }

    void colourRow()
    {
        load({"jerseyColor", "sleeveColor"}, {520, 220});
        QCOMPARE(label(inRow("jerseyColor", "hexButton")), QStringLiteral("Auto"));
        QVERIFY(!inRow("jerseyColor", "resetButton")->isEnabled());
        QCOMPARE(inRow("jerseyColor", "resetButton")->opacity(), 0.3);

        form->click(inRow("jerseyColor", "swatch_2"));
        QCOMPARE(kit->draft().design->value("jerseyColor"), QStringLiteral("#FF5B28"));
        QVERIFY(row("jerseyColor").swatches.at(2).value("ringed").toBool());
        QVERIFY(inRow("jerseyColor", "resetButton")->isEnabled());
        // The sleeve follows the jersey's colour but is not customised: no ring.
        QCOMPARE(row("sleeveColor").value.color, QColor("#FF5B28"));
        QVERIFY(!row("sleeveColor").swatches.at(2).value("ringed").toBool());
        QVERIFY(form->shot("colour-row"));

        // The hex entry: pre-filled, lower-case digits without "#" accepted, Return applies.
        form->click(inRow("sleeveColor", "hexButton"));
        QQuickItem *field = form->need("hexField");
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->property("text").toString(), QStringLiteral("#FF5B28"));
        form->type("hexField", " a1b2c3");
        QVERIFY(!form->need("applyHex")->isEnabled());
        form->type("hexField", "a1b2c3");
        QVERIFY(form->need("applyHex")->isEnabled());
        QVERIFY(form->shot("hex-popover"));
        QTest::keyClick(form->window.get(), Qt::Key_Return);
        QVERIFY(pm::test::waitForLayout(form->window.get()));
        QCOMPARE(kit->draft().design->value("sleeveColor"), QStringLiteral("#A1B2C3"));
        QVERIFY(!form->need("row_sleeveColor")->property("editHex").toBool());

        // The colour dialog hands back a colour; one outside sRGB changes nothing.
        QVERIFY(kit->pickColor("sleeveColor", QColor::fromRgbF(0.5, 0.25, 1.0)));
        QCOMPARE(kit->draft().design->value("sleeveColor"), QStringLiteral("#8040FF"));
        QVERIFY(!kit->pickColor("sleeveColor", QColor()));

        form->click(inRow("jerseyColor", "resetButton"));
        QVERIFY(!kit->draft().design->contains("jerseyColor"));
    }

    void colourDialog()
    {
        load({"jerseyColor"}, {700, 680});
        QObject *dialog = form->need("row_jerseyColor")->findChild<QObject *>("colourDialog");
        QVERIFY(dialog);
        QSignalSpy accepted(dialog, SIGNAL(accepted()));
        QSignalSpy rejected(dialog, SIGNAL(rejected()));
        form->click(inRow("jerseyColor", "colourWell"));
        // The dialog is a popup of the window; once it has opened, it takes the Escape key.
        QVERIFY(pm::test::waitFor([&] {
            const QList<QObject *> objects = form->window->findChildren<QObject *>();
            return std::any_of(objects.begin(), objects.end(), [](QObject *o) {
                return o->inherits("QQuickColorDialogImpl") && o->property("opened").toBool();
            });
        }));
        QVERIFY(form->shot("colour-dialog"));
        // The dialog takes the key only in the active window (tests sharing the display may take it).
        if (!form->window->isActive()) {
            form->window->requestActivate();
            QVERIFY(pm::test::waitForActive(form->window.get()));
        }
        QTest::keyClick(form->window.get(), Qt::Key_Escape);
        // Cancelled: the dialog says so, and nothing was picked.
        QTRY_COMPARE(rejected.size(), 1);
        QCOMPARE(accepted.size(), 0);
        QVERIFY(!kit->draft().design);
    }

    void choiceMenuWithLocks()
    {
        kit->setLevel(3);
        RiderKit violet;
        violet.jersey = RiderKit::Finish::violet;
        kit->setDraft(violet);
        load({"jersey", "bike"}, {520, 560});
        QCOMPARE(inRow("jersey", "choiceTitle")->property("text").toString(), QStringLiteral("Violet"));
        form->click(inRow("jersey", "choiceFace"));
        QQuickItem *gold = form->need("menu_gold");
        QVERIFY(gold && gold->isVisible());
        QCOMPARE(gold->property("text").toString(), QString::fromUtf8("Gold  \u00b7  Level 20"));
        QVERIFY(form->shot("choice-menu-locks"));
        RowSignals items(*rowModelOf("jersey")->items());
        const QPointer<QObject> firstMenu = test::popupOf(gold);
        QVERIFY(firstMenu);
        form->click(gold);
        QCOMPARE(kit->draft().jersey, RiderKit::Finish::gold);
        // The choice moves the check mark in place; the menu keeps its items.
        const int violetRow = int(items.column("value").indexOf("violet"));
        const int goldRow = int(items.column("value").indexOf("gold"));
        QCOMPARE(items.column("symbol").at(goldRow).toString(), QStringLiteral("checkmark"));
        QCOMPARE(items.take(), (QStringList{QStringLiteral("change %1 symbol").arg(std::min(violetRow, goldRow)),
                                            QStringLiteral("change %1 symbol").arg(std::max(violetRow, goldRow))}));

        // The livery's titles.
        QTRY_VERIFY(!firstMenu || !firstMenu->property("visible").toBool()); // closed, transition done
        form->click(inRow("bike", "choiceFace"));
        QVERIFY(form->shot("livery-menu"));
        QCOMPARE(form->need("menu_classic")->property("text").toString(), QStringLiteral("Bands"));
        form->click("menu_default");
        QCOMPARE(kit->draft().bike, RiderKit::Frame::road);
    }

    void textAndLogo()
    {
        load({"jerseyName", "jerseyLogo"}, {520, 160});
        form->type("textField", "ABCDEFGHIJKLMNOPQRSTUVWXY");
        QCOMPARE(kit->draft().design->value("jerseyName"), QStringLiteral("ABCDEFGHIJKLMNOPQR"));
        QCOMPARE(form->need("textField")->property("text").toString(), QStringLiteral("ABCDEFGHIJKLMNOPQR"));

        QCOMPARE(row("jerseyLogo").value.logoText, QStringLiteral("Add logo"));
        QSignalSpy logo(form->need("row_jerseyLogo"), SIGNAL(openLogo(QString)));
        form->click("logoButton");
        QCOMPARE(logo.size(), 1);
        QVERIFY(kit->setValue("jerseyLogo", "Bolt"));
        QCOMPARE(row("jerseyLogo").value.logoText, QStringLiteral("Bolt"));
    }

    // A kit text of the longest the rule takes, typed and left, shows its start in the text
    // entry; a wide one runs past the field.
    void longTextShowsItsStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wide");
        addLongNames(18); // the longest a kit text takes (textAndLogo)
    }
    void longTextShowsItsStart()
    {
        QFETCH(QString, name);
        QFETCH(bool, wide);
        load({"jerseyName"}, {520, 120});
        form->type("textField", name);
        QCOMPARE(kit->draft().design->value("jerseyName"), name);
        QQuickItem *field = form->need("textField");
        if (wide) // once the form is laid out anew
            QTRY_VERIFY(overflows(field));
        leave(field);
        QCOMPARE(startShown(field), QString());
    }

    void framePicker()
    {
        RiderKit draft;
        draft.clubBike = std::nullopt; // reads as terraRace
        draft.design = RiderKit::Design{{"groupset", "SRAM RED AXS"}, {"jerseyColor", "#123456"}};
        kit->setDraft(draft);
        QVERIFY(form->load("BikeSelector { x: 10; y: 10; width: 420; height: 440 }", {{"kit", QVariant::fromValue(kit)}}, {440, 460}));
        QCOMPARE(form->need("frameTitle")->property("text").toString(), ClubBike(ClubBike::terraRace).title());
        QVERIFY(form->need("restoreStock")->isEnabled()); // a bike part key is set
        // The current frame's cell does nothing.
        form->click("frame_terraRace");
        QCOMPARE(kit->draft(), draft);
        QVERIFY(form->shot("frame-picker"));
        pm::test::RowSignals cells(*kit->frameCells());
        QQuickItem *terraRace = form->need("frame_terraRace");

        form->click("frame_brff");
        QCOMPARE(kit->draft().clubBike, std::optional<ClubBike>(ClubBike::brff));
        QCOMPARE(kit->draft().design, std::optional<RiderKit::Design>(RiderKit::Design{{"jerseyColor", "#123456"}}));
        QVERIFY(kit->isStock());
        QVERIFY(!form->need("restoreStock")->isEnabled());
        // The swatch numbers: dark on the light brff paint, white on retro.
        QCOMPARE(cells.column("number").at(2).toString(), QStringLiteral("03"));
        QVERIFY(cells.column("darkNumber").at(2).toBool());
        QVERIFY(!cells.column("darkNumber").at(4).toBool());
        // Choosing a frame changes the two cells' marks in place; the picker keeps its cells.
        const int brff = int(cells.column("key").indexOf("brff"));
        const int terra = int(cells.column("key").indexOf("terraRace"));
        QCOMPARE(kit->currentFrame(), brff);
        QCOMPARE(cells.take(), (QStringList{QStringLiteral("change %1 current").arg(std::min(brff, terra)),
                                            QStringLiteral("change %1 current").arg(std::max(brff, terra))}));
        QCOMPARE(form->need("frame_terraRace"), terraRace);

        QVERIFY(kit->setValue("wheels", "tri"));
        QVERIFY(form->need("restoreStock")->isEnabled());
        form->click("restoreStock");
        QVERIFY(kit->isStock());
        QCOMPARE(kit->draft().clubBike, std::optional<ClubBike>(ClubBike::brff));
    }

    // Every frame's name keeps to one line inside its cell's 7 points of padding: in the
    // garage's narrowest editor column (406, the smallest window) each shrinks as far as it must
    // and shows whole; in a narrower picker the longest are elided as well.
    void frameNamesInTheirCells_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("the smallest window's column") << 406 << true;
        QTest::newRow("a narrower picker") << 300 << false;
    }
    void frameNamesInTheirCells()
    {
        QFETCH(int, width);
        QFETCH(bool, whole);
        kit->setDraft(RiderKit{});
        QVERIFY(form->load("BikeSelector { x: 0; y: 0; width: " + QByteArray::number(width) + "; height: 560 }",
                           {{"kit", QVariant::fromValue(kit)}}, {width, 560}));
        QVERIFY(pm::test::waitForLayout(form->window.get()));
        int elided = 0;
        for (const ClubBike frame : ClubBike::allCases()) {
            QQuickItem *cell = form->find("frame_" + frame.key());
            QVERIFY2(cell, qPrintable(frame.key()));
            QQuickItem *name = QuickForm::need(cell, QStringLiteral("frameName"));
            QQuickItem *card = name->parentItem()->parentItem();
            const QRectF at = name->mapRectToItem(card, name->boundingRect());
            QVERIFY2(at.left() >= 7 - 0.5 && at.right() <= card->width() - 7 + 0.5,
                     qPrintable(QStringLiteral("%1 stands at %2 to %3 of %4").arg(frame.title()).arg(at.left()).arg(at.right()).arg(card->width())));
            QCOMPARE(name->property("lineCount").toInt(), 1);
            if (name->property("truncated").toBool())
                ++elided;
        }
        QCOMPARE(elided == 0, whole);
        QVERIFY(form->shot(QStringLiteral("frame-names-%1").arg(width)));
    }

    void styleStrip()
    {
        load({"jerseyColor"}, {520, 190}, true);
        form->click("style_Apex");
        QCOMPARE(kit->draft().design->value("jerseyColor"), QStringLiteral("#172436"));
        QVERIFY(!kit->draft().design->contains("groupset"));
        QVERIFY(form->shot("style-strip"));
    }
};

QTEST_MAIN(TestDesignRowsScreen)
#include "tst_design_rows_screen.moc"
