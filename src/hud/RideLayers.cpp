/*
 * Decides which layers cover the ride scene and where the problem banner fits among them. The free
 * functions hold the rules and depend only on their arguments; RideLayers keeps the latest layers
 * and applies the geometry to them. Banner position and screen frame both start from screenCard(),
 * which depends on the stored layer, so update() has to run before they are asked for a new state.
 */
#include "hud/RideLayers.h"

#include "ui/Palette.h"

#include <QSizeF>

#include <algorithm>

namespace pm::hud {

namespace {
// The setup and career sheets' cards.
constexpr double sheetWidth = 828;
// These must match the size at which the sheets are laid out, since the banner is kept clear of a
// card computed from them.
constexpr double sheetHeight = 610;
constexpr double bannerGap = 8; // between the problem banner and what it keeps clear of
} // namespace

OverlayLayers overlayLayers(const OverlayState &s)
{
    OverlayLayers l;
    // Returning here also leaves feedback and problem off, whatever the state says.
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
    // Depends on the sheet alone, so the gate can also show over a finished ride's summary.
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
    // With a 40-point banner in an 800-point window, the centre starts at 200. A card whose top is
    // at 190 is met, and the banner moves to 190 − 8 − 20 = 162.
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

ScreenBanner bannerOverScreen(QSizeF window, QSizeF banner, const QRectF &card)
{
    const QRectF whole(QPointF(0, 0), window);
    const auto clear = [&](double centre) {
        const QRectF placed((window.width() - banner.width()) / 2, centre - banner.height() / 2, banner.width(), banner.height());
        return !placed.intersects(card) && placed.top() >= bannerGap && placed.bottom() <= window.height() - bannerGap;
    };
    const double quarter = 0.25 * window.height();
    if (clear(quarter))
        return {quarter, whole};
    const double above = card.top() - bannerGap - banner.height() / 2;
    if (clear(above))
        return {above, whole};
    // Under the banner, the card keeps a gap from it and from the window's foot.
    const double top = bannerGap + banner.height() + bannerGap;
    // In an 860 × 640 window with a 40-point banner and a 610-point card, top is 56 and room is
    // 576, so the scale is about 0.944 and the card ends at 632, 8 above the foot.
    const double room = window.height() - top - bannerGap;
    const double scale = card.height() > 0 ? std::clamp(room / card.height(), 0.0, 1.0) : 1;
    const double cardTop = top + (room - scale * card.height()) / 2;
    // The frame holds the whole layout, not just the card, so the card's own scaled offset is
    // subtracted to make the card land at cardTop.
    const QRectF frame((window.width() - scale * window.width()) / 2, cardTop - scale * card.top(),
                       scale * window.width(), scale * window.height());
    return {bannerGap + banner.height() / 2, frame};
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
    // A 1000 × 700 window gives 968 × 672; a 1440 × 900 one reaches both limits.
    return {std::min(width - 32, 1220.0), std::min(height - 28, 774.0)};
}

double RideLayers::careerScale(double width, double height)
{
    // A window 446 wide and tall enough gives (446 − 32) / 828 = 0.5.
    return std::min({1.0, (width - 32) / sheetWidth, (height - 28) / sheetHeight});
}

QRectF RideLayers::screenCard(double width, double height, const QVariantList &cards) const
{
    const auto centred = [&](QSizeF size) {
        return QRectF((width - size.width()) / 2, (height - size.height()) / 2, size.width(), size.height());
    };
    switch (m_layers.main) {
    case MainLayer::setup:
        return centred({sheetWidth, sheetHeight});
    case MainLayer::career:
        return centred(QSizeF(sheetWidth, sheetHeight) * careerScale(width, height));
    case MainLayer::garage:
        return centred(garageFrame(width, height));
    case MainLayer::finish: {
        // Starts empty and grows to the bounding box of all the cards, so gaps between them count
        // as covered too.
        QRectF card;
        for (const QVariant &rect : cards)
            card |= rect.toRectF();
        return card;
    }
    default:
        return {};
    }
}

double RideLayers::problemCentre(double width, double height, QSizeF banner, const QVariantList &cards) const
{
    // An empty card means the ride itself is showing, or a summary that has passed no cards yet;
    // both fall through to the search around the given rectangles.
    if (const QRectF card = screenCard(width, height, cards); !card.isEmpty())
        return bannerOverScreen({width, height}, banner, card).centre;
    QList<QRectF> keepClear;
    for (const QVariant &card : cards)
        keepClear.append(card.toRectF());
    return bannerCentre({width, height}, banner, keepClear);
}

QRectF RideLayers::screenFrame(double width, double height, QSizeF banner, const QVariantList &cards) const
{
    const QRectF card = screenCard(width, height, cards);
    // Without a banner the screen keeps the full window. Otherwise the frame comes from the same
    // call as the banner's centre, so the two agree.
    if (!m_layers.problem || card.isEmpty())
        return {0, 0, width, height};
    return bannerOverScreen({width, height}, banner, card).frame;
}

} // namespace pm::hud
