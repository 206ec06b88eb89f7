/*
 * Checks how the rider library is read, validated, saved and kept beside each ride's sample log
 * and FIT file. The tests write fixtures or altered copies of them into a temporary folder, load
 * them, and compare the library, the error and the bytes left on disk. A recurring rule is that a
 * refused or failed operation leaves the existing files as they were. Later tests follow a
 * finished ride through its order of writes, log, then library, then FIT file, and through the lap
 * ghosts it may leave. Reads and writes that could run away or be cut short happen under memory or
 * file size limits.
 */
#include "library/Library.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "library/fit/ActivityFiles.h"

#include "LibraryTestData.h"
#include "support/BesideFiles.h"
#include "support/FifoFeed.h"
#include "support/FileSizeLimit.h"
#include "support/TestSupport.h"

#include "reallife/RealTrack.h"
#include "ride/JsonFields.h"
#include "ride/RideWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <map>
#include <optional>

#include <sys/stat.h>

using namespace pm;

namespace {

// The active rider of library-good.json. Rides made for this id therefore belong to a rider the
// fixture library really has, and ghost keys built from it match those stored there.
const QUuid riderId("5B2E8F4A-1C3D-4E5F-8A9B-0C1D2E3F4A5B");

// Reads a fixture from the source tree. An unreadable fixture ends the whole run, because an empty
// result would look like a library that was rightly refused.
QByteArray fixture(const QString &name)
{
    QFile f(test::sourcePath("tests/library/fixtures/" + name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// Writes the bytes, replacing what the file held; the data reaches the disk when f is closed on
// leaving. The checks inside record a failure but return only from this helper, so the calling
// test carries on.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Gives empty bytes both for an empty file and for one that cannot be opened, so comparisons with
// it need an expected value that is not empty.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fixed "now": 2025-12-01, well after every ride of the fixtures.
constexpr double now = 786240000.0 + 30 * 86400;

// The track lookup finds no route for any id. Rides on the built-in worlds do not need one, and
// fitFailureKeepsTheRide relies on the lookup failing.
ActivityFiles filesIn(const QString &folder)
{
    return ActivityFiles{folder, [](const QString &) { return std::shared_ptr<const RealTrack>(); }};
}

// A free ride on dunes (4000 m) over `seconds` s at 10 m/s: a lap every 400 s.
RideSummary dunesRide(const QList<RidePoint> &samples, double date = now - 3600)
{
    RideSummary s = test::summaryFor(samples, riderId, date);
    // The course and a zero offset decide where laps begin: from the start line of the 4000 m
    // loop, one every 4000 m ridden.
    s.course = RideWorld(RideWorld::Kind::dunes);
    s.routeOffset = 0;
    return s;
}

// Decodes straight from bytes, without a folder, so no sample logs are looked at and the result is
// the same for every test.
Library fixtureLibrary()
{
    return Library::decode(fixture("library-good.json"));
}

} // namespace

// Each slot is run by Qt Test as a test of its own, with the _data slots supplying rows. The tests
// share constants and helpers but no state: every one makes its own temporary folder or library.
class TestLibraryStore : public QObject
{
    Q_OBJECT

private slots:
    void absentFileGivesDefault()
    {
        QTemporaryDir dir;
        // A folder that does not exist yet, as on a first start; the check near the end makes sure
        // that merely loading does not create it.
        const QString folder = dir.filePath("Rolvanter");
        const Library library = Library::load(folder, now);
        QCOMPARE(library.riders.size(), 1);
        QCOMPARE(library.riders[0].name, QString("Rider"));
        QCOMPARE(library.riders[0].ftp, 220);
        QCOMPARE(library.riders[0].weight, 75.0);
        // The active id must name the one rider just made, or the first start would have nobody to
        // ride as.
        QCOMPARE(library.active, library.riders[0].id);
        QVERIFY(library.workouts.isEmpty());
        QVERIFY(library.history.isEmpty());
        QVERIFY(!library.ghosts);
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(library.riders[0].isValid());
    }

    void defaultFolderIsPrivate()
    {
        const QString folder = Library::defaultFolder();
        QVERIFY(folder.endsWith("/Rolvanter"));
        QVERIFY(folder.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        // save() without a folder writes to the default one, so this test really creates a library
        // below XDG_DATA_HOME.
        Library::makeDefault().save();
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: the owner may read, write
        // and enter, and nobody else may do anything.
        QCOMPARE(int(st.st_mode & 0777), 0700);
        QVERIFY(QFileInfo::exists(folder + "/library.json"));
    }

    // Loads the known library, checks a value from each part, saves it elsewhere and loads it
    // again. Comparing the two libraries whole catches a field that is read but not written, which
    // the single checks would miss.
    void goodFileRoundTrips()
    {
        QTemporaryDir dir;
        put(Library::fileURL(dir.path()), fixture("library-good.json"));
        const Library library = Library::load(dir.path(), now);
        QCOMPARE(library.riders[0].name, QString("Ana"));
        QCOMPARE(library.active, riderId);
        QCOMPARE(library.workouts[0].blocks.size(), 2);
        QCOMPARE(library.history[0].analytics->best5s, std::optional<std::int64_t>(450));
        QVERIFY(library.ghosts && library.ghosts->contains(jsonout::uuidText(riderId) + "/dunes"));

        QTemporaryDir other;
        library.save(other.path());
        const QByteArray written = contents(Library::fileURL(other.path()));
        QVERIFY(written.contains("\"ghosts\""));
        QVERIFY(!written.contains('\n'));  // compact
        QCOMPARE(Library::load(other.path(), now), library);
        // Ids are written in upper case even when read in lower case.
        QByteArray lower = fixture("library-good.json");
        // Changes every occurrence of the id, so the rider, the active setting and the ghost keys
        // stay consistent with each other.
        lower.replace("5B2E8F4A-1C3D-4E5F-8A9B-0C1D2E3F4A5B", "5b2e8f4a-1c3d-4e5f-8a9b-0c1d2e3f4a5b");
        QCOMPARE(Library::decode(lower).active, riderId);
    }

    // A file with extra keys must load to exactly what the good fixture gives, so a library
    // holding fields this code does not know can still be opened.
    void unknownKeysAreIgnored()
    {
        QTemporaryDir dir;
        put(Library::fileURL(dir.path()), fixture("library-future-field.json"));
        const Library library = Library::load(dir.path(), now);
        QCOMPARE(library, fixtureLibrary());
    }

    // Two kinds of refusal: decodeFailed when the JSON cannot be turned into a library,
    // corruptFile when it can but a value breaks the rules. An empty message column only asks that
    // there is some message.
    void refusedFilesStayUntouched_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("truncated") << "library-truncated.json" << int(LibraryError::Code::decodeFailed) << QString();
        QTest::newRow("wrong types") << "library-wrong-types.json" << int(LibraryError::Code::decodeFailed) << QString();
        QTest::newRow("missing history") << "library-missing-history.json" << int(LibraryError::Code::decodeFailed) << QString();
        QTest::newRow("unknown course") << "library-future-course.json" << int(LibraryError::Code::decodeFailed) << QString();
        QTest::newRow("invalid rider") << "library-invalid-rider.json" << int(LibraryError::Code::corruptFile) << librarytext::corruptFile;
        QTest::newRow("bad ghost") << "library-bad-ghost.json" << int(LibraryError::Code::decodeFailed) << QString("Invalid lap checkpoints");
    }

    void refusedFilesStayUntouched()
    {
        QFETCH(QString, name);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = Library::fileURL(dir.path());
        const QByteArray original = fixture(name);
        put(path, original);
        // The time is compared as well as the bytes, because a rewrite with identical contents
        // would otherwise go unnoticed.
        const QDateTime modified = QFileInfo(path).lastModified();
        try {
            Library::load(dir.path(), now);
            // Reached only when load() returns. QFAIL leaves the test, so the checks below always
            // follow a refusal.
            QFAIL("the file should have been refused");
        } catch (const LibraryError &e) {
            QCOMPARE(int(e.code()), code);
            QVERIFY(!e.message().isEmpty());
            if (!message.isEmpty())
                QCOMPARE(e.message(), message);
        }
        // A session on the default library still leaves its ride's files, without the library.
        const QList<RidePoint> samples = test::steadySamples(60, 8);
        const RideSummary ride = test::summaryFor(samples, riderId, now - 100);
        // Works without a Library object: it writes the sample log and the FIT file and returns
        // the FIT path. That is how a ride can be kept when the library file itself must not be
        // touched.
        const QString fit = Library::saveRideFiles(ride, samples, nullptr, dir.path(), filesIn(dir.path()));
        QVERIFY(QFileInfo::exists(fit));
        QVERIFY(QFileInfo::exists(Library::samplesURL(ride.id, dir.path())));
        QCOMPARE(contents(path), original);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
    }

    // A file that is not JSON is refused with the parser's reason and where it stopped: a byte
    // of the file, counted from 1, or its end when the parser ran out of input.
    void notJsonSaysWhere_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A beginning that is cut off inside the first rider's name; the rows below add different
        // endings to it.
        const QByteArray start = "{\"riders\": [{\"name\": \"";
        QTest::newRow("empty file") << QByteArray() << "The library file is not valid JSON (illegal value at the end of the file).";
        QTest::newRow("only white space") << QByteArray(" \n") << "The library file is not valid JSON (illegal value at the end of the file).";
        QTest::newRow("a string open at the end") << start + QByteArray(1003, 'a') << "The library file is not valid JSON (unterminated string at the end of the file).";
        QTest::newRow("an escape open at the end") << start + "a\\" << "The library file is not valid JSON (unterminated string at the end of the file).";
        // The rider is closed here, so the innermost thing still open is the array, and that is
        // what the parser names.
        QTest::newRow("cut after a value") << start + "Ann\"}, " << "The library file is not valid JSON (unterminated array at the end of the file).";
        // The 2 already counts as a whole number, so the array is reported as unterminated, not
        // the number as wrong.
        QTest::newRow("cut in a number") << QByteArray("{\"riders\": [1, 2") << "The library file is not valid JSON (unterminated array at the end of the file).";
        QTest::newRow("cut in a word") << QByteArray("{\"riders\": tr") << "The library file is not valid JSON (illegal value at the end of the file).";
        // The second comma is byte 15; the bracket after "riders" is byte 11.
        QTest::newRow("an error in the middle") << QByteArray("{\"riders\": [1,,2], \"history\": []}") << "The library file is not valid JSON (illegal value at byte 15).";
        QTest::newRow("a missing colon") << QByteArray("{\"riders\" [], \"history\": []}") << "The library file is not valid JSON (missing name separator at byte 11).";
        // What follows the document starts at byte 32.
        QTest::newRow("something after the document") << QByteArray("{\"riders\": [], \"history\": []}  x") << "The library file is not valid JSON (garbage at the end of the document at byte 32).";
        // The document ends at its 14th byte, so the second brace is byte 15.
        QTest::newRow("a brace too many") << QByteArray("{\"riders\": []}}") << "The library file is not valid JSON (garbage at the end of the document at byte 15).";
    }
    void notJsonSaysWhere()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        put(Library::fileURL(dir.path()), bytes);
        try {
            Library::load(dir.path(), now);
            QFAIL("the file should have been refused");
        } catch (const LibraryError &e) {
            // The code is the same for every row; only the reason and the place in the message
            // differ.
            QCOMPARE(e.code(), LibraryError::Code::decodeFailed);
            QCOMPARE(e.message(), message);
        }
    }

    // Each row changes one place in the good library and says whether it may still load. Rows come
    // in pairs around a limit, so moving a limit by one step breaks one of them.
    void validation_data()
    {
        QTest::addColumn<QString>("path");  // where to change the good file
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("loads");
        const QString rider = "riders/0/";
        QTest::newRow("ftp 40") << rider + "ftp" << QJsonValue(40) << true;
        QTest::newRow("ftp 39") << rider + "ftp" << QJsonValue(39) << false;
        QTest::newRow("ftp 600") << rider + "ftp" << QJsonValue(600) << true;
        QTest::newRow("ftp 601") << rider + "ftp" << QJsonValue(601) << false;
        QTest::newRow("weight 25") << rider + "weight" << QJsonValue(25) << true;
        QTest::newRow("weight 24.9") << rider + "weight" << QJsonValue(24.9) << false;
        QTest::newRow("weight 250") << rider + "weight" << QJsonValue(250) << true;
        QTest::newRow("weight 250.1") << rider + "weight" << QJsonValue(250.1) << false;
        QTest::newRow("name 30") << rider + "name" << QJsonValue(QString(30, 'a')) << true;
        QTest::newRow("name 31") << rider + "name" << QJsonValue(QString(31, 'a')) << false;
        // 29 letters and 2 spaces are 31 characters: the length is taken before trimming, as it is
        // for the profile screen.
        QTest::newRow("name 29 + spaces") << rider + "name" << QJsonValue(" " + QString(29, 'a') + " ") << false;
        // A newline counts as blank too, so trimming must cover more than the space character.
        QTest::newRow("name blank") << rider + "name" << QJsonValue("  \n ") << false;
        // The whole profile object is replaced, so each row carries every field its source needs
        // and fails only through the one it is about.
        QTest::newRow("height 120") << rider + "bodyProfile" << QJsonValue(QJsonObject{{"height", 120}, {"source", "Height & weight"}}) << true;
        QTest::newRow("height 119") << rider + "bodyProfile" << QJsonValue(QJsonObject{{"height", 119}, {"source", "Height & weight"}}) << false;
        QTest::newRow("height 225") << rider + "bodyProfile" << QJsonValue(QJsonObject{{"height", 225}, {"source", "Height & weight"}}) << true;
        QTest::newRow("height 226") << rider + "bodyProfile" << QJsonValue(QJsonObject{{"height", 226}, {"source", "Height & weight"}}) << false;
        QTest::newRow("age 18") << rider + "bodyProfile" << QJsonValue(QJsonObject{{"height", 170}, {"source", "Estimate"}, {"age", 18}}) << true;
        QTest::newRow("age 84") << rider + "bodyProfile" << QJsonValue(QJsonObject{{"height", 170}, {"source", "Estimate"}, {"age", 84}}) << false;
        QTest::newRow("fat 75") << rider + "bodyProfile" << QJsonValue(QJsonObject{{"height", 170}, {"source", "Enter %"}, {"percent", 75}}) << true;
        QTest::newRow("fat 0.9") << rider + "bodyProfile" << QJsonValue(QJsonObject{{"height", 170}, {"source", "Enter %"}, {"percent", 0.9}}) << false;
        QTest::newRow("bike 4") << rider + "speedSettings" << QJsonValue(QJsonObject{{"position", "Hoods"}, {"surface", "paved"}, {"meter", "Trainer / hub"}, {"bikeKg", 4}}) << true;
        QTest::newRow("bike 60.5") << rider + "speedSettings" << QJsonValue(QJsonObject{{"position", "Hoods"}, {"surface", "paved"}, {"meter", "Trainer / hub"}, {"bikeKg", 60.5}}) << false;
        QTest::newRow("cda 0.12") << rider + "speedSettings" << QJsonValue(QJsonObject{{"position", "Hoods"}, {"surface", "paved"}, {"meter", "Trainer / hub"}, {"cda", 0.12}}) << true;
        QTest::newRow("cda 1.21") << rider + "speedSettings" << QJsonValue(QJsonObject{{"position", "Hoods"}, {"surface", "paved"}, {"meter", "Trainer / hub"}, {"cda", 1.21}}) << false;
        QTest::newRow("crr 0.08") << rider + "speedSettings" << QJsonValue(QJsonObject{{"position", "Hoods"}, {"surface", "paved"}, {"meter", "Trainer / hub"}, {"crr", 0.08}}) << true;
        QTest::newRow("crr 0.0009") << rider + "speedSettings" << QJsonValue(QJsonObject{{"position", "Hoods"}, {"surface", "paved"}, {"meter", "Trainer / hub"}, {"crr", 0.0009}}) << false;
        // At least one rider is required; code that falls back to the first rider depends on it.
        QTest::newRow("no riders") << "riders" << QJsonValue(QJsonArray()) << false;
        const QString block = "workouts/0/blocks/0/";
        QTest::newRow("block 4 s") << block + "seconds" << QJsonValue(4) << false;
        QTest::newRow("block 10800 s") << block + "seconds" << QJsonValue(10800) << true;
        QTest::newRow("block 10801 s") << block + "seconds" << QJsonValue(10801) << false;
        // The same percent field has two limits, depending on the kind of block: the fixture's
        // first block is relative and stops at 250, its second is absolute and stops at 800.
        QTest::newRow("relative 250") << block + "percent" << QJsonValue(250) << true;
        QTest::newRow("relative 251") << block + "percent" << QJsonValue(251) << false;
        QTest::newRow("absolute 800") << "workouts/0/blocks/1/percent" << QJsonValue(800) << true;
        QTest::newRow("absolute 801") << "workouts/0/blocks/1/percent" << QJsonValue(801) << false;
        QTest::newRow("block name 28") << block + "name" << QJsonValue(QString(28, 'b')) << true;
        QTest::newRow("block name 29") << block + "name" << QJsonValue(QString(29, 'b')) << false;
        QTest::newRow("workout name 40") << "workouts/0/name" << QJsonValue(QString(40, 'w')) << true;
        QTest::newRow("workout name 41") << "workouts/0/name" << QJsonValue(QString(41, 'w')) << false;
        QTest::newRow("no blocks") << "workouts/0/blocks" << QJsonValue(QJsonArray()) << false;
    }

    // Changes one value in the good fixture's JSON and loads the result. All rows keep the JSON
    // well formed and the types right, so a refusal must come from validation and carry
    // corruptFile, never decodeFailed.
    void validation()
    {
        QFETCH(QString, path);
        QFETCH(QJsonValue, value);
        QFETCH(bool, loads);
        QJsonObject root = QJsonDocument::fromJson(fixture("library-good.json")).object();
        // Set root[path] = value, path segments separated by "/".
        std::function<QJsonValue(QJsonValue, QStringList)> set = [&](QJsonValue node, QStringList parts) -> QJsonValue {
            // The end of the path: the new value takes the place of whatever stood here.
            if (parts.isEmpty())
                return value;
            const QString head = parts.takeFirst();
            if (node.isArray()) {
                QJsonArray a = node.toArray();
                // JSON containers are copied on reading, so each level changes its own copy and
                // returns it for the caller to store. For "riders/0/ftp" the rider goes back into
                // the array, and the array into the root. The index must exist already.
                a[head.toInt()] = set(a[head.toInt()], parts);
                return a;
            }
            QJsonObject o = node.toObject();
            // A key that is absent is added, which lets a row supply bodyProfile or speedSettings
            // whether or not the fixture's rider has one.
            o[head] = set(o[head], parts);
            return o;
        };
        root = set(root, path.split('/', Qt::SkipEmptyParts)).toObject();
        QTemporaryDir dir;
        put(Library::fileURL(dir.path()), QJsonDocument(root).toJson(QJsonDocument::Compact));
        try {
            Library::load(dir.path(), now);
            // Reached when the file loaded; a row that expected a refusal fails here, and one that
            // was refused against expectation fails in the handler with the reason.
            QVERIFY2(loads, "the library should have been refused");
        } catch (const LibraryError &e) {
            QVERIFY2(!loads, qPrintable(e.message()));
            QCOMPARE(e.code(), LibraryError::Code::corruptFile);
        }
    }

    // Every value of a 64-bit integer field loads exactly, the top of the range included (a
    // double would round the last 511 up to 2^63), and the encoded file says the same number.
    // Numbers beyond 64 bits or with a fraction refuse the file.
    void extremeIntegersLoadExactly_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<qint64>("expected");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("duration 2^63-1") << "duration" << QByteArray("9223372036854775807") << true << max;
        // 2^63-512 lies exactly halfway between two neighbouring doubles, 2^63-1024 and 2^63, so
        // no double can hold it.
        QTest::newRow("duration 2^63-512") << "duration" << QByteArray("9223372036854775296") << true << max - 511;
        // One below 2^63-1024, where doubles are too far apart to tell the two numbers apart.
        QTest::newRow("duration 2^63-1025") << "duration" << QByteArray("9223372036854774783") << true << max - 1024;
        QTest::newRow("duration -2^63") << "duration" << QByteArray("-9223372036854775808") << true << min;
        QTest::newRow("kilojoules 2^63-1") << "kilojoules" << QByteArray("9223372036854775807") << true << max;
        QTest::newRow("peak 2^63-2") << "peak" << QByteArray("9223372036854775806") << true << max - 1;
        QTest::newRow("average -2^63+1") << "average" << QByteArray("-9223372036854775807") << true << min + 1;
        QTest::newRow("ftp 2^63-1") << "ftp" << QByteArray("9223372036854775807") << true << max;
        QTest::newRow("trafficReports 2^63-1") << "trafficReports" << QByteArray("9223372036854775807") << true << max;
        // The written form does not matter as long as the value is whole: 1.8e3 is 1800.
        QTest::newRow("exponent form") << "duration" << QByteArray("1.8e3") << true << qint64(1800);
        // One more than the largest signed 64-bit number. It must be refused rather than wrapped
        // or clamped.
        QTest::newRow("2^63") << "duration" << QByteArray("9223372036854775808") << false << qint64(0);
        QTest::newRow("2^64-1") << "duration" << QByteArray("18446744073709551615") << false << qint64(0);
        QTest::newRow("1e19") << "duration" << QByteArray("1e19") << false << qint64(0);
        // Refused although the fraction is zero, while the same digits without ".0" load.
        QTest::newRow("2^63-1 with a fraction") << "duration" << QByteArray("9223372036854775807.0") << false << qint64(0);
        QTest::newRow("fraction") << "duration" << QByteArray("1800.5") << false << qint64(0);
    }
    void extremeIntegersLoadExactly()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, text);
        QFETCH(bool, loads);
        QFETCH(qint64, expected);
        // Write the number's text into the file as it stands, not through a double.
        QJsonObject root = QJsonDocument::fromJson(fixture("library-good.json")).object();
        QJsonArray history = root["history"].toArray();
        QJsonObject ride = history[0].toObject();
        // A number that is easy to find again in the encoded text, to be swapped for the row's own
        // digits.
        ride[key] = 123456789;
        history[0] = ride;
        root["history"] = history;
        QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Compact);
        // Compact output has no space after the colon, so this text matches as it stands.
        // Including the key matters, because other objects may use the same one with another
        // value.
        const QByteArray slot = '"' + key.toLatin1() + "\":123456789";
        // Exactly one match is needed: with none the row would test the unchanged file, and with
        // more the swap would alter other places as well.
        QCOMPARE(bytes.count(slot), 1);
        bytes.replace(slot, '"' + key.toLatin1() + "\":" + text);

        QTemporaryDir dir;
        put(Library::fileURL(dir.path()), bytes);
        try {
            const Library library = Library::load(dir.path(), now);
            QVERIFY2(loads, "the library should have been refused");
            const RideSummary &s = library.history[0];
            // Finds the field by its JSON key. Holding them all as optionals lets plain and
            // optional fields share one map and one comparison.
            const std::map<QString, std::optional<std::int64_t>> fields = {
                {"duration", s.duration}, {"average", s.average}, {"peak", s.peak},
                {"kilojoules", s.kilojoules}, {"ftp", s.ftp}, {"trafficReports", s.trafficReports}};
            QCOMPARE(fields.at(key), std::optional<std::int64_t>(expected));
            // Looks at the text and not just at the reloaded value, since a number could be
            // rounded on writing and rounded the same way on reading.
            QVERIFY(library.encode().contains('"' + key.toLatin1() + "\":" + QByteArray::number(expected)));
            QCOMPARE(Library::decode(library.encode()).history, library.history);
        } catch (const LibraryError &e) {
            QVERIFY2(!loads, qPrintable(e.message()));
            QCOMPARE(e.code(), LibraryError::Code::decodeFailed);
        }
    }

    // A workout may hold 100 blocks but not 101. The good case calls validate() bare, because it
    // reports by throwing and an exception would fail the test.
    void manyBlocksAreRefused()
    {
        QJsonObject root = QJsonDocument::fromJson(fixture("library-good.json")).object();
        QJsonArray workouts = root["workouts"].toArray();
        QJsonObject workout = workouts[0].toObject();
        const QJsonObject block = workout["blocks"].toArray()[0].toObject();
        QJsonArray blocks;
        for (int i = 0; i < 100; ++i)
            blocks.append(block);
        // The JSON objects here are copies, so a change has to be stored back at every level up to
        // the root, here and again for the 101st block.
        workout["blocks"] = blocks;
        workouts[0] = workout;
        root["workouts"] = workouts;
        QVERIFY(Library::decode(QJsonDocument(root).toJson()).workouts[0].blocks.size() == 100);
        Library::decode(QJsonDocument(root).toJson()).validate();
        blocks.append(block);
        workout["blocks"] = blocks;
        workouts[0] = workout;
        root["workouts"] = workouts;
        QVERIFY_THROWS_EXCEPTION(LibraryError, Library::decode(QJsonDocument(root).toJson()).validate());
    }

    // No ghosts means no key at all in the file, and on reading both an absent key and an explicit
    // null mean no ghosts.
    void ghostsKeyOnlyWhenPresent()
    {
        Library library = fixtureLibrary();
        library.ghosts.reset();
        QVERIFY(!library.encode().contains("ghosts"));
        QVERIFY(!Library::decode(library.encode()).ghosts);
        QJsonObject root = QJsonDocument::fromJson(library.encode()).object();
        root["ghosts"] = QJsonValue::Null;
        QVERIFY(!Library::decode(QJsonDocument(root).toJson()).ghosts);
    }

    // JSON has no way to write infinity, so saving must fail while encoding, before the file is
    // opened for replacement.
    void nonFiniteNumbersAreNotWritten()
    {
        QTemporaryDir dir;
        Library library = fixtureLibrary();
        library.save(dir.path());
        const QByteArray before = contents(Library::fileURL(dir.path()));
        library.history[0].distance = qInf();
        try {
            library.save(dir.path());
            QFAIL("a non-finite distance must not be written");
        } catch (const LibraryError &e) {
            QCOMPARE(e.code(), LibraryError::Code::encodeFailed);
        }
        // The good library saved first must still be there, byte for byte.
        QCOMPARE(contents(Library::fileURL(dir.path())), before);
    }

    // Loading works out the analytics a ride lacks, from its sample log. Three rides show the
    // conditions: one with a full log is filled in, one whose log is a sample short and one with
    // no log are left alone, and neither stops the load.
    void backfill()
    {
        QTemporaryDir dir;
        Library library = fixtureLibrary();
        library.history.clear();
        // 1000 s at 10 m/s is 10,000 m, two and a half times the 4000 m loop: two full laps of 400
        // s, with the unfinished third not counted.
        const QList<RidePoint> samples = test::steadySamples(1000, 10);  // 2 laps of dunes
        RideSummary complete = dunesRide(samples, now - 7200);
        RideSummary shortLog = dunesRide(samples, now - 3600);
        Library::writeSamples(complete.id, samples, dir.path());
        // One sample fewer than the ride has. Such a log does not belong to the whole ride, so no
        // figures may be drawn from it.
        Library::writeSamples(shortLog.id, samples.mid(0, 999), dir.path());
        RideSummary noLog = dunesRide(samples, now - 1800);
        library.history = {noLog, shortLog, complete};
        // Removes the fixture's ghosts, so the dunes ghost found after loading can only come from
        // the backfill.
        library.ghosts.reset();
        library.save(dir.path());

        const Library loaded = Library::load(dir.path(), now);
        QVERIFY(!loaded.history[0].analytics);
        QVERIFY(!loaded.history[1].analytics);
        QVERIFY(loaded.history[2].analytics);
        QCOMPARE(loaded.history[2].analytics->laps, 2);
        QCOMPARE(loaded.history[2].analytics->best5s, std::optional<std::int64_t>(200));
        QVERIFY(loaded.history[2].analytics->bestLap);
        QCOMPARE(*loaded.history[2].analytics->bestLap, 400.0);
        QVERIFY(loaded.ghosts && loaded.ghosts->contains(jsonout::uuidText(riderId) + "/dunes"));
        // The backfill stays in memory until the next save.
        QVERIFY(!Library::decode(contents(Library::fileURL(dir.path()))).history[2].analytics);
    }

    // Something that is not a library or a sample log of a size a rider makes stands in the
    // file's place. The load returns at once (each load runs in a child whose memory is limited,
    // so a read without end fails there quickly): the library is unreadable and stays as it was;
    // a sample log leaves its ride without analytics and the library loads.
    void filesThatAreNotReadWhole_data()
    {
        QTest::addColumn<bool>("log");   // the sample log stands there, else the library
        QTest::addColumn<QString>("thing");
        for (const bool log : {false, true})
            for (const char *thing : {"a link to /dev/zero", "a pipe", "a file past the cap", "a folder"})
                QTest::newRow(qPrintable(QString(log ? "sample log: " : "library: ") + thing)) << log << QString(thing);
    }
    // Puts one of four odd things in place of the library or of the log, with the other file of
    // the pair in good order, and loads. What the load reports is compared with the row, and
    // afterwards the odd thing itself must be unchanged.
    void filesThatAreNotReadWhole()
    {
        QFETCH(bool, log);
        QFETCH(QString, thing);
        QTemporaryDir dir;
        // A library whose one ride still lacks its analytics, and that ride's sample log: what a
        // pipe in either place would give a reader that waits for it, and what a file past the cap
        // holds before its padding (spaces after the JSON, empty lines after the log: both would
        // load).
        Library library = fixtureLibrary();
        const QList<RidePoint> samples = test::steadySamples(1000, 10);
        const RideSummary ride = dunesRide(samples, now - 7200);
        library.history = {ride};
        library.ghosts.reset();
        const QByteArray libraryBytes = library.encode();
        const QByteArray logBytes = Library::samplesText(samples);
        const QString libraryPath = Library::fileURL(dir.path());
        const QString logPath = Library::samplesURL(ride.id, dir.path());
        put(log ? libraryPath : logPath, log ? libraryBytes : logBytes);
        const QString path = log ? logPath : libraryPath;
        const QByteArray bytes = log ? logBytes : libraryBytes;

        // Held in an optional because only the pipe rows need it, and because the feeding has to
        // end before the pipe is removed below.
        std::optional<test::FifoFeed> fifo;
        if (thing == "a link to /dev/zero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else if (thing == "a pipe") {
            // The pipe offers valid contents, so a reader that waited for them would load normally
            // and be caught by the comparison.
            fifo.emplace(path, bytes);
            QVERIFY(fifo->made());
        } else if (thing == "a file past the cap") {
            const qint64 cap = log ? libraryfiles::maxSampleLogBytes : libraryfiles::maxLibraryBytes;
            // Pads to exactly one byte over the cap. The padding is harmless to the parser, so
            // size is the only reason left to refuse the file.
            put(path, bytes + QByteArray(cap + 1 - bytes.size(), log ? '\n' : ' '));
        } else {
            QVERIFY(QDir().mkdir(path));
        }
        // Describes the thing without opening it, since reading the pipe or the link could go on
        // without end. The link is tested first because the other questions look at what it points
        // to.
        const auto describe = [&] {
            const QFileInfo info(path);
            return info.isSymLink() ? "link to " + info.symLinkTarget()
                   : info.isDir()   ? QString("folder")
                   : info.isFile()  ? QString("file of %1 bytes, changed %2").arg(info.size()).arg(info.lastModified().toString(Qt::ISODateWithMs))
                                    : QString("something else");
        };
        const QString before = describe();
        const QByteArray libraryBefore = log ? contents(libraryPath) : QByteArray();

        // Allows 1 GiB, well above the cap of 64 MiB. The result comes back as bytes, so the
        // outcome is turned into text inside and compared outside.
        const QByteArray said = test::underMemoryLimit(qint64(1) << 30, [&]() -> QByteArray {
            try {
                const Library loaded = Library::load(dir.path(), now);
                return loaded.history.size() == 1 && !loaded.history[0].analytics ? "loaded without analytics"
                                                                                    : "loaded with analytics";
            } catch (const LibraryError &e) {
                return "refused: " + QByteArray::number(int(e.code())) + " " + e.message().toUtf8();
            }
        });
        if (log) {
            QCOMPARE(said, QByteArray("loaded without analytics"));
        } else {
            // The link and the pipe share one reason, as neither leads to a regular file; the
            // folder keeps the system's own wording.
            const QString reason = thing == "a file past the cap" ? "Larger than 64 MiB"
                                   : thing == "a folder"          ? "Is a directory"
                                                                  : "Not a regular file";
            QCOMPARE(said, "refused: " + QByteArray::number(int(LibraryError::Code::readFailed)) + " "
                               + LibraryError::readFailed(path, reason).message().toUtf8());
        }
        QCOMPARE(describe(), before);
        // The same library with the whole sample log gives the ride its analytics.
        if (log) {
            // The library had no analytics to save for this ride, and loading must not have
            // rewritten it.
            QCOMPARE(contents(libraryPath), libraryBefore);
            fifo.reset();
            // remove() takes away a file, a link or a pipe, but not a folder, which needs the
            // second call.
            QVERIFY(QFile::remove(path) || QDir(path).removeRecursively());
            put(path, bytes);
            // Shows that the ride and the log were good, so the analytics were absent above only
            // because of what stood in the log's place.
            QVERIFY(Library::load(dir.path(), now).history[0].analytics);
        }
    }

    // Shows the order of saveRide() through what is left behind. When all goes well the newest
    // ride is first, in memory and on disk, with its log and FIT file. When the library cannot be
    // written, the ride is undone in memory.
    void saveRideOrderAndRollback()
    {
        QTemporaryDir dir;
        const ActivityFiles files = filesIn(dir.path());
        Library library = fixtureLibrary();
        const QList<RidePoint> samples = test::steadySamples(900, 10);
        const RideSummary first = dunesRide(samples, now - 7200);
        const RideSummary second = dunesRide(samples, now - 3600);
        library.saveRide(first, samples, nullptr, dir.path(), files, now);
        library.saveRide(second, samples, nullptr, dir.path(), files, now);
        QCOMPARE(library.history[0].id, second.id);
        QCOMPARE(library.history[1].id, first.id);
        const Library onDisk = Library::load(dir.path(), now);
        // The fixture's own ride and the two just saved.
        QCOMPARE(onDisk.history.size(), 3);
        QCOMPARE(onDisk.history[0].id, second.id);
        QVERIFY(QFileInfo::exists(Library::samplesURL(second.id, dir.path())));
        QVERIFY(QFileInfo::exists(files.path(second.id, RideExportKind::virtualRide)));

        // The library file cannot be replaced: the ride is taken back out, its log stays.
        QTemporaryDir broken;
        Library other = fixtureLibrary();
        // A folder cannot be replaced by a file, so writing the library fails while the log beside
        // it can still be written.
        QVERIFY(QDir().mkpath(Library::fileURL(broken.path())));  // a folder where the file goes
        const auto ghostsBefore = other.ghosts;
        const RideSummary third = dunesRide(samples, now - 600);
        QVERIFY_THROWS_EXCEPTION(LibraryError, other.saveRide(third, samples, nullptr, broken.path(), filesIn(broken.path()), now));
        QCOMPARE(other.history.size(), 1);
        // The ride could have left a ghost, so the rollback has to cover the ghosts as well as the
        // history.
        QCOMPARE(other.ghosts, ghostsBefore);
        // The log is written before the library and kept on failure, so the recorded ride is not
        // lost; the FIT file comes after the library and was never begun.
        QVERIFY(QFileInfo::exists(Library::samplesURL(third.id, broken.path())));
        QVERIFY(!QFileInfo::exists(filesIn(broken.path()).path(third.id, RideExportKind::virtualRide)));
    }

    // A file that cannot be written whole (a full disk; here a file size limit of 2 KiB) is
    // reported and the old file stays byte for byte: the library, a ride's sample log and its FIT
    // file, each small (below the 16 KiB a buffered device holds back until it is closed) and large.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size"); // history entries of the library, seconds of the ride
        QTest::addColumn<int>("minBytes");
        QTest::addColumn<int>("maxBytes");
        // Both sizes exceed the 2048 bytes allowed. A small file may hit the limit only when the
        // buffer is flushed at the end, a large one while it is being written, and both must be
        // reported.
        for (const QString file : {"library", "samples", "fit"}) {
            const bool library = file == "library";
            QTest::addRow("%s, small", qPrintable(file)) << file << (library ? 20 : 150) << 2048 << 16384;
            QTest::addRow("%s, large", qPrintable(file)) << file << (library ? 300 : 3000) << 16384 << 10000000;
        }
    }
    // Runs the same write twice over an old file: first under the limit, where it must fail and
    // change nothing, then freely, where it must succeed.
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        QFETCH(int, minBytes);
        QFETCH(int, maxBytes);
        QTemporaryDir dir;
        const ActivityFiles files = filesIn(dir.path());
        Library library = fixtureLibrary();
        const QList<RidePoint> samples = test::steadySamples(file == "library" ? 60 : size, 10);
        const RideSummary ride = dunesRide(samples);
        // Runs for the library rows only. Entries are a second apart, so no two share a date.
        for (int i = 0; file == "library" && i < size; ++i)
            library.history.append(test::summaryFor(samples, riderId, now - 86400 - i));
        const QString path = file == "library" ? Library::fileURL(dir.path())
                             : file == "samples" ? Library::samplesURL(ride.id, dir.path())
                                                 : files.path(ride.id, RideExportKind::virtualRide);
        // One function for both runs, so the second proves that the limit alone made the first
        // fail.
        const auto write = [&] {
            if (file == "library")
                library.save(dir.path());
            else if (file == "samples")
                Library::writeSamples(ride.id, samples, dir.path());
            else
                files.write(ride, samples, nullptr, RideExportKind::virtualRide);
        };
        const QByteArray old = "the old file, a little over one hundred bytes long, which no write below may change or cut short";
        put(path, old);

        const QByteArray said = test::underFileSizeLimit(2048, [&]() -> QByteArray {
            try {
                write();
                return "written";
            } catch (const LibraryError &e) {
                return e.message().toUtf8();
            }
        });
        // "File too large" is the system's text for a write past the limit, so the message must
        // name the path and pass the system's reason on.
        QCOMPARE(said, LibraryError::writeFailed(path, "File too large").message().toUtf8());
        QCOMPARE(contents(path), old);
        // Hidden files are counted too: a failed write must also remove its own temporary file,
        // leaving just the old one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // Without the limit the same write succeeds; its size is the one the row is about.
        write();
        // Guards the row itself: should the format shrink or grow, the small case might no longer
        // stay within the buffer, or the large one no longer exceed it.
        QVERIFY(contents(path).size() > minBytes);
        QVERIFY(contents(path).size() < maxBytes);
    }

    // Writes that a kill stopped leave their temporary files beside the library: the library's, a
    // ride's sample log's and its FIT file's. No load or save touches them, one that fails
    // neither; the start's sweep removes exactly them, and every other file beside them, whatever
    // its name or kind, stays byte for byte.
    void onlyTheLeftoversOfKilledWritesGo()
    {
        QTemporaryDir dir;
        Library library = fixtureLibrary();
        library.save(dir.path());
        const QList<RidePoint> samples = test::steadySamples(60, 8);
        const RideSummary ride = dunesRide(samples);
        const QString id = jsonout::uuidText(ride.id);
        // Wraps a write into a function that runs it and has it killed after 64 bytes. The write
        // is captured by value, because the wrapper is called after this parameter is gone.
        const auto killed = [](const std::function<void()> &write) {
            return [write] { return test::killedAtFileSizeLimit(64, write); };
        };
        // Each killed write is paired with the file name it was meant for, so its leftover can be
        // asked for by that name later.
        const test::BesideFiles beside(
            dir.path(),
            {{QStringLiteral("library.json"), killed([&] { library.save(dir.path()); })},
             {id + QStringLiteral(".csv"), killed([&] { Library::writeSamples(ride.id, samples, dir.path()); })},
             {id + QStringLiteral(".fit"),
              killed([&] { filesIn(dir.path()).write(ride, samples, nullptr, RideExportKind::virtualRide); })}});
        QVERIFY2(beside.failure().isEmpty(), qPrintable(beside.failure()));
        const QString leftover = QDir(dir.path()).filePath(beside.leftover());
        const QByteArray cut = contents(leftover);
        // The leftover holds the first 64 bytes of the library's encoding, which shows that the
        // kill struck part way through the write.
        QCOMPARE(cut, library.encode().left(64));

        QCOMPARE(Library::load(dir.path(), now), library);
        // A changed FTP makes the next saves differ from what is on disk, so the last comparison
        // can tell that the new library was really written.
        library.riders[0].ftp += 1;
        const QByteArray said = test::underFileSizeLimit(64, [&]() -> QByteArray {
            try {
                library.save(dir.path());
                return "written";
            } catch (const LibraryError &e) {
                return e.message().toUtf8();
            }
        });
        // The failing save has to clear away its own temporary file without taking the older
        // leftover with it.
        QVERIFY(said != "written");
        library.save(dir.path());
        QCOMPARE(contents(leftover), cut);
        const QStringList leftovers{beside.leftover(), beside.leftover(id + ".csv"), beside.leftover(id + ".fit")};
        QStringList kept;
        for (const QString &name : leftovers)
            kept << name + " (a write killed part way) was kept";
        // wrong() lists each file that is not as it should be after a sweep. Before the sweep that
        // must be the three leftovers and nothing else.
        QCOMPARE(beside.wrong(), kept);

        // Meant for the start, when no write is under way: it cannot leave a temporary file alone
        // for being in use.
        Library::removeUnfinishedWrites(dir.path());
        const QStringList wrong = beside.wrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
        QCOMPARE(Library::load(dir.path(), now), library);
    }

    // A library file that is a link is written where the link points: a killed save leaves its
    // temporary file there, and the sweep of the library folder removes it there, and nothing
    // else of that folder.
    void aLinkedLibrarysLeftoverGoesBesideItsFile()
    {
        QTemporaryDir dir;
        const QDir root(dir.path());
        QVERIFY(root.mkpath("library") && root.mkpath("Sync"));
        const QString folder = root.filePath("library");
        const QString file = root.filePath("Sync/library.json");
        Library library = fixtureLibrary();
        library.save(root.filePath("Sync"));
        // The library folder holds just a link; the file it leads to is in Sync.
        QVERIFY(QFile::link(file, Library::fileURL(folder)));
        // Watches Sync, not the library folder, because the temporary file has to be beside the
        // real file for it to be replaced in one step.
        const test::BesideFiles beside(root.filePath("Sync"), [&] {
            return test::killedAtFileSizeLimit(64, [&] { library.save(folder); });
        });
        QVERIFY2(beside.failure().isEmpty(), qPrintable(beside.failure()));
        QCOMPARE(beside.wrong(), QStringList{beside.leftover() + " (a write killed part way) was kept"});

        // Given the library folder, so the sweep has to follow the link by itself to find the
        // leftover.
        Library::removeUnfinishedWrites(folder);
        const QStringList wrong = beside.wrong();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(", ")));
        // The link must still be a link with the same target, not a file put in its place.
        QCOMPARE(QFileInfo(Library::fileURL(folder)).symLinkTarget(), file);
        QCOMPARE(Library::load(folder, now), library);
    }

    // The FIT file comes last, so its failure is reported but undoes nothing: the ride stays in
    // memory and on disk. A failing library write, by contrast, takes the ride back out.
    void fitFailureKeepsTheRide()
    {
        QTemporaryDir dir;
        Library library = fixtureLibrary();
        const QList<RidePoint> samples = test::steadySamples(60, 10);
        RideSummary ride = dunesRide(samples);
        ride.routeID = "0123456789abcdef0123456789abcdef";  // its route is gone
        try {
            library.saveRide(ride, samples, nullptr, dir.path(), filesIn(dir.path()), now);
            QFAIL("the FIT file should have failed");
        } catch (const LibraryError &e) {
            QCOMPARE(e.message(), librarytext::missingTrack);
        }
        QCOMPARE(library.history[0].id, ride.id);
        QCOMPARE(Library::load(dir.path(), now).history[0].id, ride.id);
    }

    // A stored ghost gives way only to a strictly faster lap. At 9.7 m/s a lap of 4000 m takes
    // about 412.4 s; ghosts with that time, 0.1 s less and 0.1 s more are tried in turn.
    void ghostReplacement()
    {
        const QList<RidePoint> samples = test::steadySamples(1000, 9.7);
        const RideSummary ride = dunesRide(samples);
        const auto fresh = LapGhost::fromRide(samples, RideWorld(RideWorld::Kind::dunes), 0);
        QVERIFY(fresh);
        const double lap = fresh->lapTime();
        const QString key = Library::ghostKey(riderId, RideWorld(RideWorld::Kind::dunes));
        // Makes the simplest ghost with a given lap time: one mark at the start and one at 4000 m.
        // validated() has to accept it, as the result is used without a check.
        auto storedWith = [&](double lapTime) {
            std::vector<LapGhost::Mark> marks = {{0, 0, 90, 0}, {lapTime, 4000, 90, 0}};
            return *LapGhost::validated(marks);
        };
        for (double stored : {lap, lap - 0.1, lap + 0.1}) {
            Library library = fixtureLibrary();
            library.ghosts->insert(key, storedWith(stored));
            library.recordRide(ride, samples, now);
            // Only the slower ghost is replaced. With equal times the stored one stays, so
            // repeating a lap does not rewrite it.
            const bool replaced = stored > lap;
            QCOMPARE(library.ghosts->value(key) == *fresh, replaced);
        }
    }

    void ridesThatLeaveNoGhost_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("workout") << "workout";
        QTest::newRow("assisted") << "assisted";
        QTest::newRow("demo") << "demo";
        QTest::newRow("route") << "route";
        QTest::newRow("future") << "future";
        QTest::newRow("no lap") << "no lap";
    }

    // Starts from a ride that would leave a ghost and spoils one condition per row, so each
    // condition is shown to be enough by itself.
    void ridesThatLeaveNoGhost()
    {
        QFETCH(QString, what);
        QList<RidePoint> samples = test::steadySamples(1000, 10);
        RideSummary ride = dunesRide(samples);
        if (what == "workout")
            ride.mode = "ERG workout";
        else if (what == "assisted")
            ride.assisted = true;
        else if (what == "demo")
            ride.input = "Demo";
        else if (what == "route")
            ride.routeID = "0123456789abcdef0123456789abcdef";
        else if (what == "future")
            ride.date = now + 10;
        else if (what == "no lap")
            samples = test::steadySamples(300, 10);
        // The ride is recorded twice, into a library with ghosts and into one without. The first
        // shows that nothing is replaced; the second rules out that an existing faster ghost was
        // the reason, and that an empty set is created.
        Library library = fixtureLibrary();
        const auto before = library.ghosts;
        library.recordRide(ride, samples, now);
        QCOMPARE(library.ghosts, before);
        Library empty = fixtureLibrary();
        empty.ghosts.reset();
        empty.recordRide(ride, samples, now);
        QVERIFY(!empty.ghosts);
    }

    // A ghost is found by rider and world. The key is the rider's id alone for vuraz and has the
    // world added for dunes, and a ghost found under a key is still checked against the length of
    // the world.
    void ghostLookup()
    {
        Library library = fixtureLibrary();
        const QString text = jsonout::uuidText(riderId);
        QCOMPARE(Library::ghostKey(riderId, RideWorld(RideWorld::Kind::vuraz)), text);
        QCOMPARE(Library::ghostKey(riderId, RideWorld(RideWorld::Kind::dunes)), text + "/dunes");
        QVERIFY(library.ghost(RideWorld(RideWorld::Kind::dunes)));
        QVERIFY(!library.ghost(RideWorld(RideWorld::Kind::fjord)));
        // A dunes-length ghost under the vuraz key does not fit vuraz.
        library.ghosts->insert(text, library.ghosts->value(text + "/dunes"));
        QVERIFY(!library.ghost(RideWorld(RideWorld::Kind::vuraz)));
        // Another active rider sees none of them.
        Rider other = library.riders[0];
        // A copy of the rider under a new id, so nothing but the id can explain why the ghosts are
        // no longer found.
        other.id = QUuid::createUuid();
        library.riders.append(other);
        library.active = other.id;
        QVERIFY(!library.ghost(RideWorld(RideWorld::Kind::dunes)));
        // An active id that names no rider falls back to the first rider.
        library.active = QUuid::createUuid();
        QVERIFY(library.ghost(RideWorld(RideWorld::Kind::dunes)));
        // isActive() compares with the stored id and knows no fallback: the first rider supplies
        // the ghost here, yet does not count as active.
        QVERIFY(library.isActive(library.active));
        QVERIFY(!library.isActive(riderId));
    }
};

// No display is needed, as the tests work on files and values alone.
QTEST_GUILESS_MAIN(TestLibraryStore)
#include "tst_library_store.moc"
