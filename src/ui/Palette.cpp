#include "ui/Palette.h"

#include "ui/PowerZone.h"

namespace pm::ui {

namespace {
QColor srgb(double r, double g, double b, double a = 1.0) { return QColor::fromRgbF(float(r), float(g), float(b), float(a)); }
} // namespace

Palette::Palette(QObject *parent) : QObject(parent) {}

QColor Palette::background() { static const QColor c = srgb(0.045, 0.085, 0.15); return c; }
QColor Palette::surface() { static const QColor c = srgb(0.075, 0.135, 0.22); return c; }
QColor Palette::accent() { static const QColor c = srgb(1, 0.375, 0.14); return c; }
QColor Palette::mint() { static const QColor c = srgb(0.22, 0.91, 0.81); return c; }
QColor Palette::rose() { static const QColor c = srgb(1, 0.35, 0.47); return c; }
QColor Palette::muted() { static const QColor c = srgb(0.70, 0.78, 0.87); return c; }
QColor Palette::line() { static const QColor c = srgb(1, 1, 1, 0.13); return c; }
QColor Palette::gold() { static const QColor c = srgb(1, 0.79, 0.3); return c; }
QColor Palette::lilac() { static const QColor c = srgb(0.68, 0.64, 1); return c; }

const QList<QColor> &Palette::zones()
{
    // Gray, cyan, yellow, pink and purple are opaque stand-ins for the standard named colours.
    static const QList<QColor> list{
        QColor(142, 142, 147), // gray
        QColor(100, 210, 255), // cyan
        mint(),
        QColor(255, 214, 10), // yellow
        accent(),
        QColor(255, 55, 95), // pink
        QColor(191, 90, 242), // purple
    };
    return list;
}

QColor Palette::zoneColor(double ratio) { return zones().at(powerZone(ratio)); }

QColor Palette::tint(const QColor &c, double factor)
{
    QColor out = c;
    out.setAlphaF(float(c.alphaF() * factor));
    return out;
}

int Palette::zone(double ratio) { return powerZone(ratio); }

QString Palette::zoneLabel(double ratio) { return QStringLiteral("Z") + QString::number(powerZone(ratio) + 1); }

QVariantList Palette::zoneList()
{
    QVariantList out;
    for (const QColor &c : zones())
        out.append(c);
    return out;
}

} // namespace pm::ui
