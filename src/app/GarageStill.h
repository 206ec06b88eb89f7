#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace pm::app {

class GameGarage;

// The garage's preview area in a preview-only session: the studio's still of the draft,
// stretched to the item. The still is rendered between frames (the studio has an OpenGL context
// of its own), after the garage or the item's size changed.
class GarageStill : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/GameGarage.h")
    Q_PROPERTY(pm::app::GameGarage *source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit GarageStill(QQuickItem *parent = nullptr);

    GameGarage *source() const { return m_source; }
    void setSource(GameGarage *source);
    void paint(QPainter *painter) override;

signals:
    void sourceChanged();

protected:
    void geometryChange(const QRectF &next, const QRectF &previous) override;

private:
    void schedule();
    void refresh();

    QPointer<GameGarage> m_source;
    QImage m_image;
    bool m_scheduled = false;
};

} // namespace pm::app
