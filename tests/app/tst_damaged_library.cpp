// The real window started on a library file that can't be used: empty, cut short, without
// riders, a folder in its place, one the rider may not read, a link to /dev/zero or a pipe. Each
// start shows the ride with the problem banner clear of the HUD's cards from the first frame,
// naming the file's full path, keeps the line that saving is off in the history (and there, in
// place of the invitation to save a ride, where a ride's files are kept), saves nothing,
// and leaves the file as it was, byte for byte, with what a killed save left beside it; on the
// same file whole, the leftover goes as the app starts and the rider's edit is saved. A ride's sample log that is a
// link to /dev/zero or a pipe leaves that ride without analytics: the library loads and the edit
// is saved, the log left as it was. A Bluetooth ride finished on a cut library says where its
// files went, in the banner and on the finish card; one finished on a whole library leaves every
// file of the rider's beside the library as it was.
#include "AppTeardown.h"
#include "app/Clock.h"
#include "app/Game.h"
#include "app/RideApp.h"
#include "app/RideMessages.h"
#include "app/Texts.h"
#include "app/DevicesPane.h"
#include "coach/CoachFiles.h"
#include "coach/TrainerBridge.h"
#include "app/GameSheets.h"
#include "devices/FakeBle.h"
#include "GameRig.h"
#include "library/Library.h"
#include "library/LibraryError.h"
#include "library/LibraryTestData.h"
#include "library/fit/ActivityFiles.h"
#include "reallife/RealTrackStore.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideSceneView.h"
#include "strava/UploadReceipt.h"
#include "support/BesideFiles.h"
#include "support/FifoFeed.h"
#include "support/FileSizeLimit.h"
#include "support/FolderContents.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace pm::app;
using Code = pm::LibraryError::Code;

namespace {

// What stands where the library file goes, or where its newest ride's sample log goes.
enum class Damage { none, empty, cutAt4096, cutBeforeEnd, noRiders, folder, unreadable, linkToZero, pipe, logLinkToZero, logPipe };

bool damagesTheLog(Damage damage) { return damage == Damage::logLinkToZero || damage == Damage::logPipe; }

// A rider's library after a season: twenty rides, well over 4 kB, none of them with its
// analytics yet (the load works them out from the sample logs), and their sample logs.
struct Season {
    QByteArray library;
    QList<std::pair<QUuid, QByteArray>> logs; // newest first, as the history
};
Season seasonLibrary()
{
    pm::Library library = pm::Library::makeDefault();
    library.riders.first().name = QStringLiteral("Ana");
    Season season;
    for (int day = 0; day < 20; ++day) {
        const QList<pm::RidePoint> samples = pm::test::steadySamples(1800 + 60 * day, 8.5);
        library.history.prepend(pm::test::summaryFor(samples, library.active, 787000000 + day * 86400.0));
        season.logs.prepend({library.history.first().id, pm::Library::samplesText(samples)});
    }
    season.library = library.encode();
    return season;
}

// The library's bytes with no riders in it.
QByteArray withoutRiders(const QByteArray &bytes)
{
    QJsonObject root = QJsonDocument::fromJson(bytes).object();
    root.insert(QStringLiteral("riders"), QJsonArray());
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The error the library's load of `folder` throws, or none when it loads (and then the library
// in `loaded`).
std::optional<pm::LibraryError> loadError(const QString &folder, std::optional<pm::Library> *loaded = nullptr)
{
    try {
        pm::Library library = pm::Library::load(folder);
        if (loaded)
            *loaded = std::move(library);
    } catch (const pm::LibraryError &error) {
        return error;
    }
    return std::nullopt;
}

// The rider pairs the fake trainer, rides a Bluetooth free ride of 20 s on the session clock
// and finishes it.
void rideABluetoothFreeRide(Game &game, ManualClock &clock, pm::devices::test::FakeCentral *&central)
{
    game.devices().startScan(); // makes the central
    QVERIFY(central);
    pm::devices::test::FakePeer *trainer = pm::devices::test::makeTrainer(central, QStringLiteral("SIM TRAINER"));
    central->flush();
    central->advertiseAll();
    central->flush();
    for (const auto &d : game.devices().found())
        if (d.id == trainer->identifier())
            game.devicesPane()->pressRow(d.idText());
    central->flush();
    // Ride time on the session clock, 1/60 s a tick, the trainer reporting every 0.25 s.
    const auto ride = [&](double seconds) {
        for (int tick = 0; tick < int(seconds * 60); ++tick) {
            clock.advance(1.0 / 60);
            if (tick % 15 == 0)
                trainer->notify(pm::devices::BleUuid::indoorBikeData, pm::app::test::GameRig::ibd(200));
            if (tick % 3 == 0)
                game.devices().tick();
            central->flush();
            game.tick();
        }
        QCoreApplication::processEvents();
    };
    ride(0.5);
    QCOMPARE(game.source(), pm::RideInput::bluetooth);
    game.sheets().closePanel();
    game.startRide();
    ride(20);
    QCOMPARE(game.ride().source, pm::RideInput::bluetooth);
    QVERIFY(!game.ride().points.isEmpty());
    game.finishRide();
    QVERIFY(game.result());
}

} // namespace

class TestDamagedLibrary : public QObject
{
    Q_OBJECT

