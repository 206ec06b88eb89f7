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
constexpr double bannerGap = 8; // between the problem banner and what it keeps clear of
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

double bannerCentre(QSizeF window, QSizeF banner, const QList<QRectF> &keepClear)
{
    const auto at = [&](double centre) {
        return QRectF((window.width() - banner.width()) / 2, centre - banner.height() / 2, banner.width(), banner.height());
    };
    const auto firstMet = [&](double centre) -> const QRectF * {
        const QRectF placed = at(centre);
        for (const QRectF &rect : keepClear)
            if (placed.intersects(rect))
                return &rect;
        return nullptr;
    };
    double centre = 0.25 * window.height();
    const QRectF *met = firstMet(centre);
    if (!met)
        return centre;
    const double above = met->top() - bannerGap - banner.height() / 2;
    if (above - banner.height() / 2 >= bannerGap && !firstMet(above))
        return above;
    // Each step goes below a rectangle whose bottom lies lower than the last one's: it ends.
    while (met) {
        centre = met->bottom() + bannerGap + banner.height() / 2;
        met = firstMet(centre);
    }
    return centre;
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

double RideLayers::problemCentre(double width, double height, QSizeF banner, const QVariantList &cards) const
{
    QList<QRectF> keepClear;
    for (const QVariant &card : cards)
        keepClear.append(card.toRectF());
    if (m_layers.main == MainLayer::setup || m_layers.main == MainLayer::career) {
        const bool career = m_layers.main == MainLayer::career;
        const double scale = career ? careerScale(width, height) : 1;
        const double header = career ? careerHeader : setupHeader;
        keepClear.append(QRectF((width - sheetWidth * scale) / 2, (height - sheetHeight * scale) / 2,
                                sheetWidth * scale, header * scale));
    }
    return bannerCentre({width, height}, banner, keepClear);
}

} // namespace pm::hud
