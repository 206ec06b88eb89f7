/*
 * Checks the route preview and the shared-route import by driving the real classes with small GPX
 * fixtures and synthetic straight routes. Table-driven slots read their rows from the matching
 * _data slot and compare texts, thumbnail choices and matching outcomes. The import tests start a
 * job with importFile, let the event loop run until finished arrives, and then look at the
 * callback's routes, the error text and the store. Some of them replace the load hook, which runs
 * on the import's own thread, so whatever it shares with the test needs a lock, an atomic or a
 * semaphore. Callbacks capture test locals by reference, so those locals are declared before the
 * importer and outlive it.
 */
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrack.h"
#include "reallife/RealTrackError.h"
#include "reallife/RealTrackStore.h"
#include "ride/RideWorld.h"
#include "socialui/ImportSocialRoute.h"
#include "socialui/RoutePreview.h"
#include "socialui/SocialUiTexts.h"

#include "SocialUiFixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>

using namespace pm;

namespace {

// Takes a bare file name and resolves it against the source tree, so the tests do not depend on
// the working directory.
std::shared_ptr<const RealTrack> fixtureRoute(const QString &file)
{
    return loadGPXTrack(QUrl::fromLocalFile(test::sourcePath(QStringLiteral("tests/socialui/data/") + file)), false);
}

} // namespace

