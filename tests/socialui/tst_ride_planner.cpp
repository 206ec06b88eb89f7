#include "online/OnlineSession.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrack.h"
#include "reallife/RealTrackStore.h"
#include "social/FakeGameServer.h"
#include "social/Multiplayer.h"
#include "social/SocialRules.h"
#include "socialui/FriendsPane.h"
#include "socialui/ImportSocialRoute.h"
#include "socialui/RidePlanner.h"
#include "socialui/SocialUiTexts.h"
#include "SocialUiFixtures.h"
#include "earth/RealLifeTexts.h"
#include "ui/FakeFilePicker.h"
#include "ui/FileFolders.h"
#include "ui/OpenFileDialog.h"
#include "support/FieldStart.h"
#include "support/FileDialogs.h"
#include "support/ModelTesters.h"
#include "support/QuickHarness.h"
#include "support/QuickItems.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_EarthPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_SocialUiPlugin)

using namespace pm;

// The ride planner used as a rider would, against the stand-in game server on 127.0.0.1: find a
// friend, pick a course and see it previewed, bring in GPX files a friend sent through the
// "Import GPX" file dialog, and send the invitation. Then the import control of a ride whose
// route is expected: the same recording, the other direction and another road.
class TestRidePlanner : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The rider's saved routes, in a folder of the test's own.
    QTemporaryDir m_routesFolder;
    std::shared_ptr<const RealTrackStore> m_routes = std::make_shared<RealTrackStore>(m_routesFolder.filePath("Tracks"));
    QStringList m_sections;
    QStringList m_markupEntries; // route menu entries whose text could be read as markup
    int m_entriesSeen = 0;
    test::FakeGameServer m_server;
    std::unique_ptr<Multiplayer> m_online;
    std::unique_ptr<FriendsPane> m_pane;
    test::QuickHarness m_quick;

    QList<QJsonObject> captured(const QString &path) const { return m_server.logged(path); }

    void shot(test::QuickHarness &ui, const QString &name)
    {
        QVERIFY(test::screenshot(ui.window.get(), name + ".png", 250));
    }

    static bool alertShown(const test::QuickHarness &ui)
    {
        QQuickItem *message = test::findItem(ui.root(), QStringLiteral("importAlertMessage"));
        return message && message->isVisible() && message->opacity() > 0.99;
    }

    // A GPX file as the friend sent it, copied into the rider's downloads.
    QUrl sent(const QString &file) { return test::sentGpx(QDir(m_dir.path()), file); }

    // The visible friend rows of the planner, top to bottom.
    QStringList inviteRows()
    {
        QStringList out;
        QList<QQuickItem *> rows;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *i) {
            if (i->objectName().startsWith("invite ") && i->isVisible())
                rows << i;
            for (QQuickItem *c : i->childItems())
                walk(c);
        };
        walk(m_quick.window->contentItem());
        std::sort(rows.begin(), rows.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        for (QQuickItem *r : rows)
            out << r->objectName().mid(7);
        return out;
    }

    // Opens the route menu and clicks the entry with this text; `m_sections` holds the menu's
    // section headings as "<entry index> <heading>".
    bool pickCourse(const QString &title, const QString &openShot = {})
    {
        m_quick.click("coursePicker");
        // The menu shows as many entries as fit and scrolls: bring the entry into its view first,
        // as the rider's wheel would.
        QQuickItem *picker = m_quick.item("coursePicker");
        auto *menu = picker ? picker->property("popup").value<QObject *>() : nullptr;
        if (!menu || !pm::test::waitFor([&] { return menu->property("opened").toBool(); }))
            return false;
        int index = -1;
        QMetaObject::invokeMethod(picker, "find", Q_RETURN_ARG(int, index), Q_ARG(QString, title));
        if (auto *list = menu->property("contentItem").value<QQuickItem *>(); list && index >= 0)
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4)); // ListView.Contain
        QQuickItem *entry = nullptr;
        const auto found = [&] {
            std::function<QQuickItem *(QQuickItem *)> walk = [&](QQuickItem *i) -> QQuickItem * {
                if (i->inherits("QQuickAbstractButton") && i->isVisible() && i->property("text").toString() == title)
                    return i;
                for (QQuickItem *c : i->childItems())
                    if (QQuickItem *f = walk(c))
                        return f;
                return nullptr;
            };
            QQuickItem *root = m_quick.window->contentItem();
            while (root->parentItem())
                root = root->parentItem();
            entry = walk(root);
            m_sections.clear();
            m_markupEntries.clear();
            m_entriesSeen = 0;
            std::function<void(QQuickItem *)> headings = [&](QQuickItem *i) {
                if (i->objectName().startsWith("courseSection_") && i->isVisible())
                    m_sections << i->objectName().mid(14) + ' ' + i->property("text").toString();
                if (i->objectName().startsWith("course_")) {
                    const auto *label = qvariant_cast<QQuickItem *>(i->property("contentItem"));
                    const QVariant format = label ? label->property("textFormat") : QVariant();
                    if (!format.isValid() || format.toInt() != 0) // Text.PlainText
                        m_markupEntries << i->objectName();
                    ++m_entriesSeen;
                }
                for (QQuickItem *c : i->childItems())
                    headings(c);
            };
            headings(root);
            return entry != nullptr;
        };
        if (!pm::test::waitFor(found))
            return false;
        if (!test::waitForPopupOpened(entry))
            return false;
        if (!openShot.isEmpty())
            shot(m_quick, openShot);
        m_quick.click(entry);
        return true;
    }

