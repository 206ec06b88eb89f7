/*
 * Checks that GPXReader turns GPX bytes into the expected track, or refuses them with the expected
 * RealTrackError. The byte arrays are mostly built in memory: small helpers wrap points in a GPX
 * document, pad it to an exact size or place a piece across a 64 KiB boundary, and the data tables
 * pair each document with the result it must give. errorOf() reduces a read to one int, so a table
 * can list accepted and refused input side by side, with -1 for accepted. Tests that need more
 * than the error read the bytes again and look at the points. One test takes its files from the
 * gpsbabel program and is skipped where that is not installed; another calls XmlScanner directly.
 */
#include "reallife/GPXReader.h"
#include "reallife/RealTrackError.h"
#include "reallife/XmlScanner.h"

#include "GpxText.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

using namespace pm;
using namespace gpxtext;

namespace {

// Reads the bytes and returns the error as an int, or -1 when the read succeeds. This relies on no
// RealTrackError enumerator having the value -1. An exception of an unrelated type is not caught
// here and leaves the function, so it cannot pass for one of the expected results.
int errorOf(const QByteArray &bytes)
{
    try {
        GPXReader::read(bytes);
    } catch (const RealTrackException &e) {
        return int(e.error());
    }
    return -1;
}

// Five points 10 m apart, 40 m in all: enough to be accepted unchanged. Many refusal rows damage a
// copy of it in one place, so the damage alone explains the error.
const QByteArray validTrack = doc("<trk><trkseg>" + northwards(47, 8, 5, 10) + "</trkseg></trk>");

QByteArray nested(int depth)
{
    // gpx counts as one; wrap extensions inside.
    QByteArray open, close;
    // Starts at 1 because gpx is already the first level: nested(48) adds 47 extensions elements,
    // which makes 48 levels. The short name x keeps the building simple, and the two replacements
    // below turn it into the real element name; "</x>" does not contain "<x>", so they do not
    // disturb each other.
    for (int i = 1; i < depth; ++i) {
        open += "<x>";
        close.prepend("</x>");
    }
    return doc("<trk><trkseg>" + northwards(47, 8, 5, 10) + "</trkseg></trk>" + open + close)
        .replace("<x>", "<extensions>")
        .replace("</x>", "</extensions>");
}

// Puts `count` extra attributes, named a0, a1 and so on, on the first trkpt. The names must
// differ, because a repeated attribute is a format fault and would hide the limit under test.
// Since lat and lon count too, 126 extras reach 128.
QByteArray withAttributes(int count)
{
    QByteArray attributes;
    for (int i = 0; i < count; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"1\"";
    return doc("<trk><trkseg><trkpt lat=\"47\" lon=\"8\"" + attributes + "/>"
               + northwards(47.001, 8, 4, 10) + "</trkseg></trk>");
}

// Reading buffers commonly end at multiples of 64 KiB: a piece across such a boundary must read
// as it does anywhere else.
constexpr qsizetype chunkBytes = 65536;

// A track of 41 points 10 m apart northwards from 47° N 8° E, in which `piece` stands among the
// points so that the 64 KiB boundary number `chunk` lies `into` bytes into it (white space before
// the piece fills the file up to it); the piece's trkpt, when it has one, is the 21st point.
QByteArray straddling(const QByteArray &piece, qsizetype into, int chunk = 1)
{
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                            "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>"
        + northwards(47, 8, 20, 10);
    // Offset at which the piece starts. With into = 6 and chunk = 1 it is 65530, so bytes 0 to 5
    // of the piece lie before the boundary and byte 6 is the first one after it. The head must be
    // shorter than this offset, or there is no room for the padding and the piece lands elsewhere.
    const qsizetype start = chunk * chunkBytes - into;
    // The line feeds fall between two points inside trkseg, where white space means nothing. The
    // points before the piece lie at 0 to 190 m and those after it at 210 to 400 m, which leaves
    // 200 m free for middlePoint(). A piece without a trkpt therefore gives 40 points, and one
    // with it 41.
    return head + QByteArray(start - head.size(), '\n') + piece + northwards(47 + metresNorth(210), 8, 20, 10)
        + "</trkseg></trk></gpx>\n";
}

// The 21st point of straddling(), with its height written as `ele`.
QByteArray middlePoint(const QByteArray &ele)
{
    // Ten decimals keep the printed latitude close enough to the computed one for the comparison
    // in chunkBoundaries().
    return "<trkpt lat=\"" + QByteArray::number(47 + metresNorth(200), 'f', 10) + "\" lon=\"8\"><ele>" + ele
        + "</ele></trkpt>";
}

// A document whose root element ends exactly at 64 KiB, followed by `after`.
QByteArray rootEndingAtChunk(const QByteArray &after)
{
    // Cutting at the end tag also drops whatever followed it, so `after` stands directly behind
    // the new root end.
    QByteArray bytes = validTrack.left(validTrack.lastIndexOf("</gpx>"));
    // The 6 is the length of "</gpx>": padding plus end tag bring the size to exactly 65536 bytes,
    // and `after` begins at the first byte of the next chunk.
    bytes += QByteArray(chunkBytes - bytes.size() - 6, ' ') + "</gpx>";
    return bytes + after;
}

} // namespace

// Qt Test runs the private slots in the order they are declared here and calls a slot named X_data
// before X to fill its table. A new test has to be declared in this section to run, and its data
// function must keep the exact name with the _data ending.
class TestGPXReader : public QObject {
    Q_OBJECT

private slots:
    void refused_data();
    void refused();
    void sizeLimit();
    void pointLimit();
    void elevations();
    void nearPointsMerge();
    void segments_data();
    void segments();
    void trackVersusRoute_data();
    void trackVersusRoute();
    void namespaces();
    void numbersInCLocale();
    void gpsbabelFiles();
    void cancelled();
    void chunkBoundaries_data();
    void chunkBoundaries();
    void hostileXml_data();
    void hostileXml();
    void invalidText();
};

void TestGPXReader::refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    const int format = int(RealTrackError::format);
    const int limits = int(RealTrackError::limits);
    const int coordinates = int(RealTrackError::coordinates);
    const int missing = int(RealTrackError::missing);
    // The undamaged track comes first as a control: if it were refused, the format rows below that
    // derive from it would prove nothing.
    QTest::newRow("valid") << validTrack << -1;
    QTest::newRow("empty") << QByteArray() << format;
    QTest::newRow("zero byte") << QByteArray(validTrack).insert(50, '\0') << format;
    // The byte C3 opens a two-byte sequence, but 28 is an ordinary '(' and no continuation byte.
    QTest::newRow("invalid UTF-8") << QByteArray(validTrack).insert(60, "\xc3\x28") << format;
    // The explicit length of 14 is needed because the text contains zero bytes; without it the
    // array would end after the first '<'.
    QTest::newRow("UTF-16") << QByteArray("\xff\xfe<\0g\0p\0x\0/\0>\0", 14) << format;
    QTest::newRow("doctype") << QByteArray(validTrack).insert(39, "<!DOCTYPE gpx>") << format;
    // An entity declaration is refused even inside a comment, where XML itself would give it no
    // meaning. The check looks at the bytes and not at the markup around them.
    QTest::newRow("entity in a comment") << QByteArray(validTrack).append("<!-- <!ENTITY x \"y\"> -->") << format;
    QTest::newRow("billion laughs") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                                                  "<!ENTITY lol2 \"&lol;&lol;\">]><gpx>&lol2;</gpx>")
                                   << format;
    QTest::newRow("undeclared entity") << doc("<trk><name>&foo;</name><trkseg>" + northwards(47, 8, 5, 10) + "</trkseg></trk>") << format;
    QTest::newRow("not gpx") << QByteArray("<?xml version=\"1.0\"?><kml><trk/></kml>") << format;
    QTest::newRow("html") << QByteArray("<html><body>hello</body></html>") << format;
    QTest::newRow("plain text") << QByteArray("lat,lon\n47,8\n") << format;
    QTest::newRow("broken XML") << QByteArray(validTrack).replace("</trkseg>", "") << format;
    QTest::newRow("truncated") << validTrack.left(validTrack.size() - 10) << format;
    QTest::newRow("two roots") << QByteArray(validTrack + "<gpx/>") << format;
    QTest::newRow("no points") << doc("<metadata><name>x</name></metadata>") << missing;
    QTest::newRow("waypoints only") << doc("<wpt lat=\"47\" lon=\"8\"/><wpt lat=\"47.1\" lon=\"8\"/>") << missing;
    // A single point makes no track, so it counts as missing data, the same as no point at all.
    QTest::newRow("one point") << doc("<trk><trkseg>" + trkpt(47, 8) + "</trkseg></trk>") << missing;
    // The coordinate rows reach the same error by different ways. 1e308 is a finite double far
    // outside the range, 1e999 is too large for a double, and strtod reads "nan" as a value for
    // which every range comparison is false. A range check written as "refuse if below or above"
    // would let that last one through.
    QTest::newRow("huge latitude") << doc("<trk><trkseg><trkpt lat=\"1e308\" lon=\"8\"/></trkseg></trk>") << coordinates;
    QTest::newRow("overflowing latitude") << doc("<trk><trkseg><trkpt lat=\"1e999\" lon=\"8\"/></trkseg></trk>") << coordinates;
    QTest::newRow("longitude 180.0001") << doc("<trk><trkseg><trkpt lat=\"1\" lon=\"180.0001\"/></trkseg></trk>") << coordinates;
    QTest::newRow("nan") << doc("<trk><trkseg><trkpt lat=\"nan\" lon=\"8\"/></trkseg></trk>") << coordinates;
    QTest::newRow("leading space") << doc("<trk><trkseg><trkpt lat=\" 47\" lon=\"8\"/></trkseg></trk>") << coordinates;
    QTest::newRow("trailing text") << doc("<trk><trkseg><trkpt lat=\"47N\" lon=\"8\"/></trkseg></trk>") << coordinates;
    QTest::newRow("decimal comma") << doc("<trk><trkseg><trkpt lat=\"47,5\" lon=\"8\"/></trkseg></trk>") << coordinates;
    QTest::newRow("no lon") << doc("<trk><trkseg><trkpt lat=\"47\"/></trkseg></trk>") << coordinates;
    // The limit of 80 bytes applies to the text as it stands in the element, before white space is
    // trimmed: 81 digits are refused as a format fault, while 80 spaces are within the limit and
    // the file is accepted.
    QTest::newRow("ele over 80 bytes") << doc("<trk><trkseg>" + trkpt(47, 8, QByteArray(81, '1').constData()) + northwards(47.001, 8, 3, 10) + "</trkseg></trk>") << format;
    QTest::newRow("ele of 80 bytes") << doc("<trk><trkseg>" + trkpt(47, 8, QByteArray(80, ' ').constData()) + northwards(47.001, 8, 3, 10) + "</trkseg></trk>") << -1;
    QTest::newRow("48 levels") << nested(48) << -1;
    QTest::newRow("49 levels") << nested(49) << limits;
    QTest::newRow("128 attributes") << withAttributes(126) << -1; // lat and lon make 128
    QTest::newRow("129 attributes") << withAttributes(127) << limits;
}

