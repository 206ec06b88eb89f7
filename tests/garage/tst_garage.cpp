// The garage's state over a fake ride session: sections and groups, preset views, the undo and
// redo histories with their cap, the preview body, the save bar's status and save paths, the
// resets, the studio's drag and focus rules, and the design session's revision and equip.

#include "garage/DesignerSession.h"
#include "garage/Garage.h"
#include "garage/GarageTexts.h"
#include "kit/DesignFieldCatalogue.h"
#include "support/RowSignals.h"

#include "FakeGarageHost.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace pm;
using namespace pm::test;

namespace {

// Differs from a default kit only in the jersey, so each finish gives a distinct draft that is
// easy to recognise after an undo, a redo or a save.
RiderKit kitWithJersey(RiderKit::Finish f)
{
    RiderKit k;
    k.jersey = f;
    return k;
}

} // namespace

// Lets a section be a column type in the tables below. It has to stand outside the namespaces.
Q_DECLARE_METATYPE(pm::DesignSection)

class TestGarage : public QObject
{
    Q_OBJECT

private slots:
    // Each row is used twice: against the static presetView, and against a live Garage after the
    // group is chosen. The angles are in radians.
    void presetViews_data()
    {
        QTest::addColumn<DesignSection>("section");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<double>("angle");
        QTest::newRow("jersey Details") << DesignSection::jersey << "Details" << "Jersey" << 0.62;
        QTest::newRow("jersey Print") << DesignSection::jersey << "Print" << "Jersey" << 0.0;
        QTest::newRow("jersey Colors") << DesignSection::jersey << "Colors" << "Jersey" << 0.23;
        QTest::newRow("rider Body") << DesignSection::rider << "Body" << "Full" << 2.03;
        QTest::newRow("rider Originals") << DesignSection::rider << "Originals" << "Full" << 2.03;
        QTest::newRow("rider Hair") << DesignSection::rider << "Hair" << "Face" << 2.03;
        QTest::newRow("rider Face") << DesignSection::rider << "Face" << "Face" << 2.78;
        QTest::newRow("bike Hubs") << DesignSection::bike << "Hubs" << "Hub" << 0.62;
        QTest::newRow("bike Cockpit") << DesignSection::bike << "Cockpit" << "Bars" << 2.04;
        QTest::newRow("bike Drive") << DesignSection::bike << "Drive" << "Drive" << 1.33;
        QTest::newRow("bike Frame") << DesignSection::bike << "Frame" << "Frame" << 1.53;
        QTest::newRow("bike Decals") << DesignSection::bike << "Decals" << "Frame" << 1.53;
        QTest::newRow("bike Frames") << DesignSection::bike << "Frames" << "Full" << 1.53;
        // Group names are matched by case, so "drive" is not "Drive". An unknown name falls back
        // to the section's full view instead of failing.
        QTest::newRow("bike unknown") << DesignSection::bike << "drive" << "Full" << 1.53;
    }
    void presetViews()
    {
        QFETCH(DesignSection, section);
        QFETCH(QString, group);
        QFETCH(QString, focus);
        QFETCH(double, angle);
        const auto view = Garage::presetView(section, group);
        QCOMPARE(view.first.title(), focus);
        // QCOMPARE on doubles allows a small relative error. For the row that expects 0.0 this
        // leaves no room, so that angle must be exactly zero.
        QCOMPARE(view.second, angle);

        // Choosing the group turns the model to the view whatever it was turned to.
        FakeHost host;
        // A null link is enough here, because this test never starts the design session.
        Garage g(host, nullptr);
        g.selectSection(section);
        // Moves the rotation and the focus away first, so the checks below can't pass on values
        // left by selectSection.
        g.rotateRight();
        g.setFocusKey(QStringLiteral("Rear"));
        g.selectGroup(group);
        QCOMPARE(g.focus().title(), focus);
        QCOMPARE(g.rotation(), angle);
    }

