#pragma once

#include "ui/Tone.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::ui {

// The fixed colours of every screen (sRGB). Available to C++ painters through the static
// functions and to QML as the singleton `Palette` (import Pedalmoor.Ui as Ui; Ui.Palette.accent).
class Palette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor mint READ mint CONSTANT)
    Q_PROPERTY(QColor rose READ rose CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor gold READ gold CONSTANT)
    Q_PROPERTY(QColor lilac READ lilac CONSTANT)
    Q_PROPERTY(QList<QColor> zones READ zones CONSTANT)
    Q_PROPERTY(QColor light READ light CONSTANT)
    Q_PROPERTY(QColor dark READ dark CONSTANT)
    Q_PROPERTY(QColor caution READ caution CONSTANT)
    Q_PROPERTY(QColor sprint READ sprint CONSTANT)
    Q_PROPERTY(QColor ghost READ ghost CONSTANT)
    Q_PROPERTY(QColor rankCore READ rankCore CONSTANT)
    Q_PROPERTY(QColor windowFill READ windowFill CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor fieldFill READ fieldFill CONSTANT)
    Q_PROPERTY(QColor buttonFill READ buttonFill CONSTANT)
    Q_PROPERTY(QColor bevelLight READ bevelLight CONSTANT)
    Q_PROPERTY(QColor bevelMid READ bevelMid CONSTANT)
    Q_PROPERTY(QColor bevelDark READ bevelDark CONSTANT)
    Q_PROPERTY(QColor bevelShadow READ bevelShadow CONSTANT)
    Q_PROPERTY(QColor coastSkyTop READ coastSkyTop CONSTANT)
    Q_PROPERTY(QColor coastSkyHorizon READ coastSkyHorizon CONSTANT)
    Q_PROPERTY(QColor coastSun READ coastSun CONSTANT)
    Q_PROPERTY(QColor coastFarHills READ coastFarHills CONSTANT)
    Q_PROPERTY(QColor coastHeadland READ coastHeadland CONSTANT)
    Q_PROPERTY(QColor coastSea READ coastSea CONSTANT)
    Q_PROPERTY(QColor coastSeaGlint READ coastSeaGlint CONSTANT)
    Q_PROPERTY(QColor coastCliff READ coastCliff CONSTANT)
    Q_PROPERTY(QColor coastShore READ coastShore CONSTANT)
    Q_PROPERTY(QColor coastShade READ coastShade CONSTANT)

public:
    explicit Palette(QObject *parent = nullptr);

    static QColor background();
    static QColor surface();
    static QColor accent();
    static QColor mint();
    static QColor rose();
    static QColor muted();
    static QColor line();
    // XP figures, levels, earned marks and warning notes.
    static QColor gold();
    // Medals and missions outside the named badge families.
    static QColor lilac();
    // White: text, symbols and marks on the dark panels, and (tinted) the light washes of cards,
    // tracks and controls over them.
    static QColor light();
    // Black: text on a light chip, an unset colour well, and (tinted) shadows and the modal veil.
    static QColor dark();
    // A workout the builder can't save yet.
    static QColor caution();
    // The lap's 200 m sprint.
    static QColor sprint();
    // The lap ghost's mark.
    static QColor ghost();
    // The rank shield's inner face, fading to the background.
    static QColor rankCore();
    // The controls' window: sheets, menus and popups (the Qt Quick Controls palette's window).
    static QColor windowFill();
    // Text on that window and the scene's problem note.
    static QColor ink();
    // Text fields and lists.
    static QColor fieldFill();
    // Buttons.
    static QColor buttonFill();
    // The controls' light, mid, dark and shadow edges.
    static QColor bevelLight();
    static QColor bevelMid();
    static QColor bevelDark();
    static QColor bevelShadow();
    // The Overview's coast picture: the sky from top to horizon, the sun, the far hills, the headland, the sea and its glint, the cliff, and the shore with its trees.
    static QColor coastSkyTop();
    static QColor coastSkyHorizon();
    static QColor coastSun();
    static QColor coastFarHills();
    static QColor coastHeadland();
    static QColor coastSea();
    static QColor coastSeaGlint();
    static QColor coastCliff();
    static QColor coastShore();
    // The shade behind the Overview's text over the coast picture.
    static QColor coastShade();
    // The seven zone colours, indexed by the power zone index.
    static const QList<QColor> &zones();
    // The zone colour of a ratio (watts / FTP).
    static QColor zoneColor(double ratio);
    // The colour of a role a rule picked, and of a role or data value.
    static QColor colour(Tone tone);
    static QColor colour(const Shade &shade);
    // A 0xRRGGBB value as an opaque colour.
    static QColor opaque(std::uint32_t rgb);

    // `c` with its alpha multiplied by `factor`.
    Q_INVOKABLE static QColor tint(const QColor &c, double factor);
    // The zone index of a ratio, 0…6.
    Q_INVOKABLE static int zone(double ratio);
    // "Z1"…"Z7".
    Q_INVOKABLE static QString zoneLabel(double ratio);
};

} // namespace pm::ui