void TestGPXReader::refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    QCOMPARE(errorOf(bytes), error);
}

void TestGPXReader::sizeLimit()
{
    QByteArray exact = validTrack;
    // Line feeds after the root element are legal XML, so the file grows to the limit without
    // changing its content. The next comparison spells out the limit as a number, 32 * 1024 *
    // 1024, so that a change of maxBytes is noticed here. One byte more must then give a limits
    // error.
    exact.append(QByteArray(GPXReader::maxBytes - exact.size(), '\n'));
    QCOMPARE(exact.size(), 33554432);
    QCOMPARE(errorOf(exact), -1);
    exact.append(' ');
    QCOMPARE(errorOf(exact), int(RealTrackError::limits));
}

void TestGPXReader::pointLimit()
{
    QByteArray body;
    // Each point takes 31 bytes as written below, so 40 per point leaves room and the loop does
    // not reallocate.
    body.reserve(250001 * 40);
    // A step of 1e-5 degrees of latitude is about 1.1 m. It has to stay well above the distance at
    // which the reader merges neighbours (0.1 m steps merge in nearPointsMerge()), or fewer than
    // 250000 points would come back. Five decimals print each step exactly.
    for (int i = 0; i < 250000; ++i)
        body += "<trkpt lat=\"" + QByteArray::number(47 + i * 1e-5, 'f', 5) + "\" lon=\"8\"/>";
    const QByteArray exact = doc("<trk><trkseg>" + body + "</trkseg></trk>");
    QCOMPARE(int(GPXReader::read(exact).points.size()), 250000);
    const QByteArray over = doc("<trk><trkseg>" + body + "<trkpt lat=\"48\" lon=\"8\"/></trkseg></trk>");
    QCOMPARE(errorOf(over), int(RealTrackError::limits));
}

