/*
 * Grabs hot keys on the X11 root window and runs an action when the X server reports one pressed.
 * Registration resolves a keysym to a keycode, grabs it once per lock-key state and files the
 * action under a fresh id; the event filter then matches a key press by keycode and hands the id
 * to trigger. A file-wide pointer marks the one instance that holds the keys, and unregister or
 * destruction gives that place back.
 */
#include "desktop/DesktopShortcuts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace pm::desktop {

namespace {

constexpr std::uint32_t keysymO = 0x006f;
constexpr std::uint32_t keysymE = 0x0065;
constexpr std::uint16_t hotKeyModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
// Caps Lock and Num Lock must not stop the keys: each grab is repeated with them.
constexpr std::uint16_t lockVariants[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

DesktopShortcuts *activeShortcuts = nullptr;
// Counts up across instances and is not reset, so an id from a dropped registration does not find
// a later binding.
std::uint32_t nextHotKeyID = 0;

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : XCB_NONE;
}

} // namespace

DesktopShortcuts::DesktopShortcuts() = default;

DesktopShortcuts::~DesktopShortcuts() { unregister(); }

void DesktopShortcuts::registerKeys(Action onReturn, Action onEnd)
{
    unregister();
    // unregister above has cleared this instance's own claim, so a pointer still set here belongs
    // to another instance, which keeps its keys.
    if (activeShortcuts)
        return;
    if (!connection())
        return;
    if (QThread::currentThread() != qApp->thread())
        return;
    activeShortcuts = this;
    qApp->installNativeEventFilter(this);
    m_filterInstalled = true;
    m_returnRegistered = registerKey(keysymO, std::move(onReturn));
    if (onEnd)
        m_endRegistered = registerKey(keysymE, std::move(onEnd));
    // With neither key grabbed, the claim and the event filter are given up again so that another
    // instance may try.
    if (m_bindings.isEmpty())
        unregister();
}

bool DesktopShortcuts::registerKey(std::uint32_t keysym, Action action)
{
    const std::uint32_t id = ++nextHotKeyID;
    xcb_connection_t *c = connection();
    const xcb_window_t root = c ? rootWindow(c) : XCB_NONE;
    if (!c || root == XCB_NONE)
        return false;
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    if (!symbols)
        return false;
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    xcb_key_symbols_free(symbols);
    if (!codes)
        return false;
    // The list can hold several keycodes for one keysym; the first is the one grabbed, and an
    // empty list starts with the XCB_NO_SYMBOL end mark.
    const xcb_keycode_t keycode = codes[0];
    std::free(codes);
    if (keycode == XCB_NO_SYMBOL)
        return false;
    // Every variant must be ours, or the key would work only in some lock states.
    bool ok = true;
    for (std::uint16_t lock : lockVariants) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(c, 1, root, hotKeyModifiers | lock, keycode,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t *error = xcb_request_check(c, cookie)) {
            ok = false; // BadAccess: another client holds the combination
            std::free(error);
        }
    }
    if (!ok) {
        // Gives back the variants that did succeed; the X server ignores an ungrab for a
        // combination this client does not hold.
        for (std::uint16_t lock : lockVariants)
            xcb_ungrab_key(c, keycode, root, hotKeyModifiers | lock);
        xcb_flush(c);
        return false;
    }
    m_grabs << Grab{id, keycode};
    m_bindings.insert(id, std::move(action));
    return true;
}

void DesktopShortcuts::unregister()
{
    if (activeShortcuts == this)
        activeShortcuts = nullptr;
    m_returnRegistered = false;
    m_endRegistered = false;
    m_bindings.clear();
    release();
}

void DesktopShortcuts::release()
{
    if (xcb_connection_t *c = m_grabs.isEmpty() ? nullptr : connection()) {
        const xcb_window_t root = rootWindow(c);
        for (const Grab &g : std::as_const(m_grabs))
            for (std::uint16_t lock : lockVariants)
                xcb_ungrab_key(c, g.keycode, root, hotKeyModifiers | lock);
        xcb_flush(c);
    }
    m_grabs.clear();
    if (m_filterInstalled && qApp)
        qApp->removeNativeEventFilter(this);
    m_filterInstalled = false;
}

bool DesktopShortcuts::trigger(std::uint32_t id)
{
    if (!activeShortcuts)
        return false;
    const auto it = activeShortcuts->m_bindings.constFind(id);
    if (it == activeShortcuts->m_bindings.cend())
        return false;
    const Action action = *it; // the action may unregister and clear the map
    action();
    return true;
}

bool DesktopShortcuts::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t" || activeShortcuts != this)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<const xcb_key_press_event_t *>(message);
    // The lock bits are masked off to match the grab variants; the rest must be equal, so with
    // Shift also held the press is passed on.
    const std::uint16_t state = press->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
    if (state != hotKeyModifiers)
        return false;
    // Returning from inside the loop matters: the action may call unregister, which empties
    // m_grabs.
    for (const Grab &g : std::as_const(m_grabs))
        if (g.keycode == press->detail)
            return trigger(g.id);
    return false;
}

} // namespace pm::desktop
