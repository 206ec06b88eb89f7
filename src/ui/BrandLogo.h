#pragma once

#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QIcon;
class QImage;
class QPainter;

namespace pm::ui {

// Draws the logo (a 64 × 64 grid, origin top left, y down) scaled so the grid spans `size`.
// Leaves the painter's state as it found it.
void drawLogo(QPainter &painter, qreal size);

// The application icon: the logo on a rounded square of the interface's background colour,
// `size` pixels square, transparent around the square.
QImage appIconImage(int size);
// The application icon at the sizes desktops ask for (16 … 512 pixels).
const QList<int> &appIconSizes();
// The window icon: `appIconImage` at every size of `appIconSizes`.
QIcon appIcon();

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
