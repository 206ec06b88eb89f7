/*
 * Checks the folder of saved routes: what is written, what is read back and what is refused. A
 * saved file is a binary property list followed by its SHA-256, and the cases aimed at a deeper
 * rule are sealed with a fresh digest so that the reader gets as far as that rule. Python's
 * plistlib and libplist act as independent readers, and plistlib also as a writer. The raw
 * namespace builds property lists byte by byte, including ones no proper writer would produce. The
 * remaining tests cover the cache, removal and things in the folder that are not plain files.
 */
#include "reallife/BinaryPropertyList.h"
#include "reallife/RealTrackError.h"
#include "reallife/RealTrackStore.h"

#include "TrackFixtures.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "support/FifoFeed.h"
#include "support/FileSizeLimit.h"
#include "support/TestPython.h"

#include <algorithm>
#include <bit>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pm;

namespace {

// The hex form of an MD5 is 32 lower-case digits, the shape the store demands of an id. The same
// seed gives the same id, so a test can name a route's file without keeping the route.
QString hexID(int seed)
{
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(seed), QCryptographicHash::Md5).toHex());
}

// The reverse id uses the seed plus 1000, so seeds in one test should stay below 1000 to keep the
// ids distinct. The default of 26 samples makes a route of 25 * 4 = 100 m, which the rows with a
// hand-written length count on.
std::shared_ptr<const RealTrack> route(int seed, const QString &name = QStringLiteral("Route"), int n = 26)
{
    return trackfixture::flat(n, 4, name, hexID(seed), hexID(seed + 1000));
}