    QStringList warnings;

    // The app on a library folder, on a manual clock with the fake trainer's Bluetooth.
    struct OnFakeTrainer
    {
        std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0);
        pm::devices::test::FakeCentral *central = nullptr;
        std::unique_ptr<RideApp> app;
    };
    // Launched, its window shown.
    bool launch(OnFakeTrainer &on, const QString &folder)
    {
        GameServices services;
        services.clock = on.clock;
        services.runDeviceTimer = false;
        services.libraryFolder = folder;
        services.makeCentral = pm::app::test::fakeCentral(&on.central);
        on.app = std::make_unique<RideApp>(std::move(services));
        connect(on.app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
        return on.app->launch(false) && pm::test::waitForExposed(on.app->window());
    }

private slots:
    void initTestCase() { pm::ui::Fonts::load(); }
    void init() { warnings.clear(); }

    void startsOnTheDefaultLibrary_data()
    {
        QTest::addColumn<Damage>("damage");
        QTest::addColumn<std::optional<Code>>("error");
        // The same file whole: it loads, and the rider's edit is saved.
        QTest::newRow("whole library") << Damage::none << std::optional<Code>();
        QTest::newRow("empty file") << Damage::empty << std::optional(Code::decodeFailed);
        QTest::newRow("cut to 4096 bytes") << Damage::cutAt4096 << std::optional(Code::decodeFailed);
        QTest::newRow("cut 300 bytes before its end") << Damage::cutBeforeEnd << std::optional(Code::decodeFailed);
        QTest::newRow("no riders") << Damage::noRiders << std::optional(Code::corruptFile);
        QTest::newRow("a folder in its place") << Damage::folder << std::optional(Code::readFailed);
        QTest::newRow("mode 000") << Damage::unreadable << std::optional(Code::readFailed);
        QTest::newRow("a link to /dev/zero") << Damage::linkToZero << std::optional(Code::readFailed);
        QTest::newRow("a pipe") << Damage::pipe << std::optional(Code::readFailed);
        QTest::newRow("a ride's sample log a link to /dev/zero") << Damage::logLinkToZero << std::optional<Code>();
        QTest::newRow("a ride's sample log a pipe") << Damage::logPipe << std::optional<Code>();
    }
    void startsOnTheDefaultLibrary()
    {
        QFETCH(Damage, damage);
        QFETCH(std::optional<Code>, error);
        const Season seasonMade = seasonLibrary();
        const QByteArray &season = seasonMade.library;
        QVERIFY(season.size() > 4096 + 300);

        // The rider's data folder with the file as the row has it.
        QTemporaryDir data;
        QVERIFY(data.isValid());
        QVERIFY(QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                       | QFile::ExeOther));
        const QString path = pm::Library::fileURL(data.path());
        const QUuid newest = seasonMade.logs.first().first;
        const QString log = pm::Library::samplesURL(newest, data.path());
        for (const auto &[ride, bytes] : seasonMade.logs) {
            QFile file(pm::Library::samplesURL(ride, data.path()));
            if (ride == newest && damagesTheLog(damage))
                continue;
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        }
        // A pipe feeds a whole file to a reader that waits for it: such a start would go on with
        // it instead of hanging.
        std::optional<pm::test::FifoFeed> fifo;
        if (damage == Damage::folder) {
            QVERIFY(QDir().mkdir(path));
        } else if (damage == Damage::linkToZero) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (damage == Damage::pipe) {
            fifo.emplace(path, season);
            QVERIFY(fifo->made());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray bytes = damage == Damage::empty          ? QByteArray()
                                     : damage == Damage::cutAt4096    ? season.left(4096)
                                     : damage == Damage::cutBeforeEnd ? season.chopped(300)
                                     : damage == Damage::noRiders     ? withoutRiders(season)
                                                                      : season;
            QCOMPARE(file.write(bytes), bytes.size());
            file.close();
            if (damage == Damage::unreadable)
                QVERIFY(file.setPermissions({}));
            if (damage == Damage::logLinkToZero)
                QVERIFY(QFile::link(QStringLiteral("/dev/zero"), log));
            if (damage == Damage::logPipe) {
                fifo.emplace(log, seasonMade.logs.first().second);
                QVERIFY(fifo->made());
            }
        }
        // What a save that a kill stopped leaves beside the library.
        const QString leftover = data.filePath(QStringLiteral(".library.json.pedalmoor-unfinished-QkWzrT"));
        {
            QFile file(leftover);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(season.left(100)) == 100);
        }
        const QMap<QString, QByteArray> before = pm::test::folderContents(data.path());