private slots:
    void initTestCase()
    {
        PM_START_FAKE_GAME_SERVER(m_server);

        // A route the rider imported in Real Life earlier.
        m_routes->save(*loadGPXTrack(sent("Ridge climb.gpx"), false));

        m_online = std::make_unique<Multiplayer>([] { return 0.0; }, makeOnlineSession());
        m_pane = std::make_unique<FriendsPane>(
            m_online.get(), [] { return RideWorld(RideWorld::Kind::fjord); },
            [] { return QDateTime::currentMSecsSinceEpoch() / 1000.0; }, nullptr, m_routes);
        QVERIFY(m_quick.open(test::friendsScreenWindow({840, 500}), {{"pane", QVariant::fromValue(m_pane.get())}}));
        m_pane->setActive(true); // the host's open sheet
    }

    void cleanup() { pm::test::closeLeftFileDialog(); }
    void cleanupTestCase()
    {
        m_quick.window.reset();
        m_server.stop();
    }

    void signIn()
    {
        m_quick.type("friendsServerField", m_server.base());
        m_quick.type("usernameField", "crew_plan");
        m_quick.type("passwordField", "password1");
        m_quick.click("signInButton");
        QTRY_VERIFY2(m_pane->content() == FriendsPane::Content::pages,
                     qPrintable(m_online->account().errorText() + m_online->socialErrorText()));
        // The routes the pages know: the saved one and the sample route.
        QTRY_COMPARE(m_pane->tracks().size(), 2);
        QCOMPARE(m_pane->tracks().at(0)->name(), QString("Ridge climb"));
        QCOMPARE(m_pane->tracks().at(1)->name(), RealTrackSample::routeName);
    }

    void findAndInvite()
    {
        QTRY_VERIFY(m_quick.shown("scheduleButton"));
        m_quick.click("scheduleButton");
        QTRY_VERIFY(m_pane->planner());
        test::ModelTesters models;
        models.watch(m_pane->planner(), "friends");
        QTRY_VERIFY(m_quick.shown("plannerPreview"));
        // Six friends: the search field shows.
        QVERIFY(m_quick.shown("friendSearch"));
        QCOMPARE(inviteRows(), (QStringList{"ana_1", "mo_3", "bea_5", "tom_6", "lia_7", "noah_8"}));
        m_quick.type("friendSearch", "MARSH");
        QTRY_COMPARE(inviteRows(), QStringList{"bea_5"});
        m_quick.click("invite bea_5");
        m_quick.type("friendSearch", "O");
        QTRY_COMPARE(inviteRows(), (QStringList{"mo_3", "tom_6", "noah_8"}));
        m_quick.click("invite noah_8");
        shot(m_quick, "planner-search");
        m_quick.type("friendSearch", "");
        QTRY_COMPARE(inviteRows().size(), 6);
        QCOMPARE(m_quick.text("inviteCount"), QString("2 / 32"));
    }

    void pickCourseAndPreview()
    {
        RidePlanner *planner = m_pane->planner();
        // The session's world until the rider picks another.
        QCOMPARE(m_quick.text("previewTitle"), QString("Glacier Fjord"));
        QVERIFY(m_quick.shown("previewPicture"));
        QVERIFY(pickCourse("Midnight Circuit"));
        QTRY_COMPARE(planner->courseTitle(), QString("Midnight Circuit"));
        QCOMPARE(m_quick.text("previewTitle"), QString("Midnight Circuit"));
        QVERIFY(m_quick.text("previewFigures").startsWith("10 km  ·  ↑ "));
        QVERIFY(m_quick.text("previewFigures").endsWith(" m"));
        QVERIFY(m_quick.shown("previewPicture"));
        QVERIFY(!m_quick.shown("previewMap"));
        QCOMPARE(m_quick.item("previewThumbnail")->height(), 68.0);
        QCOMPARE(m_quick.item("previewProfile")->height(), 40.0);
        QTRY_COMPARE(m_quick.item("previewPicture")->property("status").toInt(), 1); // Image.Ready
        QVERIFY(!m_quick.shown("shareName"));
        m_quick.type("rideTitleField", "Night laps");
        shot(m_quick, "planner-preview-world");

        // A saved Real Life route is in the menu too, under its own heading after the worlds.
        QVERIFY(pickCourse("Ridge climb", "planner-route-menu"));
        QCOMPARE(m_sections, (QStringList{"0 Virtual worlds", "8 Real Life"}));
        QVERIFY(m_entriesSeen > 0);
        QVERIFY2(m_markupEntries.isEmpty(), qPrintable(m_markupEntries.join(", ")));
        QCOMPARE(planner->sectionAt(0), QString("Virtual worlds"));
        QCOMPARE(planner->sectionAt(1), QString());
        QCOMPARE(planner->sectionAt(planner->worldCount()), QString("Real Life"));
        QCOMPARE(planner->sectionAt(planner->worldCount() + 1), QString());
        QTRY_COMPARE(planner->courseTitle(), QString("Ridge climb"));
        QVERIFY(m_quick.shown("previewMap"));
        QVERIFY(!m_quick.shown("previewPicture"));
        QVERIFY(m_quick.shown("shareName"));
        QCOMPARE(m_quick.text("previewTitle"), QString("Ridge climb"));
    }

    // A ride title of the longest the rule takes, typed and left, shows its start; a wide one
    // runs past the field once laid out. The title typed before comes back after each.
    void longTitleShowsItsStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wide");
        test::addLongNames(60);
    }
    void longTitleShowsItsStart()
    {
        QFETCH(QString, name);
        QFETCH(bool, wide);
        QVERIFY(socialrules::isValidTitle(name));
        QQuickItem *field = m_quick.item("rideTitleField");
        QVERIFY(field);
        // The page is laid out anew for the route picked last: the share switch it brought sits
        // below the field, where the rider's click cannot land on it.
        QQuickItem *share = m_quick.item("shareName");
        QVERIFY(share);
        QTRY_VERIFY(share->mapToScene(QPointF(0, 0)).y() >= field->mapToScene(QPointF(0, field->height())).y());
        const auto back = qScopeGuard([&] {
            m_quick.type("rideTitleField", "Night laps");
            test::leave(field);
        });
        m_quick.type("rideTitleField", name);
        QCOMPARE(field->property("text").toString(), name);
        if (wide) // once the form is laid out anew
            QTRY_VERIFY(test::overflows(field));
        test::leave(field);
        QCOMPARE(test::startShown(field), QString());
    }

    // "Import GPX" in the planner through the desktop's file dialog (Qt's widget dialog here), as
    // a rider uses it: over the Friends window with "Import GPX", for GPX files in any letter
    // case, in the home folder, titled "Import GPX". Escape and Cancel change nothing; a typed
    // path imports its file, whose name with markup is listed and shown as typed; the next time
    // the dialog opens in that file's folder, where a double click on ride.GPX imports it. A
    // folder handed back (as GTK's dialog does for a typed folder) is never read: the alert says
    // it is a folder.
    void importInThePlannerThroughTheFileDialog()
    {
        RidePlanner *planner = m_pane->planner();
        QQuickItem *button = m_quick.item("plannerImport");
        QVERIFY(button);
        // The window's own chooser stands aside for this case, also when it fails.
        const QVariant chooser = button->property("chooser");
        QVERIFY(button->setProperty("chooser", QVariant::fromValue(static_cast<ui::FileChooser *>(nullptr))));
        QTemporaryDir settingsFolder;
        QSettings settings(settingsFolder.filePath("settings.ini"), QSettings::IniFormat);
        ui::FileFolders *folders = ui::FileFolders::of(m_quick.engine);
        folders->setSettings(&settings);
        const auto restore = qScopeGuard([&] {
            folders->setPicker(nullptr);
            folders->setSettings(nullptr);
            button->setProperty("chooser", chooser);
        });
        // Two more roads: the ridge moved north, as files in the rider's downloads.
        QTemporaryDir downloads;
        const auto road = [&](const QString &name, double north) {
            QFile source(test::sourcePath("tests/socialui/data/Ridge climb.gpx"));
            QFile out(downloads.filePath(name));
            if (!source.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
                return false;
            QString gpx = QString::fromUtf8(source.readAll());
            static const QRegularExpression lat(QStringLiteral("lat=\"([0-9.]+)\""));
            QString moved;
            qsizetype at = 0;
            for (const QRegularExpressionMatch &m : lat.globalMatch(gpx)) {
                moved += gpx.mid(at, m.capturedStart(1) - at) + QString::number(m.captured(1).toDouble() + north, 'f', 7);
                at = m.capturedEnd(1);
            }
            return out.write((moved + gpx.mid(at)).toUtf8()) > 0;
        };
        const QString marked = QStringLiteral("<b>bold &amp; climb.gpx");
        QVERIFY(road(marked, 0.01));
        QVERIFY(road(QStringLiteral("ride.GPX"), 0.02));
        QFile notes(downloads.filePath("notes.txt"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        const qsizetype known = m_pane->tracks().size();
        const QString course = planner->courseTitle();
        const auto open = [this] {
            m_quick.click("plannerImport");
            return pm::test::waitForFileDialog();
        };

        QFileDialog *shown = open();
        QVERIFY(shown);
        QCOMPARE(shown->windowHandle()->transientParent(), static_cast<QWindow *>(m_quick.window.get()));
        QCOMPARE(test::shownFolder(shown), QDir::homePath());
        QCOMPARE(shown->windowTitle(), QString("Import GPX"));
        QCOMPARE(test::acceptButton(shown)->text(), QString("Import GPX"));
        QCOMPARE(test::shownFilter(shown), QString("GPX files"));
        QVERIFY2(pm::test::pressKey(shown, Qt::Key_Escape), qPrintable(pm::test::shownFileDialogState()));
        QVERIFY2(test::waitForFileDialogClosed(), qPrintable(test::shownFileDialogState()));
        QVERIFY(shown = open());
        QTest::mouseClick(test::dialogButton(shown, QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY2(test::waitForFileDialogClosed(), qPrintable(test::shownFileDialogState()));
        QCOMPARE(m_quick.text("plannerImport"), QString("Import GPX"));
        QCOMPARE(planner->courseTitle(), course);
        QCOMPARE(m_pane->tracks().size(), known);

        QVERIFY(shown = open());
        QVERIFY2(pm::test::typeAndEnter(shown, downloads.filePath(marked)), qPrintable(pm::test::shownFileDialogState()));
        QVERIFY2(test::waitForFileDialogClosed(), qPrintable(test::shownFileDialogState()));
        QTRY_COMPARE(planner->courseTitle(), QString("<b>bold &amp; climb"));
        QCOMPARE(m_pane->tracks().size(), known + 1);
        QTRY_COMPARE(m_quick.text("previewTitle"), QString("<b>bold &amp; climb"));
        QCOMPARE(m_quick.item("previewTitle")->property("textFormat").toInt(), int(Qt::PlainText));
        shot(m_quick, "planner-markup-name");

        QVERIFY(shown = open());
        QCOMPARE(test::shownFolder(shown), QDir::cleanPath(downloads.path()));
        QTRY_COMPARE(test::listedNames(shown), (QStringList{marked, QStringLiteral("ride.GPX")}));
        QVERIFY(test::listedPlain(shown, marked));
        QVERIFY(test::saveScreenShot(m_quick.window.get(), "planner-shots", "planner-file-dialog"));
        QVERIFY(test::doubleClickEntry(shown, QStringLiteral("ride.GPX")));
        QVERIFY2(test::waitForFileDialogClosed(), qPrintable(test::shownFileDialogState()));
        QTRY_COMPARE(planner->courseTitle(), QString("ride"));
        QCOMPARE(m_pane->tracks().size(), known + 2);
        QTRY_COMPARE(m_quick.text("plannerImport"), QString("Import GPX"));

        ui::FakeFilePicker picker;
        folders->setPicker(&picker);
        QVERIFY(QDir(downloads.path()).mkdir(QStringLiteral("Routes.gpx")));
        m_quick.click("plannerImport");
        QCOMPARE(picker.opened, 1);
        picker.choose(QUrl::fromLocalFile(downloads.filePath(QStringLiteral("Routes.gpx"))));
        QTRY_VERIFY(alertShown(m_quick));
        QCOMPARE(m_quick.popupItem("importAlertMessage")->property("text").toString(), earth::texts::chosenFolder);
        m_quick.click(m_quick.popupItem("importAlertOK"));
        QTRY_VERIFY(!planner->importer()->hasError());
        // A file the dialog handed back that is gone is named, with why.
        m_quick.click("plannerImport");
        QCOMPARE(picker.opened, 2);
        picker.choose(QUrl::fromLocalFile(downloads.filePath(QStringLiteral("gone.gpx"))));
        QTRY_VERIFY(alertShown(m_quick));
        QCOMPARE(m_quick.popupItem("importAlertMessage")->property("text").toString(),
                 QString("“gone.gpx” can’t be read: No such file or directory. Choose a GPX file."));
        m_quick.click(m_quick.popupItem("importAlertOK"));
        QTRY_VERIFY(!planner->importer()->hasError());
        QCOMPARE(planner->courseTitle(), QString("ride"));
        QCOMPARE(m_pane->tracks().size(), known + 2);
    }

    // "Import GPX" in the planner accepts any route and picks it as the course.
    void importInThePlanner()
    {
        RidePlanner *planner = m_pane->planner();
        const qsizetype known = m_pane->tracks().size();
        m_quick.window->setProperty("nextFile", sent("Harbour loop.gpx"));
        // The importer's states as the button shows them: the load may end before the click returns.
        auto *importer = m_quick.item("plannerImport")->property("importer").value<ImportSocialRoute *>();
        QVERIFY(importer);
        QStringList states;
        const auto state = [importer] { return importer->label() + (importer->busy() ? ", busy" : ", idle"); };
        const QMetaObject::Connection watch = connect(importer, &ImportSocialRoute::changed, this, [&] {
            if (states.isEmpty() || states.last() != state())
                states << state();
        });
        m_quick.click("plannerImport");
        QCOMPARE(m_quick.window->property("chosen").toInt(), 1);
        QTRY_COMPARE(m_quick.text("plannerImport"), QString("Import GPX"));
        disconnect(watch);
        QCOMPARE(states, (QStringList{QStringLiteral("Loading…, busy"), QStringLiteral("Import GPX, idle")}));
        QVERIFY(m_quick.item("plannerImport")->isEnabled());
        QCOMPARE(planner->courseTitle(), QString("Harbour loop"));
        QCOMPARE(m_pane->tracks().size(), known + 1);
        QCOMPARE(m_quick.text("previewTitle"), QString("Harbour loop"));
        QVERIFY(m_quick.shown("previewMap"));
        QVERIFY(planner->courses().contains("Harbour loop"));
        const QString harbour = m_pane->tracks().last()->id();
        QVERIFY(m_routes->load(harbour));
        shot(m_quick, "planner-preview-imported");

        // The same file again: picked, not listed twice.
        QVERIFY(pickCourse("Vuraz Coast"));
        m_quick.click("plannerImport");
        QTRY_COMPARE(m_quick.text("plannerImport"), QString("Import GPX"));
        QCOMPARE(m_pane->tracks().size(), known + 1);
        QCOMPARE(planner->courseTitle(), QString("Harbour loop"));

        // The friend's recording in the other direction is a course of its own here.
        m_quick.window->setProperty("nextFile", sent("Harbour loop reversed.gpx"));
        m_quick.click("plannerImport");
        QTRY_COMPARE(m_pane->tracks().size(), known + 2);
        QTRY_COMPARE(planner->courseTitle(), QString("Harbour loop reversed"));
        QCOMPARE(m_pane->tracks().last()->reverseID(), harbour);

        // Another road altogether, then a file that is no GPX: its alert, dismissed with OK.
        m_quick.window->setProperty("nextFile", sent("Ridge climb.gpx"));
        m_quick.click("plannerImport");
        QTRY_COMPARE(m_quick.text("plannerImport"), QString("Import GPX"));
        QCOMPARE(planner->courseTitle(), QString("Ridge climb"));
        QCOMPARE(m_pane->tracks().size(), known + 2);

        QFile notes(m_dir.filePath("notes.gpx"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a route");
        notes.close();
        m_quick.window->setProperty("nextFile", QUrl::fromLocalFile(notes.fileName()));
        m_quick.click("plannerImport");
        QTRY_VERIFY(alertShown(m_quick));
        QVERIFY(!m_quick.popupItem("importAlertMessage")->property("text").toString().isEmpty());
        QCOMPARE(planner->courseTitle(), QString("Ridge climb"));
        shot(m_quick, "planner-import-alert");
        m_quick.click(m_quick.popupItem("importAlertOK"));
        QTRY_VERIFY(!planner->importer()->hasError());
        QCOMPARE(m_pane->tracks().size(), known + 2);
    }

    void schedule()
    {
        RidePlanner *planner = m_pane->planner();
        QVERIFY(pickCourse("Harbour loop"));
        QTRY_COMPARE(planner->courseTitle(), QString("Harbour loop"));
        m_quick.click("shareName");
        QVERIFY(planner->shareName());
        QCOMPARE(m_quick.text("plannerSend"), QString("Schedule & invite 2"));
        const QString harbour = "gpx-" + m_pane->tracks().at(m_pane->tracks().size() - 2)->id();
        m_quick.click("plannerSend");
        QTRY_COMPARE(m_pane->page(), FriendsPane::Page::overview);
        const QJsonObject body =
            QJsonDocument::fromJson(captured("/v1/schedule").last().value("body").toString().toUtf8()).object();
        QCOMPARE(body.value("title").toString(), QString("Night laps"));
        QCOMPARE(body.value("world").toString(), harbour);
        QCOMPARE(body.value("routeName").toString(), QString("Harbour loop"));
        QCOMPARE(body.value("invitees").toVariant().toStringList(), (QStringList{"bea_5", "noah_8"}));
    }

    // The import control of a ride whose route is expected, in its own window: the same
    // recording, the other direction, and another road with its alert.
    void importForARide()
    {
        const auto harbour = loadGPXTrack(sent("Harbour loop.gpx"), false);
        QList<std::shared_ptr<const RealTrack>> handed;
        ImportSocialRoute importer(QString("gpx-") + harbour->id(), m_routes,
                                   [&](const std::shared_ptr<const RealTrack> &r) { handed << r; });
        test::QuickHarness ui;
        const QByteArray source = R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi
Window {
    id: window
    required property ImportSocialRoute importer
    property url nextFile
    width: 520; height: 260; color: Ui.Palette.background
    ImportRouteButton {
        objectName: "rideImport"
        x: 20; y: 20
        importer: window.importer
        chooser: Ui.FileChooser { onAsked: (importer) => importer.importFile(window.nextFile) }
    }
}
)";
        QVERIFY(ui.open(source, {{"importer", QVariant::fromValue(&importer)}}));
        struct Case {
            QString file;
            QString name; // "" = refused
        };
        const QList<Case> cases{{"Harbour loop.gpx", "Harbour loop"},
                                {"Harbour loop reversed.gpx", RealTrack::reversedName("Harbour loop reversed")},
                                {"Ridge climb.gpx", ""}};
        for (const Case &c : cases) {
            handed.clear();
            ui.window->setProperty("nextFile", sent(c.file));
            ui.click("rideImport");
            QTRY_VERIFY(!importer.busy());
            if (c.name.isEmpty()) {
                QVERIFY(handed.isEmpty());
                QTRY_VERIFY(alertShown(ui));
                QCOMPARE(ui.popupItem("importAlertMessage")->property("text").toString(), socialuitext::differentRoute);
                QVERIFY(test::screenshot(ui.window.get(), "import-different-route.png", 250));
                ui.click(ui.popupItem("importAlertOK"));
                QTRY_VERIFY(!importer.hasError());
            } else {
                QCOMPARE(handed.size(), 1);
                QCOMPARE(handed.first()->id(), harbour->id());
                QCOMPARE(handed.first()->name(), c.name);
                QVERIFY(!importer.hasError());
            }
        }
        QVERIFY2(ui.warnings.isEmpty(), qPrintable(QDebug::toString(ui.warnings)));
    }

    void noWarnings()
    {
        QVERIFY2(m_quick.warnings.isEmpty(), qPrintable(QDebug::toString(m_quick.warnings)));
    }
};

QTEST_MAIN(TestRidePlanner)
#include "tst_ride_planner.moc"
