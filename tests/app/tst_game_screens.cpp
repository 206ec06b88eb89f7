/*
 * Drives the history, profile, speed, world, traffic and finish screens as the rider's taps would,
 * then checks the session, the recorded desktop calls and the files on disk. Each test, and each
 * row of a data-driven one, starts from a fresh library folder holding one saved ride, a new
 * session and new screens over it. The desktop is a recorder whose flags decide whether showing a
 * file or opening a page succeeds, so failures come back through callbacks and end as the
 * session's problem text. The settings tests also touch the application's own settings file.
 */
#include "GameRig.h"
#include "app/DesktopServices.h"
#include "desktop/DesktopSettings.h"
#include "app/RideMessages.h"
#include "app/Texts.h"
#include "career/RideCareerCards.h"
#include "library/LibraryTestData.h"

#include "app/GameScreens.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace pm;
using namespace pm::app;
using namespace pm::app::test;

// The recording desktop whose file manager, with `late` set, says only when told to that it did
// not show a file, as the answer over the session bus comes after the browser's.
class LateDesktop : public DesktopServices
{
public:
    // Records the path itself in the late case, because the base class is bypassed there;
    // `revealed` thus lists the attempt either way. The callback is kept rather than run, and the
    // test runs it when the file manager's answer is due.
    void revealFile(const QString &path, std::function<void()> unseen) override
    {
        // `late` matters only together with a failing reveal: a reveal that succeeds has nothing
        // to report later.
        if (late && !reveals) {
            revealed.append(path);
            pending = std::move(unseen);
        } else {
            DesktopServices::revealFile(path, std::move(unseen));
        }
    }
    bool late = false;
    // Empty until a late, failing reveal has happened; calling it before that would throw.
    std::function<void()> pending;
};

// The library and setup screens on a real ride session: what they ask for reaches the
// session and the library file.
class TestGameScreens : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    // Not owned here: the session's services take ownership in init(), so the pointer is good only
    // while `rig` lives.
    LateDesktop *desktop = nullptr;
    std::unique_ptr<GameRig> rig;
    // Built on the game inside `rig`, so it must be destroyed first.
    std::unique_ptr<GameScreens> screens;
    // The one ride in the stored history; its id gives the names of the files the exports are
    // expected to reveal.
    RideSummary saved;

