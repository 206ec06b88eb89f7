#pragma once

#include "desktop/DesktopShortcuts.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QScreen;
class QSystemTrayIcon;

namespace pm::app {

class Game;

// Desktop mode: the main window is hidden and the floating HUD fills a transparent,
// click-through, always-on-top window over one screen, shaped to the HUD's cards; a panel (tray) item opens the controls
// and two global hot keys return to the app or end the ride. States: off, waiting (the main
// window is leaving full screen), on, finished (the ride ended while the HUD shows).
class DesktopController : public QObject
{
    Q_OBJECT

public:
    enum class State { off, waiting, on, finished };

    DesktopController(Game &game, QQuickWindow *window, QQmlEngine *engine, QObject *parent = nullptr);
    ~DesktopController() override;

public slots:
    void enter();
    void leave();
    void returnToApp();
    void toggleControls();
    void reposition();

public:

    State state() const;
    QQuickWindow *panel() const { return m_panel; }
    QQuickWindow *popover() const { return m_popover; }
    QSystemTrayIcon *status() const { return m_status.get(); }
    pm::desktop::DesktopShortcuts &shortcuts() { return m_shortcuts; }
    // Whether the process activity of a running desktop ride is held (Linux does not throttle
    // background apps, so the token is only kept for its start and end).
    bool activityHeld() const { return m_activity; }
    // The number of Enter requests so far.
    int enters = 0;

    // Whether the panel item can be shown: a tray host and a widgets application.
    static bool trayAvailable();

private:
    QScreen *chooseScreen() const;
    void registerShortcuts(bool endWanted);
    void endRideFromKey();
    void rideResultChanged();
    void exitedFullScreen();
    void failedToExitFullScreen();
    void refuse(const QString &text);
    QQuickWindow *makePanel(QScreen *screen);
    void place(QScreen *screen);
    void reshape();
    void retire(QPointer<QQuickWindow> &window);

    Game &m_game;
    QPointer<QQuickWindow> m_window;
    QQmlEngine *m_engine = nullptr;
    pm::desktop::DesktopShortcuts m_shortcuts;
    QPointer<QQuickWindow> m_panel;
    QQuickItem *m_hud = nullptr;
    std::unique_ptr<QSystemTrayIcon> m_status;
    QPointer<QQuickWindow> m_popover;
    bool m_activity = false;
    bool m_restoreFullScreen = false;
    bool m_leavingFullScreen = false;
    bool m_hadResult = false;
    QTimer m_fullScreenTimeout;
};

} // namespace pm::app