// A file that cannot be opened reads as empty. Two failed reads would compare equal, so a test
// that compares contents must first check that it got some.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The checks return from this helper only: after a failure the calling test is marked as failed
// but still runs on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The digest covers all bytes before it and takes the last 32 of the file, which is why the tests
// cut off 32 bytes to get at the property list.
QByteArray sealed(const QByteArray &body)
{
    return body + QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

// A saved file with one field of its archive changed.
QByteArray withField(const RealTrack &track, const QString &key, const bplist::Value &value)
{
    // Takes a good file apart, swaps the value and seals the result again, so that the rule for
    // the field decides and not the digest. A key that is not in the archive leaves the contents
    // as they were.
    const QByteArray file = RealTrackStore::encode(track);
    auto entries = bplist::read(QByteArrayView(file).first(file.size() - 32), 64);
    for (auto &entry : *entries) {
        if (entry.first == key)
            entry.second = value;
    }
    return sealed(bplist::write(*entries));
}

// Runs a Python script; its standard output, or nothing when it fails.
QByteArray runPython(const QString &script, const QStringList &args, const QByteArray &input = {})
{
    QString error;
    // The script gets its data on standard input and its arguments after that. A failure is logged
    // and becomes an empty result, so callers have to treat empty output as an error.
    const auto output = runPythonScript(script, input, &error, args);
    if (!output)
        qWarning().noquote() << error;
    return output.value_or(QByteArray());
}

// A route heading east over n samples 4 m apart, with its map origin at the given place.
std::shared_ptr<const RealTrack> routeAt(int seed, const QString &name, int n, double latitude, double longitude)
{
    // The heights repeat 12, 12.125, 12.25, which are exact in binary and so must come back bit
    // for bit. The largest change, 0.25 m, keeps a step at about 4.008 m, inside the spacing
    // tolerance.
    auto samples = trackfixture::eastward(n, 4, [](int k) { return 12.0 + 0.125 * (k % 3); });
    return RealTrack::make(hexID(seed), hexID(seed + 1000), name, QStringLiteral("GPX elevation"), 4.0 * (n - 1),
                           TrackMap(latitude, longitude), std::move(samples));
}

// The bytes of a property list put together object by object by hand, so that a case can break
// any one part of it.
namespace raw {

// Puts the highest byte first: 0x1234 at width 4 becomes 00 00 12 34. A value too large for the
// width loses its high bytes without notice, so callers pick a width that fits.
QByteArray bigEndian(quint64 v, int width)
{
    QByteArray out;
    // Bytes above the eighth (a width no reader accepts) are zeros: a shift by 64 or more is undefined.
    for (int i = width - 1; i >= 0; --i)
        out.append(i < 8 ? char((v >> (8 * i)) & 0xff) : '\0');
    return out;
}

// The narrowest of the integer widths 1, 2, 4 and 8 that holds v.
int widthFor(quint64 v)
{
    return v < 0x100 ? 1 : v < 0x10000 ? 2 : v < 0x100000000 ? 4 : 8;
}

// The marker's low half is the power of two of the byte count, so 2000 at width 2 becomes 11 07
// d0. Width 16 writes the eight bytes of the value and fills up in front with the sign, ff for
// negative numbers and 00 otherwise.
QByteArray integer(qint64 v, int width)
{
    const int exponent = width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : width == 8 ? 3 : 4;
    return char(0x10 | exponent) + bigEndian(quint64(v), std::min(width, 8)).rightJustified(width, v < 0 ? '\xff' : '\0');
}

QByteArray real(double v)
{
    // The marker 0x23 stands for a real of 2^3 = 8 bytes.
    return char(0x23) + bigEndian(std::bit_cast<quint64>(v), 8);
}

// Counts up to 14 fit into the marker byte itself. From 15 on the low half is f and an integer
// object with the count follows: a text of 32 characters starts 5f 10 20.
QByteArray marker(int kind, quint64 count)
{
    if (count < 15)
        return QByteArray(1, char((kind << 4) | int(count)));
    return char((kind << 4) | 0x0f) + integer(qint64(count), widthFor(count));
}

QByteArray ascii(const QByteArray &s)
{
    // The bytes are not checked, so that a case can put a byte above 0x7f into text marked as
    // ASCII.
    return marker(0x5, quint64(s.size())) + s;
}

QByteArray utf16(const QString &s)
{
    // The count is in 16-bit units, not bytes or characters. The units go out as they stand,
    // unpaired surrogates included, which the text cases need.
    QByteArray out = marker(0x6, quint64(s.size()));
    for (QChar c : s)
        out += bigEndian(c.unicode(), 2);
    return out;
}

QByteArray data(const QByteArray &d)
{
    return marker(0x4, quint64(d.size())) + d;
}

// All key references come first and then all value references, with the count giving the pairs.
// refSize must equal the width in the trailer, or a reader splits the references in the wrong
// places.
QByteArray dictionary(const QList<quint64> &keys, const QList<quint64> &values, int refSize = 1)
{
    QByteArray out = marker(0xD, quint64(keys.size()));
    for (quint64 ref : keys + values)
        out += bigEndian(ref, refSize);
    return out;
}

// With the defaults the parts agree with each other. A case overrides one member, such as the
// object count or the table's position, while bytes() works out the rest as usual, so the file
// contains just that one contradiction.
struct Plist {
    QByteArray magic = "bplist00";
    QList<QByteArray> objects;
    int offsetSize = 4;
    int refSize = 1;
    quint64 top = 0;
    std::optional<quint64> count;
    std::optional<quint64> tableOffset;
    QMap<int, quint64> offsets; // replaced entries of the offset table

    // Writes the header, the objects, the offset table and the trailer in that order, noting where
    // each object starts on the way. The references in a dictionary are indexes into objects, so
    // the list's order is part of the data.
    QByteArray bytes() const
    {
        QByteArray out = magic;
        QList<quint64> at;
        for (const QByteArray &object : objects) {
            at << quint64(out.size());
            out += object;
        }
        const quint64 table = quint64(out.size());
        // The table gets one entry per real object even when count claims another number, which is
        // how the rows with one object too many or too few arise.
        for (int i = 0; i < at.size(); ++i)
            out += bigEndian(offsets.value(i, at[i]), offsetSize);
        // The trailer has 32 bytes: six zeros, the two widths, then count, top object and table
        // offset at eight bytes each. Readers find it from the end of the data.
        out += QByteArray(6, '\0') + char(offsetSize) + char(refSize);
        out += bigEndian(count.value_or(quint64(objects.size())), 8) + bigEndian(top, 8)
            + bigEndian(tableOffset.value_or(table), 8);
        return out;
    }
};

// The order here fixes the object numbers in archive(), and valueOf depends on it; the values
// there must be appended in the same order.
const QStringList archiveKeys = {QStringLiteral("version"), QStringLiteral("id"), QStringLiteral("reverseID"),
                                 QStringLiteral("name"), QStringLiteral("note"), QStringLiteral("latitude"),
                                 QStringLiteral("longitude"), QStringLiteral("length"), QStringLiteral("road")};

// Object of a key's value in archive(): 0 is the dictionary, 1-9 the keys, 10-18 the values.
int valueOf(const QString &key)
{
    // "name" is at index 3, so its value is object 13. The key has to be one of the nine: for
    // another one indexOf gives -1 and the result, 9, would be the last key's object.
    return 10 + int(archiveKeys.indexOf(key));
}

QList<quint64> refs(quint64 first, int count)
{
    QList<quint64> out;
    for (int i = 0; i < count; ++i)
        out << first + quint64(i);
    return out;
}

// Builds a well-formed file of 19 objects, numbered 0 to 18, for the cases to break. The reference
// width goes to both the dictionary and the trailer, so a case that wants another width builds the
// archive anew instead of changing refSize.
Plist archive(const RealTrackStore::Archive &a, int refSize = 1)
{
    Plist p;
    p.refSize = refSize;
    p.objects << dictionary(refs(1, 9), refs(10, 9), refSize);
    for (const QString &key : archiveKeys)
        p.objects << ascii(key.toLatin1());
    // Coordinates are written in four bytes, which suits positive values only: a property list
    // stores negative integers in eight. The names must be plain ASCII here, as the text is marked
    // as such. The road comes last, being the long object.
    p.objects << integer(a.version, 1) << ascii(a.id.toLatin1()) << ascii(a.reverseID.toLatin1())
              << ascii(a.name.toLatin1()) << ascii(a.note.toLatin1()) << integer(a.latitude, 4)
              << integer(a.longitude, 4) << real(a.length) << data(a.road);
    return p;
}

} // namespace raw

// Each sample is x, height and z as 8-byte doubles, 24 bytes in all, lowest byte first. That is
// the opposite of the byte order in the property list around it.
QByteArray roadOf(int n, double spacing, double height = 0)
{
    QByteArray road;
    for (int k = 0; k < n; ++k) {
        for (double v : {k * spacing, height, 0.0}) {
            const auto bits = std::bit_cast<quint64>(v);
            for (int b = 0; b < 8; ++b)
                road.append(char((bits >> (8 * b)) & 0xff));
        }
    }
    return road;
}

// The fields of a property list (binary or XML) as Python's plistlib reads them: [type, value],
// with reals as the hex of their big-endian bits and data as its SHA-256 in hex.
QByteArray plistFields(const QString &file)
{
    // Reals travel as the hex of their bits, so the comparison is exact and does not hang on how
    // JSON prints a number. The type name is kept to tell an integer 100 from a real 100.0.
    const QByteArray out = runPython(QStringLiteral(
        "import hashlib, json, plistlib, struct, sys\n"
        "fields = {}\n"
        "for k, v in plistlib.loads(open(sys.argv[1], 'rb').read()).items():\n"
        "    t = type(v).__name__\n"
        "    if isinstance(v, bytes): v = hashlib.sha256(v).hexdigest()\n"
        "    elif isinstance(v, float): v = struct.pack('>d', v).hex()\n"
        "    fields[k] = [t, v]\n"
        "print(json.dumps(fields))\n"),
        {file});
    // Parsing and printing the JSON again gives it the same key order and layout as
    // expectedFields, so the two can be compared as bytes.
    return QJsonDocument::fromJson(out).toJson();
}

// What plistFields gives for the saved file of a route.
QByteArray expectedFields(const RealTrack &track)
{
    // The result has exactly the nine fields of the archive; a field too many or too few in the
    // file makes the comparison fail.
    const auto pair = [](const char *type, const QJsonValue &v) { return QJsonArray{QLatin1String(type), v}; };
    const QByteArray road = RealTrackStore::archive(track).road;
    const QJsonObject fields{
        {QStringLiteral("version"), pair("int", 1)},
        {QStringLiteral("id"), pair("str", track.id())},
        {QStringLiteral("reverseID"), pair("str", track.reverseID())},
        {QStringLiteral("name"), pair("str", track.name())},
        {QStringLiteral("note"), pair("str", track.elevationNote())},
        {QStringLiteral("latitude"), pair("int", track.map().latE7())},
        {QStringLiteral("longitude"), pair("int", track.map().lonE7())},
        {QStringLiteral("length"),
         pair("float", QString::fromLatin1(raw::bigEndian(std::bit_cast<quint64>(track.length()), 8).toHex()))},
        {QStringLiteral("road"),
         pair("bytes", QString::fromLatin1(QCryptographicHash::hash(road, QCryptographicHash::Sha256).toHex()))},
    };
    return QJsonDocument(fields).toJson();
}

} // namespace

class TestRealTrackStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void applicationFolder();
    void saveAndLoad();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void writtenFilesReadByPlistlib_data();
    void writtenFilesReadByPlistlib();
    void writtenFilesReadByLibplist_data();
    void writtenFilesReadByLibplist();
    void plistlibFilesLoad_data();
    void plistlibFilesLoad();
    void idsCheckedBeforeAnyPath_data();
    void idsCheckedBeforeAnyPath();
    void listOrderAndFilter();
    void damagedFilesRefused_data();
    void damagedFilesRefused();
    void hostilePropertyLists_data();
    void hostilePropertyLists();
    void archiveRules_data();
    void archiveRules();
    void cacheKeyedOnSizeAndTime();
    void removeEmptiesCache();
    void removeErrors();
    void symlinkIsNotARoute();
    void pipeIsNotARoute();

private:
    // The route of the current row of writtenFilesReadByPlistlib_data, saved in the store.
    std::shared_ptr<const RealTrack> savedRowRoute();

    // The folder is declared before the store, so on destruction the store goes first and its
    // directory is deleted after it.
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<RealTrackStore> m_store;
    // Builds the name the store uses for an id, without checking the id, so that tests can place
    // files there behind the store's back.
    QString path(const QString &id) const { return m_store->directory() + QLatin1Char('/') + id + QStringLiteral(".rvtrack"); }
};

// Qt Test calls this before each test function and each data row, so every one starts with a new
// store in an empty place. The three nested folders are not created here: saveAndLoad checks the
// modes of the folders the store makes, and idsCheckedBeforeAnyPath checks that none were made.
void TestRealTrackStore::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<RealTrackStore>(m_temp->path() + QStringLiteral("/a/Rolvanter/Tracks"));
}

void TestRealTrackStore::applicationFolder()
{
    QCOMPARE(RealTrackStore::applicationDirectory(),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Rolvanter/Tracks"));
}

void TestRealTrackStore::saveAndLoad()
{
    // The middle dot is outside ASCII, so the name has to survive the UTF-16 form of text.
    auto track = route(1, QStringLiteral("Elbe \u00b7 Loop"));
    m_store->save(*track);
    auto back = m_store->load(track->id());
    QVERIFY(back);
    QCOMPARE(back->id(), track->id());
    QCOMPARE(back->reverseID(), track->reverseID());
    QCOMPARE(back->name(), track->name());
    QCOMPARE(back->elevationNote(), track->elevationNote());
    QCOMPARE(back->length(), track->length());
    QCOMPARE(back->map(), track->map());
    QCOMPARE(back->samples(), track->samples());
    QCOMPARE(back->ascent(), track->ascent());

    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(path(track->id())).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the file is for its owner
    // alone, and so are all three folder levels the save had to create.
    QCOMPARE(st.st_mode & 0777, 0600u);
    for (const QString &folder : {m_store->directory(), QFileInfo(m_store->directory()).path(), m_temp->path() + QStringLiteral("/a")}) {
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
    }
    // Saving again replaces the file.
    m_store->save(*route(1, QStringLiteral("Renamed")));
    // The route was loaded under this id before, so the new name also shows that a save is not
    // hidden by an earlier cached load.
    QCOMPARE(m_store->load(track->id())->name(), QStringLiteral("Renamed"));
}

// A route file that cannot be written whole (a full disk; here a file size limit of 2 KiB) is
// reported and the old file stays byte for byte; small (below the 16 KiB a buffered device holds
// back until it is closed) and large routes.
void TestRealTrackStore::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<int>("minBytes");
    QTest::addColumn<int>("maxBytes");
    // At 24 bytes a sample, 300 samples are 7,200 bytes and 3000 are 72,000. The size bounds make
    // the test fail if a change to the format moves a row out of the class it stands for.
    QTest::newRow("small") << 300 << 2048 << 16384;
    QTest::newRow("large") << 3000 << 16384 << 4000000;
}

