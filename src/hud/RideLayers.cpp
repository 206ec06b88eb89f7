#include "hud/RideLayers.h"

#include "ui/Palette.h"

#include <QSizeF>

#include <algorithm>

namespace pm::hud {

namespace {
// The setup and career sheets' cards, and the height of their headers: the setup panel's padding,
// top row, gap and section row; the career sheet's padding, header, gap and tab row.
constexpr double sheetWidth = 828;
constexpr double sheetHeight = 610;
constexpr double setupHeader = 24 + 32 + 18 + 39;
constexpr double careerHeader = 21 + 58 + 13 + 40;
constexpr double bannerGap = 8; // between the problem banner and a sheet
} // namespace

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

double RideLayers::careerScale(double width, double height)
{
    return std::min({1.0, (width - 32) / sheetWidth, (height - 28) / sheetHeight});
}

double RideLayers::problemCentre(double width, double height, double banner) const
{
    const double centre = 0.25 * height;
    double scale = 1;
    double header = 0;
    switch (m_layers.main) {
    case MainLayer::setup:
        header = setupHeader;
        break;
    case MainLayer::career:
        scale = careerScale(width, height);
        header = careerHeader;
        break;
    default:
        return centre;
    }
    const double top = (height - sheetHeight * scale) / 2;
    const double bottom = top + header * scale;
    if (centre + banner / 2 <= top || centre - banner / 2 >= bottom)
        return centre;
    if (top - 2 * bannerGap >= banner)
        return top - bannerGap - banner / 2;
    return bottom + bannerGap + banner / 2;
}

} // namespace pm::hud
