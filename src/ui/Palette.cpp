/*
 * Supplies the fixed colours and the rules that turn a power ratio, a tone or a raw number into
 * one of them. A ratio goes through powerZone() to an index into zones(); a tone goes to a named
 * colour or to that same list, so zone colours agree however they are asked for. The functions are
 * static and keep no changeable state, so they can be called without a Palette object.
 */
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
QColor Palette::light() { static const QColor c = srgb(1, 1, 1); return c; }
QColor Palette::dark() { static const QColor c = srgb(0, 0, 0); return c; }
QColor Palette::caution() { static const QColor c = srgb(1, 1, 0); return c; }
// The divisor is 255.0 because whole-number division would turn each channel to 0.
QColor Palette::sprint() { static const QColor c = srgb(17 / 255.0, 223 / 255.0, 99 / 255.0); return c; }
QColor Palette::ghost() { static const QColor c = srgb(0, 1, 1); return c; }
QColor Palette::rankCore() { static const QColor c = srgb(0.39, 0.22, 0.15); return c; }

QColor Palette::windowFill() { return QColor::fromRgb(0x161e2c); }
QColor Palette::ink() { return QColor::fromRgb(0xeceff5); }
QColor Palette::fieldFill() { return QColor::fromRgb(0x101826); }
QColor Palette::buttonFill() { return QColor::fromRgb(0x222c3e); }
QColor Palette::bevelLight() { return QColor::fromRgb(0x2a3548); }
QColor Palette::bevelMid() { return QColor::fromRgb(0x1a2232); }
QColor Palette::bevelDark() { return QColor::fromRgb(0x0e1420); }
QColor Palette::bevelShadow() { return QColor::fromRgb(0x000000); }
QColor Palette::coastSkyTop() { return QColor::fromRgb(0x418fae); }
QColor Palette::coastSkyHorizon() { return QColor::fromRgb(0xffc270); }
QColor Palette::coastSun() { return QColor::fromRgb(0xffdf85); }
QColor Palette::coastFarHills() { return QColor::fromRgb(0x637b98); }
QColor Palette::coastHeadland() { return QColor::fromRgb(0x315069); }
QColor Palette::coastSea() { return QColor::fromRgb(0x347e90); }
QColor Palette::coastSeaGlint() { return QColor::fromRgb(0x80cec3); }
QColor Palette::coastCliff() { return QColor::fromRgb(0x1d3f57); }
QColor Palette::coastShore() { return QColor::fromRgb(0x102c44); }
QColor Palette::coastShade() { static const QColor c = srgb(0x10 / 255.0, 0x38 / 255.0, 0x50 / 255.0); return c; }

// The order is the zone index, and the list needs exactly zoneCount entries, as its readers index
// it without a check. Mint and accent are reused, so changing either also changes a zone.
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

// A ratio of 0.8 is below 0.90 but not below 0.75, so it has index 2 and gives mint.
QColor Palette::zoneColor(double ratio) { return zones().at(powerZone(ratio)); }

QColor Palette::colour(Tone tone)
{
    switch (tone) {
    case Tone::accent: return accent();
    case Tone::mint: return mint();
    case Tone::rose: return rose();
    case Tone::muted: return muted();
    case Tone::gold: return gold();
    case Tone::light: return light();
    case Tone::lilac: return lilac();
    case Tone::zone1:
    case Tone::zone2:
    case Tone::zone3:
    case Tone::zone4:
    case Tone::zone5:
    case Tone::zone6:
    // Relies on zone1 to zone7 being consecutive in the enum: zone3 minus zone1 is 2, the third
    // colour.
    case Tone::zone7: return zones().at(int(tone) - int(Tone::zone1));
    }
    // Reached only by a value that matches no case; with no default label, the compiler can warn
    // about a tone left out above.
    return muted();
}

QColor Palette::colour(const Shade &shade)
{
    if (const Tone *tone = std::get_if<Tone>(&shade))
        return colour(*tone);
    // A shade that holds no tone must hold the number, or std::get throws.
    return opaque(std::get<std::uint32_t>(shade));
}

// The mask drops whatever is in the top byte and full alpha takes its place: 0x222c3e becomes
// 0xFF222c3e.
QColor Palette::opaque(std::uint32_t rgb) { return QColor::fromRgb(QRgb(0xFF000000u | (rgb & 0xFFFFFFu))); }

// Scales the alpha already there and does not replace it: line(), at 0.13, tinted by 0.5 ends near
// 0.065. The product should stay within 0 to 1, the range QColor takes for alpha.
QColor Palette::tint(const QColor &c, double factor)
{
    QColor out = c;
    out.setAlphaF(float(c.alphaF() * factor));
    return out;
}

int Palette::zone(double ratio) { return powerZone(ratio); }

// The index counts from 0 and the label from 1, so 0.8 reads "Z3".
QString Palette::zoneLabel(double ratio) { return QStringLiteral("Z") + QString::number(powerZone(ratio) + 1); }

} // namespace pm::ui
