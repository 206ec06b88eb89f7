/*
 * Converts 32 × 32 logos between their cells and mask text, draws the preset glyphs by formula,
 * and splits a bitmap of any positive width into short runs of ink. fromText tries parse first and
 * asks glyphCell for each cell only when parse refuses the text. maskText and parse have to agree
 * on bit order and length, or a written mask no longer reads back.
 */
#include "kit/KitDecal.h"

#include <QByteArray>

#include <cmath>

namespace pm {

const std::vector<QString> &KitDecal::presetNames()
{
    static const std::vector<QString> names{u"Bolt"_qs,  u"Peak"_qs,    u"Sun"_qs,     u"Wings"_qs,
                                            u"Chain"_qs, u"Chevron"_qs, u"Diamond"_qs, u"Cross"_qs};
    return names;
}

std::optional<QString> KitDecal::maskText() const
{
    if (width != 32 || pixels.size() != 1024)
        return std::nullopt;
    QByteArray bytes(128, '\0');
    // Cells fill each byte from its highest bit down: cell 0 is 0x80 of byte 0, cell 9 is 0x40 of
    // byte 1.
    for (int i = 0; i < 1024; ++i)
        if (pixels[std::size_t(i)])
            bytes[i / 8] = char(quint8(bytes[i / 8]) | (0x80 >> (i % 8)));
    return QStringLiteral("mask:") + QString::fromLatin1(bytes.toBase64());
}

std::optional<KitDecal> KitDecal::parse(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    // Five prefix characters plus 172 of base64, the padded length for 128 bytes.
    if (utf8.size() != 177 || !utf8.startsWith("mask:"))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(utf8.mid(5), QByteArray::AbortOnBase64DecodingErrors);
    // Depending on the padding, 172 characters can hold 127 to 129 bytes, so the decoded size
    // needs its own check before the loop indexes it.
    if (!decoded || decoded.decoded.size() != 128)
        return std::nullopt;
    KitDecal d;
    for (int i = 0; i < 1024; ++i)
        d.pixels[std::size_t(i)] = (quint8(decoded.decoded[i / 8]) & (0x80 >> (i % 8))) != 0;
    return d;
}

KitDecal KitDecal::fromText(QStringView text)
{
    if (auto d = parse(text))
        return *d;
    KitDecal d;
    for (int i = 0; i < 1024; ++i)
        d.pixels[std::size_t(i)] = glyphCell(text, i);
    return d;
}

bool KitDecal::glyphCell(QStringView name, int n)
{
    if (n < 0 || n >= 1024)
        return false;
    // Offsets from the grid's centre to the cell's centre, y growing downwards: cell 0 gives
    // -15.5, -15.5.
    const double x = double(n % 32) - 15.5, y = double(n / 32) - 15.5;
    const double ax = std::abs(x), ay = std::abs(y);
    if (name == u"Bolt")
        return (y < 3 && x + 0.68 * y > -8 && x + 0.46 * y < 1) || (y > -3 && x + 0.68 * y < 8 && x + 0.46 * y > -1);
    if (name == u"Peak")
        return (1.52 * ax - 12 < y && y < 1.52 * ax - 4) || (1.52 * ax + 1 < y && y < 11);
    if (name == u"Sun") {
        const double r = std::sqrt(x * x + y * y);
        return r < 8 || (10 < r && r < 15 && std::cos(10 * std::atan2(y, x)) > -0.15);
    }
    if (name == u"Wings")
        return 1 < ax && ax < 15 && -3 - 0.61 * ax < y && y < 13 - 0.81 * ax
               && std::fmod(std::trunc(y + 0.61 * ax + 3), 6.0) < 4;
    if (name == u"Chain")
        return std::abs(std::sqrt((ax - 6) * (ax - 6) + y * y) - 6.5) <= 2;
    if (name == u"Chevron")
        return ax < 14 && (std::abs(y - 0.75 * ax + 11) < 3 || std::abs(y - 0.75 * ax - 1) < 3);
    if (name == u"Diamond") {
        const double d = ax + ay;
        return d < 5 || (9 <= d && d < 16);
    }
    if (name == u"Cross")
        return (ax <= 4 && ay < 14) || (ay <= 4 && ax < 14);
    return false;
}

std::vector<KitDecal::Run> KitDecal::runs() const
{
    std::vector<Run> out;
    if (width < 1)
        return out;
    // The integer division in rows() drops a partial last row, which keeps the index below in
    // range.
    const int rowCount = rows();
    for (int r = 0; r < rowCount; ++r) {
        int c = 0;
        while (c < width) {
            if (!pixels[std::size_t(r * width + c)]) {
                ++c;
                continue;
            }
            int b = c + 1;
            // Twelve inked cells from column 0 give the runs 0 to 5, 5 to 10 and 10 to 12, ends
            // excluded.
            while (b < width && b - c < 5 && pixels[std::size_t(r * width + b)])
                ++b;
            out.push_back({r, c, b});
            c = b;
        }
    }
    return out;
}

} // namespace pm
