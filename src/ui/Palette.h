#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QVariantList>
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
    Q_PROPERTY(QVariantList zones READ zoneList CONSTANT)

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
    // The seven zone colours, indexed by the power zone index.
    static const QList<QColor> &zones();
    // The zone colour of a ratio (watts / FTP).
    static QColor zoneColor(double ratio);

    // `c` with its alpha multiplied by `factor`.
    Q_INVOKABLE static QColor tint(const QColor &c, double factor);
    // The zone index of a ratio, 0…6.
    Q_INVOKABLE static int zone(double ratio);
    // "Z1"…"Z7".
    Q_INVOKABLE static QString zoneLabel(double ratio);

private:
    static QVariantList zoneList();
};

} // namespace pm::ui
