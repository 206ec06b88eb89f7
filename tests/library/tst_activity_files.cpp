/*
 * Tests the export of rides as FIT files: which kind a ride gets, what its file is called, who may
 * read it and which error a refused export raises. Samples reach the exporter either directly
 * through write or from the ride's log through activityFile, which hands back a file that already
 * exists. Finished files are read by the separate decoder, not by the exporter's own code.
 * Refusals are checked by error code and by looking for files left in the folder. Tests that
 * export build their own Fixture, so they share no files.
 */
#include "library/Library.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "library/fit/ActivityFiles.h"

#include "FitPeer.h"
#include "LibraryTestData.h"
#include "support/FifoFeed.h"
#include "support/FileSizeLimit.h"

#include "reallife/RealTrack.h"
#include "ride/JsonFields.h"
#include "ride/RideWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/stat.h>

using namespace pm;

namespace {

// Files in a temporary folder whose route store holds the test route; counts its look-ups.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<const RealTrack> route = test::testRoute(2000);
    // Lets a test prove that the route store was asked, or that it was left alone.
    int lookups = 0;
    ActivityFiles files()
    {
        // The loader captures this, so the fixture must outlive the ActivityFiles it returns. An
        // unknown id yields a null route, which stands for a route that has been deleted.
        return ActivityFiles{dir.path(), [this](const QString &id) {
                                 ++lookups;
                                 return id == route->id() ? route : std::shared_ptr<const RealTrack>();
                             }};
    }
    // A ride that starts 100 m into the 2000 m route. Samples may therefore cover up to 1900 m
    // before they run past its end; 60 s at 6 m/s end at 460 m.
    RideSummary ride(const QList<RidePoint> &samples)
    {
        RideSummary s = test::summaryFor(samples, QUuid::createUuid(), 780000000);
        s.routeID = route->id();
        s.routeLength = route->length();
        s.routeOffset = 100;
        s.course = RideWorld::route(route);
        return s;
    }
};

// Returns only the permission bits, or -1 when the file cannot be examined, which matches no real
// mode.
int mode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the call and checks the code of the LibraryError it throws; an empty expected message means
// that any non-empty text will do. The Qt macros normally return from this helper alone, so after
// a failure the calling test is marked as failed but goes on.
void expectError(const std::function<void()> &call, LibraryError::Code code, const QString &message = {})
{
    try {
        call();
        QFAIL("expected an error");
    } catch (const LibraryError &e) {
        QCOMPARE(e.code(), code);
        QVERIFY(!e.message().isEmpty());
        if (!message.isEmpty())
            QCOMPARE(e.message(), message);
    }
}

} // namespace

class TestActivityFiles : public QObject
{
    Q_OBJECT

private slots:
    void kinds()
    {
        QCOMPARE(rideexportkind::rawValue(RideExportKind::virtualRide), QString("virtual"));
        QCOMPARE(rideexportkind::fromRawValue("realLife"), std::optional(RideExportKind::realLife));
        QCOMPARE(rideexportkind::fromRawValue("virtual"), std::optional(RideExportKind::virtualRide));
        QVERIFY(!rideexportkind::fromRawValue("RealLife"));
        QVERIFY(!rideexportkind::fromRawValue("Virtual"));
        RideSummary s;
        // Real Life needs both a route id and a distance above zero; with either missing the ride
        // counts as virtual.
        QCOMPARE(rideexportkind::of(s), RideExportKind::virtualRide);
        s.routeID = "x";
        QCOMPARE(rideexportkind::of(s), RideExportKind::virtualRide);  // distance 0
        s.distance = 1;
        QCOMPARE(rideexportkind::of(s), RideExportKind::realLife);
        const QUuid id("{0a1b2c3d-0000-4000-8000-00000000abcd}");
        // The name is the id in upper case without braces. The suffix keeps the two kinds of one
        // ride from overwriting each other.
        QCOMPARE(ActivityFiles::fileName(id, RideExportKind::virtualRide), QString("0A1B2C3D-0000-4000-8000-00000000ABCD.fit"));
        QCOMPARE(ActivityFiles::fileName(id, RideExportKind::realLife), QString("0A1B2C3D-0000-4000-8000-00000000ABCD-Real-Life.fit"));
    }

    void texts()
    {
        QCOMPARE(LibraryError::missingTrack().message(),
                 QString::fromUtf8("Reimport the original GPX in the same direction, or choose Virtual cycling without a map."));
        QCOMPARE(LibraryError::mismatchedTrack().message(),
                 QString::fromUtf8("The recorded distances don\u2019t match this route. Choose Virtual cycling to export without a map."));
    }

