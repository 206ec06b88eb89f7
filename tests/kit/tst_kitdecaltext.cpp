#include "kit/KitDecal.h"

#include "support/FifoFeed.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace pm;

namespace {

int inkCount(const KitDecal &d, int row)
{
    int n = 0;
    for (int x = 0; x < d.width; ++x)
        n += d.pixels[std::size_t(row * d.width + x)] ? 1 : 0;
    return n;
}

int inkCount(const KitDecal &d)
{
    return int(std::count(d.pixels.begin(), d.pixels.end(), true));
}

} // namespace

class TestKitDecalText : public QObject
{
    Q_OBJECT
private slots:
    void printedTextSize_data();
    void printedTextSize();
    void rowZeroIsTheTop();
    void longTexts();
    void importImage_data();
    void importImage();
    void importFailures();
};

void TestKitDecalText::printedTextSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("raceNumber");
    QTest::newRow("one digit") << "7" << true;
    QTest::newRow("two digits") << "42" << true;
    QTest::newRow("four digits") << "1234" << true;
    QTest::newRow("five digits") << "12345" << false;
    QTest::newRow("letter and digit") << "A1" << false;
    QTest::newRow("name") << "MOREAU" << false;
    QTest::newRow("digits with space") << "1 2" << false;
}

// Race numbers are set more than twice as large as names; every decal is a whole raster
// within 512 × 48 cells with ink.
void TestKitDecalText::printedTextSize()
{
    QFETCH(QString, text);
    QFETCH(bool, raceNumber);
    const KitDecal d = KitDecal::printedText(text);
    QVERIFY(d.width >= 1 && d.width <= 512);
    QCOMPARE(int(d.pixels.size()) % d.width, 0);
    QVERIFY(d.rows() >= 1 && d.rows() <= 48);
    QVERIFY(inkCount(d) > 0);
    // Digits of the 24 px face are about 17 px tall, of the 52 px face about 38 px.
    if (raceNumber)
        QVERIFY2(d.rows() > 30, qPrintable(QString::number(d.rows())));
    else
        QVERIFY2(d.rows() < 24, qPrintable(QString::number(d.rows())));
    // The raster is cropped to the lettering: ink within two cells of all four edges (the
    // outline's antialiased rim may stay below the ink level).
    int top = d.rows(), bottom = -1, left = d.width, right = -1;
    for (int r = 0; r < d.rows(); ++r)
        for (int x = 0; x < d.width; ++x)
            if (d.pixels[std::size_t(r * d.width + x)]) {
                top = std::min(top, r);
                bottom = std::max(bottom, r);
                left = std::min(left, x);
                right = std::max(right, x);
            }
    QVERIFY(top <= 1 && bottom >= d.rows() - 2 && left <= 1 && right >= d.width - 2);
}

void TestKitDecalText::rowZeroIsTheTop()
{
    const KitDecal t = KitDecal::printedText(u"T");
    QVERIFY(inkCount(t, 0) > 2 * inkCount(t, t.rows() - 1));
    const KitDecal l = KitDecal::printedText(u"L");
    QVERIFY(inkCount(l, l.rows() - 1) > 2 * inkCount(l, 0));

    const KitDecal empty = KitDecal::printedText(u"");
    QCOMPARE(empty.width, 1);
    QCOMPARE(empty.pixels, std::vector<bool>{false});
    const KitDecal blank = KitDecal::printedText(u"   ");
    QCOMPARE(blank.width, 1);
    QCOMPARE(blank.pixels, std::vector<bool>{false});
}

void TestKitDecalText::longTexts()
{
    // Only the first 24 characters are set.
    const QString w24(24, u'W');
    QCOMPARE(KitDecal::printedText(w24 + QStringLiteral("WWWWWWWW")), KitDecal::printedText(w24));
    // A character counts as one however many code points it has.
    const QString accented = QStringLiteral("E\u0301").repeated(30);
    QCOMPARE(KitDecal::printedText(accented), KitDecal::printedText(accented.left(48)));
    // Wide lettering is cut at 512 cells, tall lettering at 48 rows, keeping the bottom.
    const KitDecal wide = KitDecal::printedText(QStringLiteral("\u2014").repeated(24));
    QCOMPARE(wide.width, 512);
    QString tall = QStringLiteral("I");
    for (int i = 0; i < 12; ++i)
        tall += QChar(0x0301);
    const KitDecal high = KitDecal::printedText(tall);
    QCOMPARE(high.rows(), 48);
    QVERIFY(inkCount(high, 47) > 0);
}