void TestGPXReader::elevations()
{
    // A height that cannot be used costs the point its height and not the file its validity: 9500
    // is out of range and "high" is no number, yet both points remain. White space around the
    // number is allowed here, unlike in lat and lon, and CDATA content reads like plain text.
    const QByteArray bytes = doc("<trk><trkseg>" + trkpt(47, 8, " 123.4\n ") + trkpt(47.001, 8, "9500")
                                 + trkpt(47.002, 8, "high") + trkpt(47.003, 8, "<![CDATA[ 42 ]]>")
                                 + "<trkpt lat=\"47.004\" lon=\"8\"><ele>1</ele><ele>2</ele></trkpt>"
                                 + "<trkpt lat=\"47.005\" lon=\"8\"><ele>-500</ele></trkpt>"
                                 + "<trkpt lat=\"47.006\" lon=\"8\"><ele>0x10</ele></trkpt>"
                                 + "</trkseg></trk>");
    const auto points = GPXReader::read(bytes).points;
    QCOMPARE(int(points.size()), 7);
    QCOMPARE(points[0].height, std::optional<double>(123.4));
    QCOMPARE(points[1].height, std::nullopt);
    QCOMPARE(points[2].height, std::nullopt);
    QCOMPARE(points[3].height, std::optional<double>(42));
    QCOMPARE(points[4].height, std::optional<double>(2)); // a later valid ele replaces
    QCOMPARE(points[5].height, std::optional<double>(-500));
    QCOMPARE(points[6].height, std::optional<double>(16)); // strtod reads hexadecimal
}

void TestGPXReader::nearPointsMerge()
{
    // The first three points lie at 0, 0.1 and 0.2 m and collapse into one; with the three points
    // from 47.001 on, six points in the file become four. The merged point keeps the position of
    // the first and takes the height 77 from the third, so a height is not lost with the point
    // that carried it.
    const double d = metresNorth(0.1);
    const QByteArray bytes = doc("<trk><trkseg>" + trkpt(47, 8) + trkpt(47 + d, 8) + trkpt(47 + 2 * d, 8, "77")
                                 + northwards(47.001, 8, 3, 10) + "</trkseg></trk>");
    const auto points = GPXReader::read(bytes).points;
    QCOMPARE(int(points.size()), 4);
    QCOMPARE(points[0].latitude, 47.0);
    QCOMPARE(points[0].height, std::optional<double>(77));
}

void TestGPXReader::segments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("longest");
    const double gap10 = metresNorth(10), gap20 = metresNorth(20);
    const QByteArray first = northwards(47, 8, 5, 10); // 40 m, ends at 47 + 4 * 10 m
    const double end = 47 + metresNorth(40);
    // The second segment starts 10 m after the end of the first, near enough to join: 5 + 8 = 13
    // points and nothing left out. At 20 m in the next row the two stay apart, and the 70 m
    // section with 8 points wins over the 40 m one. `longest` is true in the rows where the result
    // is one section out of several.
    QTest::newRow("segments 10 m apart") << doc("<trk><trkseg>" + first + "</trkseg><trkseg>" + northwards(end + gap10, 8, 8, 10) + "</trkseg></trk>") << 13 << false;
    QTest::newRow("segments 20 m apart") << doc("<trk><trkseg>" + first + "</trkseg><trkseg>" + northwards(end + gap20, 8, 8, 10) + "</trkseg></trk>") << 8 << true;
    // Two trk elements stay separate even with no gap between them, since the second starts
    // exactly where the first ends. The distance rule applies to the segments of one trk.
    QTest::newRow("two trk touching") << doc("<trk><trkseg>" + first + "</trkseg></trk><trk><trkseg>" + northwards(end, 8, 8, 10) + "</trkseg></trk>") << 8 << true;
    QTest::newRow("equal sections keep the first") << doc("<trk><trkseg>" + first + "</trkseg></trk><trk><trkseg>" + northwards(48, 8, 5, 10) + "</trkseg></trk>") << 5 << true;
    const QByteArray hundred = northwards(47, 8, 100, 10);
    const double last = 47 + metresNorth(990);
    // A jump of 6 km splits a track even inside one trkseg, leaving 100 points over 990 m against
    // 5 points over 40 m. In a route the same jump is kept, because route points may lie far
    // apart, and all 105 points come back.
    QTest::newRow("6 km jump in a track") << doc("<trk><trkseg>" + hundred + northwards(last + metresNorth(6000), 8, 5, 10) + "</trkseg></trk>") << 100 << true;
    QTest::newRow("6 km jump in a route") << doc("<rte>" + routeNorthwards(47, 8, 100, 10) + routeNorthwards(last + metresNorth(6000), 8, 5, 10) + "</rte>") << 105 << false;
}

