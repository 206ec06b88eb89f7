#include "reallife/RealTrackError.h"
#include "reallife/RealTrackStore.h"

#include "TrackFixtures.h"

#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "TestPython.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pm;

namespace {

QString hexID(int seed)
{
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray::number(seed), QCryptographicHash::Md5).toHex());
}

std::shared_ptr<const RealTrack> route(int seed, const QString &name = QStringLiteral("Route"), int n = 26)
{
    return trackfixture::flat(n, 4, name, hexID(seed), hexID(seed + 1000));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray sealed(const QByteArray &body)
{
    return body + QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

// A saved body with one field changed (or removed when value is undefined).
QByteArray withField(const RealTrack &track, const QString &key, const QCborValue &value)
{
    const QByteArray file = RealTrackStore::encode(track);
    QCborMap map = QCborValue::fromCbor(file.left(file.size() - 32)).toMap();
    if (value.isUndefined())
        map.remove(key);
    else
        map.insert(key, value);
    return sealed(QCborValue(map).toCbor());
}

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

} // namespace

class TestRealTrackStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void sharedStoreFolder();
    void saveAndLoad();
    void digestMatchesIndependentHash();
    void idsCheckedBeforeAnyPath_data();
    void idsCheckedBeforeAnyPath();
    void listOrderAndFilter();
    void damagedFilesRefused_data();
    void damagedFilesRefused();
    void archiveRules_data();
    void archiveRules();
    void cacheKeyedOnSizeAndTime();
    void removeEmptiesCache();
    void removeErrors();
    void symlinkIsNotARoute();

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<RealTrackStore> m_store;
    QString path(const QString &id) const { return m_store->directory() + QLatin1Char('/') + id + QStringLiteral(".rvtrack"); }
};

void TestRealTrackStore::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<RealTrackStore>(m_temp->path() + QStringLiteral("/a/Rolvanter/Tracks"));
}

void TestRealTrackStore::sharedStoreFolder()
{
    QCOMPARE(RealTrackStore::shared().directory(),
             QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Rolvanter/Tracks"));
    // The shared store round-trips a route in the test's own data folder.
    auto track = route(7);
    RealTrackStore::shared().save(*track);
    QVERIFY(RealTrackStore::shared().load(track->id()));
    RealTrackStore::shared().remove(track->id());
}

void TestRealTrackStore::saveAndLoad()
{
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
    QCOMPARE(st.st_mode & 0777, 0600u);
    for (const QString &folder : {m_store->directory(), QFileInfo(m_store->directory()).path(), m_temp->path() + QStringLiteral("/a")}) {
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);
    }
    // Saving again replaces the file.
    m_store->save(*route(1, QStringLiteral("Renamed")));
    QCOMPARE(m_store->load(track->id())->name(), QStringLiteral("Renamed"));
}

void TestRealTrackStore::digestMatchesIndependentHash()
{
    auto track = route(2);
    m_store->save(*track);
    const QString file = path(track->id());
    QProcess python;
    python.start(testPython(),
                 {QStringLiteral("-c"),
                  QStringLiteral("import hashlib,sys\nb=open(sys.argv[1],'rb').read()\n"
                                 "print(hashlib.sha256(b[:-32]).digest()==b[-32:], len(b))"),
                  file});
    QVERIFY(python.waitForFinished(20000));
    const QByteArray out = python.readAllStandardOutput().trimmed();
    QVERIFY2(out.startsWith("True"), out.constData());
}

void TestRealTrackStore::idsCheckedBeforeAnyPath_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("upper case") << hexID(3).toUpper();
    QTest::newRow("31 chars") << hexID(3).left(31);
    QTest::newRow("33 chars") << hexID(3) + QLatin1Char('0');
    QTest::newRow("traversal") << QStringLiteral("../../../../../../../../etc/pass");
    QTest::newRow("wide digit") << hexID(3).left(31) + QChar(0x0661);
    QTest::newRow("empty") << QString();
}

