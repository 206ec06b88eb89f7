/*
 * Checks the way from a GPX file to a RealTrack and on into the store: which URLs and files are
 * accepted, how name, ids, heights and elevation note come about, and that a saved route reads
 * back unchanged. loadGPXTrack is tested with URLs, realTrackFromGPX directly with bytes and a
 * name. Where heights are fetched from a service, a fake local server takes its place. The tests
 * share one temporary folder, so a file name used by two of them would be overwritten.
 */
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrackError.h"
#include "reallife/RealTrackStore.h"

#include "FakeElevationServer.h"
#include "GpxText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "support/FifoFeed.h"
#include "support/TestPython.h"

using namespace pm;
using namespace gpxtext;

namespace {

// -1 for success, the RealTrackError otherwise, 100 for a file error.
int loadError(const QUrl &url)
{
    // The false turns height fetching off, so these checks depend on the file alone. Exceptions of
    // other types pass through and fail the test.
    try {
        loadGPXTrack(url, false);
    } catch (const RealTrackException &e) {
        return int(e.error());
    } catch (const TrackFileException &) {
        return 100;
    }
    return -1;
}

// 101 fixes 10 m apart make 100 gaps and so 1000 m. None of them has a height, which makes the
// service tests ask for the whole route.
const QByteArray kilometre = doc("<trk><name>x</name><trkseg>" + northwards(53.5, 10, 101, 10) + "</trkseg></trk>");

} // namespace

class TestGPXLoading : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fileChecks_data();
    void fileChecks();
    void sizeChecks();
    void sampleRoute();
    void workedExample();
    void heightsFromService();
    void serviceDownKeepsFileHeights();
    void longestSectionNote();
    void idsAgreeWithIndependentReader();
    void importedRouteIsStored();
    void cancelledBeforeStart();

private:
    QTemporaryDir m_dir;
    // Writes a file into the shared folder, replacing one of the same name, and returns its URL.
    // The QFile closes when the function returns, so the bytes are on disk before a caller loads
    // them.
    QUrl write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        // The QVERIFY macro returns without a value and cannot be used in a function that returns
        // a QUrl, hence the hard stop.
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
        return QUrl::fromLocalFile(path);
    }
};

void TestGPXLoading::initTestCase()
{
    // If this fails, Qt Test skips the remaining tests, which would have nowhere to write.
    QVERIFY(m_dir.isValid());
}

void TestGPXLoading::fileChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("error");
    // Case does not matter in the extension, but it has to be the last one: c.gpx.bak is refused,
    // and so is a file named just gpx, without a dot.
    QTest::newRow("gpx") << QStringLiteral("a.gpx") << -1;
    QTest::newRow("GPX") << QStringLiteral("Evening loop.GPX") << -1;
    QTest::newRow("Gpx") << QStringLiteral("b.Gpx") << -1;
    QTest::newRow(".gpx.bak") << QStringLiteral("c.gpx.bak") << int(RealTrackError::format);
    QTest::newRow(".xml") << QStringLiteral("d.xml") << int(RealTrackError::format);
    QTest::newRow("no extension") << QStringLiteral("gpx") << int(RealTrackError::format);
}

void TestGPXLoading::fileChecks()
{
    QFETCH(QString, name);
    QFETCH(int, error);
    // The files get the same valid bytes in every row, so the name alone decides the result.
    QCOMPARE(loadError(write(name, kilometre)), error);
    // The track inside the file is called x, yet the route takes the file name without its
    // extension.
    if (error == -1 && name.startsWith(u"Evening"))
        QCOMPARE(loadGPXTrack(QUrl::fromLocalFile(m_dir.filePath(name)), false)->name(), QStringLiteral("Evening loop"));
}