void TestGPXReader::segments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, count);
    QFETCH(bool, longest);
    const auto result = GPXReader::read(bytes);
    QCOMPARE(int(result.points.size()), count);
    QCOMPARE(result.longest, longest);
}

void TestGPXReader::trackVersusRoute_data()
{
    QTest::addColumn<int>("trackMetres");
    QTest::addColumn<bool>("trackChosen");
    // The route in this test is 1000 m long, so length alone would always favour it. A track of 25
    // m is taken all the same, while one of 15 m is too short to count and the route is used.
    QTest::newRow("15 m track") << 15 << false;
    QTest::newRow("25 m track") << 25 << true;
}

void TestGPXReader::trackVersusRoute()
{
    QFETCH(int, trackMetres);
    QFETCH(bool, trackChosen);
    const QByteArray bytes = doc("<rte>" + routeNorthwards(46, 8, 101, 10) + "</rte><trk><trkseg>"
                                 + northwards(47, 8, 2, trackMetres) + "</trkseg></trk>");
    const auto result = GPXReader::read(bytes);
    // The point count tells which one was read: the track has 2 points and the route 101.
    QCOMPARE(int(result.points.size()), trackChosen ? 2 : 101);
}

void TestGPXReader::namespaces()
{
    // A prefixed root in any namespace; children in the root's namespace count.
    const QByteArray prefixed = "<g:gpx xmlns:g=\"urn:other\"><g:trk><g:trkseg>"
                                "<g:trkpt lat=\"47\" lon=\"8\"/><g:trkpt lat=\"47.001\" lon=\"8\"/>"
                                "</g:trkseg></g:trk></g:gpx>";
    QCOMPARE(int(GPXReader::read(prefixed).points.size()), 2);
    // No namespace at all.
    const QByteArray plain = "<gpx><trk><trkseg><trkpt lat=\"47\" lon=\"8\"/><trkpt lat=\"47.001\" lon=\"8\"/></trkseg></trk></gpx>";
    QCOMPARE(int(GPXReader::read(plain).points.size()), 2);
    // A trkpt of a foreign namespace inside a trkseg adds no point; nor do its children.
    const QByteArray foreign = doc("<trk><trkseg xmlns:f=\"urn:f\">" + trkpt(47, 8) + trkpt(47.001, 8)
                                   + "<f:trkpt lat=\"48\" lon=\"8\"/><trkpt xmlns=\"urn:f\" lat=\"49\" lon=\"8\"/>"
                                     "<extensions><trkpt lat=\"50\" lon=\"8\"/></extensions></trkseg></trk>");
    // Beyond the two foreign points, the trkpt at 50° has the right namespace but sits in
    // extensions instead of directly in trkseg, so it must not count either. Checking the last
    // latitude shows that the two points left are the proper ones.
    const auto points = GPXReader::read(foreign).points;
    QCOMPARE(int(points.size()), 2);
    QCOMPARE(points.back().latitude, 47.001);
}

void TestGPXReader::numbersInCLocale()
{
    // The whole text has to be the number: a decimal comma, an empty string and white space on
    // either side give no value. Hexadecimal with a binary exponent is accepted, so "0x1p3" is 1 *
    // 2^3 = 8.
    QCOMPARE(parseCNumber("47.5"), std::optional<double>(47.5));
    QCOMPARE(parseCNumber("+8"), std::optional<double>(8));
    QCOMPARE(parseCNumber("1e2"), std::optional<double>(100));
    QCOMPARE(parseCNumber("0x1p3"), std::optional<double>(8));
    QCOMPARE(parseCNumber("47,5"), std::nullopt);
    QCOMPARE(parseCNumber(""), std::nullopt);
    QCOMPARE(parseCNumber("\t1"), std::nullopt);
    QCOMPARE(parseCNumber("1 "), std::nullopt);
    // The process locale never changes how numbers read.
    const char *german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!german)
        german = std::setlocale(LC_ALL, "de_DE");
    // Where neither German locale is installed these checks are passed over. With one of them
    // active, a conversion that follows the process locale would stop at the point in "47.5" and
    // accept "47,5", so both comparisons would fail.
    if (german) {
        QCOMPARE(parseCNumber("47.5"), std::optional<double>(47.5));
        QCOMPARE(parseCNumber("47,5"), std::nullopt);
    }
    // The locale belongs to the whole process, so it is set to "C" here before the remaining tests
    // run.
    std::setlocale(LC_ALL, "C");
}