void TestRealTrackStore::fullDiskKeepsTheOldFile()
{
    QFETCH(int, samples);
    QFETCH(int, minBytes);
    QFETCH(int, maxBytes);
    const auto track = route(3, QStringLiteral("Long"), samples);
    // The old route, with 30 samples, is saved before the limit applies and has the same id, so
    // the second save has a file to lose.
    m_store->save(*route(3, QStringLiteral("Old"), 30));
    const QByteArray old = readAll(path(track->id()));
    QVERIFY(!old.isEmpty());

    const QByteArray said = test::underFileSizeLimit(2048, [&]() -> QByteArray {
        try {
            m_store->save(*track);
            return "written";
        } catch (const TrackFileException &e) {
            return e.message().toUtf8();
        }
    });
    // The expected text is made by the same exception class from the system's words for a file
    // over the limit, so its wording is not repeated here.
    QCOMPARE(said, TrackFileException(QStringLiteral("File too large")).message().toUtf8());
    QCOMPARE(readAll(path(track->id())), old);
    QCOMPARE(m_store->load(track->id())->name(), QStringLiteral("Old"));
    // Hidden files are counted too: a half-written temporary file left behind would make it two.
    QCOMPARE(QDir(m_store->directory()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The same route saves without the limit, which shows that the limit and not the route caused
    // the failure.
    m_store->save(*track); // without the limit
    QVERIFY(readAll(path(track->id())).size() > minBytes);
    QVERIFY(readAll(path(track->id())).size() < maxBytes);
}

void TestRealTrackStore::writtenFilesReadByPlistlib_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("samples");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("longitude");
    QTest::newRow("ASCII name") << QStringLiteral("Elbe Loop") << 26 << 53.5 << 10.0;
    QTest::newRow("UTF-16 name") << QStringLiteral("Au\u00dfenalster \U0001F6B2 \u00b7 Runde") << 26 << 53.5 << 10.0;
    QTest::newRow("southern and western hemisphere") << QStringLiteral("Ushuaia") << 26 << -54.8019 << -68.303;
    // In steps of 1e-7 degrees these are 5000 and 100, which fit in two bytes and one; 53.5
    // degrees is 535000000 and needs four.
    QTest::newRow("near the equator (short integers)") << QStringLiteral("Equator") << 26 << 0.0005 << 0.00001;
    // 125,000 steps of 4 m make 500 km, with a road of 125,001 * 24 = 3,000,024 bytes, still under
    // the file limit of 4,000,000.
    QTest::newRow("largest route") << QStringLiteral("Long") << 125001 << 47.0 << 8.0;
}

std::shared_ptr<const RealTrack> TestRealTrackStore::savedRowRoute()
{
    // QFETCH reads from the current row of the running test, so this works from a helper as long
    // as the caller's table has these four columns.
    QFETCH(QString, name);
    QFETCH(int, samples);
    QFETCH(double, latitude);
    QFETCH(double, longitude);
    auto track = routeAt(2, name, samples, latitude, longitude);
    m_store->save(*track);
    return track;
}

void TestRealTrackStore::writtenFilesReadByPlistlib()
{
    auto track = savedRowRoute();
    QVERIFY(track);
    const QByteArray file = readAll(path(track->id()));
    QVERIFY(file.size() <= RealTrackStore::maxFileSize);
    QCOMPARE(file.left(8), QByteArray("bplist00"));
    QCOMPARE(QCryptographicHash::hash(file.chopped(32), QCryptographicHash::Sha256), file.right(32));
    const QString body = m_temp->path() + QStringLiteral("/body.plist");
    // The digest has to go first: plistlib looks for the trailer in the last 32 bytes of what it
    // is given.
    writeAll(body, file.chopped(32));
    QCOMPARE(plistFields(body), expectedFields(*track));
    // And the store reads its own file back.
    auto back = m_store->load(track->id());
    QVERIFY(back);
    QCOMPARE(back->name(), track->name());
    QCOMPARE(back->map(), track->map());
    QCOMPARE(back->samples(), track->samples());
}

void TestRealTrackStore::writtenFilesReadByLibplist_data()
{
    // Both readers get the same rows, which also gives savedRowRoute the columns it fetches.
    writtenFilesReadByPlistlib_data();
}

void TestRealTrackStore::writtenFilesReadByLibplist()
{
    const QString plistutil = QStandardPaths::findExecutable(QStringLiteral("plistutil"));
    if (plistutil.isEmpty())
        QSKIP("plistutil (libplist-utils) is not installed");
    auto track = savedRowRoute();
    QVERIFY(track);
    const QString body = m_temp->path() + QStringLiteral("/body.plist");
    const QString xml = m_temp->path() + QStringLiteral("/body.xml");
    writeAll(body, readAll(path(track->id())).chopped(32));
    // libplist converts the binary form to XML, which plistlib then reads.
    QCOMPARE(QProcess::execute(plistutil, {QStringLiteral("-i"), body, QStringLiteral("-o"), xml, QStringLiteral("-f"),
                                           QStringLiteral("xml")}),
             0);
    // plistlib accepts both forms, so without this check a binary output would pass the comparison
    // below unnoticed.
    QVERIFY(readAll(xml).startsWith("<?xml"));
    QCOMPARE(plistFields(xml), expectedFields(*track));
}

void TestRealTrackStore::plistlibFilesLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("latitude");
    QTest::addColumn<int>("longitude");
    QTest::addColumn<int>("samples");
    // Sets the order in which the script inserts the keys; "sorted" has plistlib sort them
    // instead. The store must find fields by key, not by position.
    QTest::addColumn<QString>("order"); // "sorted", "table" or "reversed"
    QTest::addColumn<bool>("extraKey");
    const QString note = QStringLiteral("GPX elevation");
    QTest::newRow("sorted keys") << QStringLiteral("Alster") << note << 535000000 << 100000000 << 26 << "sorted" << false;
    QTest::newRow("keys in the table's order") << QStringLiteral("Alster") << note << 535000000 << 100000000 << 26 << "table" << false;
    QTest::newRow("keys reversed") << QStringLiteral("Alster") << note << 535000000 << 100000000 << 26 << "reversed" << false;
    QTest::newRow("UTF-16 name") << QStringLiteral("Au\u00dfenalster \U0001F6B2") << note << 535000000 << 100000000 << 26 << "sorted" << false;
    QTest::newRow("negative coordinates (8-byte integers)")
        << QStringLiteral("Ushuaia") << note << -548019000 << -683030000 << 26 << "sorted" << false;
    // plistlib writes equal strings once, so both keys refer to the same object and the reader
    // must allow an object to be used twice.
    QTest::newRow("name and note share one object") << note << note << 535000000 << 100000000 << 26 << "sorted" << false;
    // The road takes 72,000 bytes, more than a 16-bit length or offset can express.
    QTest::newRow("wide offsets and lengths") << QStringLiteral("Alster") << note << 535000000 << 100000000 << 3000 << "sorted" << false;
    QTest::newRow("largest route") << QStringLiteral("Alster") << note << 535000000 << 100000000 << 125001 << "sorted" << false;
    QTest::newRow("an unknown key is ignored") << QStringLiteral("Alster") << note << 535000000 << 100000000 << 26 << "table" << true;
}

void TestRealTrackStore::plistlibFilesLoad()
{
    QFETCH(QString, name);
    QFETCH(QString, note);
    QFETCH(int, latitude);
    QFETCH(int, longitude);
    QFETCH(int, samples);
    QFETCH(QString, order);
    QFETCH(bool, extraKey);
    const QString id = hexID(5);
    const double length = 4.0 * (samples - 1);
    const QByteArray road = roadOf(samples, 4.0, 250.0);
    QStringList keys = raw::archiveKeys;
    if (order == u"reversed")
        std::reverse(keys.begin(), keys.end());
    // The script gets its input as JSON, which has no type for bytes, so the road goes as hex. The
    // length is turned into a float there because 100.0 may arrive as the integer 100, a type the
    // store refuses for this field.
    QJsonObject spec{
        {QStringLiteral("path"), path(id)},
        {QStringLiteral("sort"), order == u"sorted"},
        {QStringLiteral("order"), QJsonArray::fromStringList(keys)},
        {QStringLiteral("fields"),
         QJsonObject{{QStringLiteral("version"), 1},
                     {QStringLiteral("id"), id},
                     {QStringLiteral("reverseID"), hexID(6)},
                     {QStringLiteral("name"), name},
                     {QStringLiteral("note"), note},
                     {QStringLiteral("latitude"), latitude},
                     {QStringLiteral("longitude"), longitude},
                     {QStringLiteral("length"), length},
                     {QStringLiteral("road"), QString::fromLatin1(road.toHex())}}},
    };
    if (extraKey)
        spec[QStringLiteral("extra")] = QJsonObject{{QStringLiteral("comment"), QStringLiteral("from elsewhere")}};
    // Nothing has been saved in this test, so the folder the script writes to does not exist yet.
    QDir().mkpath(m_store->directory());
    const QByteArray out = runPython(QStringLiteral(
        "import hashlib, json, plistlib, sys\n"
        "spec = json.load(sys.stdin)\n"
        "f = spec['fields']\n"
        "d = {}\n"
        "for k in spec['order']:\n"
        "    d[k] = bytes.fromhex(f[k]) if k == 'road' else float(f[k]) if k == 'length' else f[k]\n"
        "d.update(spec.get('extra', {}))\n"
        "body = plistlib.dumps(d, fmt=plistlib.FMT_BINARY, sort_keys=spec['sort'])\n"
        "open(spec['path'], 'wb').write(body + hashlib.sha256(body).digest())\n"
        "print(len(body) + 32)\n"),
        {}, QJsonDocument(spec).toJson(QJsonDocument::Compact));
    QVERIFY(!out.isEmpty());
    auto track = m_store->load(id);
    QVERIFY(track);
    QCOMPARE(track->id(), id);
    QCOMPARE(track->reverseID(), hexID(6));
    QCOMPARE(track->name(), name);
    QCOMPARE(track->elevationNote(), note);
    QCOMPARE(track->map().latE7(), latitude);
    QCOMPARE(track->map().lonE7(), longitude);
    QCOMPARE(track->length(), length);
    QCOMPARE(qsizetype(track->samples().size()), qsizetype(samples));
    QCOMPARE(track->samples().back(), (Double3{length, 250.0, 0.0}));
}