void TestGPXLoading::sizeChecks()
{
    // A web address is refused without any network access.
    QCOMPARE(loadError(QUrl(QStringLiteral("https://example.invalid/route.gpx"))), int(RealTrackError::format));
    // The qrc scheme alone is not enough to be let in: this path is refused like a web address,
    // while the sample route in sampleRoute loads.
    QCOMPARE(loadError(QUrl(QStringLiteral("qrc:/elsewhere/route.gpx"))), int(RealTrackError::format));
    // A folder named like a GPX file.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.gpx")));
    // The name passes the extension check, so the refusal comes from the later check of what kind
    // of file it is and reports limits, not format.
    QCOMPARE(loadError(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("folder.gpx")))), int(RealTrackError::limits));
    // A pipe named like one is refused at once (fed a whole track, a reader that waited for it
    // would load it), and so is a link to a device that reads without end.
    {
        // The inner block ends the feed before the next check starts.
        const pm::test::FifoFeed pipe(m_dir.filePath(QStringLiteral("pipe.gpx")), kilometre);
        QVERIFY(pipe.made());
        QCOMPARE(loadError(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("pipe.gpx")))), int(RealTrackError::limits));
    }
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), m_dir.filePath(QStringLiteral("zero.gpx"))));
    QCOMPARE(loadError(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("zero.gpx")))), int(RealTrackError::limits));
    // Missing file: the file system's error.
    QCOMPARE(loadError(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.gpx")))), 100);
    // 32 MiB exactly passes; one byte more is refused.
    QByteArray exact = kilometre;
    // 33554432 is 32 × 1024 × 1024. White space after the root element is legal XML, so the padded
    // file still parses and only its size is put to the test.
    exact.append(QByteArray(33554432 - exact.size(), ' '));
    QCOMPARE(loadError(write(QStringLiteral("exact.gpx"), exact)), -1);
    exact.append(' ');
    QCOMPARE(loadError(write(QStringLiteral("over.gpx"), exact)), int(RealTrackError::limits));
}

void TestGPXLoading::sampleRoute()
{
    // The sample is addressed by a qrc URL, yet it gets a display name of its own below instead of
    // the plain file name.
    const QUrl url = resourceURL(QStringLiteral("Hamburg.gpx"));
    QCOMPARE(url.scheme(), QStringLiteral("qrc"));
    // The sample ships inside the program, whatever the current directory holds.
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    auto track = loadGPXTrack(url, true); // heights are all in the file: nothing is asked
    // Goes back before the first check that follows, since a failing check returns and would leave
    // later tests in the temporary folder.
    QDir::setCurrent(before);
    QCOMPARE(track->name(), QString::fromUtf8("Hamburg \u00b7 Au\u00dfenalster"));
    QCOMPARE(track->elevationNote(), QStringLiteral("GPX elevation"));
    QVERIFY(track->length() > 4000 && track->length() < 8000);
    // The same bytes under another name are just a file called Hamburg.
    QFile resource(QStringLiteral(":/pedalmoor/reallife/Hamburg.gpx"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    auto copy = loadGPXTrack(write(QStringLiteral("Hamburg.gpx"), resource.readAll()), false);
    QCOMPARE(copy->name(), QStringLiteral("Hamburg"));
    // The id depends on the fixes and not on the name or place of the file, so both copies of the
    // route count as the same one.
    QCOMPARE(copy->id(), track->id());
}

void TestGPXLoading::workedExample()
{
    // Fix A at 47°, 8°, 400 m and fix B at 47.001°, 8° without height.
    const QByteArray bytes = doc("<trk><trkseg><trkpt lat=\"47.0\" lon=\"8.0\"><ele>400</ele></trkpt>"
                                 "<trkpt lat=\"47.001\" lon=\"8.0\"/></trkseg></trk>");
    auto track = realTrackFromGPX(bytes, QStringLiteral("Example"), false);
    // The ids are written out here, so a change in how they are computed shows up even where
    // idsAgreeWithIndependentReader is skipped. Routes are saved and found by id, so such a change
    // would also cut off routes already stored.
    QCOMPARE(track->id(), QStringLiteral("8215361676e877d66caefe7d8015a0c0"));
    QCOMPARE(track->reverseID(), QStringLiteral("86724b3a427ffc1901799edd501d1879"));
    // A single height cannot give a slope, so it holds for the whole course: lowest and highest
    // are both 400 m and the ascent is 0.
    QCOMPARE(track->elevationNote(), QString::fromUtf8("One elevation fix \u00b7 Flat course"));
    QCOMPARE(track->minElevation(), 400.0);
    QCOMPARE(track->maxElevation(), 400.0);
    QCOMPARE(track->ascent(), 0);
    // 0.001° of latitude on the 6371008.8 m sphere.
    QVERIFY(qAbs(track->length() - 0.001 * M_PI / 180 * 6371008.8) < 1e-6);
    // 111.195 / 4 is 27.8, rounded up to 28 intervals of about 3.97 m. The spacing therefore stays
    // at or below 4 m, and 28 intervals have 29 ends.
    QCOMPARE(int(track->samples().size()), 29); // ceil(111.195 / 4) + 1
    auto back = track->reversed();
    // Reversing a route makes its reverse id the id, so the way back is recognised as the route
    // that was announced.
    QCOMPARE(back->id(), QStringLiteral("86724b3a427ffc1901799edd501d1879"));
}

void TestGPXLoading::heightsFromService()
{
    int points = 0;
    FakeElevationServer server([&](const FakeElevationServer::Request &request, int) {
        const QByteArray query = request.target.mid(request.target.indexOf('?') + 1);
        const int n = FakeElevationServer::countIn(query, "latitude");
        // Adds up over all requests, so the check for 13 below would also notice positions that
        // were asked for twice.
        points += n;
        return FakeElevationServer::ok(FakeElevationServer::heights(n, 250).replace(QByteArray("251"), "250"));
    });
    TrackImportOptions options;
    options.elevation.origin = server.origin();
    // 1 km without heights: q = 12 intervals, 13 positions, one request.
    auto track = realTrackFromGPX(kilometre, QStringLiteral("k"), true, options);
    QCOMPARE(server.requests().size(), 1);
    // 12 intervals over 1000 m are about 83 m each. The service is asked at these positions and
    // not at the 101 fixes of the file.
    QCOMPARE(points, 13);
    QCOMPARE(track->elevationNote(), QString::fromUtf8("Open-Meteo \u00b7 Copernicus GLO-90"));
    QVERIFY(track->minElevation() >= 250 && track->maxElevation() > 250);
    // The same file without fetching: flat at 0 m, same ids.
    auto flat = realTrackFromGPX(kilometre, QStringLiteral("k"), false, options);
    // Fetched heights do not enter the id. The file gives the same ids whether or not the service
    // was asked, although the two routes differ in height.
    QCOMPARE(flat->id(), track->id());
    QCOMPARE(flat->maxElevation(), 0.0);
    QCOMPARE(flat->elevationNote(), QString::fromUtf8("No elevation \u00b7 Flat course"));
}

void TestGPXLoading::serviceDownKeepsFileHeights()
{
    FakeElevationServer server([](const auto &, int) { return FakeElevationServer::status(503); });
    TrackImportOptions options;
    options.elevation.origin = server.origin();
    // The first fix has 30 m and the one at 1000 m has 40 m. The 99 fixes between them, at 10 m to
    // 990 m, have no height, so there are gaps that make the loader turn to the service.
    const QByteArray bytes = doc("<trk><trkseg>" + trkpt(53.5, 10, "30") + northwards(53.5 + metresNorth(10), 10, 99, 10)
                                 + trkpt(53.5 + metresNorth(1000), 10, "40") + "</trkseg></trk>");
    auto track = realTrackFromGPX(bytes, QStringLiteral("k"), true, options);
    // A 503 makes fetchElevations throw, but the import must not fail with it. The loader fills
    // the gaps from the heights in the file and says so in the note.
    QCOMPARE(track->elevationNote(), QString::fromUtf8("GPX elevation \u00b7 Gaps interpolated \u00b7 DEM unavailable"));
    QVERIFY(qAbs(track->minElevation() - 30) < 1e-9);
    QVERIFY(qAbs(track->maxElevation() - 40) < 1e-9);
    // The filled heights climb from 30 m to 40 m without dips, so the ascent is just the
    // difference of 10 m.
    QCOMPARE(track->ascent(), 10);
}

void TestGPXLoading::longestSectionNote()
{
    // The first track has 5 fixes and is 40 m long, the second has 50 fixes and is 490 m long.
    // They lie about 11 km apart, and joining them would add that gap to the route.
    const QByteArray bytes = doc("<trk><trkseg>" + northwards(53.5, 10, 5, 10) + "</trkseg></trk><trk><trkseg>"
                                 + northwards(53.6, 10, 50, 10) + "</trkseg></trk>");
    auto track = realTrackFromGPX(bytes, QStringLiteral("k"), false);
    QCOMPARE(track->elevationNote(), QString::fromUtf8("No elevation \u00b7 Flat course \u00b7 Longest continuous section"));
    // 50 fixes have 49 gaps of 10 m. The result is the second track alone, with nothing of the
    // first.
    QVERIFY(qAbs(track->length() - 490) < 0.01);
}

void TestGPXLoading::idsAgreeWithIndependentReader()
{
    // Python reads the same file with its own XML parser and computes the ids by the published rule.
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty())
        QSKIP("gpsbabel is not installed");
    QByteArray csv = "lat,lon,alt\n";
    // Leaves the altitude empty wherever i % 7 is 3, which is 9 of the 60 points, so the ids also
    // cover fixes without a height.
    for (int i = 0; i < 60; ++i)
        csv += QByteArray::number(53.55 + i * 0.0003, 'f', 7) + ',' + QByteArray::number(9.99 + i * 0.00021, 'f', 7) + ','
            + (i % 7 == 3 ? QByteArray() : QByteArray::number(10 + 0.37 * i, 'f', 3)) + '\n';
    write(QStringLiteral("ids.csv"), csv);
    QProcess babel;
    babel.setWorkingDirectory(m_dir.path());
    // The filter turns the waypoints read from the CSV into a track and deletes the waypoints. The
    // file names are relative and resolve in the working directory set above.
    babel.start(gpsbabel, {"-i", "unicsv", "-f", "ids.csv", "-x", "transform,trk=wpt,del", "-o", "gpx", "-F", "ids.gpx"});
    QVERIFY(babel.waitForFinished(pm::test::waitLimitMs));
    QCOMPARE(babel.exitCode(), 0);
    // A fix is packed as three little-endian 32-bit integers: latitude and longitude times 10^7
    // and the height in millimetres, with -2147483648 for no height. Latitude 47, longitude 8 and
    // 400 m give 470000000, 80000000 and 400000. The id is the first 32 hex digits of the SHA-256
    // over the fixes in order, the reverse id the same over the fixes in reverse order. The
    // function r rounds halves away from zero, because Python's own round goes to the even number.
    const QString script = QStringLiteral(
        "import sys, struct, hashlib, math, xml.etree.ElementTree as ET\n"
        "def r(x):\n"
        "    return int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)\n"
        "fixes = []\n"
        "for e in ET.parse(sys.argv[1]).getroot().iter():\n"
        "    if e.tag.endswith('}trkpt'):\n"
        "        ele = [c for c in e if c.tag.endswith('}ele')]\n"
        "        h = r(float(ele[0].text) * 1000) if ele else -2147483648\n"
        "        fixes.append(struct.pack('<iii', r(float(e.get('lat')) * 1e7), r(float(e.get('lon')) * 1e7), h))\n"
        "print(hashlib.sha256(b''.join(fixes)).hexdigest()[:32], hashlib.sha256(b''.join(reversed(fixes))).hexdigest()[:32])\n");
    QProcess python;
    python.start(testPython(), {QStringLiteral("-c"), script, m_dir.filePath(QStringLiteral("ids.gpx"))});
    QVERIFY(python.waitForFinished(pm::test::waitLimitMs));
    const QList<QByteArray> ids = python.readAllStandardOutput().trimmed().split(' ');
    // A script that failed prints no ids, and splitting empty output gives one empty entry. This
    // check stops the test before ids[1] is read.
    QCOMPARE(ids.size(), 2);
    auto track = loadGPXTrack(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("ids.gpx"))), false);
    QCOMPARE(track->id(), QString::fromLatin1(ids[0]));
    QCOMPARE(track->reverseID(), QString::fromLatin1(ids[1]));
}