    void bothKindsSideBySide()
    {
        Fixture fx;
        const QList<RidePoint> samples = test::steadySamples(120, 6);
        const RideSummary ride = fx.ride(samples);
        const ActivityFiles files = fx.files();
        const QString virtualPath = files.write(ride, samples, fx.route, RideExportKind::virtualRide);
        const QString realPath = files.write(ride, samples, nullptr, RideExportKind::realLife);
        // The virtual export was handed its route and the Real Life one was not, so only the
        // second had to ask the store.
        QCOMPARE(fx.lookups, 1);
        QCOMPARE(QFileInfo(virtualPath).fileName(), ActivityFiles::fileName(ride.id, RideExportKind::virtualRide));
        QCOMPARE(QFileInfo(realPath).fileName(), ActivityFiles::fileName(ride.id, RideExportKind::realLife));
        for (const QString &path : {virtualPath, realPath}) {
            const QJsonObject doc = test::decodeFitFile(path);
            QVERIFY(doc["integrity"].toBool());
            QCOMPARE(doc["errors"].toArray().size(), 0);
            // Positions are what sets the kinds apart: only the Real Life file may have them, even
            // though the virtual export was given a route too.
            const bool hasPositions = doc["messages"].toObject()["recordMesgs"].toArray()[1].toObject().contains("positionLat");
            QCOMPARE(hasPositions, path == realPath);
        }
        // Writing again replaces the file whole.
        RideSummary changed = ride;
        // One watt more than before, 201 instead of 200, shows that the second write really
        // reached the file.
        changed.peak += 1;
        files.write(changed, samples, nullptr, RideExportKind::virtualRide);
        QCOMPARE(test::decodeFitFile(virtualPath)["messages"].toObject()["sessionMesgs"].toArray()[0].toObject()["maxPower"].toInteger(),
                 changed.peak);
        // Two files, one for each kind, so rewriting left no temporary or extra file behind.
        QCOMPARE(QDir(fx.dir.path()).entryList(QDir::Files).size(), 2);
    }

    void ownerOnlyWhateverTheUmask()
    {
        Fixture fx;
        const QList<RidePoint> samples = test::steadySamples(60, 6);
        const RideSummary ride = fx.ride(samples);
        // With a umask of 0 the system strips no permission bits, so 0600 can only come from the
        // exporter. The umask belongs to the whole process and is restored before the check,
        // because a failing check would return early.
        const mode_t old = ::umask(0);
        const QString path = fx.files().write(ride, samples, nullptr, RideExportKind::realLife);
        // An existing wider file is replaced by an owner-only one too.
        QFile::setPermissions(path, QFile::Permissions(0x6666));
        // The file is now readable and writable for everyone (0x6666 in Qt's flags is 0666), and
        // replacing it must not carry that over.
        fx.files().write(ride, samples, nullptr, RideExportKind::realLife);
        ::umask(old);
        QCOMPARE(mode(path), 0600);
    }

    void failures()
    {
        Fixture fx;
        const QList<RidePoint> samples = test::steadySamples(60, 6);
        const ActivityFiles files = fx.files();

        RideSummary noRoute = fx.ride(samples);
        noRoute.routeID.reset();
        // No log exists in this folder, yet the error is about the route and not about reading:
        // the route is checked before the log.
        expectError([&] { files.activityFile(noRoute, RideExportKind::realLife); },
                    LibraryError::Code::missingTrack, librarytext::missingTrack);
        expectError([&] { files.write(noRoute, samples, nullptr, RideExportKind::realLife); },
                    LibraryError::Code::missingTrack);

        RideSummary gone = fx.ride(samples);
        // Well formed but unknown, so the store is asked and returns null.
        gone.routeID = "ffffffffffffffffffffffffffffffff";
        expectError([&] { files.write(gone, samples, nullptr, RideExportKind::realLife); },
                    LibraryError::Code::missingTrack);

        // A route id that is not in its one accepted form never reaches the route store.
        const int before = fx.lookups;
        // A path, upper-case digits and an id of 16 characters instead of 32. The unchanged count
        // below shows that they were refused before the loader ran.
        for (const QString bad : {"../../etc/passwd", "0123456789ABCDEF0123456789ABCDEF", "0123456789abcdef"}) {
            RideSummary odd = fx.ride(samples);
            odd.routeID = bad;
            expectError([&] { files.write(odd, samples, nullptr, RideExportKind::realLife); },
                        LibraryError::Code::missingTrack);
        }
        QCOMPARE(fx.lookups, before);

        RideSummary other = fx.ride(samples);
        // The route has the right length but another id than the ride's, so length alone does not
        // make a match.
        expectError([&] { files.write(other, samples, test::testRoute(2000, "00000000000000000000000000000001"), RideExportKind::realLife); },
                    LibraryError::Code::mismatchedTrack, librarytext::mismatchedTrack);

        // The builder refuses: Real Life gives the route text, virtual the corrupt-file error.
        RideSummary tooLong = fx.ride(samples);
        // The ride covers 360 m, so starting at 1990 m it would end at 2350 m on a route of 2000
        // m.
        tooLong.routeOffset = 1990;
        expectError([&] { files.write(tooLong, samples, nullptr, RideExportKind::realLife); },
                    LibraryError::Code::mismatchedTrack, librarytext::mismatchedTrack);
        expectError([&] { files.write(tooLong, {}, nullptr, RideExportKind::virtualRide); },
                    LibraryError::Code::corruptFile);
        // None of the refused exports above may leave a file, not even a partial one.
        QVERIFY(QDir(fx.dir.path()).entryList(QDir::Files).isEmpty());
    }