    void sectionsAndGroups()
    {
        // 3 and -1 lie just outside the three sections on either side, and both must give an empty
        // result.
        QVERIFY(!Garage::sectionFromRaw(3));
        QVERIFY(!Garage::sectionFromRaw(-1));
        QCOMPARE(Garage::sectionTitles(), (QStringList{"Jersey", "Rider", "Bike"}));

        const QStringList bike = Garage::groups(DesignSection::bike);
        QCOMPARE(bike.first(), QStringLiteral("Frames"));
        QCOMPARE(bike.last(), QStringLiteral("Originals"));
        // Group names are keys, and only some have a different title. "Frames" is shown as "Bikes"
        // and "Frame" as "Paint & fork", so the two similar keys must not be swapped; "Hubs" is
        // shown as it is.
        QCOMPARE(Garage::groupTitle(bike.first()), QStringLiteral("Bikes"));
        QCOMPARE(Garage::groupTitle(QStringLiteral("Frame")), QStringLiteral("Paint & fork"));
        QCOMPARE(Garage::groupTitle(QStringLiteral("Hubs")), QStringLiteral("Hubs"));
        // The jersey's four part-field groups and "Originals" fill one row of five.
        QCOMPARE(Garage::groups(DesignSection::jersey).size(), 5);
        for (const DesignSection s : {DesignSection::jersey, DesignSection::rider, DesignSection::bike}) {
            // A copy is needed because removeDuplicates changes the list. It returns how many
            // entries it removed, so 0 means that the names in a section are unique.
            QStringList groups = Garage::groups(s);
            QCOMPARE(groups.removeDuplicates(), 0);
            QCOMPARE(groups.last(), QStringLiteral("Originals"));
        }

        FakeHost host;
        Garage jersey(host, nullptr);
        QCOMPARE(jersey.section(), DesignSection::jersey);
        QCOMPARE(jersey.group(), Garage::groups(DesignSection::jersey).first());
        QCOMPARE(jersey.groupColumns(), 5);
        // With the bikes flag and no section or group given, the garage opens on the first bike
        // group. That group shows the frame picker and has no field keys.
        Garage bikes(host, nullptr, GarageOptions{true, std::nullopt, std::nullopt});
        QCOMPARE(bikes.group(), QStringLiteral("Frames"));
        QCOMPARE(bikes.groupColumns(), 3);
        QVERIFY(bikes.showFramePicker());
        QVERIFY(bikes.fieldKeys().isEmpty());
        // A section and a group given outright win over the bikes flag, and the focus follows the
        // group: Hair looks at the head.
        Garage explicitGroup(host, nullptr, {.bikes = true, .section = DesignSection::rider, .group = "Hair"});
        QCOMPARE(explicitGroup.section(), DesignSection::rider);
        QCOMPARE(explicitGroup.focus(), StudioFocus(StudioFocus::head));

        // Changing the section always lands on the first group of the new section here, not on a
        // group used earlier.
        jersey.selectSection(DesignSection::bike);
        QCOMPARE(jersey.group(), QStringLiteral("Frames"));
        jersey.selectSection(DesignSection::rider);
        QCOMPARE(jersey.group(), Garage::groups(DesignSection::rider).first());

        // Choosing a group while the freehub plays stops the sound.
        host.rps = 3;
        jersey.selectGroup(QStringLiteral("Hair"));
        // The count stays at 1 after the second choice as well: once the sound has stopped,
        // choosing another group asks for no further stop.
        QCOMPARE(host.stops, 1);
        jersey.selectGroup(QStringLiteral("Body"));
        QCOMPARE(host.stops, 1);
    }

    void editorColumn()
    {
        const QStringList hubs = Garage::groupFieldKeys(DesignSection::bike, QStringLiteral("Hubs"));
        // The "hubs" key is held back from its own group, as "clubBike" is from Originals below.
        // The check that the list isn't empty makes sure that only this key was taken out and not
        // the whole group.
        QVERIFY(!hubs.contains(QStringLiteral("hubs")));
        QVERIFY(!hubs.isEmpty());
        const QStringList originals = Garage::groupFieldKeys(DesignSection::bike, QStringLiteral("Originals"));
        QVERIFY(!originals.contains(QStringLiteral("clubBike")));
        QVERIFY(originals.contains(QStringLiteral("frame")));
        for (const QString &key : Garage::groupFieldKeys(DesignSection::jersey, QStringLiteral("Colors")))
            QCOMPARE(DesignFieldCatalogue::index().value(key).group, QStringLiteral("Colors"));

        // The note under the drive depends on the club bike: ardixRide gets the single speed text,
        // and a kit without a club bike gets the groupset text.
        RiderKit kit;
        kit.clubBike = ClubBike::ardixRide;
        QCOMPARE(Garage::driveNote(kit), garagetext::singleSpeed);
        kit.clubBike = std::nullopt;
        QCOMPARE(Garage::driveNote(kit), garagetext::groupset);
    }