private slots:
    void init()
    {
        // Must come before the removal: an invalid temporary folder has an empty path, which QDir
        // takes as the current directory.
        QVERIFY(dir.isValid());
        // The folder object lives as long as the test class, so its contents are cleared here to
        // keep one test's riders and exports out of the next.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        Library lib = Library::makeDefault();
        const auto samples = pm::test::steadySamples(900, 8.0, 205);
        // The summary is made from the same samples that are written below and belongs to the
        // active rider, which is why the history screen lists it.
        saved = pm::test::summaryFor(samples, lib.active, 800000000);
        lib.history = {saved};
        lib.save(dir.path());
        // Samples live in a file of their own, found by the ride's id; the CSV button reveals that
        // file.
        Library::writeSamples(saved.id, samples, dir.path());
        desktop = new LateDesktop();
        // The library has to be on disk by now, as the session is pointed at its folder while
        // being built.
        rig = std::make_unique<GameRig>([&](GameServices &s) {
            s.libraryFolder = dir.path();
            s.desktop.reset(desktop);
            s.garminImportUrl = QStringLiteral("https://import.example/fit");
        });
        screens = std::make_unique<GameScreens>(*rig->game);
    }
    void cleanup()
    {
        screens.reset();
        rig.reset();
    }

    void historyExportsToGarminThroughTheSession()
    {
        QCOMPARE(screens->history()->count(), 1);
        screens->history()->garmin(0);
        const QString fit = dir.filePath(ActivityFiles::fileName(saved.id, RideExportKind::virtualRide));
        // One Garmin click does two things: it shows the FIT file in the file manager and opens
        // the import page.
        QCOMPARE(desktop->revealed, QStringList{fit});
        QCOMPARE(desktop->opened, QStringList{QStringLiteral("https://import.example/fit")});
        QVERIFY(QFileInfo(fit).size() > 0);
        screens->history()->csv(0);
        QCOMPARE(desktop->revealed.last(), Library::samplesURL(saved.id, dir.path()));
    }

    // When nothing shows a revealed file, the rider is told where it was saved: the sample log
    // of the history and finish cards' "CSV", and the FIT file of "Garmin".
    void revealedFileNothingShows_data()
    {
        QTest::addColumn<bool>("garmin");
        QTest::newRow("CSV") << false;
        QTest::newRow("Garmin") << true;
    }

    void revealedFileNothingShows()
    {
        QFETCH(bool, garmin);
        const QString file = garmin ? dir.filePath(ActivityFiles::fileName(saved.id, RideExportKind::virtualRide))
                                    : Library::samplesURL(saved.id, dir.path());
        const auto reveal = [&] {
            if (garmin)
                screens->history()->garmin(0);
            else
                screens->history()->csv(0);
        };
        reveal();
        // The first click runs with the desktop's default flags, so the absence of a problem shows
        // that the message below comes from the failed reveal alone.
        QCOMPARE(desktop->revealed, QStringList{file});
        QCOMPARE(rig->game->messages().problemText(), QString());
        desktop->reveals = false;
        reveal();
        QCOMPARE(desktop->revealed.size(), 2);
        QCOMPARE(rig->game->messages().problemText(), texts::fileNotShown(file));
        // The path stands last, after a space and with no punctuation behind it, so it can be
        // copied whole.
        QVERIFY(rig->game->messages().problemText().endsWith(' ' + file));
    }

    // A Garmin export tells what of the desktop did not open: the file manager (the file's
    // place), the browser (the import page's address), or both; the file manager's answer may
    // come before the browser's or after it.
    void garminExportTellsWhatDidNotOpen_data()
    {
        QTest::addColumn<bool>("reveals");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("late");
        QTest::addColumn<QString>("says"); // what the banner names: nothing, the file, the page or both
        QTest::newRow("both open") << true << true << false << "nothing";
        QTest::newRow("no file manager") << false << true << false << "file";
        QTest::newRow("no file manager, said late") << false << true << true << "file";
        QTest::newRow("no browser") << true << false << false << "page";
        QTest::newRow("neither") << false << false << false << "both";
        QTest::newRow("neither, file manager said late") << false << false << true << "both";
    }
    void garminExportTellsWhatDidNotOpen()
    {
        QFETCH(bool, reveals);
        QFETCH(bool, opens);
        QFETCH(bool, late);
        QFETCH(QString, says);
        const QString fit = dir.filePath(ActivityFiles::fileName(saved.id, RideExportKind::virtualRide));
        const QString page = QStringLiteral("https://import.example/fit");
        // Expected banner texts by the name in the `says` column. "both" is a text of its own, not
        // the other two joined.
        const QMap<QString, QString> problems{{"nothing", QString()},
                                              {"file", texts::fileNotShown(fit)},
                                              {"page", texts::importPageNotOpened(page)},
                                              {"both", texts::exportNotShown(fit, page)}};
        desktop->reveals = reveals;
        desktop->opens = opens;
        desktop->late = late;
        screens->history()->garmin(0);
        // Holds in every row: a failure of one half does not keep the other from being tried, and
        // neither is tried twice.
        QCOMPARE(desktop->revealed, QStringList{fit});
        QCOMPARE(desktop->opened, QStringList{page});
        if (late) {
            // Until the file manager answers, only the browser's failure is known.
            QCOMPARE(rig->game->messages().problemText(), problems[opens ? "nothing" : "page"]);
            // Shows that the late path was really taken before the answer is given. In the row
            // "neither, file manager said late" the banner goes from "page" to "both" at this
            // call; in "no file manager, said late" from "nothing" to "file".
            QVERIFY(desktop->pending);
            desktop->pending();
        }
        QCOMPARE(rig->game->messages().problemText(), problems[says]);
        if (says == u"page" || says == u"both")
            QVERIFY(problems[says].contains(' ' + page + ' '));
        if (says == u"file" || says == u"both")
            QVERIFY(problems[says].endsWith(' ' + fit));
    }

    // A setting that cannot be written (here: the settings folder is a file) is reported once.
    void settingsThatCannotBeSaved()
    {
        Game &game = *rig->game;
        const QString file = QSettings().fileName();
        const QString folder = QFileInfo(file).absolutePath();
        QVERIFY(QDir(folder).removeRecursively());
        // Only the parent is made again, so that a plain file can take the folder's own name.
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Runs on a failed check too, since those return early; otherwise the blocking file would
        // stay and break later tests that use the application's settings.
        const auto restore = qScopeGuard([&] {
            QFile::remove(folder);
            QDir().mkpath(folder);
        });
        game.desktopSettings()->setScale(1.3);
        // Waits, because the failure is reported some time after the change, not from within
        // setScale().
        QTRY_COMPARE(game.messages().problemText(), texts::settingsNotSaved(file));
        game.messages().dismissProblem();
        // The next change: its write and the check that follows run, and nothing is said again.
        game.desktopSettings()->setScale(1.4);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(game.messages().problemText(), QString());
    }

    // A session keeps the rider's settings in the file its services hold, here the case's own;
    // the application's file is left alone.
    void settingsInTheSessionsFile()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("pedalmoor.conf"));
        // The temporary QSettings writes its value out when it is destroyed at the end of this
        // statement, before the session opens the file.
        QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("reduceMotion"), true);
        auto settings = std::make_shared<QSettings>(file, QSettings::IniFormat);
        GameRig own([&](GameServices &s) {
            s.libraryFolder = dir.path();
            s.settings = settings;
        });
        QVERIFY(own.game->careerCards()->reduceMotion());
        own.game->careerCards()->setReduceMotion(false);
        own.game->desktopSettings()->setScale(1.3);
        // Pushes pending changes to disk before the file is read back.
        settings->sync();
        const QSettings written(file, QSettings::IniFormat);
        // Checked apart from the value: a missing key would also read as false.
        QVERIFY(written.contains(QStringLiteral("reduceMotion")));
        QCOMPARE(written.value(QStringLiteral("reduceMotion")).toBool(), false);
        QVERIFY(written.contains(pm::desktop::DesktopSettings::key));
        QVERIFY(!QSettings().contains(QStringLiteral("reduceMotion")));
    }

    void profilesSaveIntoTheLibraryFile()
    {
        Game &game = *rig->game;
        screens->profiles()->newRider();
        screens->profiles()->setName(QStringLiteral("Ana"));
        screens->profiles()->setFtpText(QStringLiteral("265"));
        // A decimal comma is accepted: "61,5" is stored as 61.5.
        screens->profiles()->setWeight(QStringLiteral("61,5"));
        QVERIFY(screens->profiles()->canSave());
        game.sheets().openPanel(Sheet::Riders);
        screens->profiles()->saveAndUse();
        QCOMPARE(game.sheets().panel(), std::optional<Sheet>(Sheet::Setup));
        // Read afresh from disk, so the checks below see what was saved and not the session's
        // memory.
        const Library file = Library::load(dir.path());
        QCOMPARE(file.riders.size(), 2);
        QCOMPARE(file.riders[1].name, QStringLiteral("Ana"));
        QCOMPARE(file.riders[1].weight, 61.5);
        QCOMPARE(file.active, file.riders[1].id);
        // The saved ride belongs to the first rider, and the history follows the active one.
        QCOMPARE(screens->history()->count(), 0); // Ana has no rides
    }

    void speedWorldsAndTraffic()
    {
        Game &game = *rig->game;
        // The caller owns the speed setup it asks for, unlike the other screens, which `screens`
        // keeps.
        std::unique_ptr<pm::screens::SpeedSetup> speed(screens->newSpeedSetup());
        speed->setBike(QStringLiteral("9,5"));
        game.sheets().openPanel(Sheet::Speed);
        speed->save();
        QCOMPARE(game.activeRider().speedSettings->bikeKg, 9.5);
        QCOMPARE(game.sheets().panel(), std::optional<Sheet>(Sheet::Setup));

        screens->worlds()->pick(0);
        QCOMPARE(game.world().rawValue(), QStringLiteral("dunes"));
        QVERIFY(screens->shortcuts()->enabled(QStringLiteral("worlds")));

        screens->traffic()->setTraffic(true);
        QVERIFY(game.controls().trafficEnabled());
        QCOMPARE(screens->traffic()->chip(), QStringLiteral("2–4 min  ·  +5 XP"));

        game.sheets().closePanel();
        game.startRide();
        rig->run(2.0);
        QVERIFY(!screens->worlds()->enabled());
        QVERIFY(!screens->shortcuts()->enabled(QStringLiteral("worlds")));
        // During a ride the pick is ignored, not queued or refused with an error: the world stays
        // "dunes" from pick(0).
        screens->worlds()->pick(7);
        QCOMPARE(game.world().rawValue(), QStringLiteral("dunes"));
        QVERIFY(screens->breakdown()->speed().endsWith(QStringLiteral(" km/h")));
    }

    void finishCardOfADemoRide()
    {
        Game &game = *rig->game;
        game.sheets().closePanel();
        game.startRide();
        rig->run(4.0);
        game.finishRide();
        QVERIFY(screens->finish()->shown());
        QCOMPARE(screens->finish()->input(), QStringLiteral("DEMO"));
        QCOMPARE(screens->finish()->outcome(), pm::library::finishlines::Outcome::DemoNotice);
        // A demo ride offers no Garmin export.
        QVERIFY(!screens->finish()->garmin());
        // Leaves the finished ride: the session returns to preview, the card hides and the setup
        // panel opens.
        screens->finish()->startNewRide();
        QVERIFY(game.preview());
        QVERIFY(!screens->finish()->shown());
        QCOMPARE(game.sheets().panel(), std::optional<Sheet>(Sheet::Setup));
    }
};

// Runs on a QCoreApplication without a GUI, so tests added here cannot create windows.
QTEST_GUILESS_MAIN(TestGameScreens)
#include "tst_game_screens.moc"