void TestRealTrackStore::idsCheckedBeforeAnyPath()
{
    QFETCH(QString, id);
    QVERIFY(!RealTrackStore::isStoredID(id));
    QVERIFY(!m_store->load(id));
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
    QCOMPARE(names, (QStringList{QStringLiteral("Alpine 2"), QStringLiteral("alpine 10"), QStringLiteral("Zurich")}));
    QVERIFY(RealTrackStore(m_temp->path() + QStringLiteral("/nowhere")).list().empty());
}

void TestRealTrackStore::damagedFilesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    auto track = route(20);
    const QByteArray good = RealTrackStore::encode(*track);
    QByteArray body = good;
    body[40] = char(body[40] ^ 1);
    QByteArray digest = good;
    digest[digest.size() - 1] = char(digest[digest.size() - 1] ^ 0x80);
    QTest::newRow("body byte") << body;
    QTest::newRow("digest byte") << digest;
    QTest::newRow("32 bytes") << good.right(32);
    QTest::newRow("empty body, sealed") << sealed(QByteArray("\xa0", 1));
    QTest::newRow("garbage, sealed") << sealed(QByteArray(500, '\xff'));
    QTest::newRow("trailing bytes, sealed") << sealed(good.left(good.size() - 32) + "x");
    QTest::newRow("over 4,000,000 bytes") << sealed(good.left(good.size() - 32) + QByteArray(4000001 - good.size(), '\0'));
    QTest::newRow("foreign id") << RealTrackStore::encode(*route(21));
    QTest::newRow("version 2") << withField(*track, QStringLiteral("version"), 2);
    QTest::newRow("version 1.0") << withField(*track, QStringLiteral("version"), 1.0);
    QTest::newRow("length as integer") << withField(*track, QStringLiteral("length"), 100);
    QTest::newRow("latitude as real") << withField(*track, QStringLiteral("latitude"), 535000000.0);
    QTest::newRow("latitude over 32 bits") << withField(*track, QStringLiteral("latitude"), qint64(1) << 33);
    QTest::newRow("no road") << withField(*track, QStringLiteral("road"), QCborValue());
    QTest::newRow("road as text") << withField(*track, QStringLiteral("road"), QStringLiteral("abc"));
    QTest::newRow("bad reverse id") << withField(*track, QStringLiteral("reverseID"), hexID(3).toUpper());
    QTest::newRow("name over 1024 bytes") << withField(*track, QStringLiteral("name"), QString(1025, QLatin1Char('n')));
    QTest::newRow("note over 256 bytes") << withField(*track, QStringLiteral("note"), QString(257, QLatin1Char('n')));
    QTest::newRow("not a map") << sealed(QCborValue(QStringLiteral("route")).toCbor());
}

void TestRealTrackStore::damagedFilesRefused()
{
    QFETCH(QByteArray, bytes);
    const QString id = hexID(20);
    QDir().mkpath(m_store->directory());
    writeAll(path(id), bytes);
    QVERIFY(!m_store->load(id));
}

void TestRealTrackStore::archiveRules_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("error");
    QTest::newRow("six samples over 20 m") << 6 << 20.0 << 0.0 << -1;
    QTest::newRow("five samples") << 5 << 20.0 << 0.0 << int(RealTrackError::storage);
    QTest::newRow("19.9 m") << 6 << 19.9 << 0.0 << int(RealTrackError::distance);
    QTest::newRow("nine samples over 20 m") << 9 << 20.0 << 0.0 << int(RealTrackError::storage);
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
        auto track = realTrackFromArchive(1, hexID(1), hexID(2), QStringLiteral("\x01 \t "), QString(), 535000000,
                                          100000000, length, roadOf(count, spacing, height));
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
    bytes[50] = char(bytes[50] ^ 1);
    writeAll(file, bytes);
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
    QVERIFY(QFile::link(elsewhere, path(track->id())));
    QVERIFY(!m_store->load(track->id()));
    QVERIFY_THROWS_EXCEPTION(RealTrackException, m_store->remove(track->id()));
    QVERIFY(QFileInfo::exists(elsewhere));
    Q_UNUSED(link);
}

QTEST_GUILESS_MAIN(TestRealTrackStore)
#include "tst_realtrackstore.moc"