    // The titles are joined with spaces into one text, so a row checks the order of the choices as
    // well as which ones are there.
    void focusChoices_data()
    {
        QTest::addColumn<DesignSection>("section");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("frame"); // -1: none
        QTest::addColumn<QString>("titles");
        QTest::newRow("jersey") << DesignSection::jersey << "Colors" << -1 << "Full Jersey Face";
        QTest::newRow("rider") << DesignSection::rider << "Body" << -1 << "Full Jersey Face";
        QTest::newRow("hubs") << DesignSection::bike << "Hubs" << -1 << "Full Hub Rear Front Drive";
        // This frame has no Cassette choice, while terraRace and a kit without a club bike do. The
        // choices therefore depend on the kit as well as the group.
        QTest::newRow("drive muellrad") << DesignSection::bike << "Drive" << int(ClubBike::muellrad)
                                        << "Full Drive Crank Bars";
        QTest::newRow("drive terraRace") << DesignSection::bike << "Drive" << int(ClubBike::terraRace)
                                         << "Full Drive Crank Cassette Bars";
        QTest::newRow("drive none") << DesignSection::bike << "Drive" << -1 << "Full Drive Crank Cassette Bars";
        QTest::newRow("frame") << DesignSection::bike << "Frame" << int(ClubBike::kubikes)
                               << "Full Frame Drive Bars Front Rear";
    }
    void focusChoices()
    {
        QFETCH(DesignSection, section);
        QFETCH(QString, group);
        QFETCH(int, frame);
        QFETCH(QString, titles);
        RiderKit kit;
        // The column is a plain int, so -1 stands for no club bike and any other number is turned
        // back into the enum value.
        kit.clubBike = frame < 0 ? std::nullopt : std::optional<ClubBike>(ClubBike::Case(frame));
        QStringList out;
        for (const StudioFocus f : Garage::focusChoices(section, group, kit))
            out << f.title();
        QCOMPARE(out.join(u' '), titles);
    }

    // The focus chips change in place: choosing another focus moves the mark between two chips.
    void focusChipsChangeInPlace()
    {
        FakeHost host;
        Garage g(host, nullptr);
        // The recorder must exist before the focus changes, since it can only report signals sent
        // while it is connected.
        test::RowSignals chips(*g.focusChoiceList());
        QCOMPARE(chips.column("title"), (QVariantList{"Full", "Jersey", "Face"}));
        const QVariantList keys = chips.column("key");
        // indexOf gives -1 when no chip is chosen, so the next check must pass before the index is
        // used.
        const int before = int(chips.column("chosen").indexOf(true));
        QVERIFY(before >= 0);
        // Picks a chip that is surely not the chosen one: from chip 2 it goes to 1, from any other
        // to 2. Choosing the same chip again would move no mark.
        const int after = before == 2 ? 1 : 2;
        g.setFocusKey(keys.at(after).toString());
        // The two changes are expected in row order, not old chip first. Going from 1 to 2 or from
        // 2 to 1 gives "change 1 chosen" and then "change 2 chosen". A list that was rebuilt would
        // report something else.
        QCOMPARE(chips.take(), (QStringList{QStringLiteral("change %1 chosen").arg(std::min(before, after)),
                                            QStringLiteral("change %1 chosen").arg(std::max(before, after))}));
        QCOMPARE(chips.column("chosen").at(after), QVariant(true));
    }