void TestRealTrackStore::idsCheckedBeforeAnyPath_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("upper case") << hexID(3).toUpper();
    QTest::newRow("31 chars") << hexID(3).left(31);
    QTest::newRow("33 chars") << hexID(3) + QLatin1Char('0');
    // This text is exactly 32 characters long, so a check of the length alone would let it
    // through.
    QTest::newRow("traversal") << QStringLiteral("../../../../../../../../etc/pass");
    // The last character is a digit in Unicode but not one of 0 to 9, so a general test for digits
    // would accept it.
    QTest::newRow("wide digit") << hexID(3).left(31) + QChar(0x0661);
    QTest::newRow("empty") << QString();
}

void TestRealTrackStore::idsCheckedBeforeAnyPath()
{
    QFETCH(QString, id);
    QVERIFY(!RealTrackStore::isStoredID(id));
    QVERIFY(!m_store->load(id));
    // A route can be built with such an id, so the refusal has to come from the store. The own id
    // and the reverse id are tried separately, each with a good partner.
    auto bad = trackfixture::flat(26, 4, QStringLiteral("x"), id, hexID(4));
    try {
        m_store->save(*bad);
        QFAIL("saved");
    } catch (const RealTrackException &e) {
        QCOMPARE(e.error(), RealTrackError::storage);
    }
    auto badReverse = trackfixture::flat(26, 4, QStringLiteral("x"), hexID(4), id);
    QVERIFY_THROWS_EXCEPTION(RealTrackException, m_store->save(*badReverse));
    QVERIFY_THROWS_EXCEPTION(RealTrackException, m_store->remove(id));
    // Nothing touched the disk.
    QVERIFY(!QFileInfo::exists(m_temp->path() + QStringLiteral("/a")));
}

void TestRealTrackStore::listOrderAndFilter()
{
    m_store->save(*route(10, QStringLiteral("Zurich")));
    m_store->save(*route(11, QStringLiteral("alpine 10")));
    m_store->save(*route(12, QStringLiteral("Alpine 2")));
    const QString dir = m_store->directory();
    // Not routes: a name that is no id, an upper-case suffix, the GPX extension, a damaged file.
    writeAll(dir + QStringLiteral("/notes.rvtrack"), RealTrackStore::encode(*route(13)));
    QFile::copy(path(hexID(10)), dir + QLatin1Char('/') + hexID(10).replace(0, 1, QLatin1Char('f')) + QStringLiteral(".RVTRACK"));
    QFile::copy(path(hexID(10)), dir + QLatin1Char('/') + hexID(10) + QStringLiteral(".gpx"));
    writeAll(dir + QLatin1Char('/') + hexID(14) + QStringLiteral(".rvtrack"), QByteArray(100, 'x'));
    QStringList names;
    for (const auto &t : m_store->list())
        names << t->name();
    // The order ignores case and compares numbers by value, so "Alpine 2" comes before "alpine
    // 10". The four other files are left out without an error.
    QCOMPARE(names, (QStringList{QStringLiteral("Alpine 2"), QStringLiteral("alpine 10"), QStringLiteral("Zurich")}));
    // A folder that does not exist counts as an empty list.
    QVERIFY(RealTrackStore(m_temp->path() + QStringLiteral("/nowhere")).list().empty());
}

void TestRealTrackStore::damagedFilesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    auto track = route(20);
    const QByteArray good = RealTrackStore::encode(*track);
    QByteArray body = good;
    // Flips one bit and keeps the old digest, so the body no longer matches it.
    body[40] = char(body[40] ^ 1);
    QByteArray digest = good;
    digest[digest.size() - 1] = char(digest[digest.size() - 1] ^ 0x80);
    QTest::newRow("body byte") << body;
    QTest::newRow("digest byte") << digest;
    QTest::newRow("32 bytes") << good.right(32);
    QTest::newRow("empty dictionary, sealed") << sealed(bplist::write({}));
    QTest::newRow("garbage, sealed") << sealed(QByteArray(500, '\xff'));
    QTest::newRow("trailing bytes, sealed") << sealed(good.left(good.size() - 32) + "x");
    // The length without the digest is 4,000,001 - 32, and sealing adds the 32 back, so the file
    // is one byte over the limit.
    QTest::newRow("over 4,000,000 bytes") << sealed(good.left(good.size() - 32) + QByteArray(4000001 - good.size(), '\0'));
    // A perfectly good file of another route: it is refused because the id inside differs from the
    // one in the file name.
    QTest::newRow("foreign id") << RealTrackStore::encode(*route(21));
    QTest::newRow("version 2") << withField(*track, QStringLiteral("version"), std::int64_t(2));
    QTest::newRow("bad reverse id") << withField(*track, QStringLiteral("reverseID"), hexID(3).toUpper());
    QTest::newRow("name over 1024 bytes") << withField(*track, QStringLiteral("name"), QString(1025, QLatin1Char('n')));
    QTest::newRow("note over 256 bytes") << withField(*track, QStringLiteral("note"), QString(257, QLatin1Char('n')));
}

void TestRealTrackStore::damagedFilesRefused()
{
    QFETCH(QByteArray, bytes);
    const QString id = hexID(20);
    QDir().mkpath(m_store->directory());
    writeAll(path(id), bytes);
    QVERIFY(!m_store->load(id));
}