// GPX written by gpsbabel from CSV: segments, routes, waypoints, no elevation, GPX 1.0.
void TestGPXReader::gpsbabelFiles()
{
    const QString gpsbabel = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    if (gpsbabel.isEmpty())
        QSKIP("gpsbabel is not installed");
    QTemporaryDir dir;
    // QVERIFY leaves the function it stands in with a plain return, here the lambda and not the
    // test, which is why write and babel return nothing. The QFile closes at the end of the
    // lambda, so the content is on disk before gpsbabel reads it.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const auto babel = [&](const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(gpsbabel, args);
        QVERIFY(p.waitForFinished(pm::test::waitLimitMs));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    };
    // Returns a value and so cannot use QVERIFY. A file that does not open gives an empty array,
    // which the reader refuses with a format error.
    const auto read = [&](const QString &name) {
        QFile f(dir.filePath(name));
        (void)f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    // Part one: 3 points with heights, 222 m; an hour later part two, 5 points without heights,
    // starting 135 m away.
    write(QStringLiteral("a.csv"), "lat,lon,alt,utc_d,utc_t\n47.0000,8.0000,400,2024/01/01,10:00:00\n"
                                   "47.0010,8.0000,401,2024/01/01,10:00:10\n47.0020,8.0000,402,2024/01/01,10:00:20\n");
    write(QStringLiteral("b.csv"), "lat,lon,utc_d,utc_t\n47.0030,8.0010,2024/01/01,11:00:00\n"
                                   "47.0040,8.0010,2024/01/01,11:00:10\n47.0050,8.0010,2024/01/01,11:00:20\n"
                                   "47.0060,8.0010,2024/01/01,11:00:30\n47.0070,8.0010,2024/01/01,11:00:40\n");
    // The transform filter makes tracks of the waypoints and drops the waypoints. The split at 30
    // minutes then cuts at the hour between the two parts, so tracks.gpx holds two trk elements;
    // the next command turns them into two segments of one track.
    babel({"-i", "unicsv", "-f", "a.csv", "-f", "b.csv", "-x", "transform,trk=wpt,del", "-x", "track,split=30m",
           "-o", "gpx,gpxver=1.1", "-F", "tracks.gpx"});
    babel({"-i", "gpx", "-f", "tracks.gpx", "-x", "track,trk2seg", "-o", "gpx,gpxver=1.1", "-F", "segments.gpx"});
    babel({"-i", "unicsv", "-f", "b.csv", "-x", "transform,rte=wpt,del", "-o", "gpx,gpxver=1.1", "-F", "route.gpx"});
    babel({"-i", "unicsv", "-f", "a.csv", "-o", "gpx,gpxver=1.1", "-F", "waypoints.gpx"});
    babel({"-i", "unicsv", "-f", "a.csv", "-x", "transform,trk=wpt,del", "-o", "gpx,gpxver=1.0", "-F", "old.gpx"});

    // Makes sure gpsbabel really wrote two segments. With a single one the checks below would not
    // be about choosing a section.
    QVERIFY(read(QStringLiteral("segments.gpx")).contains("</trkseg>\n    <trkseg>"));
    const auto segments = GPXReader::read(read(QStringLiteral("segments.gpx")));
    // Part two runs from 47.003° to 47.007°, about 445 m against 222 m for part one, and the 135 m
    // between them is too far to join. The first latitude and the absent height confirm that part
    // two was taken.
    QCOMPARE(int(segments.points.size()), 5); // the longer section
    QVERIFY(segments.longest);
    QCOMPARE(segments.points.front().latitude, 47.003);
    QCOMPARE(segments.points.front().height, std::nullopt);
    const auto tracks = GPXReader::read(read(QStringLiteral("tracks.gpx")));
    QCOMPARE(int(tracks.points.size()), 5);
    QVERIFY(tracks.longest);
    const auto route = GPXReader::read(read(QStringLiteral("route.gpx")));
    QCOMPARE(int(route.points.size()), 5);
    QVERIFY(!route.longest);
    QCOMPARE(errorOf(read(QStringLiteral("waypoints.gpx"))), int(RealTrackError::missing));
    const auto old = GPXReader::read(read(QStringLiteral("old.gpx")));
    // GPX 1.0 uses another namespace address than 1.1; this confirms that the file tested is
    // really the older kind.
    QVERIFY(read(QStringLiteral("old.gpx")).contains("GPX/1/0"));
    QCOMPARE(int(old.points.size()), 3);
    QCOMPARE(old.points[2].height, std::optional<double>(402));
}

void TestGPXReader::cancelled()
{
    ImportCancel cancel;
    cancel.cancel();
    // The track itself is valid, so the cancel request made beforehand is the one thing that can
    // stop this read.
    QVERIFY_THROWS_EXCEPTION(TrackCancelledException, GPXReader::read(validTrack, cancel));
}

