// The garage screen in Qt Quick as a rider uses it: sections, groups, designing by clicks,
// undo and redo, the reset menu, saving, the design-agent note and the studio controls, with a
// picture of each section. Pictures go to garage-shots.

#include "FakeGarageHost.h"
#include "GarageForm.h"

#include "garage/Garage.h"
#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_GaragePlugin)

using namespace pm;
using namespace pm::test;

class TestGarageScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ui::Fonts::load(); }

    void designUndoSaveEquip()
    {
        FakeHost host;
        host.level = 8;
        Garage garage(host, std::make_unique<FakeLink>());
        garage.startSession();
        const auto owned = garageForm();
        QuickForm &form = *owned;
        QVERIFY(form.load("GarageScreen { width: 1220; height: 774 }", {{"garage", QVariant::fromValue(&garage)}}, {1220, 774}));
        QVERIFY(form.shot("garage-jersey"));
        QCOMPARE(form.find("statusText")->property("text").toString(), QStringLiteral("Equipped"));
        QVERIFY(!form.find("saveButton")->isEnabled());
        QVERIFY(!form.find("undoButton")->isEnabled());
        QCOMPARE(form.find("undoButton")->opacity(), 0.4);

        // Design: a jersey style from the strip, then a frame from the bike section's picker.
        form.click("style_" + KitDraftModel::presetNames().first());
        QVERIFY(!(garage.draft() == RiderKit{}));
        QCOMPARE(form.find("statusText")->property("text").toString(), QStringLiteral("Unsaved"));
        QVERIFY(form.find("undoButton")->isEnabled());
        form.click("section_Bike");
        QCOMPARE(garage.group(), QStringLiteral("Frames"));
        // The bike's focus buttons share the row in the frame they appear in, before any
        // layout pass: side by side, equally wide, across the row.
        {
            QQuickItem *row = form.find("focusRow");
            QVERIFY(row);
            const QStringList keys{"Full", "Frame", "Drive", "Bars", "Front", "Rear"};
            const double cell = (row->width() - 6 * (keys.size() - 1)) / keys.size();
            for (int i = 0; i < keys.size(); ++i) {
                QQuickItem *button = form.find("focus_" + keys[i]);
                QVERIFY2(button, qPrintable(keys[i]));
                QCOMPARE(button->width(), cell);
                QCOMPARE(button->x(), i * (cell + 6));
            }
        }
        QVERIFY(form.shot("garage-bike"));
        form.click("frame_vanyon");
        QCOMPARE(garage.draft().clubBike, std::optional<ClubBike>(ClubBike::vanyon));
        QCOMPARE(form.find("studioChip")->property("text").toString(), ClubBike(ClubBike::vanyon).title());

        // Undo takes the frame back, redo brings it again.
        form.click("undoButton");
        QCOMPARE(garage.draft().clubBike, std::optional<ClubBike>(ClubBike::terraRace));
        QVERIFY(form.find("redoButton")->isEnabled());
        form.click("redoButton");
        QCOMPARE(garage.draft().clubBike, std::optional<ClubBike>(ClubBike::vanyon));

        // The bike's groups and the preview's controls.
        form.click("group_Drive");
        QCOMPARE(garage.focus(), StudioFocus(StudioFocus::drive));
        QVERIFY(form.shot("garage-bike-drive"));
        form.click("focus_Crank");
        QCOMPARE(garage.focus(), StudioFocus(StudioFocus::crank));
        QCOMPARE(form.find("pedalButton")->property("text").toString(), QStringLiteral("Spin"));
        form.click("riderButton");
        QCOMPARE(form.find("pedalButton")->property("text").toString(), QStringLiteral("Pedal"));
        const double turned = garage.rotation();
        form.click("rotateRight");
        QCOMPARE(garage.rotation(), turned + M_PI / 4);

        // Save equips the draft on the rider.
        QVERIFY(form.find("saveButton")->isEnabled());
        QCOMPARE(form.find("saveButton")->property("text").toString(), QStringLiteral("Save kit"));
        form.click("saveButton");
        QCOMPARE(host.activeRider().kit, std::optional<RiderKit>(garage.draft()));
        QCOMPARE(form.find("statusText")->property("text").toString(), QStringLiteral("Equipped"));
        QVERIFY(!form.find("saveButton")->isEnabled());

        // The reset menu's factory defaults: one more undoable step.
        form.click("resetMenuButton");
        QTRY_VERIFY(pm::test::findItem(form.window->contentItem(), "factoryItem"));
        QCOMPARE(form.find("resetSectionItem")->property("text").toString(), QStringLiteral("Reset bike"));
        form.click("factoryItem");
        QCOMPARE(garage.draft(), RiderKit{});
        QCOMPARE(form.find("statusText")->property("text").toString(), QStringLiteral("Unsaved"));

        // The rider section with the body editor; a weight out of range asks to check the body.
        form.click("section_Rider");
        form.click("group_Body");
        QVERIFY(form.shot("garage-rider"));
        garage.measurements()->setWeight(QStringLiteral("20"));
        QCOMPARE(form.find("statusText")->property("text").toString(), QStringLiteral("Check body"));
        form.click("section_Jersey");
        form.click("statusText");
        QCOMPARE(garage.group(), QStringLiteral("Body"));

        // The design-agent note opens and closes from its button.
        form.click("agentButton");
        QVERIFY(garage.showHelp());
        QVERIFY(form.shot("garage-agent-note"));
        form.click("agentButton");
        QVERIFY(!garage.showHelp());

        form.click("backToCareer");
        form.click("closeGarage");
        QCOMPARE(host.backs, 1);
        QCOMPARE(host.closes, 1);
        QVERIFY2(form.warnings.isEmpty(), form.warnings.isEmpty() ? "" : qPrintable(form.warnings.first().toString()));
    }
};

QTEST_MAIN(TestGarageScreen)
#include "tst_garage_screen.moc"