    void studioControls()
    {
        FakeHost host;
        Garage g(host, nullptr);
        const double start = g.rotation();
        // Under 10 points nothing turns; 40 points to the right turn half a radian and stay.
        g.dragMoved(6, 5);
        g.dragEnded(6, 5);
        QCOMPARE(g.angle(), start);
        // Only the horizontal distance turns the model, at 80 points to the radian: 12 points give
        // 0.15, and the 30 points down add nothing.
        g.dragMoved(12, 30);
        QCOMPARE(g.drag(), 12.0 / 80);
        g.dragMoved(40, 30);
        // While the drag lasts, angle() is the settled rotation plus the drag. Ending it moves the
        // drag into rotation() and sets the drag back to zero, so the model doesn't jump.
        QCOMPARE(g.angle(), start + 0.5);
        g.dragEnded(40, 30);
        QCOMPARE(g.drag(), 0.0);
        QCOMPARE(g.rotation(), start + 0.5);
        // A drag that came back under 10 points from its start still ends where it is.
        g.dragMoved(30, 0);
        // The threshold counts only until it has been passed once. After reaching 30 points, a
        // return to 4 still turns by 4 / 80, which is 0.05.
        g.dragMoved(4, 0);
        g.dragEnded(4, 0);
        QCOMPARE(g.rotation(), start + 0.5 + 0.05);

        const double r = g.rotation();
        // One step left and one step right are the same size, so they cancel out.
        g.rotateLeft();
        g.rotateRight();
        QCOMPARE(g.rotation(), r);
        // Each flip adds half a turn and the angle isn't wrapped, so two flips leave it a full
        // turn higher and not back at r.
        g.flip();
        g.flip();
        QCOMPARE(g.rotation(), r + 2 * std::numbers::pi);
        QCOMPARE(g.studioTitle(), QStringLiteral("Jersey studio"));
        QCOMPARE(g.pedalText(), QStringLiteral("Pedal"));

        g.selectSection(DesignSection::bike);
        // The bike section starts without the rider. The button names what a press will do, so it
        // reads "Show rider" while the rider is hidden and "Bike only" once he is shown.
        QVERIFY(g.bikeOnly());
        QCOMPARE(g.riderButtonText(), QStringLiteral("Show rider"));
        QCOMPARE(g.pedalText(), QStringLiteral("Spin"));
        QCOMPARE(g.studioTitle(), ClubBike(ClubBike::terraRace).title());
        g.toggleShowRider();
        QCOMPARE(g.riderButtonText(), QStringLiteral("Bike only"));
        QCOMPARE(g.pedalText(), QStringLiteral("Pedal"));
        g.togglePlaying();
        QCOMPARE(g.pedalText(), QStringLiteral("Pause"));
        // showRider survives a trip through the jersey section.
        g.selectSection(DesignSection::jersey);
        QVERIFY(!g.bikeOnly());
        g.selectSection(DesignSection::bike);
        QVERIFY(g.showRider());

        host.rps = 2;
        host.kmh = 30.9;
        QVERIFY(g.coasting());
        // The speed is cut down to a whole number, not rounded: 30.9 reads as 30.
        QCOMPARE(g.coastingText(), QStringLiteral("Coasting at 30 km/h"));
        QCOMPARE(Garage::cadenceTitles().size(), 6);
        QCOMPARE(Garage::cadenceTitles().first(), QStringLiteral("45 rpm"));
        QCOMPARE(Garage::cadenceTitles().last(), QStringLiteral("120 rpm"));
        QCOMPARE(g.previewName(),
                 QStringLiteral("Rotatable 3D preview of ") + ClubBike(ClubBike::terraRace).title() + " and kit");
    }

    void history()
    {
        FakeHost host;
        Garage g(host, nullptr);
        // With an empty history an undo must leave the draft as it is.
        QVERIFY(!g.canUndo());
        g.undoEdit(); // nothing happens
        QCOMPARE(g.draft(), RiderKit{});

        // Three changes, two undos and a redo: two entries back, one forward.
        const QList<RiderKit::Finish> finishes{RiderKit::Finish::mint, RiderKit::Finish::cobalt, RiderKit::Finish::ink};
        // Each change stores the draft it replaces. After the loop the draft is ink, and undo
        // holds the default kit, mint and cobalt.
        for (const auto f : finishes)
            g.session().setDraft(kitWithJersey(f));
        g.undoEdit();
        g.undoEdit();
        // Two undos leave the default kit in undo, and cobalt and ink in redo. The redo then
        // brings cobalt back and puts mint into undo, which gives the counts of two and one below.
        QCOMPARE(g.draft().jersey, RiderKit::Finish::mint);
        g.redoEdit();
        QCOMPARE(g.draft().jersey, RiderKit::Finish::cobalt);
        QCOMPARE(g.undoList().size(), 2);
        QCOMPARE(g.redoList().size(), 1);
        // An editor's change records again and empties redo.
        QVERIFY(g.kit()->setValue(QStringLiteral("jersey"), QStringLiteral("violet")));
        // The editor and the session show the same draft: a value set through kit() reaches the
        // session, and the undo below comes back to the editor.
        QCOMPARE(g.session().draft().jersey, RiderKit::Finish::violet);
        QCOMPARE(g.undoList().size(), 3);
        QVERIFY(!g.canRedo());
        g.undoEdit();
        QCOMPARE(g.kit()->draft().jersey, RiderKit::Finish::cobalt);

        // 81 changes keep 80 drafts: the one from before the first change is gone.
        Garage capped(host, nullptr);
        // The drafts replaced are the default kit and then "0" to "79", 81 in all. The cap of 80
        // drops the oldest, the default kit, so "0" is now first. The current draft, "80", isn't
        // part of the list.
        for (int i = 0; i < 81; ++i) {
            RiderKit k;
            k.design = RiderKit::Design{{QStringLiteral("name"), QString::number(i)}};
            capped.session().setDraft(k);
        }
        QCOMPARE(capped.undoList().size(), Garage::historyCap);
        QCOMPARE(capped.undoList().first().design->value(QStringLiteral("name")), QStringLiteral("0"));
    }