// Whatever crosses a 64 KiB boundary reads as it does elsewhere, and the checks of the whole
// file's bytes still come first.
void TestGPXReader::chunkBoundaries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("points");
    QTest::addColumn<double>("height"); // of the 21st point; NaN: none
    const int format = int(RealTrackError::format);
    const double none = std::nan("");
    const auto everySplit = [&](const QByteArray &name, const QByteArray &piece, int error, int points, double height,
                                int stride = 1) {
        // Runs from 1 to size - 1, so the boundary falls inside the piece each time and never at
        // its edge. The 11-byte comment holding a two-byte character, for example, gives ten rows,
        // two of whose boundaries touch the character from outside and one of which cuts it. A
        // larger stride thins out the rows of long pieces.
        for (qsizetype into = 1; into < piece.size(); into += stride)
            QTest::addRow("%s, %lld bytes in", name.constData(), qlonglong(into)) << straddling(piece, into) << error << points << height;
    };
    for (const char *character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        const QByteArray bytes = QByteArray::number(qstrlen(character)) + "-byte character";
        everySplit(bytes + " in a comment", "<!-- " + QByteArray(character) + " -->", -1, 40, none);
        everySplit(bytes + " in an attribute", "<extensions note=\"" + QByteArray(character) + "\"/>", -1, 40, none);
    }
    everySplit("track point", middlePoint("123.4"), -1, 41, 123.4);
    everySplit("height in CDATA", middlePoint("<![CDATA[ 42 ]]>"), -1, 41, 42);
    everySplit("height around a comment", middlePoint("4<!-- x -->2"), -1, 41, 42);
    // 77 spaces and 3 digits make exactly 80 bytes and are accepted; 78 spaces make 81 and are
    // refused. The count must therefore carry on across the boundary instead of starting anew in
    // the next chunk.
    everySplit("height of 80 bytes", middlePoint(QByteArray(77, ' ') + "123"), -1, 41, 123, 7);
    everySplit("height over 80 bytes", middlePoint(QByteArray(78, ' ') + "123"), format, 0, none, 7);
    everySplit("\"]]>\" in text", "<extensions>a]]>b</extensions>", format, 0, none);
    everySplit("entity declaration", "<!-- <!ENTITY x \"y\"> -->", format, 0, none);
    everySplit("document type", "<!DOCTYPE gpx>", format, 0, none);

    // The whole file's bytes are checked before any point is read.
    const QByteArray badPoint = "<trkpt lat=\"north\" lon=\"8\"/>";
    const auto badPointThen = [&](const QByteArray &bytes) {
        // With into = 0 the bad point starts exactly at offset 65536. The extra bytes go right
        // before the only root end tag, so they come later in the file than the point.
        return straddling(badPoint, 0).replace("</gpx>", bytes + "</gpx>");
    };
    QTest::newRow("invalid UTF-8 in the third chunk") << straddling("<!-- \xC3\x28 -->", 0, 2) << format << 0 << none;
    QTest::newRow("invalid UTF-8 after a bad point") << badPointThen("<!-- \xC3\x28 -->") << format << 0 << none;
    QTest::newRow("zero byte after a bad point") << badPointThen(QByteArray("\0", 1)) << format << 0 << none;
    QTest::newRow("entity after a bad point") << badPointThen("<!-- <!ENTITY -->") << format << 0 << none;
    QTest::newRow("bad point in the second chunk") << straddling(badPoint, 0) << int(RealTrackError::coordinates) << 0 << none;
    // "<!-- " is 5 bytes, so with into = 6 the lead byte E2 is the last byte of the first chunk.
    // The '(' in the next chunk then stands where the third byte of the sequence should be.
    QTest::newRow("lead byte ends a chunk") << straddling("<!-- \xE2\x82( -->", 6) << format << 0 << none;
    QTest::newRow("cut sequence at the end") << QByteArray(straddling({}, 0) + "\xF0\x9F\x98") << format << 0 << none;

    // A root element that ends with a chunk: what follows is still read.
    QTest::newRow("root ends a chunk") << rootEndingAtChunk("\n") << -1 << 5 << none;
    QTest::newRow("root ends a chunk, comment after") << rootEndingAtChunk("\n<!-- end --> <?pi x?>\n") << -1 << 5 << none;
    QTest::newRow("root ends a chunk, second root") << rootEndingAtChunk("\n<gpx/>\n") << format << 0 << none;
    QTest::newRow("root ends a chunk, text after") << rootEndingAtChunk("x") << format << 0 << none;
    QTest::newRow("root ends a chunk, open comment after") << rootEndingAtChunk("<!-- end") << format << 0 << none;
    // The root ends at 65536 and three chunks of spaces follow, so the "x" is the first byte of
    // the fifth chunk. Reading may not stop at a chunk that holds nothing but white space.
    QTest::newRow("root ends a chunk, text chunks later")
        << rootEndingAtChunk(QByteArray(3 * chunkBytes, ' ') + "x") << format << 0 << none;
}

void TestGPXReader::chunkBoundaries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    QFETCH(int, points);
    QFETCH(double, height);
    QCOMPARE(errorOf(bytes), error);
    if (error != -1)
        return;
    const auto read = GPXReader::read(bytes).points;
    QCOMPARE(int(read.size()), points);
    // The rows with 41 points are those whose piece is a track point, and each of them gives a
    // real height. The other accepted rows carry NaN, which would not compare equal to anything.
    // Index 20 is the 21st point.
    if (points == 41) {
        QCOMPARE(read[20].latitude, 47 + metresNorth(200));
        QCOMPARE(read[20].height, std::optional<double>(height));
    }
}

