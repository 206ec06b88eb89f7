// The look shelf: its rules as tables, and the shelf in Qt Quick loading a preset and a saved
// look, saving the draft under a name and deleting a look. Pictures go to garage-shots.

#include "GarageForm.h"

#include "garage/KitDraftModel.h"
#include "garage/LookShelf.h"
#include "garage/LookShelfModel.h"
#include "support/FieldStart.h"
#include "support/ModelTesters.h"
#include "support/RowSignals.h"
#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are linked into the test as static plugins, so each needs this import before the
// engine can find its types; without it, loading the form would fail.
Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_GaragePlugin)

using namespace pm;
using namespace pm::test;

class TestLookShelf : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other tests, so text is measured in the app's own fonts; whether a long
    // name runs past its field depends on that.
    void initTestCase() { ui::Fonts::load(); }

    void rules()
    {
        QCOMPARE(lookshelf::presetRows().size(), 3);
        QCOMPARE(lookshelf::presetRows().first().name, QStringLiteral("Apex"));
        // Each of the first four rows adds 35, so 4 rows take 140. A fifth brings the height only
        // to 146, not 175, so a longer list no longer shows every row in full.
        QCOMPARE(lookshelf::listHeight(0), 0);
        QCOMPARE(lookshelf::listHeight(1), 35);
        QCOMPARE(lookshelf::listHeight(4), 140);
        QCOMPARE(lookshelf::listHeight(5), 146);

        RiderKit vanyon;
        vanyon.clubBike = ClubBike::vanyon;
        RiderKit none;
        none.clubBike = std::nullopt;
        const lookshelf::Looks looks{{"zeta", RiderKit{}}, {"Zed", vanyon}, {"alpha", none}, {QString::fromUtf8("\u00c9t\u00e9"), RiderKit{}}};
        QStringList names;
        for (const auto &row : lookshelf::savedRows(looks))
            names << row.name;
        // By Unicode scalar: upper case before lower case, accented letters after both.
        QCOMPARE(names, (QStringList{"Zed", "alpha", "zeta", QString::fromUtf8("\u00c9t\u00e9")}));
        // Row 1 is "alpha", whose look has no club bike: its title falls back to the terraRace
        // frame instead of staying blank.
        QCOMPARE(lookshelf::savedRows(looks).at(1).frameTitle, ClubBike(ClubBike::terraRace).title());
        QCOMPARE(lookshelf::savedRows(looks).at(0).frameTitle, ClubBike(ClubBike::vanyon).title());

        // The typed name is trimmed before the lookup, so "  Zed " finds "Zed". The lookup
        // respects case, so "zed" counts as a new look and would not overwrite it.
        QCOMPARE(lookshelf::saveLabel("  Zed ", looks), QStringLiteral("Replace"));
        QCOMPARE(lookshelf::saveLabel("zed", looks), QStringLiteral("Keep draft"));
        QVERIFY(lookshelf::canSave(QString(30, u'x')));
        QVERIFY(!lookshelf::canSave(QString(31, u'x')));
        QVERIFY(!lookshelf::canSave("   "));
        // An e with a combining accent is two UTF-16 units, so this name has 60 units but reads as
        // 30 characters. It must pass, so the limit can't be checked with QString::size().
        QVERIFY(lookshelf::canSave(QString::fromUtf8("e\u0301").repeated(30)));
        // With no looks stored yet, withLook starts a fresh set, and the name goes in trimmed.
        QCOMPARE(lookshelf::withLook(std::nullopt, " New ", vanyon).keys(), QStringList{"New"});
    }

    // A look name of the longest the rule takes, typed and left, shows its start in the name
    // field; a wide one runs past the field.
    void longNameShowsItsStart_data()
    {
        // The columns must exist before addLongNames adds rows to them, and their names must match
        // the QFETCH calls in the test.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wide");
        addLongNames(lookshelf::maxNameLength);
    }
    void longNameShowsItsStart()
    {
        QFETCH(QString, name);
        QFETCH(bool, wide);
        KitDraftModel kit;
        LookShelfModel shelf;
        shelf.setKit(&kit);
        shelf.setLooks(lookshelf::Looks{});
        const auto owned = garageForm();
        QuickForm &form = *owned;
        QVERIFY(form.load("LookShelf { x: 20; y: 20 }", {{"model", QVariant::fromValue(&shelf)}}, {395, 420}));
        form.type("lookName", name);
        QQuickItem *field = form.find("lookName");
        QVERIFY(field);
        QCOMPARE(shelf.name(), name);
        // The name is as long as the rule allows, so an enabled button shows that the limit itself
        // is still accepted.
        QVERIFY(form.find("saveLook")->isEnabled());
        if (wide) // once the form is laid out anew
            QTRY_VERIFY(overflows(field));
        leave(field);
        QCOMPARE(startShown(field), QString());
    }

    void shelfInQuick()
    {
        KitDraftModel kit;
        LookShelfModel shelf;
        shelf.setKit(&kit);
        pm::test::ModelTesters models;
        models.watch(shelf.presets());
        models.watch(shelf.saved());
        RiderKit saved;
        saved.clubBike = ClubBike::vanyon;
        saved.jersey = RiderKit::Finish::violet;
        lookshelf::Looks looks{{"Race day", saved}, {"commute", RiderKit{}}};
        shelf.setLooks(looks);
        // Lets the test make the next save fail, to see what the shelf keeps when its host
        // refuses.
        bool failNext = false;
        // The test plays the host that owns the looks. The shelf proposes a whole new set and
        // learns from the result whether it was stored; its rows change only once setLooks hands
        // the set back.
        shelf.saveLooks = [&](const lookshelf::Looks &next) {
            if (failNext)
                return false;
            looks = next;
            shelf.setLooks(looks);
            return true;
        };
        shelf.removeLook = [&](const QString &name) {
            looks.remove(name);
            shelf.setLooks(looks);
        };
        // After the models it shows, so that it goes first.
        const auto owned = garageForm();
        QuickForm &form = *owned;
        QVERIFY(form.load("LookShelf { x: 20; y: 20 }", {{"model", QVariant::fromValue(&shelf)}}, {395, 420}));
        QVERIFY(form.shot("look-shelf"));
        // Two saved looks at 35 each.
        QCOMPARE(form.find("savedList")->height(), 70.0);

        pm::test::RowSignals rows(*shelf.saved());
        QCOMPARE(rows.column("name"), (QVariantList{"Race day", "commute"}));
        QCOMPARE(rows.column("deleteLabel"), (QVariantList{"Delete Race day", "Delete commute"}));
        QCOMPARE(rows.column("frameTitle").size(), 2);
        // Kept to compare by address later: if the model were reset instead of inserting or
        // removing a row, the view would build a new delegate and the pointers would differ.
        QQuickItem *raceDay = form.find("saved_Race day");

        QSignalSpy dismiss(&shelf, &LookShelfModel::dismissRequested);
        form.click("preset_Aurora");
        QCOMPARE(kit.draft().design->value("jerseyColor"), QStringLiteral("#4833A9"));
        // A preset brings its own design, while the frame is still the one a fresh kit has.
        QCOMPARE(kit.draft().clubBike, RiderKit{}.clubBike);
        form.click("saved_Race day");
        QCOMPARE(kit.draft(), saved);
        // One request for the preset and one for the saved look: loading either asks to close the
        // shelf.
        QCOMPARE(dismiss.size(), 2);

        form.type("lookName", "  commute ");
        QCOMPARE(form.find("saveLook")->property("text").toString(), QStringLiteral("Replace"));
        form.type("lookName", "Weekend");
        QCOMPARE(form.find("saveLook")->property("text").toString(), QStringLiteral("Keep draft"));
        failNext = true;
        form.click("saveLook");
        // A refused save keeps the typed name, so the rider can try again without retyping it; the
        // stored looks stay at two.
        QCOMPARE(shelf.name(), QStringLiteral("Weekend"));
        QCOMPARE(looks.size(), 2);
        failNext = false;
        form.click("saveLook");
        QCOMPARE(shelf.name(), QString());
        // The draft has not changed since the "Race day" look was loaded, so the new look equals
        // that one.
        QCOMPARE(looks.value("Weekend"), saved);
        // The new look joins in its place; the rows shown stay (same delegate).
        QCOMPARE(rows.take(), QStringList{"insert 1"});
        QCOMPARE(rows.column("name"), (QVariantList{"Race day", "Weekend", "commute"}));
        QCOMPARE(form.find("saved_Race day"), raceDay);
        QCOMPARE(form.find("lookName")->property("text").toString(), QString());
        QVERIFY(!form.find("saveLook")->isEnabled());

        form.click("delete_commute");
        QCOMPARE(looks.keys(), (QStringList{"Race day", "Weekend"}));
        // take() hands over the signals since the last call, so only the removal is left here.
        // "commute" had moved from row 1 to row 2 when "Weekend" was inserted.
        QCOMPARE(rows.take(), QStringList{"remove 2"});
        QCOMPARE(form.find("saved_Race day"), raceDay);
        // Still two: saving and deleting leave the shelf open.
        QCOMPARE(dismiss.size(), 2);
        QVERIFY2(form.warnings.isEmpty(), form.warnings.isEmpty() ? "" : qPrintable(form.warnings.first().toString()));
    }
};

QTEST_MAIN(TestLookShelf)
#include "tst_look_shelf.moc"