    // Spaces around the number and a decimal comma are accepted; a unit, a sign or an empty text
    // is not. Both 20 and 300 are refused themselves, so the limits lie inside them.
    void previewBody_data()
    {
        QTest::addColumn<QString>("weight");
        QTest::addColumn<bool>("moves");
        QTest::newRow("decimal comma") << "72,5" << true;
        QTest::newRow("spaces") << " 80 \n" << true;
        QTest::newRow("unit") << "72 kg" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("20") << "20" << false;
        QTest::newRow("300") << "300" << false;
        QTest::newRow("sign") << "-72" << false;
    }
    void previewBody()
    {
        QFETCH(QString, weight);
        QFETCH(bool, moves);
        FakeHost host;
        // 90 appears in none of the rows, so a preview that fell back to the saved weight can be
        // told from one that took the typed weight.
        host.activeMutable().weight = 90;
        BodyDraft draft = BodyDraft::init(host.activeRider());
        // Only the weight text is replaced. The height still comes from the rider, which is why
        // 178 is expected in both outcomes.
        draft.weight = weight;
        const RiderBody saved = Garage::savedBody(host.activeRider());
        QCOMPARE(saved, RiderBody::make(178, 90, std::nullopt));
        const RiderBody body = Garage::previewBody(draft, host.activeRider());
        if (moves) {
            // Works on a trimmed copy because replace changes the string in place. "72,5" becomes
            // 72.5 and " 80 \n" becomes 80.
            QString w = weight.trimmed();
            QCOMPARE(body, RiderBody::make(178, w.replace(u',', u'.').toDouble(), std::nullopt));
        } else {
            // A weight that can't be used doesn't give an empty body: the preview keeps showing
            // the saved one.
            QCOMPARE(body, saved);
        }
    }

