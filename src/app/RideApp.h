#pragma once

#include "app/Game.h"
#include "app/GameDesktop.h"
#include "app/GameScreens.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSizeF>
#include <memory>
#include <optional>

class QQmlApplicationEngine;

class QScreen;

namespace pm::app {

// The window's content size for a screen's available area: 0.94 × 0.9 of it, at most
// 1512 × 920; 1353.6 × 810 without a screen.
QSizeF windowContentSize(std::optional<QSizeF> available);
inline constexpr double minimumWindowWidth = 940;
inline constexpr double minimumWindowHeight = 632;

// The application delegate of a regular run: keeps the one Game, builds the main window with
// the scene slot under the overlay, installs the menus and the single-key shortcuts, and runs
// the quit path (a Bluetooth ride is saved first; the quit waits while the trainer is released).
class RideApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("RideApp is created by the entry point")

public:
    explicit RideApp(GameServices services, QObject *parent = nullptr);
    ~RideApp() override;

    // Builds the window and starts the ride loop. Returns false when the window could not be made.
    bool launch(bool background);

    Game &game() const { return *m_game; }
    QQuickWindow *window() const { return m_window; }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }
    DesktopController &desktop() const { return *m_desktop; }

    // The quit path: finishes a Bluetooth ride, then waits up to 3.5 s while the trainer is
    // released, then quits the event loop.
    Q_INVOKABLE void requestQuit();
    Q_INVOKABLE void toggleDesktop();
    Q_INVOKABLE void toggleFullScreen();
    Q_INVOKABLE void hide();
    // Another start of the app: comes to the front, as a click on the app's launcher does (from
    // the desktop HUD, back to the window); a start with "--background" changes nothing. Each
    // one reports what it did as a start-up milestone (StartupTrace.h): "reopen-raise",
    // "reopen-desktop", "reopen-background", or "reopen-none" while quitting or without a window.
    void reopen(const QStringList &arguments);
    bool quitting() const { return m_quitting; }

signals:
    // The quit path has begun: the app acts on no later start from here on.
    void quitBegan();
    void quitReady();
    // Every QML warning of the window's engine (tests fail on them).
    void qmlWarning(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void willTerminate();
    bool trainerReleasing() const;
    // Ends the event loop once the trainer has released its load or 3.5 s past `start` (the
    // session's clock), looking again every 50 ms until then.
    void quitWhenReleased(double start);

    std::unique_ptr<Game> m_game;
    std::unique_ptr<GameScreens> m_screens;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    std::unique_ptr<DesktopController> m_desktop;
    QPointer<QQuickWindow> m_window;
    // The overlay over the scene: the single-key shortcuts act while the focus lies in it.
    QPointer<QQuickItem> m_rideView;
    bool m_quitting = false;
    bool m_terminated = false;
};

} // namespace pm::app
