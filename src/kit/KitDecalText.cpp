// The parts of KitDecal that need Qt GUI: text lettering through the bundled font, and logos
// made from picture files.
#include "kit/KitDecal.h"

#include "base/FileRead.h"

#include <QBuffer>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

// The family of the bundled lettering face, loaded once; empty when it cannot be loaded.
const QString &letteringFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/pedalmoor/garage/DecalLettering.ttf"));
        if (id < 0)
            return QString();
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

// The text cut into user-perceived characters.
QStringList graphemes(QStringView text)
{
    QStringList out;
    const QString s = text.toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        if (end > start)
            out.push_back(s.mid(start, end - start));
        start = end;
    }
    return out;
}

bool isNumeric(const QString &character)
{
    for (const char32_t c : character.toUcs4())
        if (!QChar::isDigit(c) && !QChar::isNumber(c))
            return false;
    return !character.isEmpty();
}

KitDecal emptyDecal()
{
    KitDecal d;
    d.width = 1;
    d.pixels.assign(1, false);
    return d;
}

} // namespace

bool KitDecal::canPrintText()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) && !letteringFamily().isEmpty();
}

KitDecal KitDecal::printedText(QStringView text)
{
    const QStringList chars = graphemes(text);
    // Race numbers: short all-numeric texts (the empty text counts as numeric).
    const bool number = chars.size() < 5 && std::all_of(chars.cbegin(), chars.cend(), isNumeric);
    const QString kept = chars.mid(0, 24).join(QString());
    if (kept.isEmpty() || !canPrintText())
        return emptyDecal();
    const QString &family = letteringFamily();

    QFont font(family);
    font.setPixelSize(number ? 52 : 24);
    font.setLetterSpacing(QFont::AbsoluteSpacing, number ? 1.8 : 0.6);
    font.setKerning(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferOutline));

    QPainterPath path;
    path.addText(0, 0, font, kept);
    const QRectF bounds = path.boundingRect();
    if (bounds.isEmpty() || !std::isfinite(bounds.width()) || !std::isfinite(bounds.height()))
        return emptyDecal();
    const double left = std::floor(bounds.left()), right = std::ceil(bounds.right());
    const double top = std::floor(bounds.top()), bottom = std::ceil(bounds.bottom());
    const int width = int(std::clamp(right - left, 1.0, 512.0));
    const int height = int(std::clamp(bottom - top, 1.0, 48.0));

    QImage raster(width, height, QImage::Format_Grayscale8);
    if (raster.isNull())
        return emptyDecal();
    raster.fill(0);
    {
        QPainter painter(&raster);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The bounds' lower-left corner sits on the raster's lower-left corner: lettering
        // past the right edge or above the top is cut off.
        painter.translate(-left, double(height) - bottom);
        painter.fillPath(path, Qt::white);
    }

    KitDecal d;
    d.width = width;
    d.pixels.assign(std::size_t(width) * std::size_t(height), false);
    for (int y = 0; y < height; ++y) {
        const uchar *line = raster.constScanLine(y);
        for (int x = 0; x < width; ++x)
            d.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = line[x] > 107;
    }
    return d;
}

std::variant<KitDecal, KitDecal::ImportError> KitDecal::importImage(const QString &path)
{
    const ImportError corrupt{ImportError::Kind::corrupt, {}};
    // A picture a rider picks is a few megabytes at most; 16 MiB leaves room for a large
    // uncompressed one. A folder, a pipe or a device is no file to read.
    FileRead read = readFile(path, 16 * 1024 * 1024);
    if (read.failure == FileRead::Failure::tooLarge)
        return corrupt;
    if (!read.ok())
        return ImportError{ImportError::Kind::unreadable, read.reason};

    QBuffer file(&read.bytes);
    file.open(QIODevice::ReadOnly); // a buffer over a byte array always opens
    // Told by its bytes, whatever the file's name says.
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return corrupt;
    if (picture.width() > 32 || picture.height() > 32)
        picture = picture.scaled(QSize(32, 32), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const int w = std::clamp(picture.width(), 1, 32), h = std::clamp(picture.height(), 1, 32);

    QImage raster(32, 32, QImage::Format_RGBA8888_Premultiplied);
    raster.fill(Qt::transparent);
    {
        QPainter painter(&raster);
        // Centred, the odd pixel going to the right and to the top.
        painter.drawImage(QPoint((32 - w) / 2, 32 - h - (32 - h) / 2), picture);
    }

    std::vector<bool> opaque(1024), dark(1024);
    int n = 0, k = 0;
    for (int y = 0; y < 32; ++y) {
        const uchar *line = raster.constScanLine(y);
        for (int x = 0; x < 32; ++x) {
            const uchar *p = line + 4 * x;
            const std::size_t i = std::size_t(y * 32 + x);
            opaque[i] = p[3] >= 100;
            dark[i] = 3 * int(p[0]) + 6 * int(p[1]) + int(p[2]) <= 1299;
            if (opaque[i]) {
                ++n;
                if (dark[i])
                    ++k;
            }
        }
    }
    KitDecal d;
    const bool transparentBackground = n < (w * h * 97) / 100;
    const bool inkLight = k > n / 2;
    bool any = false;
    for (std::size_t i = 0; i < 1024; ++i) {
        const bool inked = opaque[i] && (transparentBackground || dark[i] != inkLight);
        d.pixels[i] = inked;
        any = any || inked;
    }
    if (!any)
        return corrupt;
    return d;
}

} // namespace pm