    void rebuiltFromTheLog()
    {
        Fixture fx;
        const QList<RidePoint> samples = test::steadySamples(250, 6.789);
        const RideSummary ride = fx.ride(samples);
        const ActivityFiles files = fx.files();
        // Without a log there is nothing to rebuild from, so this comes before the samples are
        // written.
        expectError([&] { files.activityFile(ride, RideExportKind::virtualRide); },
                    LibraryError::Code::readFailed);

        Library::writeSamples(ride.id, samples, fx.dir.path());
        const QString realPath = files.activityFile(ride, RideExportKind::realLife);
        const QJsonObject doc = test::decodeFitFile(realPath);
        QVERIFY(doc["integrity"].toBool());
        QCOMPARE(doc["errors"].toArray().size(), 0);
        const QJsonArray records = doc["messages"].toObject()["recordMesgs"].toArray();
        QCOMPARE(records.size(), samples.size() + 1);
        // The decoded distance is in hundredths of a metre: 250 s at 6.789 m/s make 1697.25 m, or
        // 169725.
        QCOMPARE(records.last().toObject()["distance"].toInteger(), std::llround(ride.distance * 100));

        // An existing file is returned as it is, even when the log has gone.
        const QByteArray bytes = contents(realPath);
        // With the log gone a rebuild would fail, so success here proves that the existing file
        // was used.
        QFile::remove(Library::samplesURL(ride.id, fx.dir.path()));
        QCOMPARE(files.activityFile(ride, RideExportKind::realLife), realPath);
        QCOMPARE(contents(realPath), bytes);
    }

    // A log that is not a file of a size a ride makes: the export says it can't be read, at
    // once (in a child whose memory is limited, so that a read without end fails quickly), and
    // writes nothing.
    void logsThatAreNotReadWhole_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a link to /dev/zero") << "a link to /dev/zero" << "Not a regular file";
        QTest::newRow("a pipe") << "a pipe" << "Not a regular file";
        QTest::newRow("a file past the cap") << "a file past the cap" << "Larger than 64 MiB";
    }
    void logsThatAreNotReadWhole()
    {
        QFETCH(QString, thing);
        QFETCH(QString, reason);
        Fixture fx;
        const QList<RidePoint> samples = test::steadySamples(250, 6.789);
        const RideSummary ride = fx.ride(samples);
        const QString path = Library::samplesURL(ride.id, fx.dir.path());
        // What a reader that waits for the pipe would get, and what the file holds before its
        // empty lines: both the whole log.
        const QByteArray log = Library::samplesText(samples);
        // Filled only for the pipe row; being declared out here, the feed lives until the export
        // has been tried.
        std::optional<test::FifoFeed> fifo;
        if (thing == "a link to /dev/zero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (thing == "a pipe") {
            // The pipe offers a complete, valid log, so an exporter that did read it would succeed
            // and fail the comparison below.
            fifo.emplace(path, log);
            QVERIFY(fifo->made());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Pads the log with line ends to exactly one byte above the limit. The content stays a
            // whole log, so only the size can be the reason for refusal.
            QVERIFY(file.write(log + QByteArray(libraryfiles::maxSampleLogBytes + 1 - log.size(), '\n')) > 0);
        }
        const ActivityFiles files = fx.files();
        // The limit is 1 GiB. The export runs in a child process, so its outcome comes back as
        // bytes, and the exception is turned into text inside the callback.
        const QByteArray said = test::underMemoryLimit(qint64(1) << 30, [&]() -> QByteArray {
            try {
                return "written to " + files.activityFile(ride, RideExportKind::virtualRide).toUtf8();
            } catch (const LibraryError &e) {
                return e.message().toUtf8();
            }
        });
        QCOMPARE(said, LibraryError::readFailed(path, reason).message().toUtf8());
        // System is needed for pipes and device links to be listed, and Hidden would reveal a
        // temporary dot file. Only the log itself may be there.
        QCOMPARE(QDir(fx.dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
    }

    void headerOnlyLog()
    {
        Fixture fx;
        const RideSummary ride = fx.ride(test::steadySamples(60, 6));
        // Writes a log without samples. It can be read, so the errors below come from building the
        // file and differ by kind, as they do in failures().
        Library::writeSamples(ride.id, {}, fx.dir.path());
        const ActivityFiles files = fx.files();
        expectError([&] { files.activityFile(ride, RideExportKind::virtualRide); }, LibraryError::Code::corruptFile);
        expectError([&] { files.activityFile(ride, RideExportKind::realLife); }, LibraryError::Code::mismatchedTrack);
    }
};

QTEST_GUILESS_MAIN(TestActivityFiles)
#include "tst_activity_files.moc"
