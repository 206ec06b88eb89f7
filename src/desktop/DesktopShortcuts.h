#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QMap>

#include <cstdint>
#include <functional>

namespace pm::desktop {

// The two system-wide hot keys of desktop mode: Ctrl+Alt+Super+O returns to the application,
// Ctrl+Alt+Super+E ends the ride. They are passive key grabs on the X11 root window; without an
// X11 display nothing is registered and both flags stay false. One instance at a time holds keys.
class DesktopShortcuts : public QAbstractNativeEventFilter
{
public:
    using Action = std::function<void()>;

    DesktopShortcuts();
    ~DesktopShortcuts() override;
    DesktopShortcuts(const DesktopShortcuts &) = delete;
    DesktopShortcuts &operator=(const DesktopShortcuts &) = delete;

    // Drops any earlier registration, then grabs O (and E when onEnd is given).
    void registerKeys(Action onReturn, Action onEnd = {});
    void unregister();

    bool returnRegistered() const { return m_returnRegistered; }
    bool endRegistered() const { return m_endRegistered; }
    // The ids of the current bindings, in registration order.
    QList<std::uint32_t> ids() const { return m_bindings.keys(); }

    // Runs the action bound to a hot-key id; false when no live instance has that id.
    static bool trigger(std::uint32_t id);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab
    {
        std::uint32_t id = 0;
        std::uint8_t keycode = 0;
    };
    bool registerKey(std::uint32_t keysym, Action action);
    void release();

    bool m_returnRegistered = false;
    bool m_endRegistered = false;
    bool m_filterInstalled = false;
    QMap<std::uint32_t, Action> m_bindings;
    QList<Grab> m_grabs;
};

} // namespace pm::desktop
