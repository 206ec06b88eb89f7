#pragma once

#include "hud/HudCanvas.h"

#include <QtQml/qqmlregistration.h>

namespace pm::hud {

// The elevation card's profile of the ride of its source (ProfileLine drawn by ui::drawProfile),
// with the sprint segment and the rider's marker unless `marker` is off.
class ProfileGraph : public pm::hud::HudCanvas
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool marker READ marker WRITE setMarker NOTIFY markerChanged)

public:
    explicit ProfileGraph(QQuickItem *parent = nullptr);

    bool marker() const { return m_marker; }
    void setMarker(bool marker);

    void paint(QPainter *painter) override;

signals:
    void markerChanged();

private:
    bool m_marker = true;
};

} // namespace pm::hud