// The reader's own XML checks: what well-formed XML with namespaces allows reads, everything
// else is refused as a format fault; points read from references and line ends as written.
void TestGPXReader::hostileXml_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    QTest::addColumn<double>("height"); // of the first point; NaN: none
    const int format = int(RealTrackError::format);
    const int coordinates = int(RealTrackError::coordinates);
    const double none = std::nan("");
    // Five points; `first` replaces the first one, `extra` stands after the last.
    const auto track = [](const QByteArray &first, const QByteArray &extra = {}) {
        return doc("<trk><trkseg>" + first + northwards(47.001, 8, 4, 10) + extra + "</trkseg></trk>");
    };
    const QByteArray point = trkpt(47, 8);
    const auto ele = [](const QByteArray &text) { return "<trkpt lat=\"47\" lon=\"8\"><ele>" + text + "</ele></trkpt>"; };

    // References.
    QTest::newRow("predefined entities") << track(point, "<name>&lt;&gt;&amp;&apos;&quot;</name>") << -1 << none;
    // Character 55 is '7' and hexadecimal 38 is '8', so the attributes read "47" and "8".
    // References are resolved before the number is parsed, which is also why a space written as a
    // reference is refused in the row after next just like a literal one.
    QTest::newRow("character references in a number") << track("<trkpt lat=\"4&#55;\" lon=\"&#x38;\"/>") << -1 << none;
    QTest::newRow("character reference in a height") << track(ele("1&#50;3")) << -1 << 123.0;
    QTest::newRow("space from a reference") << track("<trkpt lat=\"&#32;47\" lon=\"8\"/>") << coordinates << none;
    QTest::newRow("reference to U+0000") << track(point, "<name>&#0;</name>") << format << none;
    QTest::newRow("reference to a surrogate") << track(point, "<name>&#xD800;</name>") << format << none;
    QTest::newRow("reference beyond U+10FFFF") << track(point, "<name>&#x110000;</name>") << format << none;
    // The number is greater than 2^64. It must be refused and not wrap round to some permitted
    // character.
    QTest::newRow("huge reference") << track(point, "<name>&#99999999999999999999;</name>") << format << none;
    QTest::newRow("empty reference") << track(point, "<name>&#;</name>") << format << none;
    QTest::newRow("reference without ';'") << track(point, "<name>&lt</name>") << format << none;
    QTest::newRow("bare '&'") << track(point, "<name>a & b</name>") << format << none;
    QTest::newRow("undeclared entity in an attribute") << track("<trkpt lat=\"&x;\" lon=\"8\"/>") << format << none;
    // CDATA sections.
    QTest::newRow("markup in CDATA") << track(point, "<name><![CDATA[<a> & ]] >]]></name>") << -1 << none;
    QTest::newRow("unterminated CDATA") << track(point, "<name><![CDATA[ x </name>") << format << none;
    QTest::newRow("CDATA outside the root") << QByteArray(track(point) + "<![CDATA[x]]>") << format << none;
    QTest::newRow("CDATA keyword misspelt") << track(point, "<name><![CDATA x]]></name>") << format << none;
    // Comments and processing instructions.
    QTest::newRow("empty comment") << track(point, "<!---->") << -1 << none;
    QTest::newRow("'--' in a comment") << track(point, "<!-- a -- b -->") << format << none;
    QTest::newRow("comment ending in '--->'") << track(point, "<!-- a --->") << format << none;
    QTest::newRow("unterminated comment") << track(point, "<!-- a ") << format << none;
    QTest::newRow("processing instruction") << track(point, "<?pi some data?>") << -1 << none;
    QTest::newRow("declaration mid-document") << track(point, "<?xml version=\"1.0\"?>") << format << none;
    QTest::newRow("white space before the declaration") << QByteArray(" " + track(point)) << format << none;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF" + track(point)) << -1 << none;
    QTest::newRow("declaration in single quotes") << QByteArray(track(point)).replace("\"1.0\" encoding=\"UTF-8\"", "'1.0' encoding='utf-8'") << -1 << none;
    // The content is plain ASCII, which reads the same in Latin-1 and UTF-8. UTF-16 in the next
    // row contradicts the bytes of the file and is refused.
    QTest::newRow("declared Latin-1") << QByteArray(track(point)).replace("UTF-8", "ISO-8859-1") << -1 << none;
    QTest::newRow("declared UTF-16") << QByteArray(track(point)).replace("UTF-8", "UTF-16") << format << none;
    QTest::newRow("unknown encoding") << QByteArray(track(point)).replace("UTF-8", "bogus") << format << none;
    QTest::newRow("version 2.0") << QByteArray(track(point)).replace("\"1.0\"", "\"2.0\"") << format << none;
    // Namespace prefixes.
    QTest::newRow("undeclared element prefix") << track(point, "<x:name>a</x:name>") << format << none;
    QTest::newRow("undeclared attribute prefix") << track("<trkpt lat=\"47\" lon=\"8\" x:a=\"1\"/>") << format << none;
    // The declaration on the first element ends with that element, so its sibling can no longer
    // use the prefix.
    QTest::newRow("prefix out of scope") << track(point, "<e xmlns:x=\"urn:x\"/><x:e/>") << format << none;
    QTest::newRow("prefix bound to nothing") << track(point, "<e xmlns:x=\"\"/>") << format << none;
    QTest::newRow("same attribute twice") << track("<trkpt lat=\"47\" lon=\"8\" lat=\"48\"/>") << format << none;
    // The names differ as written, but both prefixes stand for urn:x, so both attributes are the
    // same n. Duplicates have to be looked for after the prefixes are resolved.
    QTest::newRow("same expanded attribute twice")
        << track(point, "<e xmlns:a=\"urn:x\" xmlns:b=\"urn:x\" a:n=\"1\" b:n=\"2\"/>") << format << none;
    QTest::newRow("two colons") << track(point, "<a:b:c xmlns:a=\"urn:x\"/>") << format << none;
    QTest::newRow("empty local name") << track(point, "<a: xmlns:a=\"urn:x\"/>") << format << none;
    QTest::newRow("xmlns as element prefix") << track(point, "<xmlns:e/>") << format << none;
    QTest::newRow("xml prefix rebound") << track(point, "<e xmlns:xml=\"urn:x\"/>") << format << none;
    QTest::newRow("xml prefix predeclared") << track(point, "<e xml:lang=\"en\"/>") << -1 << none;
    // An empty default namespace is allowed, unlike an empty prefix binding. The trkpt inside then
    // belongs to no namespace and adds no point, so the count stays at five.
    QTest::newRow("default namespace undeclared")
        << track(point, "<extensions xmlns=\"\"><trkpt lat=\"1\" lon=\"1\"/></extensions>") << -1 << none;
    // Truncated and broken tags.
    QTest::newRow("file ends in a start tag") << QByteArray(track(point)).left(track(point).indexOf("lon=\"8.0")) << format << none;
    QTest::newRow("file ends in a value") << QByteArray("<gpx><trk><trkseg><trkpt lat=\"47") << format << none;
    QTest::newRow("file ends after '<'") << QByteArray("<gpx><") << format << none;
    QTest::newRow("end tag mismatch") << track(point, "<name>a</nam>") << format << none;
    // Both prefixes mean the same namespace, yet the end tag has to repeat the start tag's name as
    // written.
    QTest::newRow("end tag of another prefix") << track(point, "<a:e xmlns:a=\"urn:x\" xmlns:b=\"urn:x\"></b:e>") << format << none;
    QTest::newRow("unquoted value") << track("<trkpt lat=47 lon=\"8\"/>") << format << none;
    QTest::newRow("'<' in a value") << track("<trkpt lat=\"47\" lon=\"8\" a=\"<\"/>") << format << none;
    QTest::newRow("no space between attributes") << track("<trkpt lat=\"47\"lon=\"8\"/>") << format << none;
    QTest::newRow("name starts with a digit") << track(point, "<1e/>") << format << none;
    QTest::newRow("non-ASCII names") << track(point, "<extensions><größe wert=\"1\">ü</größe></extensions>") << -1 << none;
    // The sequence is forbidden in element text but allowed in an attribute value.
    QTest::newRow("\"]]>\" in a value") << track("<trkpt lat=\"47\" lon=\"8\" a=\"]]>\"/>") << -1 << none;
    // Huge attributes.
    QTest::newRow("1 MB attribute") << track(point, "<e a=\"" + QByteArray(1 << 20, 'x') + "\"/>") << -1 << none;
    QByteArray many;
    for (int i = 0; i < 5000; ++i)
        many += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    QTest::newRow("5000 attributes") << track(point, "<e" + many + "/>") << int(RealTrackError::limits) << none;
    QByteArray declarations;
    for (int i = 0; i < 5000; ++i)
        declarations += " xmlns:p" + QByteArray::number(i) + "=\"urn:" + QByteArray::number(i) + "\"";
    // Namespace declarations do not count towards the limit of 128 attributes. The child uses
    // p4999, the last one declared, so all of them have to be kept.
    QTest::newRow("5000 namespace declarations") << track(point, "<e" + declarations + "><p4999:e/></e>") << -1 << none;
    // Characters XML forbids, and bad UTF-8.
    QTest::newRow("control character") << track(point, "<name>\x01</name>") << format << none;
    QTest::newRow("control character in a name") << track(point, "<na\x1Fme/>") << format << none;
    QTest::newRow("U+FFFE") << track(point, "<name>\xEF\xBF\xBE</name>") << format << none;
    QTest::newRow("overlong '/'") << track(point, "<name>\xC0\xAF</name>") << format << none;
    QTest::newRow("encoded surrogate") << track(point, "<name>\xED\xA0\x80</name>") << format << none;
    QTest::newRow("beyond U+10FFFF") << track(point, "<name>\xF4\x90\x80\x80</name>") << format << none;
    QTest::newRow("lone continuation byte") << track(point, "<name>\x80</name>") << format << none;
    // Line ends and white space around a height.
    QTest::newRow("CR LF around a height") << track(ele("\r\n 12\r\n")) << -1 << 12.0;
    // The literal is split because a hexadecimal escape takes in every hex digit that follows:
    // "\xA012" would be a single escape and not A0 followed by "12".
    QTest::newRow("no-break space around a height") << track(ele("\xC2\xA0" "12\xC2\xA0")) << -1 << 12.0;
    // 40 pairs of CR LF and the digit are 81 bytes in the file, but XML reads each pair as one
    // line feed, which leaves 41. The 80-byte limit therefore counts the text after line ends are
    // normalised.
    QTest::newRow("80 bytes of CR LF") << track(ele(QByteArray(40, '\r').replace("\r", "\r\n") + "7")) << -1 << 7.0;
}

