/*
 * Works out the window area covered by the HUD's cards, and sets the X11 properties that ask for a
 * window to stay on all desktops and above others. hudShape walks the item tree with addCards and
 * unites one rounded shape per visible card; stickToAllDesktops writes its hints straight to the
 * native window through Qt's own xcb connection.
 */
#include "desktop/DesktopX11.h"

#include "ui/X11Atom.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QQuickItem>
#include <QWindow>

#include <xcb/xcb.h>


namespace pm::desktop {

namespace {

constexpr double cardRadius = 14;
constexpr double shadowDrop = 2;

// Cards are the items carrying a fill opacity (HudCard and what builds on it); they hold no
// further cards.
void addCards(const QQuickItem &item, double opacity, QRegion &shape)
{
    if (!item.isVisible())
        return;
    opacity *= item.opacity();
    if (opacity <= 0)
        return;
    if (item.property("fillOpacity").isValid() && item.width() > 0 && item.height() > 0) {
        const QRectF rect = item.mapRectToScene(QRectF(0, 0, item.width(), item.height() + shadowDrop));
        // The scene rectangle includes any scaling, so the radius is scaled alike: a card 100 wide
        // shown at 150 gets 21 instead of 14.
        const double radius = cardRadius * rect.width() / item.width();
        QPainterPath path;
        path.addRoundedRect(rect.adjusted(-1, -1, 1, 1), radius, radius);
        shape += QRegion(path.toFillPolygon().toPolygon());
        return;
    }
    for (const QQuickItem *child : item.childItems())
        addCards(*child, opacity, shape);
}

} // namespace

QRegion hudShape(const QQuickItem &hud)
{
    QRegion shape;
    addCards(hud, 1.0, shape);
    if (shape.isEmpty())
        shape = QRegion(hud.mapRectToScene(QRectF(0, 0, 1, 1)).toAlignedRect());
    return shape;
}

void stickToAllDesktops(QWindow &window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    // The native window must exist before its id is used, and the properties must be on it before
    // it is mapped, when the window manager reads them.
    window.create();
    const auto id = xcb_window_t(window.winId());
    const std::uint32_t allDesktops = 0xFFFFFFFFu;
    const xcb_atom_t desktop = ui::x11Atom(c, "_NET_WM_DESKTOP");
    const xcb_atom_t state = ui::x11Atom(c, "_NET_WM_STATE");
    const xcb_atom_t sticky = ui::x11Atom(c, "_NET_WM_STATE_STICKY");
    const xcb_atom_t above = ui::x11Atom(c, "_NET_WM_STATE_ABOVE");
    if (desktop != XCB_ATOM_NONE)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    if (state != XCB_ATOM_NONE && sticky != XCB_ATOM_NONE) {
        // Appending keeps states already set; when the above atom is missing, the count of 1
        // leaves it out.
        const xcb_atom_t states[] = {sticky, above};
        xcb_change_property(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, above != XCB_ATOM_NONE ? 2 : 1,
                            states);
    }
    xcb_flush(c);
}

} // namespace pm::desktop
