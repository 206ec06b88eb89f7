/*
 * Checks that elevation tiles in PNG form decode to exact heights and that damaged or unsuitable
 * ones are refused as malformed. A Node script first writes the sample tiles into a temporary
 * folder, which the later tests read. Expected heights are computed here from the pixel pattern,
 * so the decoder is never compared with itself.
 */
#include "reallife/RealHeightTile.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pm;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// False covers both a successful decode and a tile exception with another error code; other
// exception types pass through to the caller.
bool malformed(const QByteArray &bytes)
{
    try {
        RealHeightTile::terrarium(bytes);
    } catch (const RealTileException &e) {
        return e.error() == RealTileError::malformed;
    }
    return false;
}

// The height the encoder's pattern puts at (column x, row y); see terrarium_tiles.mjs.
float patternHeight(int x, int y)
{
    // The first four pixels of the top row hold chosen extremes: {127, 255, 128} gives 32767 -
    // 32768 + 128/256 = -0.5.
    static const int fixed[4][3] = {{128, 0, 0}, {0, 0, 0}, {255, 255, 255}, {127, 255, 128}};
    const int r = y == 0 && x < 4 ? fixed[x][0] : x;
    const int g = y == 0 && x < 4 ? fixed[x][1] : y;
    const int b = y == 0 && x < 4 ? fixed[x][2] : (x * 7 + y * 3) & 255;
    // Exact in a float: at most 16 bits of whole metres and 8 of fraction fit its 24-bit
    // significand, so the tests can compare without a tolerance.
    return float(r * 256 + g - 32768) + float(b) / 256;
}

} // namespace

class TestRealHeightTile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void decodes_data();
    void decodes();
    void refused();

private:
    QTemporaryDir m_dir;
};

void TestRealHeightTile::initTestCase()
{
    // A skip in initTestCase skips the whole class, so no test runs without its tiles.
    if (pm::test::nodeModules().isEmpty())
        QSKIP("the npm test peers are not installed");
    QByteArray err;
    QCOMPARE(pm::test::runNode(pm::test::sourcePath(QStringLiteral("tests/reallife/terrarium_tiles.mjs")), {m_dir.path()}, nullptr, &err), 0);
}

void TestRealHeightTile::decodes_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("RGB") << QStringLiteral("rgb.png");
    QTest::newRow("RGBA: alpha does not touch the colour") << QStringLiteral("rgba.png");
    QTest::newRow("gAMA 1.0 is not applied") << QStringLiteral("gamma.png");
    QTest::newRow("sRGB chunk") << QStringLiteral("srgb.png");
}

// Every pixel of a real encoder's tile, in memory order: top row first, left to right.
void TestRealHeightTile::decodes()
{
    QFETCH(QString, file);
    const RealHeightTile tile = RealHeightTile::terrarium(readAll(m_dir.filePath(file)));
    QCOMPARE(int(tile.heights.size()), 65536);
    QCOMPARE(tile.heights[0], 0.0f);
    QCOMPARE(tile.heights[1], -32768.0f);
    QCOMPARE(tile.heights[2], 32767.99609375f);
    QCOMPARE(tile.heights[3], -0.5f);
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            wrong += tile.heights[std::size_t(y * 256 + x)] != patternHeight(x, y);
    QCOMPARE(wrong, 0);
    QCOMPARE(tile.heights[65535], patternHeight(255, 255));
}

void TestRealHeightTile::refused()
{
    const QByteArray good = readAll(m_dir.filePath(QStringLiteral("rgb.png")));
    // The intact tile must pass first, so that the refusals of its altered copies below mean
    // something.
    QVERIFY(!malformed(good));
    QVERIFY(malformed(QByteArray()));
    // The explicit length keeps the zero bytes, which would otherwise end the string early.
    QVERIFY(malformed(QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11))); // a JPEG's start
    QVERIFY(malformed(good.left(7)));
    // Exactly the PNG signature, with no chunk after it.
    QVERIFY(malformed(good.left(8)));
    QVERIFY(malformed(good.left(good.size() / 2))); // truncated inside the image data
    QVERIFY(malformed(good.left(good.size() - 12))); // no end chunk
    QByteArray corrupt = good;
    corrupt[good.size() / 2] = char(corrupt[good.size() / 2] ^ 0x5A); // image data CRC fails
    QVERIFY(malformed(corrupt));
    QVERIFY(malformed(readAll(m_dir.filePath(QStringLiteral("wide.png")))));
    QVERIFY(malformed(readAll(m_dir.filePath(QStringLiteral("short.png")))));
}

QTEST_GUILESS_MAIN(TestRealHeightTile)
#include "tst_realheighttile.moc"