void TestGPXLoading::importedRouteIsStored()
{
    auto track = loadGPXTrack(resourceURL(QStringLiteral("Hamburg.gpx")), false);
    RealTrackStore store(m_dir.filePath(QStringLiteral("Tracks")));
    store.save(*track);
    // The way back is saved as a route of its own under the reverse id, so the list holds two
    // entries and neither replaces the other.
    store.save(*track->reversed());
    const auto all = store.list();
    QCOMPARE(int(all.size()), 2);
    auto back = store.load(track->id());
    // Guards the uses of back below, which would dereference a null result.
    QVERIFY(back);
    // Samples are compared without a tolerance of the test's own, so a store format that rounds
    // the numbers would fail here.
    QCOMPARE(back->samples(), track->samples());
    QCOMPARE(back->ascent(), track->ascent());
    QCOMPARE(store.load(track->reverseID())->name(), QString::fromUtf8("Hamburg \u00b7 Au\u00dfenalster \u00b7 Reverse"));
}

void TestGPXLoading::cancelledBeforeStart()
{
    TrackImportOptions options;
    options.cancel.cancel();
    // The bytes are valid and no heights are asked for, so the loader itself has to look at the
    // cancel and not leave that to the elevation client.
    QVERIFY_THROWS_EXCEPTION(TrackCancelledException, realTrackFromGPX(kilometre, QStringLiteral("k"), false, options));
}

QTEST_GUILESS_MAIN(TestGPXLoading)
#include "tst_gpxloading.moc"