void TestRealTrackStore::hostilePropertyLists_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    using raw::valueOf;
    // Seed 20 matches the id under which the test stores the bytes; with another seed the id check
    // would refuse each row and hide the rule it is meant for.
    const RealTrackStore::Archive a = RealTrackStore::archive(*route(20));
    // Starts from a fresh good archive for each row, makes one change and seals the outcome, so
    // the digest is right and the contents alone decide.
    const auto with = [&a](auto change) {
        raw::Plist p = raw::archive(a);
        change(p);
        return sealed(p.bytes());
    };
    const auto value = [&](const QString &key, const QByteArray &object) {
        return with([&](raw::Plist &p) { p.objects[valueOf(key)] = object; });
    };
    // The nine fields and unknown keys up to the given count, all with the version's value.
    const auto entries = [&with](int count) {
        return with([count](raw::Plist &p) {
            // The added keys are new objects, but their values all refer to object 10, the
            // version. With 64 entries there are 19 + 55 = 74 objects, which one-byte references
            // can still reach.
            QList<quint64> keys = raw::refs(1, 9), values = raw::refs(10, 9);
            for (int k = 9; k < count; ++k) {
                keys << quint64(p.objects.size());
                p.objects << raw::ascii("extra" + QByteArray::number(k));
                values << 10;
            }
            p.objects[0] = raw::dictionary(keys, values);
        });
    };
    const auto version = QStringLiteral("version");
    const auto latitude = QStringLiteral("latitude");
    const auto length = QStringLiteral("length");
    const auto road = QStringLiteral("road");
    const auto name = QStringLiteral("name");

    // Hand-built files the reader accepts: these show that the cases below break one thing only.
    QTest::newRow("hand-built archive") << with([](raw::Plist &) {}) << true;
    QTest::newRow("keys as UTF-16 text") << with([](raw::Plist &p) {
        for (int k = 1; k <= 9; ++k)
            p.objects[k] = raw::utf16(raw::archiveKeys[k - 1]);
    }) << true;
    // One-byte offsets work because the road is the last object: each object has to start within
    // the first 256 bytes. A much longer name or note in the fixture would break this row.
    QTest::newRow("1-byte offsets, 2-byte references") << with([&a](raw::Plist &p) {
        p = raw::archive(a, 2);
        p.offsetSize = 1;
    }) << true;
    QTest::newRow("8-byte offsets and references") << with([&a](raw::Plist &p) {
        p = raw::archive(a, 8);
        p.offsetSize = 8;
    }) << true;
    QTest::newRow("version as a 2-byte integer") << value(version, raw::integer(1, 2)) << true;
    // 100 is exact as a 32-bit real, so the length is still that of the default route.
    QTest::newRow("length as a 32-bit real") << value(length, QByteArray("\x22") + raw::bigEndian(std::bit_cast<quint32>(100.0f), 4)) << true;
    QTest::newRow("64 entries") << entries(64) << true;

    // Truncated and foreign bytes.
    const QByteArray body = raw::archive(a).bytes();
    QTest::newRow("header only") << sealed(body.left(8)) << false;
    // The trailer is counted from the end, so one missing byte shifts each of its fields by one.
    QTest::newRow("one byte short") << sealed(body.chopped(1)) << false;
    QTest::newRow("trailer missing") << sealed(body.chopped(32)) << false;
    QTest::newRow("half the body") << sealed(body.left(body.size() / 2)) << false;
    QTest::newRow("magic bplist01") << with([](raw::Plist &p) { p.magic = "bplist01"; }) << false;
    QTest::newRow("magic BPLIST00") << with([](raw::Plist &p) { p.magic = "BPLIST00"; }) << false;
    QTest::newRow("XML property list") << sealed("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict/></plist>\n") << false;

    // Bad hash.
    QByteArray badDigest = with([](raw::Plist &) {});
    badDigest[badDigest.size() - 32] = char(badDigest[badDigest.size() - 32] ^ 1);
    QTest::newRow("digest of other bytes") << badDigest << false;
    // Here the last 32 bytes, really the trailer, are taken for the digest and do not match.
    QTest::newRow("no digest") << body << false;

    // Trailer.
    QTest::newRow("offset width 0") << with([](raw::Plist &p) { p.offsetSize = 0; }) << false;
    QTest::newRow("offset width 9") << with([](raw::Plist &p) { p.offsetSize = 9; }) << false;
    QTest::newRow("reference width 0") << with([](raw::Plist &p) { p.refSize = 0; }) << false;
    QTest::newRow("reference width 9") << with([](raw::Plist &p) { p.refSize = 9; }) << false;
    QTest::newRow("no objects") << with([](raw::Plist &p) { p.count = 0; }) << false;
    // The archive has 19 objects, so a twentieth table entry would reach into the trailer. For the
    // same reason 19 is the first top object past the count.
    QTest::newRow("one object too many") << with([](raw::Plist &p) { p.count = 20; }) << false;
    QTest::newRow("one object too few") << with([](raw::Plist &p) { p.count = 18; }) << false;
    QTest::newRow("top object past the count") << with([](raw::Plist &p) { p.top = 19; }) << false;
    QTest::newRow("top object of 2^64 - 1") << with([](raw::Plist &p) { p.top = ~quint64(0); }) << false;
    QTest::newRow("table inside the header") << with([](raw::Plist &p) { p.tableOffset = 4; }) << false;
    // This leaves no room for any table entry between the table's start and the trailer.
    QTest::newRow("table at the trailer") << with([&body](raw::Plist &p) { p.tableOffset = quint64(body.size() - 32); }) << false;
    // Adding the table's length to this offset wraps around in 64 bits, so a plain check of the
    // sum against the end would pass.
    QTest::newRow("table offset of 2^64 - 1") << with([](raw::Plist &p) { p.tableOffset = ~quint64(0); }) << false;
    // The highest index, 255, would still fit in one byte; the row fixes that the reader refuses
    // 256 objects at this width all the same.
    QTest::newRow("256 objects with 1-byte references") << with([](raw::Plist &p) {
        while (p.objects.size() < 256)
            p.objects << raw::integer(0, 1);
    }) << false;

    // Offsets.
    QTest::newRow("offset into the header") << with([](raw::Plist &p) { p.offsets[valueOf(QStringLiteral("id"))] = 3; }) << false;
    // The table is 19 * 4 = 76 bytes long and ends at the trailer, so 40 bytes before the end of
    // the body lies inside it.
    QTest::newRow("offset into the offset table") << with([&body](raw::Plist &p) { p.offsets[5] = quint64(body.size() - 40); }) << false;
    QTest::newRow("offset past the end") << with([](raw::Plist &p) { p.offsets[0] = 0xfffffff0; }) << false;
    // Object 19 is referred to by nothing, yet its offset must be valid: the table is checked as a
    // whole and not only where it is used.
    QTest::newRow("unused object's offset past the end") << with([](raw::Plist &p) {
        p.objects << raw::integer(0, 1);
        p.offsets[19] = 0xfffffff0;
    }) << false;

    // Lengths.
    QTest::newRow("data longer than the body") << value(road, raw::marker(0x4, quint64(a.road.size() + 1000)) + a.road) << false;
    // The smallest signed number has the bits of 2^63 when read as unsigned, and -1 in the next
    // row those of 2^64 - 1.
    QTest::newRow("data length of 2^63") << value(road, "\x4f" + raw::integer(std::numeric_limits<qint64>::min(), 8) + a.road) << false;
    QTest::newRow("data length of 2^64 - 1") << value(road, "\x4f" + raw::integer(-1, 8) + a.road) << false;
    QTest::newRow("data length as a 16-byte integer") << value(road, "\x4f" + raw::integer(a.road.size(), 16) + a.road) << false;
    QTest::newRow("data length as a real") << value(road, "\x4f" + raw::real(a.road.size()) + a.road) << false;
    // The marker announces a length of eight bytes but only one follows, and the offset table
    // comes right after it. The size is given because the literal contains a zero byte.
    QTest::newRow("data length cut off") << with([](raw::Plist &p) {
        p.objects.removeLast();
        p.objects << QByteArray("\x4f\x13\x00", 3);
    }) << false;
    QTest::newRow("text past the end") << value(name, raw::marker(0x5, 5000) + "abc") << false;
    // Doubled to bytes this is 2^63, which no longer fits a signed 64-bit number, so the count has
    // to be checked before it is multiplied.
    QTest::newRow("UTF-16 text of 2^62 units") << value(name, "\x6f" + raw::integer(qint64(1) << 62, 8) + "abcd") << false;
    // The marker's count of nine is replaced by the long form with an integer behind it; the 18
    // references that follow are far fewer than 2000 entries need.
    QTest::newRow("dictionary of 2000 entries") << with([](raw::Plist &p) { p.objects[0][0] = char(0xdf); p.objects[0].insert(1, raw::integer(2000, 2)); }) << false;
    QTest::newRow("dictionary of 2^64 - 1 entries") << with([](raw::Plist &p) { p.objects[0][0] = char(0xdf); p.objects[0].insert(1, raw::integer(-1, 8)); }) << false;
    QTest::newRow("65 entries") << entries(65) << false;
    // The repeat count rounds up past the limit: 624 * 6411 is 4,000,464 bytes.
    QTest::newRow("over 4,000,000 bytes") << value(road, raw::data(a.road.repeated(4000000 / a.road.size() + 1))) << false;

    // References.
    // The archive with the reference to one entry's key or value sent elsewhere, and perhaps an object added.
    const auto redirected = [&with](bool key, int entry, quint64 target, const QByteArray &added = {}) {
        return with([=](raw::Plist &p) {
            QList<quint64> keys = raw::refs(1, 9), values = raw::refs(10, 9);
            (key ? keys : values)[entry] = target;
            p.objects[0] = raw::dictionary(keys, values);
            // An added object gets number 19, the first free index.
            if (!added.isEmpty())
                p.objects << added;
        });
    };
    QTest::newRow("value refers to its dictionary") << redirected(false, 0, 0) << false;
    QTest::newRow("key refers to its dictionary") << redirected(true, 3, 0) << false;
    // The road refers to object 19, whose only value refers back to object 0. A reader that
    // followed references without a bound would never finish.
    QTest::newRow("two dictionaries refer to each other") << redirected(false, 8, 19, raw::dictionary({1}, {0})) << false;
    // The same target as in the row above, but with no object added there is no object 19.
    QTest::newRow("reference past the object count") << redirected(false, 8, 19) << false;

    // Types.
    QTest::newRow("version 1.0") << value(version, raw::real(1.0)) << false;
    QTest::newRow("version as text") << value(version, raw::ascii("1")) << false;
    QTest::newRow("version true") << value(version, QByteArray("\x09")) << false;
    QTest::newRow("version as a 16-byte integer") << value(version, raw::integer(1, 16)) << false;
    QTest::newRow("length as the integer 100") << value(length, raw::integer(100, 1)) << false;
    QTest::newRow("length null") << value(length, QByteArray(1, '\0')) << false;
    QTest::newRow("length as a 2-byte real") << value(length, QByteArray("\x21\x56\x40", 3)) << false;
    QTest::newRow("latitude as a real") << value(latitude, raw::real(535000000.0)) << false;
    // One more than the largest 32-bit signed integer; the next row is one less than the smallest
    // and needs eight bytes to be written.
    QTest::newRow("latitude 2^31") << value(latitude, raw::integer(qint64(1) << 31, 4)) << false;
    QTest::newRow("latitude below -2^31") << value(latitude, raw::integer(-(qint64(1) << 31) - 1, 8)) << false;
    QTest::newRow("id as data") << value(QStringLiteral("id"), raw::data(a.id.toLatin1())) << false;
    QTest::newRow("road as text") << value(road, raw::ascii(a.road.toHex())) << false;
    QTest::newRow("road as an array") << value(road, QByteArray("\xa0")) << false;
    // A date has the same eight bytes as a real and differs in the marker only, so the real's own
    // marker is cut off and replaced.
    QTest::newRow("name as a date") << value(name, "\x33" + raw::real(0).mid(1)) << false;
    QTest::newRow("name as a UID") << value(name, QByteArray("\x80\x01")) << false;
    QTest::newRow("road missing") << with([](raw::Plist &p) { p.objects[0] = raw::dictionary(raw::refs(1, 8), raw::refs(10, 8)); }) << false;
    // Adds object 4, the key "name", and its value 13 a second time. The values agree, so it is
    // the repeated key itself that is refused.
    QTest::newRow("name twice") << with([](raw::Plist &p) {
        p.objects[0] = raw::dictionary(raw::refs(1, 9) << 4, raw::refs(10, 9) << 13);
    }) << false;
    QTest::newRow("key as an integer") << with([](raw::Plist &p) { p.objects[4] = raw::integer(4, 1); }) << false;
    QTest::newRow("top object is text") << with([](raw::Plist &p) { p.top = 1; }) << false;
    QTest::newRow("top object is an array") << with([](raw::Plist &p) { p.objects[0][0] = char(0xa9); }) << false;

    // Text.
    QTest::newRow("ASCII text with a byte over 0x7f") << value(name, raw::ascii("Rout\xe9")) << false;
    // A high surrogate must be followed by a low one; here a plain letter comes next, and the two
    // rows below break the pairing in the other ways.
    QTest::newRow("lone high surrogate") << value(name, raw::utf16(QString(QChar(0xd83d)) + QStringLiteral("ab"))) << false;
    QTest::newRow("lone low surrogate") << value(name, raw::utf16(QStringLiteral("ab") + QChar(0xdeb2))) << false;
    QTest::newRow("surrogates reversed") << value(name, raw::utf16(QString(QChar(0xdeb2)) + QChar(0xd83d))) << false;
}

