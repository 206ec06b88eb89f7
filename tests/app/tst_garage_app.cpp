// The garage in the application window over a library on disk: the career sheet's Garage tab
// shows it with the live studio view, its sections are photographed, a frame chosen by click
// dresses the studio view, the save equips it on the stored rider, undo takes it back, and the
// header's buttons lead back to the career sheet and close it; the hub group's freehub audition
// writes the hub into the draft and plays it through the session's bike audio, over a fake
// output. Pictures go to garage-app-shots.

#include "app/Game.h"
#include "app/GameGarage.h"
#include "app/RideApp.h"
#include "GameRig.h"
#include "garage/Garage.h"
#include "library/Library.h"
#include "scene/gl/RideSceneView.h"
#include "sound/BikeAudio.h"
#include "sound/FakePlayback.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace pm::app;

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
    void shot(const QString &name)
    {
        QTest::qWait(300);
        QVERIFY(pm::test::saveShot(window(), "garage-app-shots", name));
    }

private slots:
    void initTestCase()
    {
        pm::ui::Fonts::load();
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        pm::Library library = pm::Library::makeDefault();
        library.save();

        GameServices services;
        services.clock = std::make_shared<ManualClock>();
        services.runDeviceTimer = false;
        services.makeCentral = pm::app::test::fakeCentral();
        services.bikeAudio = std::make_unique<pm::sound::BikeAudio>(
            std::make_unique<QSettings>(runtime.filePath("sound.ini"), QSettings::IniFormat), true, outputs.factory());
        app = std::make_unique<RideApp>(std::move(services));
        connect(app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
        QVERIFY(app->launch(false));
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        window()->resize(1280, 820);
        QTest::qWait(50);
    }
    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n'))); }
    void cleanupTestCase() { app.reset(); }

    void garageByMouse()
    {
        game().openPanel(QStringLiteral("Career"));
        game().setCareerTab(pm::CareerTab::garage);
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
        QCOMPARE(game().careerTabRaw(), QStringLiteral("Overview"));
        QTRY_VERIFY(find("careerPanel"));
        QVERIFY(!garage->available());
        game().setCareerTab(pm::CareerTab::garage);
        QTRY_VERIFY(find("garageScreen"));
        QVERIFY(game().garage()->screen() != garage || garage->available());
        QCOMPARE(game().garage()->screen()->draft().clubBike, std::optional<pm::ClubBike>(pm::ClubBike::vanyon));
        click("closeGarage");
        QVERIFY(!game().panel());
        QTRY_VERIFY(!find("garageScreen"));
    }

    // The bike section's hub group shows the freehub audition and no row for the hub itself: a
    // hub card writes the draft, Listen plays it, another hub while listening restarts it,
    // leaving the group stops it, and a silent freehub level dims Listen and says why.
    // Asking for the bikes while the garage shows turns it to the bike section.
    void bikesWhileShown()
    {
        game().setShowBikes(false);
        game().openPanel(QStringLiteral("Career"));
        game().setCareerTab(pm::CareerTab::garage);
        QTRY_VERIFY(game().garage()->screen());
        pm::Garage *garage = game().garage()->screen();
        garage->selectSection(pm::DesignSection::jersey);
        game().setShowBikes(true);
        QCOMPARE(garage->sectionIndex(), int(pm::DesignSection::bike));
        QCOMPARE(game().garage()->screen(), garage);
    }

    void hubAuditionByMouse()
    {
        game().openPanel(QStringLiteral("Career"));
        game().setCareerTab(pm::CareerTab::garage);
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
        QCOMPARE(find("hub_0")->property("selected").toBool(), true);

        click("hub_3");
        QCOMPARE(garage->draft().design.value_or(pm::RiderKit::Design{}).value("hubs"), QStringLiteral("Hope Pro 5"));
        QCOMPARE(text("hubEngagements"), QStringLiteral("108 engagements / turn"));
        QCOMPARE(text("hubDescription"), QStringLiteral("Fast, bright alternating pawls"));
        QVERIFY(find("hub_3")->property("selected").toBool());
        QVERIFY(!find("hub_0")->property("selected").toBool());
        QCOMPARE(text("statusText"), QStringLiteral("Unsaved"));
        QCOMPARE(audio.previewRPS(), 0.0);

        QCOMPARE(find("listenButton")->property("opacity").toDouble(), 1.0);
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
        QCOMPARE(find("listenButton")->property("opacity").toDouble(), 0.4);
        QCOMPARE(text("hubWarning"), QStringLiteral("Turn up bike sounds and freehub volume to listen."));
        QVERIFY(find("hubWarning")->isVisible());
        click("listenButton");
        QCOMPARE(audio.previewRPS(), 0.0);
        shot("garage-bike-hubs-silent");
        audio.setHub(level);
        QTRY_VERIFY(!find("hubWarning"));
        shot("garage-bike-hubs");

        click("closeGarage");
        QTRY_VERIFY(!find("garageScreen"));
    }
};

QTEST_MAIN(TestGarageApp)
#include "tst_garage_app.moc"