    // The rows fix which status wins when several apply: a missing level comes before a bad body,
    // and a bad body before unsaved changes.
    void status_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("checkers"); // a draft that needs level 12
        QTest::addColumn<QString>("weight");  // empty: unchanged
        QTest::addColumn<QString>("height");  // empty: unchanged
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("canSave");
        QTest::addColumn<QString>("saveTitle");
        QTest::addColumn<bool>("canRevert");
        QTest::addColumn<bool>("statusSymbol");
        QTest::newRow("equipped") << 30 << false << "" << "" << "Equipped" << false << "Save kit" << false << true;
        // An edited body alone is enough to make the garage unsaved, and it turns the button's
        // title from "Save kit" to "Save rider".
        QTest::newRow("height only") << 30 << false << "" << "180" << "Unsaved" << true << "Save rider" << true << false;
        QTest::newRow("draft") << 30 << true << "" << "" << "Unsaved" << true << "Save kit" << true << false;
        // A bad weight blocks saving but not reverting, so the rider can always get back to the
        // stored values.
        QTest::newRow("20 kg") << 30 << false << "20" << "" << "Check body" << false << "Save rider" << true << false;
        // Both problems apply here, and level 5 against the 12 needed is the one reported. The
        // title still follows the edited body.
        QTest::newRow("level first") << 5 << true << "20" << "" << "Level 12 required" << false << "Save rider" << true
                                     << true;
        // A valid body doesn't lift the level lock: the row can't be saved although its height is
        // fine.
        QTest::newRow("level, body fine") << 5 << true << "" << "180" << "Level 12 required" << false << "Save rider"
                                          << true << true;
    }
    void status()
    {
        QFETCH(int, level);
        QFETCH(bool, checkers);
        QFETCH(QString, weight);
        QFETCH(QString, height);
        QFETCH(QString, status);
        QFETCH(bool, canSave);
        QFETCH(QString, saveTitle);
        QFETCH(bool, canRevert);
        QFETCH(bool, statusSymbol);
        FakeHost host;
        // Set before the garage is built, so that it starts out with this level.
        host.level = level;
        Garage g(host, nullptr);
        if (checkers) {
            RiderKit k;
            k.pattern = RiderKit::Pattern::checkers;
            g.session().setDraft(k);
        }
        // An empty column means that the field is never touched. Passing the empty text on would
        // count as an edit.
        if (!weight.isEmpty())
            g.measurements()->setWeight(weight);
        if (!height.isEmpty())
            g.measurements()->setHeight(height);
        QCOMPARE(g.statusText(), status);
        QCOMPARE(g.canSave(), canSave);
        QCOMPARE(g.saveTitle(), saveTitle);
        QCOMPARE(g.canRevert(), canRevert);
        QCOMPARE(g.showsStatusSymbol(), statusSymbol);
    }

    void checkBody()
    {
        FakeHost host;
        Garage g(host, nullptr);
        // 20 is refused as a weight, as in the preview table, and this gives the status that the
        // checkBody call below responds to.
        g.measurements()->setWeight(QStringLiteral("20"));
        QCOMPARE(g.status(), Garage::CheckBody);
        g.checkBody();
        // checkBody leads to the place where the problem can be corrected: from the jersey to the
        // rider's Body group, with the model turned to that group's preset view.
        QCOMPARE(g.section(), DesignSection::rider);
        QCOMPARE(g.group(), QStringLiteral("Body"));
        QVERIFY(g.showBody());
        QCOMPARE(g.focus(), StudioFocus(StudioFocus::full));
        QCOMPARE(g.rotation(), 2.03);
    }

    void savePaths()
    {
        FakeHost host;
        Garage g(host, std::make_unique<FakeLink>());
        // The session has to be started before anything is saved, because it is the start that
        // makes it available and gives it a save service.
        g.startSession();
        QVERIFY(g.available());

        // Kit only: through the session's own service, no body.
        g.session().setDraft(kitWithJersey(RiderKit::Finish::violet));
        // Read after the draft was set, since that change raises the revision too. The step of one
        // checked below then belongs to the save alone.
        const qint64 before = g.session().revision();
        QVERIFY(g.save());
        QCOMPARE(host.equipCalls.size(), 1);
        // The host records what came with the kit. It's empty for a kit-only save and filled once
        // the body was edited.
        QVERIFY(!host.equipCalls.last());
        QCOMPARE(host.activeRider().kit, std::optional<RiderKit>(kitWithJersey(RiderKit::Finish::violet)));
        QCOMPARE(g.session().revision(), before + 1);
        QCOMPARE(g.statusText(), QStringLiteral("Equipped"));
        QVERIFY(!g.canSave());
        QCOMPARE(g.undoList().size(), 1); // saving adds nothing to the history

        // Kit and body: the edited copy of the rider travels with the kit.
        g.measurements()->setWeight(QStringLiteral("68,5"));
        // The kit was just saved, so only the edited weight accounts for this title.
        QCOMPARE(g.saveTitle(), QStringLiteral("Save rider"));
        QVERIFY(g.save());
        QCOMPARE(host.equipCalls.size(), 2);
        QVERIFY(host.equipCalls.last());
        QCOMPARE(host.activeRider().weight, 68.5);
        QVERIFY(!g.bodyEdited());
        // After the save the measurement texts are made anew from the stored rider, so the typed
        // "68,5" gives way to the form that BodyDraft writes for 68.5.
        QCOMPARE(g.measurements()->weight(), BodyDraft::init(host.activeRider()).weight);
        QCOMPARE(g.statusText(), QStringLiteral("Equipped"));

        // The ride session refuses (its level fell below the draft's): nothing is stored and the
        // draft stays unsaved.
        host.level = 1;
        RiderKit locked;
        locked.pattern = RiderKit::Pattern::checkers;
        g.session().setDraft(locked);
        // Taken after the locked draft was set, so a refused save must leave exactly this number.
        const qint64 revision = g.session().revision();
        QVERIFY(!g.save());
        // The third call did reach the host, so the refusal came from there and not from an
        // earlier check in the garage.
        QCOMPARE(host.equipCalls.size(), 3);
        QCOMPARE(g.session().revision(), revision);
        QCOMPARE(g.session().equipped(), host.activeRider().kit.value());
    }

    void agentSaveFollowsTheScreen()
    {
        FakeHost host;
        Garage g(host, std::make_unique<FakeLink>());
        g.startSession();
        // Equips once while the garage is shown and its rider is active. The refusals below then
        // come from the one condition that each of them changes.
        g.session().setDraft(kitWithJersey(RiderKit::Finish::lime));
        QVERIFY(g.session().equip());
        host.garageShown = false;
        g.session().setDraft(kitWithJersey(RiderKit::Finish::gold));
        QVERIFY(!g.session().equip());
        host.garageShown = true;
        host.active = host.riders.at(1).id; // another rider became active
        QVERIFY(!g.session().equip());
        // The other rider must not receive a kit that was designed for the first one.
        QCOMPARE(host.riders.at(1).kit, std::nullopt);
        // The fake image is the 8 bytes of a PNG signature followed by the 4 letters of the view,
        // 12 in all, so the result also shows that the view's name was passed on.
        QCOMPARE(g.agentPreview(RiderKit{}, QStringLiteral("bike")), std::optional<QByteArray>(QByteArray("\x89PNG\r\n\x1a\nbike", 12)));

        // In preview-only mode the session never starts and a kit-only save does nothing.
        FakeHost still;
        still.preview = true;
        // The link counts its openings here through a pointer. A count of 0 shows that
        // startSession stopped before it touched the link.
        int opens = 0;
        Garage p(still, std::make_unique<FakeLink>(true, &opens));
        p.startSession();
        QCOMPARE(opens, 0);
        QVERIFY(!p.available());
        QCOMPARE(p.mcpText(), QStringLiteral("MCP"));
        QCOMPARE(p.helpText(), garagetext::helpUnavailable);
        p.session().setDraft(kitWithJersey(RiderKit::Finish::lime));
        QVERIFY(!p.save());
        QVERIFY(still.equipCalls.isEmpty());
    }

    void agentEditIsUndoable()
    {
        FakeHost host;
        Garage g(host, std::make_unique<FakeLink>());
        g.startSession();
        // This text and the help depend on whether the session is available; the preview-only
        // garage above shows the other pair.
        QCOMPARE(g.mcpText(), QStringLiteral("MCP ready"));
        QCOMPARE(g.helpText(), garagetext::helpReady);
        g.toggleHelp();
        QVERIFY(g.showHelp());
        g.toggleHelp();
        QVERIFY(!g.showHelp());
        // Goes to the session directly and not through the editor. The editor must still follow,
        // and the change must land in the same undo history.
        g.session().setDraft(kitWithJersey(RiderKit::Finish::crimson)); // as a design tool does
        QCOMPARE(g.kit()->draft().jersey, RiderKit::Finish::crimson);
        g.undoEdit();
        QCOMPARE(g.draft(), RiderKit{});
        QVERIFY(g.canRedo());
    }

    void resets()
    {
        FakeHost host;
        Garage g(host, nullptr);
        g.selectSection(DesignSection::bike);
        QVERIFY(g.kit()->setValue(QStringLiteral("clubBike"), QStringLiteral("muellrad")));
        QVERIFY(g.kit()->setValue(QStringLiteral("frame"), QStringLiteral("violet")));
        QVERIFY(g.kit()->setValue(QStringLiteral("wheels"), QStringLiteral("disc")));
        // The field is taken from the catalogue's bike part, not named here, so the test holds if
        // that list is reordered. The value has to suit its kind: a hex text for a colour,
        // otherwise the last option.
        const QString bikeKey = DesignFieldCatalogue::partFields()[2].first().key;
        QVERIFY(g.kit()->setValue(bikeKey, DesignFieldCatalogue::partFields()[2].first().kind == DesignField::Kind::color
                                               ? QStringLiteral("#123456")
                                               : DesignFieldCatalogue::partFields()[2].first().options.last()));
        QCOMPARE(g.resetSectionTitle(), QStringLiteral("Reset bike"));
        const int undoBefore = g.undoList().size();
        g.resetSection();
        // The reset clears several settings but counts as a single change, so one undo brings all
        // of them back.
        QCOMPARE(g.undoList().size(), undoBefore + 1);
        // The chosen club bike survives the reset. Only its paint and wheels return to factory
        // state.
        QCOMPARE(g.draft().clubBike, std::optional<ClubBike>(ClubBike::muellrad));
        QCOMPARE(g.draft().factoryPaint, std::optional<bool>(true));
        QCOMPARE(g.draft().factoryWheels, std::optional<bool>(true));
        // Either outcome is fine: no design at all, or a design without this key. The first test
        // also guards the second from reading an empty optional.
        QVERIFY(!g.draft().design || !g.draft().design->contains(bikeKey));

        // The jersey reset leaves skin, helmet and bike alone.
        RiderKit k;
        k.skin = RiderKit::Skin::deep;
        k.helmet = RiderKit::Finish::gold;
        k.clubBike = ClubBike::vanyon;
        k.jersey = RiderKit::Finish::violet;
        // The static form takes a kit and returns the reset one, so it can be checked without a
        // garage or a history.
        const auto reset = Garage::resetSection(k, DesignSection::jersey);
        QVERIFY(reset);
        QCOMPARE(reset->skin, RiderKit::Skin::deep);
        QCOMPARE(reset->helmet, RiderKit::Finish::gold);
        QCOMPARE(reset->clubBike, std::optional<ClubBike>(ClubBike::vanyon));
        QCOMPARE(reset->jersey, RiderKit{}.jersey);

        // Factory defaults: the default kit everywhere, the body measurements keep their edits.
        g.measurements()->setWeight(QStringLiteral("81"));
        g.factoryDefaults();
        QCOMPARE(g.draft(), RiderKit{});
        // The factory defaults replace the kit only, so the typed weight stays an unsaved edit
        // until revertToEquipped discards it.
        QCOMPARE(g.measurements()->weight(), QStringLiteral("81"));
        // Revert discards them.
        g.revertToEquipped();
        QVERIFY(!g.bodyEdited());
        QVERIFY(!g.canRevert());
        g.selectSection(DesignSection::rider);
        QCOMPARE(g.resetSectionTitle(), QStringLiteral("Reset rider"));
    }

    void headerAndShare()
    {
        FakeHost host;
        host.level = 7;
        Garage g(host, nullptr);
        QCOMPARE(g.riderLine(), QStringLiteral("Ada  ·  LV 7"));
        QVERIFY(!g.shareDesign());
        g.setShareDesign(true);
        QVERIFY(g.shareDesign());
        // Going back and closing are separate requests to the host, and each must arrive exactly
        // once.
        g.backToCareer();
        g.close();
        QCOMPARE(host.backs, 1);
        QCOMPARE(host.closes, 1);
    }

    void designerSession()
    {
        // The counters live outside the inner block, so they can still be read after the session
        // and its link are destroyed.
        int opens = 0;
        int closes = 0;
        {
            DesignerSession s(RiderKit{}, 30, std::make_unique<FakeLink>(true, &opens, &closes));
            QVERIFY(!s.available());
            QVERIFY(!s.equip()); // never started: no save service
            // Setting an equal draft isn't a change, so the revision stays at 0. The different kit
            // below raises it to 1.
            s.setDraft(RiderKit{});
            QCOMPARE(s.revision(), 0);
            s.setDraft(kitWithJersey(RiderKit::Finish::ink));
            QCOMPARE(s.revision(), 1);
            int saves = 0;
            s.start([&saves](const RiderKit &) { return ++saves > 0; }, {});
            // Starting sets the revision back to 0 but keeps the draft: the equip below stores the
            // ink jersey that was set before the start.
            QCOMPARE(s.revision(), 0);
            QVERIFY(s.available());
            const QUuid first = s.sessionID();
            QVERIFY(s.equip());
            QCOMPARE(s.revision(), 1); // equip advances even without a draft change
            QCOMPARE(s.equipped(), kitWithJersey(RiderKit::Finish::ink));
            // No preview function was given to start, so the session has nothing to answer with
            // and returns empty.
            QVERIFY(!s.preview(RiderKit{}, QStringLiteral("bike")));
            // A second start closes the port that was open, opens another and takes a new ID. It
            // also replaces the save service, here with an empty one, which is why the next equip
            // fails.
            s.start({}, {});
            QVERIFY(s.sessionID() != first);
            QCOMPARE(closes, 1);
            // The text form of the ID is upper case and has no braces.
            QCOMPARE(s.sessionIDText(), s.sessionID().toString(QUuid::WithoutBraces).toUpper());
            QVERIFY(!s.equip());
        }
        // Two starts gave two openings. The first closing came from the second start.
        QCOMPARE(opens, 2);
        QCOMPARE(closes, 2); // destruction closes the open port

        // A link that fails keeps the session unavailable.
        DesignerSession failed(RiderKit{}, 30, std::make_unique<FakeLink>(false));
        failed.start([](const RiderKit &) { return true; }, {});
        QVERIFY(!failed.available());

        // The session's own level gates the equip before the service is asked.
        DesignerSession low(RiderKit{}, 5, std::make_unique<FakeLink>());
        bool asked = false;
        // The service sets a flag as soon as it is called, so the flag tells a refusal by the
        // session's own level, 5 against 12, from a refusal by the service.
        low.start([&asked](const RiderKit &) { return asked = true; }, {});
        RiderKit locked;
        locked.pattern = RiderKit::Pattern::checkers;
        low.setDraft(locked);
        QVERIFY(!low.equip());
        QVERIFY(!asked);
    }
};

// As a guiless test this runs on a QCoreApplication, without a window system.
QTEST_GUILESS_MAIN(TestGarage)
#include "tst_garage.moc"
