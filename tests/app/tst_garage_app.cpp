// The garage in the application window over a library on disk: the career sheet's Garage tab
// shows it with the live studio view, its sections are photographed, a frame chosen by click
// dresses the studio view, the save equips it on the stored rider, undo takes it back, and the
// header's buttons lead back to the career sheet and close it. Pictures go to garage-app-shots.

#include "app/Game.h"
#include "app/GameGarage.h"
#include "app/RideApp.h"
#include "GameRig.h"
#include "garage/Garage.h"
#include "library/Library.h"
#include "scene/gl/RideSceneView.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace pm::app;

class TestGarageApp : public QObject
{
    Q_OBJECT

    std::unique_ptr<RideApp> app;
    QStringList warnings;
    QTemporaryDir runtime; // the private folder of the garage's design socket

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
};

QTEST_MAIN(TestGarageApp)
#include "tst_garage_app.moc"
