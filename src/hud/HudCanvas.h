#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace pm::hud {

class HudModel;

// A painted HUD view that redraws from its source's ride whenever the source announces a change.
class HudCanvas : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("hud/HudModel.h")
    Q_PROPERTY(pm::hud::HudModel *source READ source WRITE setSource NOTIFY sourceChanged)

public:
    explicit HudCanvas(QQuickItem *parent = nullptr);

    HudModel *source() const { return m_source; }
    void setSource(HudModel *source);

signals:
    void sourceChanged();

private:
    QPointer<HudModel> m_source;
};

} // namespace pm::hud
