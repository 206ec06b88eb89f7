/*
 * Checks how a 32 × 32 decal moves between three forms: a preset glyph name, a raster of cells and
 * a "mask:" text holding base64. The data tables feed names and damaged masks through fromText and
 * parse, which differ on bad input: parse gives no value, fromText a blank raster. A last test
 * covers the splitting of rows into runs.
 */
#include "kit/KitDecal.h"

#include <QTest>

#include <algorithm>

using namespace pm;

class TestKitDecal : public QObject
{
    Q_OBJECT
private slots:
    void glyphs_data();
    void glyphs();
    void maskRoundTrip();
    void malformedMasks_data();
    void malformedMasks();
    void runs();
};

void TestKitDecal::glyphs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("ink");
    QTest::newRow("Bolt") << "Bolt" << 276;
    QTest::newRow("Peak") << "Peak" << 308;
    QTest::newRow("Sun") << "Sun" << 428;
    QTest::newRow("Wings") << "Wings" << 292;
    QTest::newRow("Chain") << "Chain" << 276;
    QTest::newRow("Chevron") << "Chevron" << 336;
    QTest::newRow("Diamond") << "Diamond" << 376;
    QTest::newRow("Cross") << "Cross" << 384;
    // Glyph names are matched with their case, and a name that matches none still yields a full 32
    // × 32 raster, only without ink.
    QTest::newRow("lower case") << "cross" << 0;
    QTest::newRow("unknown") << "Star" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestKitDecal::glyphs()
{
    QFETCH(QString, name);
    QFETCH(int, ink);
    const KitDecal d = KitDecal::fromText(name);
    QCOMPARE(d.width, 32);
    QCOMPARE(d.pixels.size(), std::size_t(1024));
    QCOMPARE(int(std::count(d.pixels.begin(), d.pixels.end(), true)), ink);
    QVERIFY(!KitDecal::parse(name)); // a preset name is not a mask
}

void TestKitDecal::maskRoundTrip()
{
    KitDecal full;
    full.pixels.assign(1024, true);
    const QString text = *full.maskText();
    // 1024 cells pack into 128 bytes, base64 turns those into 172 characters, and the five of
    // "mask:" make 177.
    QCOMPARE(text.size(), 177);
    QCOMPARE(QByteArray::fromBase64(text.mid(5).toLatin1()), QByteArray(128, char(0xFF)));
    QCOMPARE(KitDecal::parse(text), std::optional<KitDecal>(full));

    KitDecal corner;
    corner.pixels[0] = true;
    QByteArray expected(128, '\0');
    // Cell 0 is the highest bit of the first byte, so inking it alone gives 0x80.
    expected[0] = char(0x80);
    QCOMPARE(QByteArray::fromBase64(corner.maskText()->mid(5).toLatin1()), expected);

    // A glyph survives as a drawn mask.
    const KitDecal sun = KitDecal::fromText(u"Sun");
    QCOMPARE(KitDecal::fromText(*sun.maskText()), sun);

    KitDecal narrow;
    narrow.width = 16;
    // The mask text has no place for a width, so a decal that is not 32 wide has none.
    QVERIFY(!narrow.maskText());
}

void TestKitDecal::malformedMasks_data()
{
    KitDecal full;
    full.pixels.assign(1024, true);
    const QString good = *full.maskText();
    QTest::addColumn<QString>("text");
    QTest::newRow("one character short") << good.left(176);
    QString broken = good;
    broken[100] = QLatin1Char('\n');
    QTest::newRow("line break") << broken;
    // 127 bytes also encode to 172 characters, so the length is right and only the decoded byte
    // count is short.
    QTest::newRow("127 bytes") << QString(QStringLiteral("mask:") + QString::fromLatin1(QByteArray(127, 'a').toBase64()))
                                          .leftJustified(177, QLatin1Char('='));
    QString prefix = good;
    prefix[0] = QLatin1Char('M');
    QTest::newRow("wrong prefix") << prefix;
    QString alien = good;
    alien[50] = QChar(0x00E9); // two bytes in UTF-8
    // 175 ASCII characters and one of two bytes make 177 bytes, the length of a good mask.
    QTest::newRow("non-ASCII") << alien.left(176);
}

void TestKitDecal::malformedMasks()
{
    QFETCH(QString, text);
    QVERIFY(!KitDecal::parse(text));
    const KitDecal d = KitDecal::fromText(text);
    QCOMPARE(d.width, 32);
    QCOMPARE(int(std::count(d.pixels.begin(), d.pixels.end(), true)), 0);
}

void TestKitDecal::runs()
{
    KitDecal d;
    d.width = 10;
    d.pixels.assign(20, false);
    for (int c = 1; c < 8; ++c)
        d.pixels[std::size_t(c)] = true; // seven cells in row 0
    d.pixels[19] = true;                 // last cell of row 1
    // A run is row, first column and the column after its last. Columns 1 to 7 come back as 1–5
    // and 6–7, split after five cells; cell 19 at width 10 is row 1, column 9.
    const std::vector<KitDecal::Run> expected{{0, 1, 6}, {0, 6, 8}, {1, 9, 10}};
    QVERIFY(d.runs() == expected);
    KitDecal none;
    none.width = 0;
    QVERIFY(none.runs().empty());
}

QTEST_APPLESS_MAIN(TestKitDecal)
#include "tst_kitdecal.moc"
