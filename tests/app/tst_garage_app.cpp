// The garage in the application window over a library on disk: the career sheet's Garage tab
// shows it with the live studio view, its sections are photographed, a frame chosen by click
// dresses the studio view, the save equips it on the stored rider, undo takes it back, and the
// header's buttons lead back to the career sheet and close it; the hub group's freehub audition
// writes the hub into the draft and plays it through the session's bike audio, over a fake
// output; the logo studio imports pictures through the desktop's file dialog, which goes with
// the session when it quits and closes when the window manager closes the window, which then
// quits. Pictures go to garage-app-shots.

#include "AppTeardown.h"
#include "app/Game.h"
#include "app/GameGarage.h"
#include "app/RideApp.h"
#include "AppProcess.h"
#include "GameRig.h"
#include "garage/Garage.h"
#include "garage/GarageTexts.h"
#include "library/Library.h"
#include "scene/gl/RideSceneView.h"
#include "sound/BikeAudio.h"
#include "sound/FakePlayback.h"
#include "support/FileDialogs.h"
#include "support/QuickItems.h"
#include "ui/FakeFilePicker.h"
#include "ui/FileFolders.h"
#include "ui/Fonts.h"
#include "ui/X11Atom.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>
#include <sys/stat.h>
#include <xcb/xcb.h>

using namespace pm::app;
using pm::Sheet;

class TestGarageApp : public QObject
{
    Q_OBJECT

    std::unique_ptr<RideApp> app;
    QStringList warnings;
    QTemporaryDir runtime; // the private folder of the garage's design socket
    pm::sound::test::FakeOutputs outputs;

    Game &game() const { return app->game(); }
    QQuickWindow *window() const { return app->window(); }
    QQuickItem *find(const QString &name) { return pm::test::findItem(window()->contentItem(), name, true); }
    // The visible item called `name` that the test needs: without one the test fails naming it
    // (StandIns).
    QQuickItem *need(const QString &name) { return pm::test::needItem(window()->contentItem(), name, true); }
    QString text(const QString &name)
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    void click(const QString &name)
    {
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = find(name)), qPrintable(name));
        pm::test::clickItem(window(), item);
    }
    // The window's one shared tool tip, shown while the text is `text`.
    QString toolTip()
    {
        QObject *tip = qmlEngine(find("garageScreen"))->property("_q_QQuickToolTip").value<QObject *>();
        return tip && tip->property("visible").toBool() ? tip->property("text").toString() : QString();
    }
    void hover(QQuickItem *item, double fx = 0.5, double fy = 0.5)
    {
        QTest::mouseMove(window(), pm::test::scenePoint(item, fx, fy));
    }
    void shot(const QString &name)
    {
        QTest::qWait(300);
        QVERIFY(pm::test::saveShot(window(), "garage-app-shots", name));
    }
    // The session and its window over the library on disk.
    void launch()
    {
        GameServices services;
        services.clock = std::make_shared<ManualClock>();
        services.runDeviceTimer = false;
        services.makeCentral = pm::app::test::fakeCentral();
        services.bikeAudio = std::make_unique<pm::sound::BikeAudio>(
            std::make_unique<QSettings>(runtime.filePath("sound.ini"), QSettings::IniFormat), true, outputs.factory());
        app = std::make_unique<RideApp>(std::move(services));
        connect(app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
        QVERIFY(app->launch(false));
        QVERIFY(pm::test::waitForExposed(window()));
        window()->resize(1280, 820);
    }
    // Asks the window manager to close `window` as its close button and a taskbar's Close do
    // (_NET_CLOSE_WINDOW); the manager sends the window its close request.
    static void askToClose(WId window)
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11->connection();
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = xcb_window_t(window);
        request.type = pm::ui::x11Atom(c, "_NET_CLOSE_WINDOW");
        request.data.data32[0] = XCB_CURRENT_TIME;
        request.data.data32[1] = 2; // from the rider's pager or taskbar
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char *>(&request));
        xcb_flush(c);
    }