void TestGPXReader::hostileXml()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    QFETCH(double, height);
    QCOMPARE(errorOf(bytes), error);
    if (error != -1)
        return;
    const auto points = GPXReader::read(bytes).points;
    // Each accepted row keeps five points, so markup added to the document neither brings a point
    // nor loses one.
    QCOMPARE(int(points.size()), 5);
    QCOMPARE(points[0].height, std::isnan(height) ? std::nullopt : std::optional<double>(height));
}

// Bytes that are not UTF-8 and characters XML forbids are found wherever they stand, runs of
// plain bytes being checked at once.
void TestGPXReader::invalidText()
{
    const QByteArray forbidden[] = {"\x01", "\x1F", "\x0B", "\xEF\xBF\xBE", "\xEF\xBF\xBF",
                                    // not UTF-8: overlong, surrogate, beyond U+10FFFF, stray or cut sequences
                                    "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80",
                                    "\xE2\x82", "\xF0\x9F\x98", "\xF8\x88\x80\x80\x80", "\xFF"};
    // These sit right beside the forbidden ones: EF BF BD is U+FFFD, just below U+FFFE; ED 9F BF
    // is U+D7FF, the last before the surrogates; F4 8F BF BF is U+10FFFF, the highest of all. Tab,
    // line feed and carriage return are the control characters below U+0020 that XML permits.
    const QByteArray allowed[] = {"\t", "\n", "\r", "\xEF\xBB\xBF", "\xEF\xBF\xBD", "\xC3\xA9", "\xED\x9F\xBF",
                                  "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBF"};
    // Moves each sequence through offsets 0 to 199 among plain letters, so it meets every position
    // within the runs that are checked at once, as well as their edges. At least one letter always
    // follows, so a cut sequence such as E2 82 meets an 'a' where a continuation byte belongs.
    for (int at = 0; at < 200; ++at) {
        for (const QByteArray &c : forbidden) {
            const QByteArray bytes = QByteArray(at, 'a') + c + QByteArray(200 - at, 'a');
            QVERIFY2(!XmlScanner::isValidText(bytes.toStdString()), qPrintable(QString::number(at)));
        }
        for (const QByteArray &c : allowed) {
            const QByteArray bytes = QByteArray(at, 'a') + c + QByteArray(200 - at, 'a');
            QVERIFY2(XmlScanner::isValidText(bytes.toStdString()), qPrintable(QString::number(at)));
        }
    }
    // At the very end, where a three-byte check cannot look ahead.
    QVERIFY(!XmlScanner::isValidText(QByteArray(127, 'a').append('\x02').toStdString()));
    QVERIFY(!XmlScanner::isValidText(QByteArray(125, 'a').append("\xEF\xBF\xBF").toStdString()));
}

// Creates the main function with a QCoreApplication, so the tests run without a display. The moc
// file included after it is needed because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestGPXReader)
#include "tst_gpxreader.moc"
