#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace pm::ui {

// Draws the logo (a 64 × 64 grid, origin top left, y down) scaled so the grid spans `size`.
// Leaves the painter's state as it found it.
void drawLogo(QPainter &painter, qreal size);

// The logo as a QML item; it draws at its own width.
class BrandLogo : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit BrandLogo(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};

} // namespace pm::ui
