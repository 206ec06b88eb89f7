#include "app/RideApp.h"

#include "app/KeyCommands.h"
#include "app/RideMessages.h"
#include "app/StartupTrace.h"
#include "app/Texts.h"
#include "devices/BikeDevices.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideSceneView.h"
#include "scene/gl/SoftwareFrameLock.h"
#include "ui/FileFolders.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlApplicationEngine>
#include <QtQml/qqml.h>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace pm::app {

QSizeF windowContentSize(std::optional<QSizeF> available)
{
    if (!available)
        return QSizeF(1353.6, 810);
    return QSizeF(std::min(0.94 * available->width(), 1512.0), std::min(0.9 * available->height(), 920.0));
}

RideApp::RideApp(GameServices services, QObject *parent)
    : QObject(parent), m_game(std::make_unique<Game>(std::move(services)))
{
    m_screens = std::make_unique<GameScreens>(*m_game);
    m_game->setScreens(m_screens.get());
}

RideApp::~RideApp()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // The windows and their QML first, while the session they show still lives; then the
    // screens, which the session must no longer reach; the session last.
    m_desktop.reset();
    m_engine.reset();
    m_game->setScreens(nullptr);
    m_screens.reset();
}

bool RideApp::launch(bool background)
{
    std::optional<QSizeF> available;
    if (QScreen *screen = QGuiApplication::primaryScreen())
        available = QSizeF(screen->availableGeometry().size());
    const QSizeF size = windowContentSize(available);

    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    connect(m_engine.get(), &QQmlEngine::warnings, this, [this](const QList<QQmlError> &list) {
        for (const QQmlError &e : list)
            emit qmlWarning(e.toString());
    });
    m_engine->setInitialProperties({{"game", QVariant::fromValue(m_game.get())},
                                    {"screens", QVariant::fromValue(m_screens.get())},
                                    {"app", QVariant::fromValue(this)},
                                    {"width", qRound(size.width())},
                                    {"height", qRound(size.height())}});
    m_engine->load(QUrl(QStringLiteral("qrc:/Pedalmoor/App/Main.qml")));
    traceStartup("qml");
    const auto roots = m_engine->rootObjects();
    m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!m_window)
        return false;
    // The file choosers keep their last folders in the session's settings.
    pm::ui::FileFolders::of(*m_engine)->setSettings(&m_game->settings());
    // The desktop HUD's windows draw beside this one.
    pm::SoftwareFrameLock::attach(m_window);
    // The size is that of the content: the in-window menu bar comes on top of it.
    m_window->resize(qRound(size.width()), qRound(size.height() + m_window->property("menuBarHeight").toReal()));
    auto *scene = m_window->findChild<pm::RideSceneView *>();
    m_game->setSceneView(scene);
    traceFirstFrames(m_window, scene ? scene->drawStats() : nullptr);
    m_rideView = m_window->findChild<QQuickItem *>(QStringLiteral("overlay"));
    // What a closed sheet freed goes back to the system once the window has drawn a frame
    // without it; otherwise the heaps keep it, and each sheet opened adds to them.
    connect(&m_game->sheets(), &GameSheets::panelChanged, this, [this] {
        if (!m_game->sheets().panel())
            connect(m_window, &QQuickWindow::frameSwapped, this, [] { pm::releaseFreeMemory(); },
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    });
    m_desktop = std::make_unique<DesktopController>(*m_game, m_window, m_engine.get());

    if (QScreen *screen = m_window->screen()) {
        const QRect area = screen->availableGeometry();
        m_window->setPosition(area.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
    qApp->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &RideApp::willTerminate);
    m_window->show();
    traceStartup("shown");
    if (!background) {
        m_window->raise();
        m_window->requestActivate();
    }
    m_game->startTimer();
    return true;
}

namespace {

// Whether a menu or popup of `window` is open. Tool tips take no keys and do not count.
bool popupOpen(QQuickWindow *window)
{
    // Popups show as items of the window's popup layer, a child of its root item; the popup
    // object itself is the item's QObject parent.
    for (QQuickItem *layer : window->contentItem()->childItems()) {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem *item : layer->childItems()) {
            const QObject *popup = item->parent();
            if (item->isVisible() && popup && popup->inherits("QQuickPopup") && !popup->inherits("QQuickToolTip"))
                return true;
        }
    }
    return false;
}

// Whether the keyboard focus of `window` lies in `view` or an item inside it.
bool focusWithin(QQuickWindow *window, QQuickItem *view)
{
    for (QQuickItem *item = window->activeFocusItem(); item; item = item->parentItem())
        if (item == view)
            return true;
    return false;
}

} // namespace

