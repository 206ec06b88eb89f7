#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pm::hud {

// What the ride overlay decides its layers from: the published state of the session.
struct OverlayState
{
    bool desktopActive = false;
    bool panelOpen = false;   // a sheet is chosen
    bool careerPanel = false; // that sheet is the career sheet
    bool garageTab = false;   // the career sheet is on its garage tab
    bool result = false;      // a finished ride's summary is showing
    bool usesControl = false; // the trainer is held
    bool spinningUp = false;
    bool paused = false;
    bool minimal = false;
    bool feedback = false;
    bool problem = false;
    friend bool operator==(const OverlayState &, const OverlayState &) = default;
};

// What covers the scene.
enum class MainLayer { nothing, hud, garage, career, setup, finish };

// The overlay's layers for one state.
struct OverlayLayers
{
    MainLayer main = MainLayer::hud;
    bool dim = false;        // the dimmed full-window backdrop under a screen
    bool startGate = false;  // the start-gate block with End & release
    bool spinUpHint = false; // the easy-start hint inside it
    double gatePadding = 94; // the block's bottom padding in canvas points
    bool feedback = false;
    bool problem = false;
    friend bool operator==(const OverlayLayers &, const OverlayLayers &) = default;
};

// Desktop mode shows nothing; without a sheet or a result the HUD covers the scene; otherwise a
// dimmed screen: the garage or the career sheet when the career sheet is open, else a finished
// ride's summary wins over every other sheet, else the setup panel shows the chosen sheet.
OverlayLayers overlayLayers(const OverlayState &state);

// The vertical centre (from the window's top) of a `banner` centred across `window`: a quarter of
// the window above its middle, unless there it would lie on one of `keepClear` (rectangles in the
// window). Then it goes just above what it met where the window has room and nothing else lies
// there, else just below it, and below whatever it meets there in turn.
double bannerCentre(QSizeF window, QSizeF banner, const QList<QRectF> &keepClear);

// Where the problem banner stands over a dimmed screen whose card the window lays out at `card`,
// and the rectangle the screen's whole layout (of the window's size) is fitted into.
struct ScreenBanner
{
    double centre;
    QRectF frame;
};
// A quarter of the window above its middle, or just above the card, while that leaves the card
// clear and the banner in the window. Otherwise the banner takes the top of the window and the
// screen gives way: its layout moves down under the banner, shrunk as much as the card needs to
// fit between the banner and the window's foot.
ScreenBanner bannerOverScreen(QSizeF window, QSizeF banner, const QRectF &card);

// The overlay's layers as the QML binds them; the session calls update() on every change.
class RideLayers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("RideLayers belongs to the ride session")
    Q_PROPERTY(Main main READ main NOTIFY changed)
    Q_PROPERTY(bool dim READ dim NOTIFY changed)
    Q_PROPERTY(QColor dimColor READ dimColor CONSTANT)
    Q_PROPERTY(bool startGate READ startGate NOTIFY changed)
    Q_PROPERTY(bool spinUpHint READ spinUpHint NOTIFY changed)
    Q_PROPERTY(double gatePadding READ gatePadding NOTIFY changed)
    Q_PROPERTY(bool feedback READ feedback NOTIFY changed)
    Q_PROPERTY(bool problem READ problem NOTIFY changed)

public:
    enum Main { Nothing, Hud, Garage, Career, Setup, Finish };
    Q_ENUM(Main)

    explicit RideLayers(QObject *parent = nullptr);

    // Recomputes the layers; announces only a change.
    void update(const OverlayState &state);
    const OverlayLayers &layers() const { return m_layers; }

    Main main() const { return Main(int(m_layers.main)); }
    bool dim() const { return m_layers.dim; }
    // Palette.background at 46 % opacity.
    static QColor dimColor();
    bool startGate() const { return m_layers.startGate; }
    bool spinUpHint() const { return m_layers.spinUpHint; }
    double gatePadding() const { return m_layers.gatePadding; }
    bool feedback() const { return m_layers.feedback; }
    bool problem() const { return m_layers.problem; }

    // The garage screen's frame in a window of W × H: min(W − 32, 1220) × min(H − 28, 774).
    Q_INVOKABLE static QSizeF garageFrame(double width, double height);
    // The career sheet's scale: its 828 × 610 card within W − 32 × H − 28, never enlarged.
    Q_INVOKABLE static double careerScale(double width, double height);
    // The problem banner's vertical centre (from the window's top) for a banner of `banner` size
    // in a window of W × H: over a dimmed screen never on its card (bannerOverScreen): the setup
    // sheet's, the career sheet's, the garage's, or the finished ride's, `cards` holding the
    // rectangle (in the window) of its cards; over the ride never on `cards`, the HUD's cards
    // along the top (bannerCentre).
    Q_INVOKABLE double problemCentre(double width, double height, QSizeF banner, const QVariantList &cards) const;
    // Where the dimmed screen's layout, made for the whole window, is drawn: the window itself,
    // or, while the problem banner shows with no room for it beside the screen's card, the part
    // of the window under the banner (bannerOverScreen).
    Q_INVOKABLE QRectF screenFrame(double width, double height, QSizeF banner, const QVariantList &cards) const;

signals:
    void changed();

private:
    // The card of the dimmed screen showing, in a window of W × H (a finished ride's from
    // `cards`); empty over the ride.
    QRectF screenCard(double width, double height, const QVariantList &cards) const;

    OverlayLayers m_layers;
};

} // namespace pm::hud