// The route preview's texts and thumbnail, and the shared-route import's check and outcomes with
// GPX files as a friend would send them: the same recording, one made in the other direction,
// and another road.
class TestRouteImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // For the two built-in worlds the climb is read from the world itself, so these rows pin the
    // length text and the layout but not the number of metres climbed.
    void previewTexts_data()
    {
        QTest::addColumn<QVariant>("world");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("figures");
        const RideWorld midnight(RideWorld::Kind::midnight);
        QTest::newRow("midnight") << QVariant::fromValue(midnight) << "Midnight Circuit"
                                  << QString("10 km  ·  ↑ %1 m").arg(midnight.ascent());
        const RideWorld vuraz(RideWorld::Kind::vuraz);
        QTest::newRow("vuraz") << QVariant::fromValue(vuraz) << "Vuraz Coast"
                               << QString("8 km  ·  ↑ %1 m").arg(vuraz.ascent());
        // The pair of synthetic routes covers both length formats: 12300 m reads as "12.30 km"
        // with two decimals, while 850.4 m stays below a kilometre and reads as whole metres, "850
        // m".
        const auto longRoute = test::straightRoute(QString("a").repeated(32), QString("b").repeated(32), "Elbe ride", 12300);
        QTest::newRow("gpx 12,300 m") << QVariant::fromValue(RideWorld::route(longRoute)) << "Elbe ride"
                                      << "12.30 km  ·  ↑ 0 m";
        const auto shortRoute = test::straightRoute(QString("c").repeated(32), QString("d").repeated(32), "Pier", 850.4);
        QTest::newRow("gpx 850.4 m") << QVariant::fromValue(RideWorld::route(shortRoute)) << "Pier" << "850 m  ·  ↑ 0 m";
        // Length and climb come from the route, so editing the fixture does not break this row;
        // only the way the two are joined is fixed.
        const auto hills = fixtureRoute("Ridge climb.gpx");
        QTest::newRow("gpx with a climb") << QVariant::fromValue(RideWorld::route(hills)) << "Ridge climb"
                                          << RideWorld::route(hills).lengthText() + QString("  ·  ↑ %1 m").arg(RideWorld::route(hills).ascent());
        // An empty variant and a variant holding some other type must both give empty texts rather
        // than a default course.
        QTest::newRow("no course") << QVariant() << "" << "";
        QTest::newRow("not a course") << QVariant(QString("fjord")) << "" << "";
    }
    void previewTexts()
    {
        QFETCH(QVariant, world);
        RoutePreview preview;
        preview.setWorld(world);
        QTEST(preview.title(), "title");
        QTEST(preview.figures(), "figures");
        // Ties valid() to the title in every row, so the two rows without a course must also
        // report an invalid preview.
        QCOMPARE(preview.valid(), !preview.title().isEmpty());
    }

    // A recorded climb seldom adds up to whole metres, so a real fixture is used here instead of a
    // straight route, whose climb is 0.
    void climbIsWholeMetres()
    {
        const auto hills = fixtureRoute("Ridge climb.gpx");
        const QString figures = routepreview::figures(RideWorld::route(hills));
        // Guards the premise: if the fixture were flat, the checks on the climb's format would
        // prove little. The figures are printed on failure.
        QVERIFY2(RideWorld::route(hills).ascent() > 150, qPrintable(figures));
        QVERIFY(figures.contains(QStringLiteral("  ·  ↑ ")));
        QVERIFY(figures.endsWith(QStringLiteral(" m")));
        QVERIFY(!figures.contains(QLatin1Char(',')));
        // This also needs a fixture long enough to be shown in kilometres, since a length in plain
        // metres has no decimal point and the count would be 0.
        QCOMPARE(figures.count(QLatin1Char('.')), 1); // the length's decimals only
    }

    // A route gives the map even when a picture is supplied. A world gives the picture if there is
    // one and otherwise nothing, never the map.
    void thumbnailChoice_data()
    {
        QTest::addColumn<QVariant>("world");
        QTest::addColumn<QString>("picture");
        // Held as int, a type the test table can already store, compare and print, so the enum
        // needs no support of its own.
        QTest::addColumn<int>("thumbnail");
        const auto route = test::straightRoute(QString("a").repeated(32), QString("b").repeated(32), "Elbe ride");
        QTest::newRow("route, whatever the table") << QVariant::fromValue(RideWorld::route(route)) << "qrc:/Worlds/vuraz.jpg"
                                                   << int(PreviewThumbnail::map);
        QTest::newRow("route, no picture") << QVariant::fromValue(RideWorld::route(route)) << "" << int(PreviewThumbnail::map);
        QTest::newRow("world with its picture") << QVariant::fromValue(RideWorld(RideWorld::Kind::midnight))
                                                << "qrc:/Worlds/midnight.jpg" << int(PreviewThumbnail::picture);
        QTest::newRow("world without a picture") << QVariant::fromValue(RideWorld(RideWorld::Kind::midnight)) << ""
                                                 << int(PreviewThumbnail::none);
    }
    void thumbnailChoice()
    {
        QFETCH(QVariant, world);
        QFETCH(QString, picture);
        QTEST(int(routepreview::thumbnail(world.value<RideWorld>(), picture)), "thumbnail");
    }

    // The program's own picture table: every world has its picture; a route hands its track to
    // the map.
    void previewOfTheProgram()
    {
        RoutePreview preview;
        QVERIFY(!preview.showsThumbnail()); // no course yet
        QSignalSpy changed(&preview, &RoutePreview::changed);
        preview.setWorld(QVariant::fromValue(RideWorld(RideWorld::Kind::midnight)));
        QCOMPARE(changed.size(), 1);
        QVERIFY(preview.showsPicture());
        QVERIFY(!preview.showsMap());
        QVERIFY(preview.showsThumbnail());
        QCOMPARE(preview.picture(), QString("qrc:/Worlds/midnight.jpg"));
        // A newly built but equal world must not signal again, so the comparison has to go by
        // value and not by object identity.
        preview.setWorld(QVariant::fromValue(RideWorld(RideWorld::Kind::midnight)));
        QCOMPARE(changed.size(), 1);

        const auto route = fixtureRoute("Harbour loop.gpx");
        preview.setWorld(QVariant::fromValue(RideWorld::route(route)));
        QCOMPARE(changed.size(), 2);
        QVERIFY(preview.showsMap());
        QVERIFY(preview.showsThumbnail());
        // Moving from a world to a route must also drop the world's picture, or the old one would
        // linger beside the map.
        QVERIFY(preview.picture().isEmpty());
        // Comparing shared pointers compares addresses, so the preview has to hand out the very
        // track it was given, not an equal copy.
        QCOMPARE(preview.route().value<std::shared_ptr<const RealTrack>>(), route);
        // The same road under another file name is redrawn with its own name.
        const auto renamed = RealTrack::make(route->id(), route->reverseID(), "Harbour at dusk", QString(), route->length(),
                                             route->map(), route->samples());
        // Both ids are unchanged here, so a preview that compared courses by id alone would stay
        // silent: the count would remain 2 and the old title would stay on show.
        preview.setWorld(QVariant::fromValue(RideWorld::route(renamed)));
        QCOMPARE(changed.size(), 3);
        QCOMPARE(preview.title(), QString("Harbour at dusk"));
    }

    // The id column has two uses: with a name it is the id of the matched route, and with an empty
    // name it is the message that comes back instead.
    void matchRoute_data()
    {
        QTest::addColumn<QString>("expected"); // "" = none
        QTest::addColumn<QString>("id");       // the id of the route answered, or the message
        QTest::addColumn<QString>("name");
        const QString fwd = QString("0123456789abcdef").repeated(2);
        const QString rev = QString("fedcba9876543210").repeated(2);
        QTest::newRow("nothing expected") << "" << fwd << "Harbour loop";
        QTest::newRow("same direction") << "gpx-" + fwd << fwd << "Harbour loop";
        // Asking for the reverse id is a match, but the answer is the turned route: it carries the
        // reverse id and its name gains " · Reverse".
        QTest::newRow("other direction") << "gpx-" + rev << rev << "Harbour loop · Reverse";
        QTest::newRow("another route") << "gpx-" + QString("9").repeated(32) << socialuitext::differentRoute << "";
        // The last three rows pin how strict the comparison is: the "gpx-" prefix is required,
        // letter case counts, and a prefix with nothing after it is a mismatch rather than
        // "nothing expected".
        QTest::newRow("bare route id") << fwd << socialuitext::differentRoute << "";
        QTest::newRow("upper-case id") << "gpx-" + fwd.toUpper() << socialuitext::differentRoute << "";
        QTest::newRow("empty expected id") << "gpx-" << socialuitext::differentRoute << "";
    }
    void matchRoute()
    {
        QFETCH(QString, expected);
        QFETCH(QString, id);
        QFETCH(QString, name);
        const auto route = test::straightRoute(QString("0123456789abcdef").repeated(2),
                                               QString("fedcba9876543210").repeated(2), "Harbour loop");
        // An empty table cell stands for "no expectation" and becomes nullopt, because an empty
        // string inside the optional would be an expected id like any other.
        const auto match = ImportSocialRoute::matchRoute(
            route, expected.isEmpty() ? std::nullopt : std::optional<QString>(expected));
        // std::get throws when the variant holds the other alternative, so a route where a message
        // is due, or the reverse, cannot pass unnoticed.
        if (name.isEmpty()) {
            QCOMPARE(std::get<QString>(match), id);
            return;
        }
        const auto &got = std::get<std::shared_ptr<const RealTrack>>(match);
        QCOMPARE(got->id(), id);
        QCOMPARE(got->name(), name);
    }

    // A road whose two directions share one id: the reverse is tested first.
    void reverseComesFirst()
    {
        // With equal ids the id cannot tell which direction was picked, so the name is what gets
        // compared.
        const QString same = QString("5").repeated(32);
        const auto route = test::straightRoute(same, same, "Out and back");
        const auto match = ImportSocialRoute::matchRoute(route, QString("gpx-") + same);
        QCOMPARE(std::get<std::shared_ptr<const RealTrack>>(match)->name(), QString("Out and back · Reverse"));
    }

    // Rows vary three things: the file, whether a certain route is expected, and whether there is
    // a store to save into. A file is saved only if it was accepted and a store was given.
    void importFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("expectHarbour"); // expected id: the Harbour loop as recorded
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("route");     // the route handed over, by name; "" = none
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("saved");
        const QString harbour = "Harbour loop.gpx", reversed = "Harbour loop reversed.gpx", ridge = "Ridge climb.gpx";
        QTest::newRow("forward copy") << harbour << true << false << "Harbour loop" << "" << true;
        // The file runs against the expected direction, so it is turned before it is handed over.
        // The name is therefore the reversed form of the file's own name, not "Harbour loop".
        QTest::newRow("reversed copy") << reversed << true << false << RealTrack::reversedName("Harbour loop reversed")
                                       << "" << true;
        QTest::newRow("unrelated route") << ridge << true << false << "" << socialuitext::differentRoute << false;
        QTest::newRow("any route, planner") << ridge << false << false << "Ridge climb" << "" << true;
        // The same file as in the reversed copy row, but with nothing expected there is no
        // direction to match, so it keeps its own direction and name.
        QTest::newRow("reversed file, planner") << reversed << false << false << "Harbour loop reversed" << "" << true;
        QTest::newRow("forward copy in preview") << harbour << true << true << "Harbour loop" << "" << false;
        QTest::newRow("reversed copy in preview") << reversed << true << true
                                                  << RealTrack::reversedName("Harbour loop reversed") << "" << false;
        QTest::newRow("not a GPX file") << "notes.txt" << true << false << ""
                                        << realTrackErrorMessage(RealTrackError::format) << false;
    }
    void importFiles()
    {
        QFETCH(QString, file);
        QFETCH(bool, expectHarbour);
        QFETCH(bool, preview);
        QFETCH(QString, route);
        QFETCH(QString, error);
        QFETCH(bool, saved);
        // The rider's saved routes, empty; a session that only previews saves nowhere.
        const QTemporaryDir routes;
        // Created for preview rows too, although the importer does not get it there, so that the
        // check at the end can show that nothing was written.
        const auto store = std::make_shared<RealTrackStore>(routes.filePath("Tracks"));
        const auto harbour = fixtureRoute("Harbour loop.gpx");
        // The reversed rows rest on this: the id of the recording made the other way must equal
        // the reverse id of the original, or no match could be found.
        QCOMPARE(fixtureRoute("Harbour loop reversed.gpx")->id(), harbour->reverseID());

        // The file as the friend sent it, in a folder of the rider's.
        const QString path = m_dir.filePath(file);
        // Rows share m_dir and some reuse a file name, and QFile::copy refuses to overwrite, so a
        // copy left by an earlier row has to go first.
        QFile::remove(path);
        if (file.endsWith(".gpx"))
            QVERIFY(QFile::copy(test::sourcePath("tests/socialui/data/" + file), path));
        else {
            // The file object closes at the end of this block, which flushes the text to disk
            // before the import reads it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("hello");
        }

        QList<std::shared_ptr<const RealTrack>> handed;
        ImportSocialRoute importer(expectHarbour ? std::optional<QString>("gpx-" + harbour->id()) : std::nullopt,
                                   preview ? nullptr : store, [&](const std::shared_ptr<const RealTrack> &r) { handed << r; });
        // The spy has to be attached before the import starts so that no emission is missed.
        QSignalSpy finished(&importer, &ImportSocialRoute::finished);
        QCOMPARE(importer.label(), QString("Import GPX"));
        importer.importFile(QUrl::fromLocalFile(path));
        // The importer must be busy as soon as importFile returns, before any event is processed.
        // The wait below counts only emissions that happen during it, so a result delivered inside
        // importFile would fail the test.
        QVERIFY(importer.busy());
        QCOMPARE(importer.label(), QString("Loading…"));
        QVERIFY(finished.wait(pm::test::waitLimitMs));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!importer.busy());
        QCOMPARE(importer.label(), QString("Import GPX"));

        QCOMPARE(importer.error(), error);
        QCOMPARE(importer.hasError(), !error.isEmpty());
        QCOMPARE(handed.size(), route.isEmpty() ? 0 : 1);
        if (!route.isEmpty()) {
            QCOMPARE(handed.first()->name(), route);
            // Holds for the forward and the reversed file alike: whichever way the friend rode,
            // the rider gets the direction that was asked for.
            if (expectHarbour)
                QCOMPARE(handed.first()->id(), harbour->id());
        }
        const auto stored = store->list();
        QCOMPARE(int(stored.size()), saved ? 1 : 0);
        // The stored track has the id of the one handed over, so a reversed file is saved already
        // turned. Each row with saved set also names a route, so handed is not empty here.
        if (saved)
            QCOMPARE(stored.front()->id(), handed.first()->id());

        // Dismissing the alert clears the message; the control can be used again.
        importer.dismissError();
        QVERIFY(!importer.hasError());
    }

    // While an import runs the button does not react: a file chosen meanwhile is not read. The
    // imports run one after another on the control's thread, so once the next file chosen after
    // the first import is read, anything the second choice had queued would have been read.
    void oneImportAtATime()
    {
        QStringList named;
        ImportSocialRoute import(std::nullopt, nullptr, [&](const auto &route) { named << route->name(); });
        QSignalSpy finished(&import, &ImportSocialRoute::finished);
        // The hook appends to read on the import thread while the test polls it from its own, so
        // both sides take this lock.
        std::mutex mutex;
        QStringList read;
        // Returns a copy made under the lock, so the caller can compare it without holding the
        // mutex.
        const auto files = [&] {
            const std::lock_guard lock(mutex);
            return read;
        };
        import.load = [&](const QUrl &file, const JobCancel &) {
            {
                const std::lock_guard lock(mutex);
                read << file.fileName();
            }
            // The same route comes back whatever file was chosen, and none of the chosen paths has
            // to exist. Only the recorded file names tell the imports apart.
            return fixtureRoute("Ridge climb.gpx");
        };
        import.importFile(QUrl::fromLocalFile(m_dir.filePath("first.gpx")));
        QVERIFY(import.busy());
        import.importFile(QUrl::fromLocalFile(m_dir.filePath("meanwhile.gpx")));
        QVERIFY(finished.wait(pm::test::waitLimitMs));
        QVERIFY(!import.busy());
        import.importFile(QUrl::fromLocalFile(m_dir.filePath("next.gpx")));
        // Polls with the event loop running, because the read happens on the other thread some
        // time after importFile has returned.
        QTRY_VERIFY(files().contains("next.gpx"));
        QCOMPARE(files(), (QStringList{"first.gpx", "next.gpx"}));
        // Reading the file comes before delivering its result, so the second finished has to be
        // waited for separately before the names are compared.
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(named, (QStringList{"Ridge climb", "Ridge climb"}));
    }

    // The control goes (its page closes, the application quits) while an import runs: the
    // import is cancelled, the control waits for it to return (the thread is joined, nothing of
    // it outlives the control and the route store), and nothing is delivered.
    void controlGoneWhileImporting()
    {
        int delivered = 0;
        // Allocated by hand so that the test can destroy it at a chosen moment, in the middle of
        // an import.
        auto *import = new ImportSocialRoute(std::nullopt, nullptr, [&](const auto &) { ++delivered; });
        connect(import, &ImportSocialRoute::finished, this, [&] { ++delivered; });
        // Makes sure the hook is already running when the control is deleted. Without it the
        // deletion could come before the job had begun, and ended would stay false.
        QSemaphore started;
        std::atomic<bool> ended = false;
        import->load = [&](const QUrl &, const JobCancel &cancel) {
            started.release();
            // Leaves only on cancellation, so if the destructor waited without cancelling first,
            // the test would hang here.
            while (!cancel.isCancelled())
                QThread::yieldCurrentThread();
            ended = true;
            // Still returns a usable route, so there is a result that must be dropped rather than
            // delivered.
            return fixtureRoute("Ridge climb.gpx");
        };
        import->importFile(QUrl::fromLocalFile(m_dir.filePath("any.gpx")));
        started.acquire();
        delete import;
        QVERIFY(ended);
        // Gives any delivery still queued its chance to run, so that a count of 0 means nothing
        // was sent and not merely that nothing had arrived yet.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(delivered, 0);
    }

    // A reader that throws something other than a standard exception fails the import with a
    // message; the control takes the next file.
    void importThatThrowsFails()
    {
        // Stays null unless the callback runs, which shows below that a failed import hands over
        // nothing.
        std::shared_ptr<const RealTrack> imported;
        ImportSocialRoute import(std::nullopt, nullptr, [&](const auto &route) { imported = route; });
        QSignalSpy finished(&import, &ImportSocialRoute::finished);
        import.load = [](const QUrl &, const JobCancel &) -> std::shared_ptr<const RealTrack> { throw 42; };
        import.importFile(QUrl::fromLocalFile(m_dir.filePath("any.gpx")));
        // The thrown int does not derive from std::exception, so a handler for that type alone
        // would let it escape the thread and end the program. The failure has to come back as an
        // ordinary finished.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(import.error(), realTrackErrorMessage(RealTrackError::storage));
        QVERIFY(!import.busy() && !imported);
        import.dismissError();
        import.load = {};
        import.importFile(QUrl::fromLocalFile(test::sourcePath("tests/socialui/data/Ridge climb.gpx")));
        // With the load hook emptied, the importer uses its own reader on a real fixture, which
        // shows that the thread survived the throw and still takes jobs.
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(!import.hasError());
        QVERIFY(imported);
    }

    // Pins the exact wording, including the typographic apostrophe and the spaces in the
    // separator. Its trailing space matters because the climb's number follows directly.
    void texts()
    {
        QCOMPARE(socialuitext::differentRoute, QString("Different route. Ask for the original GPX and try again."));
        QCOMPARE(socialuitext::importFailedTitle, QString("Can’t use this route"));
        QCOMPARE(socialuitext::figuresSeparator, QString::fromUtf8("  \u00b7  \u2191 "));
    }
};

// Runs on a QCoreApplication, which supplies the event loop that the waits need without requiring
// a display.
QTEST_GUILESS_MAIN(TestRouteImport)
#include "tst_route_import.moc"
