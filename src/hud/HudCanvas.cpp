/*
 * Keeps a painted item in step with one model at a time; the old model is disconnected first, so
 * it can no longer trigger repaints.
 */
#include "hud/HudCanvas.h"

#include "hud/HudModel.h"

namespace pm::hud {

HudCanvas::HudCanvas(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void HudCanvas::setSource(HudModel *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &HudModel::changed, this, [this] { update(); });
    emit sourceChanged();
    update();
}

} // namespace pm::hud