bool RideApp::eventFilter(QObject *watched, QEvent *event)
{
    // Keys reach the window first and then each item; act once, at the window.
    if (event->type() != QEvent::KeyPress || !qobject_cast<QWindow *>(watched))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    KeyContext context;
    context.fromMainWindow = watched == m_window.data();
    if (context.fromMainWindow) {
        context.windowSheetOpen = popupOpen(m_window);
        context.rideViewFocused = focusWithin(m_window, m_rideView);
    }
    const pm::Ride &ride = m_game->ride();
    context.rideIsRoute = ride.world.isRoute();
    context.trafficPassing = ride.traffic.pass.has_value();
    context.trafficPassId = ride.traffic.pass ? int(ride.traffic.pass->id) : 0;
    KeyActions actions;
    actions.context = this;
    actions.enterDesktop = [](void *self) {
        if (auto &desktop = static_cast<RideApp *>(self)->m_desktop)
            desktop->enter();
    };
    return handleRideKey(*m_game, *key, context, actions);
}

bool RideApp::trainerReleasing() const
{
    return m_game->devices().controller.state == pm::devices::TrainerControl::State::releasing;
}

void RideApp::requestQuit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    emit quitBegan();
    if (!m_game->preview() && !m_game->hasResult() && m_game->ride().source == pm::RideInput::bluetooth)
        m_game->finishRide();
    quitWhenReleased(m_game->now());
}

void RideApp::quitWhenReleased(double start)
{
    if (trainerReleasing() && m_game->now() < start + 3.5) {
        QTimer::singleShot(50, this, [this, start] { quitWhenReleased(start); });
        return;
    }
    emit quitReady();
    // quit() would first ask every window to close, and the main window refuses a close
    // (it routes it here); leave the event loop directly.
    QCoreApplication::exit(0);
}

void RideApp::willTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_desktop)
        m_desktop->leave();
    m_game->shutdown();
    if (qApp)
        qApp->removeEventFilter(this);
}

void RideApp::toggleDesktop()
{
    if (!m_desktop)
        return;
    if (m_game->desktopActive()) {
        m_desktop->returnToApp();
        return;
    }
    if (m_game->sheets().panel() || m_game->hasResult()) {
        m_game->messages().setFeedback(texts::closeMenuFirst());
        return;
    }
    m_desktop->enter();
}

void RideApp::toggleFullScreen()
{
    if (!m_window)
        return;
    if (m_window->visibility() == QWindow::FullScreen)
        m_window->showNormal();
    else
        m_window->showFullScreen();
}

void RideApp::reopen(const QStringList &arguments)
{
    if (!m_window || m_quitting) {
        traceStartup("reopen-none");
        return;
    }
    if (arguments.contains(QStringLiteral("--background"))) {
        traceStartup("reopen-background");
        return;
    }
    if (m_game->desktopActive() && m_desktop) {
        m_desktop->returnToApp();
        traceStartup("reopen-desktop");
        return;
    }
    if (m_window->visibility() == QWindow::Minimized)
        m_window->showNormal();
    else if (!m_window->isVisible())
        m_window->show();
    m_window->raise();
    m_window->requestActivate();
    traceStartup("reopen-raise");
}

void RideApp::hide()
{
    if (m_window)
        m_window->showMinimized();
}

} // namespace pm::app