        // A read without end fails at once under this limit instead of taking the machine's memory.
        std::optional<pm::test::MemoryLimit> memory;
        if (damage == Damage::linkToZero || damage == Damage::logLinkToZero) {
            memory.emplace(qint64(1) << 30);
            QVERIFY(memory->set());
        }
        std::optional<pm::LibraryError> expected;
        {
            const std::optional<pm::test::NotRoot> other = damage == Damage::unreadable ? std::make_optional<pm::test::NotRoot>() : std::nullopt;
            std::optional<pm::Library> loaded;
            expected = loadError(data.path(), &loaded);
            if (damage == Damage::unreadable && !expected)
                QSKIP("this process reads a file of mode 000 and can't open files as another user");
            // Every ride but the one with the damaged log gets its analytics.
            if (loaded)
                for (const pm::RideSummary &ride : loaded->history)
                    QVERIFY2(ride.analytics.has_value() != (damagesTheLog(damage) && ride.id == newest),
                             qPrintable(ride.id.toString()));
        }
        QCOMPARE(expected ? std::optional(expected->code()) : std::nullopt, error);

        {
            GameServices services;
            services.clock = std::make_shared<ManualClock>();
            services.runDeviceTimer = false;
            services.libraryFolder = data.path();
            services.makeCentral = [](QObject *parent) -> pm::devices::BleCentral * {
                auto *central = new pm::devices::test::FakeCentral();
                central->setParent(parent);
                return central;
            };
            std::unique_ptr<RideApp> app;
            {
                // The session reads the library as it is made.
                const std::optional<pm::test::NotRoot> other = damage == Damage::unreadable ? std::make_optional<pm::test::NotRoot>() : std::nullopt;
                app = std::make_unique<RideApp>(std::move(services));
            }
            memory.reset();
            connect(app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
            QVERIFY(app->launch(false));
            QQuickWindow *window = app->window();
            QQuickItem *overlay = window->findChild<QQuickItem *>(QStringLiteral("overlay"));
            QVERIFY(overlay);
            const auto item = [overlay](const char *name) { return overlay->findChild<QQuickItem *>(name); };

            // The first frame: the banner over the ride, clear of every card along the top and of
            // the cadence, inside the window, a quarter of the window above the middle where that
            // meets none of them.
            std::optional<QRectF> bannerAtFirst;
            QList<QPair<QString, QRectF>> keptAtFirst;
            QRectF areaAtFirst;
            const QMetaObject::Connection first = connect(window, &QQuickWindow::afterAnimating, this, [&] {
                if (bannerAtFirst)
                    return;
                QQuickItem *banner = item("problemBanner");
                bannerAtFirst = banner->isVisible() ? pm::test::drawnRect(banner) : QRectF();
                areaAtFirst = overlay->mapRectToScene(QRectF(QPointF(0, 0), overlay->size()));
                keptAtFirst = {{"cadence", pm::test::drawnRect(item("cadence"))}};
                for (const char *column : {"leftColumn", "centerColumn", "rightColumn"})
                    for (QQuickItem *child : item(column)->childItems())
                        if (QQuickItem *card = pm::test::slotContent(child);
                            card && child->isVisible() && card->isVisible() && card->height() > 0)
                            keptAtFirst.append({QString(column) + "/" + card->objectName(), pm::test::drawnRect(card)});
            });
            const auto stopWatching = qScopeGuard([first] { disconnect(first); });
            QVERIFY(pm::test::waitForExposed(window));
            QVERIFY(pm::test::waitFor([&] { return bannerAtFirst.has_value(); }));

            // The ride.
            Game &game = app->game();
            QVERIFY(game.preview());
            QVERIFY(item("hud")->isVisible());
            QVERIFY(window->findChild<pm::RideSceneView *>());
            QVERIFY(item("rideStats")->isVisible());

            const QString file = QFileInfo(path).absoluteFilePath();
            const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
            if (!expected) {
                QVERIFY(game.canWrite());
                QVERIFY(!item("problemBanner")->isVisible());
                QVERIFY(bannerAtFirst->isNull());
            } else {
                // Saving is off, and the banner says why: the load's reason, then the file by its
                // full path, left as it is.
                QVERIFY(!game.canWrite());
                QVERIFY(item("problemBanner")->isVisible());
                const QString reason = pm::test::itemText(window, QStringLiteral("problemText"));
                QVERIFY2(reason.startsWith(texts::libraryUnavailable() + expected->message()), qPrintable(reason));
                QVERIFY2(reason.endsWith(QStringLiteral(" The file is left as it is: ") + file + QStringLiteral(".")), qPrintable(reason));
                QVERIFY(!item("problemText")->property("truncated").toBool());
                QVERIFY(!bannerAtFirst->isNull());
                for (const char *card : {"leftColumn/powerCard", "centerColumn/rideStats", "rightColumn/elevationCard"})
                    QVERIFY2(std::any_of(keptAtFirst.begin(), keptAtFirst.end(), [card](const auto &k) { return k.first == card; }),
                             card);
                QVERIFY2(areaAtFirst.contains(*bannerAtFirst), qPrintable(QDebug::toString(*bannerAtFirst)));
                for (const auto &[name, rect] : keptAtFirst)
                    QVERIFY2(!bannerAtFirst->intersects(rect),
                             qPrintable(QDebug::toString(*bannerAtFirst) + " over the " + name + QDebug::toString(rect)));
                const double quarter = areaAtFirst.top() + 0.25 * areaAtFirst.height();
                const QRectF atQuarter = bannerAtFirst->translated(0, quarter - bannerAtFirst->center().y());
                if (std::none_of(keptAtFirst.begin(), keptAtFirst.end(), [&](const auto &k) { return atQuarter.intersects(k.second); }))
                    QCOMPARE(bannerAtFirst->center().y(), quarter);
                QVERIFY(pm::test::screenshot(window, QStringLiteral("damaged-library-%1.png").arg(tag)));
                // Closed, the banner leaves the history to say it.
                game.messages().dismissProblem();
            }

            // The history: the rides, or, not taken for an empty library, the line that saving is
            // off and where the library lies.
            game.sheets().openPanel(pm::Sheet::History);
            QQuickItem *savingOff = nullptr;
            QTRY_VERIFY((savingOff = pm::test::findItem(window->contentItem(), QStringLiteral("historySavingOff"))));
            QCOMPARE(savingOff->isVisible(), expected.has_value());
            if (expected) {
                QVERIFY(pm::test::findItem(window->contentItem(), QStringLiteral("historyEmpty"), true));
                QCOMPARE(pm::test::itemText(window, QStringLiteral("historySavingOffText")),
                         QStringLiteral("The library couldn’t be read, so saving is off. The file is left as it is: ") + file + QStringLiteral("."));
                QCOMPARE(pm::test::itemText(window, QStringLiteral("historyEmptyHint")),
                         QStringLiteral("Finish a Bluetooth ride to keep its CSV and FIT files in ")
                             + QFileInfo(data.path()).absoluteFilePath() + QStringLiteral("."));
                QVERIFY(pm::test::screenshot(window, QStringLiteral("damaged-library-history-%1.png").arg(tag)));
            }
            game.sheets().closePanel();

            // An edit the rider makes: saved on a whole library, kept in memory only otherwise.
            pm::Rider rider = game.activeRider();
            rider.ftp += 5;
            game.saveRider(rider);
            QCOMPARE(game.activeRider().ftp, rider.ftp);
            QCOMPARE(pm::test::folderContents(data.path()) == before, expected.has_value());
            // A start that may save takes what the killed save left; one that may not leaves it.
            QCOMPARE(QFileInfo::exists(leftover), expected.has_value());
            PM_DESTROY_APP(app);
        }
        // The damaged log as it was, and its ride saved without analytics.
        if (damagesTheLog(damage)) {
            const QString name = QFileInfo(log).fileName();
            QVERIFY(before.contains(name));
            QCOMPARE(pm::test::folderContents(data.path()).value(name), before.value(name));
            QFile saved(path);
            QVERIFY(saved.open(QIODevice::ReadOnly));
            const pm::Library written = pm::Library::decode(saved.readAll());
            QCOMPARE(written.history.first().id, newest);
            QVERIFY(!written.history.first().analytics);
        }
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));

        // The file as it was once the app has gone.
        if (expected)
            QCOMPARE(pm::test::folderContents(data.path()), before);
        if (damage == Damage::unreadable) {
            struct stat status = {};
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
            QCOMPARE(status.st_mode & 07777, 0u);
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), season);
        }
    }

    // A Bluetooth ride on a cut library: the ride is not added to the history, and the banner
    // and the finish card say where its CSV and FIT files went; the card and the history keep
    // the line that saving is off. The library and what a killed save left stay as they were.
    void rideOnACutLibrary()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const QString path = pm::Library::fileURL(data.path());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray cut = seasonLibrary().library.left(4096);
            QCOMPARE(file.write(cut), cut.size());
            QFile leftover(data.filePath(QStringLiteral(".library.json.pedalmoor-unfinished-QkWzrT")));
            QVERIFY(leftover.open(QIODevice::WriteOnly));
            QCOMPARE(leftover.write(cut.left(100)), qint64(100));
        }
        const QMap<QString, QByteArray> before = pm::test::folderContents(data.path());

        OnFakeTrainer on;
        QVERIFY(launch(on, data.path()));
        QQuickWindow *window = on.app->window();
        Game &game = on.app->game();
        QVERIFY(!game.canWrite());

        rideABluetoothFreeRide(game, *on.clock, on.central);
        if (QTest::currentTestFailed())
            return;

        // Its files, where the banner and the card say they are.
        const QString folder = QFileInfo(data.path()).absoluteFilePath();
        const QString id = game.result()->id.toString(QUuid::WithoutBraces).toUpper();
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(id + QStringLiteral(".csv"))));
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(id + QStringLiteral(".fit"))));
        const QString kept = QStringLiteral("The ride’s CSV and FIT files are saved in ") + folder + QStringLiteral(".");
        QTRY_VERIFY(pm::test::findItem(window->contentItem(), QStringLiteral("problemText"), true));
        QCOMPARE(pm::test::itemText(window, QStringLiteral("problemText")),
                 QStringLiteral("Ride not added to history because the library could not be loaded. ") + kept);
        QTRY_VERIFY(pm::test::findItem(window->contentItem(), QStringLiteral("finishSavingOffText"), true));
        const QString savingOff = QStringLiteral("The library couldn’t be read, so saving is off. The file is left as it is: ")
                                  + QFileInfo(path).absoluteFilePath() + QStringLiteral(".");
        QCOMPARE(pm::test::itemText(window, QStringLiteral("finishSavingOffText")), savingOff + QStringLiteral(" ") + kept);
        // The line reads whole inside the card, and the card inside the window, also in the
        // smallest window.
        QQuickItem *line = pm::test::findItem(window->contentItem(), QStringLiteral("finishSavingOffText"), true);
        QQuickItem *card = pm::test::findItem(window->contentItem(), QStringLiteral("finishCard"), true);
        QVERIFY(card);
        QVERIFY(pm::test::screenshot(window, QStringLiteral("damaged-library-finish.png")));
        window->resize(window->minimumSize());
        QTRY_COMPARE(window->size(), window->minimumSize());
        QVERIFY(pm::test::waitForLayout(window));
        QVERIFY(!line->property("truncated").toBool());
        const QRectF drawn = pm::test::drawnRect(card);
        QVERIFY2(drawn.contains(pm::test::drawnRect(line)), qPrintable(QDebug::toString(pm::test::drawnRect(line))));
        QVERIFY2(QRectF(QPointF(0, 0), window->size()).contains(drawn), qPrintable(QDebug::toString(drawn)));
        QVERIFY(pm::test::screenshot(window, QStringLiteral("damaged-library-finish-small.png")));
        // Closed, the banner leaves the card to say it.
        game.messages().dismissProblem();
        QTRY_VERIFY(!pm::test::findItem(window->contentItem(), QStringLiteral("problemText"), true));
        QVERIFY(line->isVisible());

        // The history has no ride and says why, also after the next ride is prepared.
        QVERIFY(game.library().history.isEmpty());
        game.newRide();
        QVERIFY(game.keptFiles().isEmpty());
        game.sheets().openPanel(pm::Sheet::History);
        QTRY_VERIFY(pm::test::findItem(window->contentItem(), QStringLiteral("historySavingOffText"), true));
        QCOMPARE(pm::test::itemText(window, QStringLiteral("historySavingOffText")), savingOff);
        // Under it, what the rider can do instead: the next ride's files go where this one's went.
        QCOMPARE(pm::test::itemText(window, QStringLiteral("historyEmptyHint")),
                 QStringLiteral("Finish a Bluetooth ride to keep its CSV and FIT files in ") + folder + QStringLiteral("."));
        game.sheets().closePanel();

        // The library as it was, and what the killed save left; the ride's files beside them.
        QMap<QString, QByteArray> after = pm::test::folderContents(data.path());
        QVERIFY(after.remove(id + QStringLiteral(".csv")) && after.remove(id + QStringLiteral(".fit")));
        QCOMPARE(after, before);
        PM_DESTROY_APP(on.app);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    // A Bluetooth ride finished on a whole library: the ride is saved, what writes of an earlier
    // run that a kill stopped left in the folders the app writes goes (the library, a ride's
    // sample log, FIT file and upload receipt beside it, a saved route, the coach's snapshot),
    // and every file of the rider's there stays byte for byte, whatever its name or kind. The
    // coach's folder keeps what the tool server writes there.
    void finishedRideKeepsTheRidersFiles()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const Season season = seasonLibrary();
        {
            QFile file(pm::Library::fileURL(data.path()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(season.library), season.library.size());
        }
        const pm::Library earlier = pm::Library::decode(season.library);
        const auto killed = [](const std::function<void()> &write) {
            return [write] { return pm::test::killedAtFileSizeLimit(8, write); };
        };
        const pm::RideSummary past = earlier.history.first();
        const QList<pm::RidePoint> samples = pm::test::steadySamples(60, 8);
        const QString pastID = past.id.toString(QUuid::WithoutBraces).toUpper();
        const pm::test::BesideFiles beside(
            data.path(),
            {{QStringLiteral("library.json"), killed([&] { earlier.save(data.path()); })},
             {pastID + QStringLiteral(".csv"), killed([&] { pm::Library::writeSamples(past.id, samples, data.path()); })},
             {pastID + QStringLiteral(".fit"), killed([&] {
                  pm::ActivityFiles{data.path(), {}}.write(past, samples, nullptr, pm::RideExportKind::virtualRide);
              })},
             {pastID + QStringLiteral(".strava.json"),
              killed([&] { (void)pm::strava::UploadReceipt{123456789, 987654321, std::nullopt}.write(data.path(), past.id); })}});
        QVERIFY2(beside.failure().isEmpty(), qPrintable(beside.failure()));

        const auto route = pm::test::testRoute(2000);
        const pm::RealTrackStore routes(pm::RealTrackStore::applicationDirectory());
        QVERIFY(QDir().mkpath(routes.directory()));
        const pm::test::BesideFiles besideRoutes(
            routes.directory(), {{route->id() + QStringLiteral(".rvtrack"), killed([&] { routes.save(*route); })}});
        QVERIFY2(besideRoutes.failure().isEmpty(), qPrintable(besideRoutes.failure()));

        const pm::coach::TrainerBridge bridge;
        QVERIFY(pm::coach::makePrivatePath(bridge.directory));
        const pm::test::BesideFiles besideCoach(
            bridge.directory,
            {{QStringLiteral("now.json"), killed([&] { pm::coach::writePrivateFile(bridge.framePath(), QByteArray(200, 'x')); })}},
            {{QStringLiteral(".cue.json.pedalmoor-unfinished-QkWzrT"), pm::test::BesideKind::file, true}});
        QVERIFY2(besideCoach.failure().isEmpty(), qPrintable(besideCoach.failure()));

        OnFakeTrainer on;
        QVERIFY(launch(on, data.path()));
        Game &game = on.app->game();
        QVERIFY(game.canWrite());
        rideABluetoothFreeRide(game, *on.clock, on.central);
        if (QTest::currentTestFailed())
            return;

        const QUuid ride = game.result()->id;
        QCOMPARE(game.library().history.first().id, ride);
        QCOMPARE(pm::Library::load(data.path()).history.first().id, ride);
        const QString id = ride.toString(QUuid::WithoutBraces).toUpper();
        const QStringList wrong = beside.wrong({id + QStringLiteral(".csv"), id + QStringLiteral(".fit")})
                                  + besideRoutes.wrong() + besideCoach.wrong({QStringLiteral("now.json")});
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
        PM_DESTROY_APP(on.app);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QGuiApplication app(argc, argv);
    TestDamagedLibrary test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_damaged_library.moc"
