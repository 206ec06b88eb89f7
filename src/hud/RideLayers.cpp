#include "hud/RideLayers.h"

#include "ui/Palette.h"

#include <QSizeF>

#include <algorithm>

namespace pm::hud {

OverlayLayers overlayLayers(const OverlayState &s)
{
    OverlayLayers l;
    if (s.desktopActive) {
        l.main = MainLayer::nothing;
        return l;
    }
    if (!s.panelOpen && !s.result) {
        l.main = MainLayer::hud;
    } else {
        l.dim = true;
        if (s.panelOpen && s.careerPanel)
            l.main = s.garageTab ? MainLayer::garage : MainLayer::career;
        else
            l.main = s.result ? MainLayer::finish : MainLayer::setup;
    }
    l.startGate = s.usesControl && !s.panelOpen;
    l.spinUpHint = l.startGate && s.spinningUp && !s.paused;
    l.gatePadding = s.minimal ? 32 : 94;
    l.feedback = s.feedback;
    l.problem = s.problem;
    return l;
}

RideLayers::RideLayers(QObject *parent) : QObject(parent) {}

void RideLayers::update(const OverlayState &state)
{
    const OverlayLayers next = overlayLayers(state);
    if (next == m_layers)
        return;
    m_layers = next;
    emit changed();
}

QColor RideLayers::dimColor()
{
    QColor c = pm::ui::Palette::background();
    c.setAlphaF(0.46f);
    return c;
}

QSizeF RideLayers::garageFrame(double width, double height)
{
    return {std::min(width - 32, 1220.0), std::min(height - 28, 774.0)};
}

} // namespace pm::hud