private slots:
    void initTestCase()
    {
        pm::ui::Fonts::load();
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        pm::Library library = pm::Library::makeDefault();
        library.save();
        launch();
        QTest::qWait(50);
    }
    void cleanup()
    {
        pm::test::closeLeftFileDialog();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
    void cleanupTestCase() { PM_DESTROY_APP(app); }

    void garageByMouse()
    {
        game().sheets().openPanel(Sheet::Career);
        game().sheets().setCareerTab(pm::CareerTab::Garage);
        QTRY_VERIFY(find("garageScreen"));
        QTRY_VERIFY(find("studioView"));
        pm::Garage *garage = game().garage()->screen();
        QVERIFY(garage);
        QVERIFY(garage->available());
        QCOMPARE(text("riderLine"), game().activeRider().name + QStringLiteral("  ·  LV ")
                                        + QString::number(game().progress().level));
        shot("garage-jersey");
        click("group_Print");
        shot("garage-jersey-print");
        click("section_Rider");
        shot("garage-rider");
        click("section_Bike");
        shot("garage-bike");

        // A frame chosen by click dresses the studio view at once.
        click("frame_vanyon");
        auto *view = qobject_cast<pm::RideSceneView *>(find("studioView"));
        QVERIFY(view);
        QCOMPARE(view->equipped().clubBike, std::optional<pm::ClubBike>(pm::ClubBike::vanyon));
        click("group_Wheels");
        QCOMPARE(view->studioFocus(), QStringLiteral("Full"));
        click("focus_Rear");
        QCOMPARE(view->studioFocus(), QStringLiteral("Rear"));
        shot("garage-bike-wheels");

        // Save equips it on the stored rider; undo takes the draft back.
        QCOMPARE(text("saveButton"), QStringLiteral("Save kit"));
        click("saveButton");
        QCOMPARE(game().activeRider().kit->clubBike, std::optional<pm::ClubBike>(pm::ClubBike::vanyon));
        QCOMPARE(pm::Library::load().riders.first().kit->clubBike, std::optional<pm::ClubBike>(pm::ClubBike::vanyon));
        QCOMPARE(text("statusText"), QStringLiteral("Equipped"));
        click("undoButton");
        QCOMPARE(garage->draft().clubBike, std::optional<pm::ClubBike>(pm::ClubBike::terraRace));
        QCOMPARE(text("statusText"), QStringLiteral("Unsaved"));

        // Back to career shows the career sheet and stops the session; Close closes the panel.
        click("backToCareer");
        QCOMPARE(game().sheets().careerTabRaw(), QStringLiteral("Overview"));
        QTRY_VERIFY(find("careerPanel"));
        QVERIFY(!garage->available());
        game().sheets().setCareerTab(pm::CareerTab::Garage);
        QTRY_VERIFY(find("garageScreen"));
        QVERIFY(game().garage()->screen() != garage || garage->available());
        QCOMPARE(game().garage()->screen()->draft().clubBike, std::optional<pm::ClubBike>(pm::ClubBike::vanyon));
        click("closeGarage");
        QVERIFY(!game().sheets().panel());
        QTRY_VERIFY(!find("garageScreen"));
    }

    // The bike section's hub group shows the freehub audition and no row for the hub itself: a
    // hub card writes the draft, Listen plays it, another hub while listening restarts it,
    // leaving the group stops it, and a silent freehub level dims Listen and says why.
    // Asking for the bikes while the garage shows turns it to the bike section.
    void bikesWhileShown()
    {
        game().sheets().setShowBikes(false);
        game().sheets().openPanel(Sheet::Career);
        game().sheets().setCareerTab(pm::CareerTab::Garage);
        QTRY_VERIFY(game().garage()->screen());
        pm::Garage *garage = game().garage()->screen();
        garage->selectSection(pm::DesignSection::jersey);
        game().sheets().setShowBikes(true);
        QCOMPARE(garage->sectionIndex(), int(pm::DesignSection::bike));
        QCOMPARE(game().garage()->screen(), garage);
    }

    // The preview's help: "Drag to rotate" over the model, the pedal button's and the cadence
    // menu's own texts over them.
    void previewHelp()
    {
        game().sheets().openPanel(Sheet::Career);
        game().sheets().setCareerTab(pm::CareerTab::Garage);
        QTRY_VERIFY(find("garageScreen"));
        QVERIFY(window()->isActive() || pm::test::waitForActive(window()));
        hover(find("previewArea"), 0.5, 0.45);
        QTRY_COMPARE(toolTip(), QStringLiteral("Drag to rotate"));
        shot("garage-drag-help");
        hover(find("pedalButton"));
        QTRY_COMPARE(toolTip(), QStringLiteral("Preview the pedal stroke. Drag anywhere on the model to rotate."));
        hover(find("cadenceButton"));
        QTRY_COMPARE(toolTip(), QStringLiteral("Preview cadence only. Leaves the trainer unchanged."));
        shot("garage-cadence-help");
        QTest::mouseMove(window(), QPoint(2, 2));
        click("closeGarage");
        QTRY_VERIFY(!find("garageScreen"));
    }

    // The logo studio from a logo row: draw a mark and use it, reuse it and pick a preset,
    // import a picture through the file dialog, and remove the logo.
    void logoStudio()
    {
        game().sheets().openPanel(Sheet::Career);
        game().sheets().setCareerTab(pm::CareerTab::Garage);
        QTRY_VERIFY(find("garageScreen"));
        pm::Garage *garage = game().garage()->screen();
        click("section_Jersey");
        QTRY_COMPARE(garage->sectionIndex(), int(pm::DesignSection::jersey));
        // The section's group buttons are laid out anew when the section changes: click once the
        // Print button stands where the finished row puts it.
        QTRY_VERIFY(find("group_Print") && find("group_Print")->x() > find("group_Colors")->x());
        click("group_Print");
        QTRY_VERIFY(find("row_jerseyLogo"));
        auto logo = [&] { return garage->draft().design.value_or(pm::RiderKit::Design{}).value(QStringLiteral("jerseyLogo")); };
        auto openStudio = [&] {
            pm::test::clickItem(window(), pm::test::needItem(find("row_jerseyLogo"), "logoButton", true));
            QTRY_VERIFY(find("grid"));
        };

        // Draw five cells in one stroke and use them.
        openStudio();
        QCOMPARE(need("finishButton")->property("text").toString(), QStringLiteral("Remove logo"));
        QQuickItem *grid = find("grid");
        const QPoint from = grid->mapToScene(QPointF(3, 3)).toPoint();
        QTest::mousePress(window(), Qt::LeftButton, {}, from);
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(window(), from + QPoint(i * 4, 0));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, from + QPoint(32, 0));
        QTRY_COMPARE(find("finishButton")->property("text").toString(), QStringLiteral("Use logo"));
        shot("garage-logo-drawn");
        click("finishButton");
        QTRY_VERIFY(!find("grid"));
        QVERIFY(logo().startsWith(QStringLiteral("mask:")));
        const QString drawn = logo();
        QTRY_COMPARE(garage->kit()->row(QStringLiteral("jerseyLogo")).value.logoText, QStringLiteral("My artwork"));

        // Reopened, the drawn mark is offered for reuse and shown chosen; a preset replaces it.
        openStudio();
        QTRY_VERIFY(find("reuse_0"));
        QVERIFY(need("reuse_0")->property("selected").toBool());
        click("preset_Bolt");
        QVERIFY(need("preset_Bolt")->property("selected").toBool());
        click("finishButton");
        QTRY_COMPARE(logo(), QStringLiteral("Bolt"));

        // Import a picture through the desktop's file dialog (Qt's widget dialog here): titled
        // "Import logo", it opens over the window in the pictures folder, one of its places, and
        // offers pictures in any letter case, names drawn as typed, every place and column whole.
        // Escape and Cancel change nothing; a typed path imports its picture, and the next time
        // the dialog opens in its folder, where a double click imports a camera's IMG_0001.JPG. A
        // folder handed back (as GTK's dialog does for a typed folder) is never read as a
        // picture: the studio says the import failed.
        QTemporaryDir pictures;
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        QPainter(&picture).fillRect(QRect(16, 8, 32, 48), Qt::black);
        const QString marked = QStringLiteral("<b>mark &amp; badge.png");
        QVERIFY(picture.save(pictures.filePath(marked), "PNG"));
        QImage photo(64, 64, QImage::Format_RGB32);
        photo.fill(Qt::white);
        QPainter(&photo).fillRect(QRect(8, 20, 48, 24), Qt::black);
        QVERIFY(photo.save(pictures.filePath(QStringLiteral("IMG_0001.JPG")), "JPEG"));
        // Listed only, never read: a scan's name.
        QVERIFY(QFile::copy(pictures.filePath(marked), pictures.filePath(QStringLiteral("scan.TIFF"))));
        QFile notes(pictures.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        const QString picturesFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(QDir().mkpath(picturesFolder));
        const auto openDialog = [&] {
            click("importButton");
            return pm::test::waitForFileDialog();
        };
        openStudio();
        QFileDialog *shown = openDialog();
        QVERIFY(shown);
        QCOMPARE(shown->windowHandle()->transientParent(), static_cast<QWindow *>(window()));
        QCOMPARE(pm::test::shownFolder(shown), QDir::cleanPath(picturesFolder));
        QCOMPARE(shown->windowTitle(), QStringLiteral("Import logo"));
        QCOMPARE(pm::test::acceptButton(shown)->text(), QStringLiteral("Import logo"));
        QCOMPARE(pm::test::shownFilter(shown), QStringLiteral("Images"));
        QVERIFY(shown->sidebarUrls().contains(QUrl::fromLocalFile(picturesFolder)));
        QTRY_VERIFY2(pm::test::clippedTexts(shown).isEmpty(), qPrintable(pm::test::clippedTexts(shown).join("; ")));
        QVERIFY2(pm::test::pressKey(shown, Qt::Key_Escape), qPrintable(pm::test::shownFileDialogState()));
        QVERIFY2(pm::test::waitForFileDialogClosed(), qPrintable(pm::test::shownFileDialogState()));
        QVERIFY(shown = openDialog());
        QTest::mouseClick(pm::test::dialogButton(shown, QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY2(pm::test::waitForFileDialogClosed(), qPrintable(pm::test::shownFileDialogState()));
        QVERIFY(find("grid"));
        QCOMPARE(need("finishButton")->property("text").toString(), QStringLiteral("Use logo"));
        QVERIFY(need("preset_Bolt")->property("selected").toBool());
        QCOMPARE(text("hint"), QStringLiteral("Draw or import a 32 \u00d7 32 single-color mark. Transparent backgrounds work best."));

        QVERIFY(shown = openDialog());
        QVERIFY2(pm::test::typeAndEnter(shown, pictures.filePath(marked)), qPrintable(pm::test::shownFileDialogState()));
        QVERIFY2(pm::test::waitForFileDialogClosed(), qPrintable(pm::test::shownFileDialogState()));
        QTRY_VERIFY(!find("preset_Bolt")->property("selected").toBool());
        QCOMPARE(need("finishButton")->property("text").toString(), QStringLiteral("Use logo"));
        shot("garage-logo-imported");
        click("finishButton");
        QTRY_VERIFY(logo().startsWith(QStringLiteral("mask:")));
        QVERIFY(logo() != drawn);
        const QString imported = logo();

        openStudio();
        QVERIFY(shown = openDialog());
        QCOMPARE(pm::test::shownFolder(shown), QDir::cleanPath(pictures.path()));
        QTRY_COMPARE(pm::test::listedNames(shown), (QStringList{marked, QStringLiteral("IMG_0001.JPG"), QStringLiteral("scan.TIFF")}));
        QVERIFY(pm::test::listedPlain(shown, marked));
        QTRY_VERIFY2(pm::test::clippedTexts(shown).isEmpty(), qPrintable(pm::test::clippedTexts(shown).join("; ")));
        QVERIFY(pm::test::saveScreenShot(window(), "garage-app-shots", "garage-logo-import"));
        QVERIFY(pm::test::doubleClickEntry(shown, QStringLiteral("IMG_0001.JPG")));
        QVERIFY2(pm::test::waitForFileDialogClosed(), qPrintable(pm::test::shownFileDialogState()));
        click("finishButton");
        QTRY_VERIFY(logo().startsWith(QStringLiteral("mask:")) && logo() != imported);

        // What the desktop's dialogs hand back as typed: a folder and a pipe are no file to read,
        // the pipe named with why; a file that is no picture gets the hint about pictures. The
        // card keeps its size, one column of 355 in 18 of padding, when the hint becomes the
        // error line: "Import…" stays where it was, and the next click there opens the picker.
        openStudio();
        pm::ui::FakeFilePicker picker;
        pm::ui::FileFolders *folders = pm::ui::FileFolders::of(*app->engine());
        folders->setPicker(&picker);
        QVERIFY(pm::test::waitForLayout(window()));
        QQuickItem *studio = find("logoStudio");
        QVERIFY(studio);
        QCOMPARE(studio->width(), 355.0 + 36);
        const QSizeF card = studio->size();
        const QPoint importAt = pm::test::scenePoint(find("importButton"));
        QVERIFY(QDir(pictures.path()).mkdir(QStringLiteral("Holiday.jpg")));
        QCOMPARE(::mkfifo(QFile::encodeName(pictures.filePath(QStringLiteral("pipe.png"))).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(pictures.filePath(QStringLiteral("<b>bold.png"))).constData(), 0600), 0);
        const std::pair<QString, QString> refusals[] = {
            {QStringLiteral("Holiday.jpg"), pm::garagetext::badgeChosenFolder},
            {QStringLiteral("pipe.png"), QStringLiteral("“pipe.png” can’t be read: Not a regular file. Choose a picture.")},
            {QStringLiteral("<b>bold.png"), QStringLiteral("“<b>bold.png” can’t be read: Not a regular file. Choose a picture.")},
            {QStringLiteral("notes.txt"), pm::garagetext::badgeFailedHint}};
        for (const auto &[name, hint] : refusals) {
            QTest::mouseClick(window(), Qt::LeftButton, {}, importAt);
            QTRY_VERIFY(picker.showing());
            picker.choose(QUrl::fromLocalFile(pictures.filePath(name)));
            QTRY_COMPARE(text("hint"), hint);
            // The picked file's name is shown as it is, its markup too.
            QCOMPARE(need("hint")->property("textFormat").toInt(), int(Qt::PlainText));
            QVERIFY(pm::test::waitForLayout(window()));
            QCOMPARE(studio->size(), card);
            QCOMPARE(pm::test::scenePoint(find("importButton")), importAt);
        }
        shot("garage-logo-failed");
        folders->setPicker(nullptr);
        click("cancelButton");
        QTRY_VERIFY(!find("grid"));

        // Clear and remove: the field goes back to "Add logo".
        openStudio();
        click("toolClear");
        QCOMPARE(need("finishButton")->property("text").toString(), QStringLiteral("Remove logo"));
        click("finishButton");
        QTRY_COMPARE(logo(), QString());
        QCOMPARE(garage->kit()->row(QStringLiteral("jerseyLogo")).value.logoText, QStringLiteral("Add logo"));

        // Escape leaves the studio as Cancel does: the drawing is not applied and the garage
        // stays; the next Escape closes the garage.
        QVERIFY(window()->isActive() || pm::test::waitForActive(window()));
        openStudio();
        pm::test::clickItem(window(), find("grid"));
        QTRY_COMPARE(find("finishButton")->property("text").toString(), QStringLiteral("Use logo"));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY(!find("grid"));
        QCOMPARE(logo(), QString());
        QVERIFY(find("garageScreen"));
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Career"));
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(!game().sheets().panel());
        QTRY_VERIFY(!find("garageScreen"));
    }

    void hubAuditionByMouse()
    {
        game().sheets().openPanel(Sheet::Career);
        game().sheets().setCareerTab(pm::CareerTab::Garage);
        QTRY_VERIFY(find("garageScreen"));
        QTRY_VERIFY(game().garage()->screen() && game().garage()->screen()->available());
        QTest::qWait(300);
        game().garage()->screen()->selectSection(int(pm::DesignSection::bike));
        game().garage()->screen()->selectGroup(QStringLiteral("Hubs"));
        QTRY_COMPARE(game().garage()->screen()->group(), QStringLiteral("Hubs"));
        QTRY_VERIFY(find("hubAudition"));
        pm::Garage *garage = game().garage()->screen();
        pm::sound::BikeAudio &audio = game().bikeAudio();
        QVERIFY(!garage->fieldKeys().contains(QStringLiteral("hubs")));
        QCOMPARE(text("hubEngagements"), QStringLiteral("24 engagements / turn"));
        QCOMPARE(text("speedText"), QStringLiteral("30 km/h"));
        QCOMPARE(need("hub_0")->property("selected").toBool(), true);

        click("hub_3");
        QCOMPARE(garage->draft().design.value_or(pm::RiderKit::Design{}).value("hubs"), QStringLiteral("Hope Pro 5"));
        QCOMPARE(text("hubEngagements"), QStringLiteral("108 engagements / turn"));
        QCOMPARE(text("hubDescription"), QStringLiteral("Fast, bright alternating pawls"));
        QVERIFY(need("hub_3")->property("selected").toBool());
        QVERIFY(!need("hub_0")->property("selected").toBool());
        QCOMPARE(text("statusText"), QStringLiteral("Unsaved"));
        QCOMPARE(audio.previewRPS(), 0.0);

        QCOMPARE(need("listenButton")->property("opacity").toDouble(), 1.0);
        click("listenButton");
        QVERIFY(audio.previewRPS() > 0);
        QCOMPARE(game().garage()->audition()->listenText(), QStringLiteral("Stop"));
        QVERIFY(!outputs.made.isEmpty());
        QCOMPARE(outputs.last().frames.last().hub, pm::sound::HubVoice::hope);
        shot("garage-bike-hubs-listening");

        // Another hub while listening plays the new hub.
        click("hub_4");
        QVERIFY(audio.previewRPS() > 0);
        QCOMPARE(outputs.last().frames.last().hub, pm::sound::HubVoice::onyx);
        QCOMPARE(text("hubEngagements"), QStringLiteral("No ratchet clicks"));
        click("listenButton");
        QCOMPARE(audio.previewRPS(), 0.0);
        QCOMPARE(game().garage()->audition()->listenText(), QStringLiteral("Listen"));

        // Leaving the group takes the panel away and stops a running preview.
        click("listenButton");
        QVERIFY(audio.previewRPS() > 0);
        click("group_Cockpit");
        QTRY_VERIFY(!find("hubAudition"));
        QCOMPARE(audio.previewRPS(), 0.0);

        // A silent freehub: Listen is dimmed and inert, and the hint asks for the sound.
        click("group_Hubs");
        QTRY_VERIFY(find("hubAudition"));
        const double level = audio.hub();
        audio.setHub(0);
        QCOMPARE(need("listenButton")->property("opacity").toDouble(), 0.4);
        QCOMPARE(text("hubWarning"), QStringLiteral("Turn up bike sounds and freehub volume to listen."));
        QVERIFY(need("hubWarning")->isVisible());
        click("listenButton");
        QCOMPARE(audio.previewRPS(), 0.0);
        shot("garage-bike-hubs-silent");
        audio.setHub(level);
        QTRY_VERIFY(!find("hubWarning"));
        shot("garage-bike-hubs");

        click("closeGarage");
        QTRY_VERIFY(!find("garageScreen"));
    }

    // Quitting with the logo studio's file dialog open. Once the event loop has ended (after
    // SIGTERM), the session goes as after any quit, and the dialog with it. The window manager's
    // close of the window (its close button, a taskbar's Close), under a window manager of the
    // test's own, and Ctrl+Q pressed in the dialog, which has the keys: the dialog closes as a
    // cancel and the window quits as on any close, its event loop ending with status 0 (Qt drops
    // a close request for a window that a modal dialog blocks, and the window's Ctrl+Q does not
    // reach past the dialog).
    void quitWithTheDialogOpen_data()
    {
        QTest::addColumn<QString>("way");
        for (const char *way : {"session ends", "close request", "Ctrl+Q in the dialog"})
            QTest::newRow(way) << QString::fromLatin1(way);
    }
    void quitWithTheDialogOpen()
    {
        QFETCH(QString, way);
        const bool closeRequest = way == QLatin1String("close request");
        if (!app)
            launch();
        game().sheets().openPanel(Sheet::Career);
        game().sheets().setCareerTab(pm::CareerTab::Garage);
        QTRY_VERIFY(find("garageScreen"));
        click("section_Jersey");
        QTRY_VERIFY(find("group_Print") && find("group_Print")->x() > find("group_Colors")->x());
        click("group_Print");
        QTRY_VERIFY(find("row_jerseyLogo"));
        pm::test::clickItem(window(), pm::test::needItem(find("row_jerseyLogo"), "logoButton", true));
        QTRY_VERIFY(find("grid"));
        click("importButton");
        QPointer<QFileDialog> dialog;
        QTRY_VERIFY((dialog = pm::test::shownFileDialog()));
        if (way == QLatin1String("session ends")) {
            PM_DESTROY_APP(app);
            QVERIFY(!dialog);
            QVERIFY(!pm::test::shownFileDialog());
            return;
        }

        std::optional<pm::app::test::DesktopHost> desktop;
        const WId id = window()->winId();
        if (closeRequest) {
            PM_START_DESKTOP(desktop.emplace());
            // The manager has framed the window once it tells the frame's size.
            QTRY_VERIFY(pm::app::test::runTool("xprop", {"-id", QString::number(id), "_NET_FRAME_EXTENTS"})
                            .value_or(QByteArray())
                            .contains('='));
        } else {
            QVERIFY2(pm::test::waitForKeys(dialog), qPrintable(pm::test::shownFileDialogState()));
        }
        QSignalSpy quitBegan(app.get(), &RideApp::quitBegan);
        QTimer::singleShot(0, this, [id, closeRequest, dialog] {
            if (closeRequest)
                askToClose(id);
            else if (dialog)
                pm::test::sendKey(dialog, Qt::Key_Q, {}, Qt::ControlModifier);
        });
        // A close request that never quits ends the loop at the tests' wait limit, with status 1.
        QTimer lost;
        lost.setSingleShot(true);
        connect(&lost, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        lost.start(pm::test::waitLimitMs);
        const int status = QCoreApplication::exec();
        lost.stop();
        QCOMPARE(status, 0);
        QCOMPARE(quitBegan.count(), 1);
        QVERIFY(!pm::test::shownFileDialog());
        QVERIFY(find("grid")); // the studio as it was: the dialog's close was a cancel
        PM_DESTROY_APP(app);
        QVERIFY(!dialog);
    }
};

QTEST_MAIN(TestGarageApp)
#include "tst_garage_app.moc"