void TestKitDecalText::importImage_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("mark");
    QTest::addColumn<QRect>("markRect"); // in picture pixels
    QTest::addColumn<QRect>("inked");    // expected cells
    QTest::newRow("black square on transparent") << 32 << QColor(Qt::transparent) << QColor(Qt::black)
                                                 << QRect(4, 6, 10, 8) << QRect(4, 6, 10, 8);
    QTest::newRow("white picture, black mark") << 32 << QColor(Qt::white) << QColor(Qt::black)
                                               << QRect(10, 10, 6, 12) << QRect(10, 10, 6, 12);
    QTest::newRow("black picture, white mark") << 32 << QColor(Qt::black) << QColor(Qt::white)
                                               << QRect(20, 2, 8, 5) << QRect(20, 2, 8, 5);
    // A 64 px picture becomes a 32 px thumbnail.
    QTest::newRow("large picture scaled") << 64 << QColor(Qt::transparent) << QColor(Qt::red)
                                          << QRect(8, 16, 20, 12) << QRect(4, 8, 10, 6);
    // A smaller picture is centred.
    QTest::newRow("small picture centred") << 16 << QColor(Qt::transparent) << QColor(Qt::black)
                                           << QRect(2, 2, 4, 4) << QRect(10, 10, 4, 4);
}

void TestKitDecalText::importImage()
{
    QFETCH(int, size);
    QFETCH(QColor, background);
    QFETCH(QColor, mark);
    QFETCH(QRect, markRect);
    QFETCH(QRect, inked);
    QTemporaryDir dir;
    QImage picture(size, size, QImage::Format_ARGB32);
    picture.fill(background);
    {
        QPainter p(&picture);
        p.fillRect(markRect, mark);
    }
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QVERIFY(picture.save(path));
    const auto result = KitDecal::importImage(path);
    QVERIFY(std::holds_alternative<KitDecal>(result));
    const KitDecal &d = std::get<KitDecal>(result);
    QCOMPARE(d.width, 32);
    QCOMPARE(int(d.pixels.size()), 1024);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            QVERIFY2(d.pixels[std::size_t(y * 32 + x)] == inked.contains(x, y),
                     qPrintable(QStringLiteral("cell %1,%2").arg(x).arg(y)));
}

void TestKitDecalText::importFailures()
{
    QTemporaryDir dir;
    using Kind = KitDecal::ImportError::Kind;
    auto kindOf = [](const std::variant<KitDecal, KitDecal::ImportError> &r) {
        return std::holds_alternative<KitDecal::ImportError>(r) ? std::get<KitDecal::ImportError>(r).kind
                                                                : std::optional<Kind>{};
    };
    auto asError = [&](const QString &path) -> std::optional<Kind> { return kindOf(KitDecal::importImage(path)); };

    // Missing file: the reading error is passed on.
    const auto missing = KitDecal::importImage(dir.filePath(QStringLiteral("none.png")));
    QCOMPARE(kindOf(missing), Kind::unreadable);
    QVERIFY(!std::get<KitDecal::ImportError>(missing).message.isEmpty());

    // Fully transparent: no ink.
    QImage clear(32, 32, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const QString clearPath = dir.filePath(QStringLiteral("clear.png"));
    QVERIFY(clear.save(clearPath));
    QCOMPARE(asError(clearPath), Kind::corrupt);

    // Not a picture.
    const QString textPath = dir.filePath(QStringLiteral("notes.png"));
    {
        QFile f(textPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QCOMPARE(asError(textPath), Kind::corrupt);

    // A pipe or a device named like a picture is a file that can't be read, refused at once: the
    // import does not wait for something to write into the pipe.
    QImage logo(32, 32, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    logo.setPixel(5, 5, qRgba(0, 0, 0, 255));
    QByteArray png;
    {
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(logo.save(&buffer, "PNG"));
    }
    {
        const pm::test::FifoFeed pipe(dir.filePath(QStringLiteral("pipe.png")), png,
                                      pm::test::FifoFeed::Writer::whenThisThreadWaits);
        QVERIFY(pipe.made());
        const auto piped = KitDecal::importImage(dir.filePath(QStringLiteral("pipe.png")));
        QCOMPARE(kindOf(piped), Kind::unreadable);
        QCOMPARE(std::get<KitDecal::ImportError>(piped).message, QStringLiteral("Not a regular file"));
        QVERIFY(!pipe.waited());
    }
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.png"))));
    QCOMPARE(asError(dir.filePath(QStringLiteral("zero.png"))), Kind::unreadable);
    // The same picture as a file makes a logo, also under a name that is not its format's.
    for (const QString &name : {QStringLiteral("logo.png"), QStringLiteral("logo.jpg")}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(png), png.size());
        f.close();
        QVERIFY2(!asError(f.fileName()), qPrintable(name));
    }

    // A valid picture padded to one byte over 16 MiB fails; at exactly 16 MiB it reads.
    QImage mark(32, 32, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    mark.setPixel(3, 3, qRgba(0, 0, 0, 255));
    for (const qint64 size : {qint64(16) * 1024 * 1024, qint64(16) * 1024 * 1024 + 1}) {
        const QString path = dir.filePath(QStringLiteral("big%1.png").arg(size));
        QVERIFY(mark.save(path));
        QFile f(path);
        QVERIFY(f.resize(size));
        const auto result = KitDecal::importImage(path);
        if (size > 16 * 1024 * 1024)
            QCOMPARE(kindOf(result), Kind::corrupt);
        else
            QVERIFY(std::holds_alternative<KitDecal>(result));
    }
}

QTEST_MAIN(TestKitDecalText)
#include "tst_kitdecaltext.moc"