void TestRealTrackStore::hostilePropertyLists()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    const QString id = hexID(20);
    QDir().mkpath(m_store->directory());
    writeAll(path(id), bytes);
    QCOMPARE(bool(m_store->load(id)), loads);
}

void TestRealTrackStore::archiveRules_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("error");
    QTest::newRow("six samples over 20 m") << 6 << 20.0 << 0.0 << -1;
    // The archive reader reports storage for five samples, where building a route directly from
    // five gives the distance error.
    QTest::newRow("five samples") << 5 << 20.0 << 0.0 << int(RealTrackError::storage);
    QTest::newRow("19.9 m") << 6 << 19.9 << 0.0 << int(RealTrackError::distance);
    QTest::newRow("nine samples over 20 m") << 9 << 20.0 << 0.0 << int(RealTrackError::storage);
    // The height applies to all samples, so the road is flat at -500 m and passes. In the
    // construction rows of the route tests only the last sample drops, which makes a 500 m step.
    QTest::newRow("height -500") << 6 << 20.0 << -500.0 << -1;
    QTest::newRow("height 9000") << 6 << 20.0 << 9000.0 << -1;
    QTest::newRow("height 9000.5") << 6 << 20.0 << 9000.5 << int(RealTrackError::storage);
}

void TestRealTrackStore::archiveRules()
{
    QFETCH(int, count);
    QFETCH(double, length);
    QFETCH(double, height);
    QFETCH(int, error);
    const double spacing = length / (count - 1);
    int got = -1;
    try {
        // The name holds only a control character and blanks, so the accepted rows also show that
        // names are tidied on the way in from a file.
        auto track = realTrackFromArchive({1, hexID(1), hexID(2), QStringLiteral("\x01 \t "), QString(), 535000000,
                                           100000000, length, roadOf(count, spacing, height)});
        QCOMPARE(track->name(), QStringLiteral("GPX route"));
    } catch (const RealTrackException &e) {
        got = int(e.error());
    }
    QCOMPARE(got, error);
}

