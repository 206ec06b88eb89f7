/*
 * Paints the logo from vector shapes, so one drawing serves each size. drawLogo scales the painter
 * and then works in grid units; the QML item hands it the painter it is given, while appIconImage
 * hands it one on a transparent image, moved so that the logo sits centred on a rounded square.
 * appIcon gathers those images at the listed sizes into one icon.
 */
#include "ui/BrandLogo.h"

#include "ui/Palette.h"

#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPainterPath>
#include <QPolygonF>

namespace pm::ui {

namespace {
void fillPolygon(QPainter &p, std::initializer_list<QPointF> points, const QColor &color)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    p.fillPath(path, color);
}
} // namespace

void drawLogo(QPainter &p, qreal size)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 64.0, size / 64.0);
    const QColor white(255, 255, 255);
    const QColor orange = QColor::fromRgbF(1.0f, 0.38f, 0.12f);

    fillPolygon(p, {{7, 18}, {19, 18}, {18, 22}, {6, 22}}, white);          // upper speed bar
    fillPolygon(p, {{1.3, 27}, {17.3, 27}, {16, 32}, {0, 32}}, white);      // lower speed bar
    fillPolygon(p, {{26.6, 4}, {38.6, 4}, {32.4, 28}, {25, 35}, {18.6, 35}}, orange); // bolt

    QPainterPath ring;                                                     // wheel
    // Both ellipses centre on (38, 40), so odd-even leaves the inner one, radius 9.8, open; a
    // winding fill would paint it over.
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(QRectF(18, 20, 40, 40));
    ring.addEllipse(QRectF(28.2, 30.2, 19.6, 19.6));
    p.fillPath(ring, orange);

    QPainterPath hub;
    hub.addEllipse(QRectF(34.5, 36.5, 7, 7));
    p.fillPath(hub, white);

    // The width is in grid units and scales with the shapes: at size 30 the line is 2.4 × 30 / 64,
    // about 1.1 pixels.
    QPen crank(white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    crank.setMiterLimit(10);
    p.setPen(crank);
    p.setBrush(Qt::NoBrush);
    QPainterPath arm;
    arm.moveTo(38, 40);
    arm.lineTo(41.5, 34.5);
    arm.lineTo(44, 34.5);
    p.drawPath(arm);
    p.restore();
}

QImage appIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A square with rounded corners, lit a little from the top, as the window's background.
    const QRectF square(0.5, 0.5, size - 1.0, size - 1.0);
    QLinearGradient light(0, 0, 0, size);
    light.setColorAt(0, Palette::surface());
    light.setColorAt(1, Palette::background());
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawRoundedRect(square, size * 0.22, size * 0.22);
    // The logo spans 58 × 56 of its 64 grid (x 0 … 58, y 4 … 60): centred with a margin.
    const qreal logo = size * 0.78;
    // The drawing starts 4 units down its grid, so that much comes off y: at size 100, logo is 78
    // and y is 15.875 − 4.875 = 11.
    p.translate((size - logo * 58 / 64) / 2, (size - logo * 56 / 64) / 2 - logo * 4 / 64);
    drawLogo(p, logo);
    return image;
}

const QList<int> &appIconSizes()
{
    static const QList<int> sizes{16, 22, 24, 32, 48, 64, 128, 256, 512};
    return sizes;
}

// Call it only once the QGuiApplication exists, as QPixmap needs it.
QIcon appIcon()
{
    QIcon icon;
    for (int size : appIconSizes())
        icon.addPixmap(QPixmap::fromImage(appIconImage(size)));
    return icon;
}

BrandLogo::BrandLogo(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setOpaquePainting(false);
    setAntialiasing(true);
    setImplicitWidth(30);
    setImplicitHeight(30);
}

// The height is not read: at width 30 the drawing reaches about 28 down.
void BrandLogo::paint(QPainter *painter) { drawLogo(*painter, width()); }

} // namespace pm::ui