void TestRealTrackStore::cacheKeyedOnSizeAndTime()
{
    auto track = route(30);
    m_store->save(*track);
    QVERIFY(m_store->load(track->id()));
    const QString file = path(track->id());
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
    // Damage the file in place, then put size and time back: the cached route still answers,
    // which shows that a hit does not read the file.
    QByteArray bytes = readAll(file);
    // Changing a byte keeps the size, so only the modification time has to be put back for the
    // file to look untouched.
    bytes[50] = char(bytes[50] ^ 1);
    writeAll(file, bytes);
    // utimensat takes the access time first and the modification time second; the latter is the
    // one the cache goes by.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    QVERIFY(m_store->load(track->id()));
    // A new modification time is a new key: the damaged file is read and refused.
    struct timespec later[2] = {before.st_atim, before.st_mtim};
    later[1].tv_sec += 1;
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), later, 0), 0);
    QVERIFY(!m_store->load(track->id()));
}

void TestRealTrackStore::removeEmptiesCache()
{
    auto keep = route(40);
    auto gone = route(41);
    m_store->save(*keep);
    m_store->save(*gone);
    QVERIFY(m_store->load(keep->id()));
    const QString file = path(keep->id());
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);
    QByteArray bytes = readAll(file);
    bytes[50] = char(bytes[50] ^ 1);
    writeAll(file, bytes);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    QVERIFY(m_store->load(keep->id())); // from the cache
    // Removing one route drops the cached entries of the others as well. The damaged file of the
    // kept route has its old size and time, so only an emptied cache makes the load below read and
    // refuse it.
    m_store->remove(gone->id());
    QVERIFY(!QFileInfo::exists(path(gone->id())));
    QVERIFY(!m_store->load(gone->id()));
    QVERIFY(!m_store->load(keep->id())); // read again after the remove
}

void TestRealTrackStore::removeErrors()
{
    try {
        m_store->remove(hexID(50));
        QFAIL("removed a missing file");
    } catch (const TrackFileException &e) {
        QVERIFY(!e.message().isEmpty());
    }
    // mkpath creates a folder with the very name a route file would have; removing it must fail
    // and leave the folder in place.
    QDir().mkpath(path(hexID(51)));
    try {
        m_store->remove(hexID(51));
        QFAIL("removed a folder");
    } catch (const RealTrackException &e) {
        QCOMPARE(e.error(), RealTrackError::storage);
    }
    QVERIFY(QFileInfo(path(hexID(51))).isDir());
}

void TestRealTrackStore::symlinkIsNotARoute()
{
    auto track = route(60);
    m_store->save(*track);
    const QString link = path(hexID(61));
    // A link under another id would fail the id check anyway; link to a file of the same id.
    const QString elsewhere = m_temp->path() + QStringLiteral("/elsewhere.rvtrack");
    QVERIFY(QFile::rename(path(track->id()), elsewhere));
    // The link stands at the route's own path and leads to a valid file with the right id, so only
    // its being a link can be the reason for the refusal.
    QVERIFY(QFile::link(elsewhere, path(track->id())));
    QVERIFY(!m_store->load(track->id()));
    QVERIFY_THROWS_EXCEPTION(RealTrackException, m_store->remove(track->id()));
    // The refused remove must not have reached through the link to the file behind it.
    QVERIFY(QFileInfo::exists(elsewhere));
    Q_UNUSED(link);
}

// A pipe under a route's name is passed over at once, by the load and by the list: fed the whole
// route, a reader that waited for it would load the route.
void TestRealTrackStore::pipeIsNotARoute()
{
    auto track = route(62);
    auto other = route(63);
    // This save comes before the pipe because it creates the folder in which the pipe is made.
    m_store->save(*other);
    const pm::test::FifoFeed pipe(path(track->id()), RealTrackStore::encode(*track));
    QVERIFY(pipe.made());
    QVERIFY(!m_store->load(track->id()));
    const auto listed = m_store->list();
    // The regular route is still listed, so the pipe is skipped and does not end the listing.
    QCOMPARE(listed.size(), std::size_t(1));
    QCOMPARE(listed.front()->id(), other->id());
}

QTEST_GUILESS_MAIN(TestRealTrackStore)
#include "tst_realtrackstore.moc"
