/*
 * Feeds ride values to a floating HUD and swaps the main window for it and back. The Game
 * functions gather ride, message, device and coach state into one snapshot whenever a source
 * announces a change. The controller starts from the hook it installs in Game, runs its checks,
 * then builds the tray item and the panel before hiding the main window. A full-screen window has
 * to leave that state first, so entering then takes two passes joined by a visibility notice or
 * ended by a timeout. Game holds whether desktop mode is active, while the controller owns the
 * windows, tray item and shortcuts.
 */
#include "app/GameDesktop.h"

#include "app/Game.h"
#include "app/RideMessages.h"
#include "career/RideCareerCards.h"
#include "coach/Trainer.h"
#include "desktop/DesktopHudModel.h"
#include "desktop/DesktopRules.h"
#include "desktop/DesktopSettings.h"
#include "desktop/DesktopTexts.h"
#include "desktop/DesktopX11.h"
#include "devices/BikeDevices.h"
#include "hud/HudModel.h"
#include "library/FinishScreen.h"
#include "scene/gl/SoftwareFrameLock.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"

#include <QApplication>
#include <algorithm>
#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSurfaceFormat>
#include <QSystemTrayIcon>

namespace pm::app {

// ---- The session's part: preferences and the HUD's values ------------------------------

void Game::wireDesktop()
{
    // A preview session keeps the rider's preferences untouched: no store at all.
    QSettings *store = m_previewOnly ? nullptr : m_services.settings.get();
    m_desktopSettings = new pm::desktop::DesktopSettings(store, this);
    m_desktopHud = new pm::desktop::DesktopHudModel(m_desktopSettings, this);
    // All the sources below lead to the same slot, which rebuilds the whole snapshot. A new value
    // in that snapshot needs its change notice connected here too, or the HUD keeps showing the
    // old one until something else changes.
    for (auto signal : {&Game::changed, &Game::desktopActiveChanged})
        connect(this, signal, this, &Game::refreshDesktop);
    connect(m_sheets.get(), &GameSheets::panelChanged, this, &Game::refreshDesktop);
    for (auto signal : {&RideMessages::problemChanged, &RideMessages::feedbackChanged})
        connect(m_messages.get(), signal, this, &Game::refreshDesktop);
    connect(m_services.coach.get(), &pm::coach::Trainer::changed, this, &Game::refreshDesktop);
}

// Starts from a fresh DesktopSession on each call, so nothing lingers from the previous state: the
// release text, for example, is filled in only while there is a result.
void Game::refreshDesktop()
{
    if (!m_devices)
        return; // still being built
    pm::desktop::DesktopSession session;
    session.paused = m_controls->paused();
    session.spinningUp = m_controls->spinningUp();
    session.usesControl = m_state.usesControl;
    session.rideIsLive = m_controls->live();
    session.problem = m_messages->problem();
    session.feedback = m_messages->feedback();
    session.result = m_result;
    const auto &control = devices().controller;
    if (m_result)
        session.releaseText = pm::library::releaseText(
            {control.state == pm::devices::TrainerControl::State::releasing, control.resetAcknowledged,
             devices().controlStatus()});
    session.coachEnabled = coach().enabled();
    session.hint = coach().hint();
    session.author = coach().author();
    m_desktopHud->update(m_ride, session);
    // The tracked mission comes from the in-ride career cards, which refresh it on their own
    // turn of the session's change notice; follow their notices rather than the session's.
    connect(careerCards(), &pm::career::RideCareerCards::changed, this, &Game::refreshDesktopMission,
            Qt::UniqueConnection);
    // The connection reports later changes only, so the mission as it stands now is fetched once
    // here. Qt::UniqueConnection keeps the repeated connect from adding one more call per refresh.
    refreshDesktopMission();
}

void Game::refreshDesktopMission()
{
    const pm::career::RideCareerCards &cards = *careerCards();
    std::optional<pm::desktop::DesktopMission> mission;
    if (cards.showMission()) {
        const pm::career::MissionCardValue &card = cards.missionCard();
        mission = pm::desktop::DesktopMission{card.name, card.symbol, card.progressText, card.fraction};
    }
    // An empty value is passed on as well; that is how a mission card that is no longer shown
    // leaves the HUD.
    m_desktopHud->setMission(mission);
}

// The hook is filled by the DesktopController constructor and cleared in its destructor. Without a
// controller the request does nothing.
void Game::askForDesktop()
{
    if (requestDesktop)
        requestDesktop();
}

// ---- Desktop mode ------------------------------------------------------------------------

namespace {

// Draws the icon as a glyph of the icon font, white on a transparent 64 by 64 square. Painting on
// a pixmap needs a running GUI application.
QIcon bicycleIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font(pm::ui::Fonts::icons());
    font.setPixelSize(56);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, pm::ui::Icons::glyph(QStringLiteral("bicycle")));
    return QIcon(pixmap);
}

} // namespace

// Installs the request hook and follows screens, preferences and ride results for the controller's
// whole life, not just while the HUD shows. The slots therefore check for themselves whether there
// is anything to do.
DesktopController::DesktopController(Game &game, QQuickWindow *window, QQmlEngine *engine, QObject *parent)
    : QObject(parent), m_game(game), m_window(window), m_engine(engine)
{
    // The hook lives in Game as a plain callable, which Qt does not disconnect when this object
    // goes; the guarded pointer turns a late call into nothing.
    QPointer<DesktopController> self(this);
    m_game.requestDesktop = [self] {
        if (self)
            self->enter();
    };
    // qGuiApp, not qApp: this file includes QApplication, and the application may be a plain
    // QGuiApplication (trayAvailable() checks which).
    for (auto signal : {&QGuiApplication::screenAdded, &QGuiApplication::screenRemoved})
        connect(qGuiApp, signal, this, &DesktopController::reposition);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &DesktopController::reposition);
    // A change of the chosen display moves the HUD on the next turn.
    connect(m_game.desktopSettings(), &pm::desktop::DesktopSettings::preferencesChanged, this,
            [this, last = m_game.desktopSettings()->preferences().displayID]() mutable {
                // The notice covers every preference, so the last seen display is kept inside the
                // mutable lambda and only a different one leads to a move.
                const auto id = m_game.desktopSettings()->preferences().displayID;
                if (id == last)
                    return;
                last = id;
                QTimer::singleShot(0, this, &DesktopController::reposition);
            });
    // The starting value for spotting transitions: a result that already exists now is not taken
    // for a ride that has just ended.
    m_hadResult = m_game.hasResult();
    connect(&m_game, &Game::changed, this, &DesktopController::rideResultChanged);
    m_fullScreenTimeout.setSingleShot(true);
    // Waiting for the window to leave full screen is limited to 3 seconds.
    m_fullScreenTimeout.setInterval(3000);
    connect(&m_fullScreenTimeout, &QTimer::timeout, this, &DesktopController::failedToExitFullScreen);
    // QWindow::showNormal() announces the new state before it shows the window again; entering
    // (which hides the window) waits for the next turn, when showNormal() has returned.
    if (m_window)
        connect(
            m_window, &QWindow::visibilityChanged, this,
            [this](QWindow::Visibility v) {
                // Other visibility changes, such as minimizing during normal use, also arrive here
                // and are ignored unless an exit from full screen is pending.
                if (m_leavingFullScreen && v != QWindow::FullScreen)
                    exitedFullScreen();
            },
            Qt::QueuedConnection);
}

// Takes everything down while the members and Game still exist, so Game must outlive the
// controller. The hook is cleared last, leaving no way in afterwards.
DesktopController::~DesktopController()
{
    leave();
    m_game.requestDesktop = nullptr;
}

// The cast fails for a plain QGuiApplication, and the tray query is then skipped. QSystemTrayIcon
// belongs to the widgets module and needs a QApplication.
bool DesktopController::trayAvailable()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) && QSystemTrayIcon::isSystemTrayAvailable();
}

DesktopController::State DesktopController::state() const
{
    // Tested first because desktop mode is not yet active during the wait, and the next test would
    // report it as off.
    if (m_leavingFullScreen)
        return State::waiting;
    if (!m_game.desktopActive())
        return State::off;
    // The activity flag separates the two active states: rideResultChanged() drops it when a
    // result arrives while the HUD still shows.
    return m_activity ? State::on : State::finished;
}

void DesktopController::refuse(const QString &text) { m_game.messages().setFeedback(text); }

// Every check that can refuse comes before the main window is hidden, so a refusal leaves the
// rider with a visible window and a message.
void DesktopController::enter()
{
    // Counted ahead of the checks, so ignored requests count, and so does the second pass made
    // from exitedFullScreen().
    ++enters;
    if (m_leavingFullScreen || m_game.desktopActive() || m_game.sheets().panel() || m_game.hasResult())
        return;
    // Only asks for the change and returns. Once the window reports another visibility,
    // exitedFullScreen() calls this method again and the remaining steps run.
    if (m_window && m_window->visibility() == QWindow::FullScreen) {
        m_leavingFullScreen = true;
        m_fullScreenTimeout.start();
        m_window->showNormal();
        return;
    }
    QScreen *screen = chooseScreen();
    if (!screen) {
        refuse(pm::desktop::texts::noDisplay);
        return;
    }
    if (!trayAvailable()) {
        refuse(pm::desktop::texts::panelControlsFailed);
        return;
    }
    QQuickWindow *panel = makePanel(screen);
    if (!panel) {
        refuse(pm::desktop::texts::noDisplay);
        return;
    }
    m_status = std::make_unique<QSystemTrayIcon>(bicycleIcon());
    m_status->setToolTip(pm::desktop::texts::trayTip);
    connect(m_status.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activation reasons, such as a middle click or a context request, do not open the
        // controls.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            toggleControls();
    });
    m_status->show();
    m_panel = panel;
    m_game.setDesktopActive(true);
    // A preview gets the return key only, with no key to end the ride.
    registerShortcuts(!m_game.preview());
    m_activity = true;
    m_hadResult = m_game.hasResult();
    if (m_window)
        m_window->hide();
    m_game.loop().awaitFirstFrame(m_panel);
    m_panel->show();
    m_panel->raise();
}

// Builds a list of display ids parallel to the screen list, so that the index chosen by the rules
// can be used on either. Gives null when the rules pick none.
QScreen *DesktopController::chooseScreen() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<std::uint32_t> ids;
    std::optional<int> windowScreen;
    for (QScreen *s : screens) {
        // The index is read before this screen's id is appended, so it equals the screen's
        // position. With the main window on the second of three screens, one id is in the list and
        // the index is 1.
        if (m_window && m_window->screen() == s && !windowScreen)
            windowScreen = int(ids.size());
        ids << pm::desktop::displayID(s->name(), s->serialNumber());
    }
    const auto index = pm::desktop::chooseScreen(m_game.desktopSettings()->preferences().displayID, ids, windowScreen);
    return index ? screens.at(*index) : nullptr;
}

// Builds the window without showing it. On success m_panel and m_hud are already set, because
// place() works through them; on failure the new window is deleted, both stay as they were and
// null is returned.
QQuickWindow *DesktopController::makePanel(QScreen *screen)
{
    auto *panel = new QQuickWindow;
    // Owned here, so that a window retired late still goes before the QML engine does.
    panel->QObject::setParent(this);
    panel->setObjectName(QStringLiteral("desktopPanel"));
    panel->setTitle(pm::desktop::texts::trayName);
    panel->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                    Qt::WindowTransparentForInput);
    // The alpha channel has to be requested before the native window is created, as a later format
    // change has no effect on it.
    QSurfaceFormat format = panel->format();
    format.setAlphaBufferSize(8);
    panel->setFormat(format);
    panel->setColor(Qt::transparent);
    pm::SoftwareFrameLock::attach(panel);
    QQmlComponent component(m_engine);
    component.setData("import Pedalmoor.Desktop\nDesktopHUD {}", QUrl(QStringLiteral("qrc:/desktop/Panel.qml")));
    auto *hud = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{"model", QVariant::fromValue(m_game.desktopHud())}, {"source", QVariant::fromValue(m_game.hud())}}));
    // Null both when the component could not be created and when its root is not a QQuickItem.
    if (!hud) {
        delete panel;
        return nullptr;
    }
    hud->setObjectName(QStringLiteral("desktopHud"));
    // Two separate relations: the QObject parent deletes the HUD together with the window, and the
    // parent item makes it part of the window's scene.
    hud->setParent(panel);
    hud->setParentItem(panel->contentItem());
    m_hud = hud;
    m_panel = panel;
    place(screen);
    pm::desktop::stickToAllDesktops(*panel);
    // Only the HUD's cards are part of the window: without a compositing manager the rest of a
    // transparent window would cover the screen in black. Nothing shows until the first frame
    // has laid the cards out; each frame then follows their places.
    panel->setMask(QRegion(0, 0, 1, 1));
    // This signal is emitted on the GUI thread, once per frame before the scene graph is
    // synchronized, so reshape() may read the items and set the mask directly.
    connect(panel, &QQuickWindow::afterAnimating, this, &DesktopController::reshape);
    return panel;
}

void DesktopController::place(QScreen *screen)
{
    if (!m_panel || !screen)
        return;
    m_panel->setScreen(screen);
    const QRect frame = screen->geometry();
    m_panel->setGeometry(frame);
    // The HUD fills the available area (without panels and docks), in the window's own coordinates.
    QRect area = screen->availableGeometry().intersected(frame);
    if (area.isEmpty())
        area = frame;
    // Screen coordinates become window coordinates here. For a screen at (1920, 0) of 1920 by 1080
    // with a 30 pixel bar on top, the area starts at (1920, 30), so the HUD sits at (0, 30) with a
    // size of 1920 by 1050.
    m_hud->setPosition(area.topLeft() - frame.topLeft());
    m_hud->setSize(area.size());
}

void DesktopController::reshape()
{
    if (!m_panel || !m_hud)
        return;
    const QRegion shape = pm::desktop::hudShape(*m_hud);
    // Runs for every frame, so the native mask is touched only when the cards have really moved or
    // changed size.
    if (shape != m_panel->mask())
        m_panel->setMask(shape);
}

// Also called for screen changes outside desktop mode, when there is no panel to move. If no
// screen can be chosen, the panel stays where it is.
void DesktopController::reposition()
{
    if (!m_panel)
        return;
    QScreen *screen = chooseScreen();
    if (!screen)
        return;
    place(screen);
    if (m_panel->isVisible())
        m_panel->raise();
}

void DesktopController::registerShortcuts(bool endWanted)
{
    QPointer<DesktopController> self(this);
    auto onReturn = [self] {
        if (self)
            self->returnToApp();
    };
    // Stays empty when no end key is wanted, which tells registerKeys() to go without that action.
    pm::desktop::DesktopShortcuts::Action onEnd;
    if (endWanted)
        onEnd = [self] {
            if (self)
                self->endRideFromKey();
        };
    m_shortcuts.registerKeys(onReturn, onEnd);
    // The settings receive what the shortcuts object reports after the attempt, not what was asked
    // for.
    m_game.desktopSettings()->setShortcuts(m_shortcuts.returnRegistered(), m_shortcuts.endRegistered());
}

// The end key can stay registered for a moment after the ride has ended, since it is dropped on a
// later turn; a second press in that time must not finish the ride again.
void DesktopController::endRideFromKey()
{
    if (m_game.desktopActive() && !m_game.hasResult())
        m_game.finishRide();
}

// Game::changed fires for many reasons, so only a flip of the result counts. Going from none to
// one in desktop mode ends the activity and makes the state finished; going back is just recorded.
void DesktopController::rideResultChanged()
{
    const bool has = m_game.hasResult();
    if (has == m_hadResult)
        return;
    m_hadResult = has;
    if (!has || !m_game.desktopActive())
        return;
    m_activity = false;
    QPointer<DesktopController> self(this);
    // The end key's own callback may be what finished the ride, so its registration is replaced
    // only after that call has returned. By then desktop mode may have been left or the result
    // cleared, hence the second look at both.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_game.desktopActive() && self->m_game.hasResult())
            self->registerShortcuts(false);
    });
}

void DesktopController::exitedFullScreen()
{
    if (!m_leavingFullScreen)
        return;
    m_fullScreenTimeout.stop();
    // Must be cleared before enter(), which returns at once while the flag is set.
    m_leavingFullScreen = false;
    m_restoreFullScreen = true;
    enter();
    // If the second pass was refused, the window stays in its normal state and no later return
    // should turn it full screen.
    if (!m_game.desktopActive())
        m_restoreFullScreen = false;
}

// Gives up the pending request. With the flag down, a visibility change that comes later no longer
// starts desktop mode, but a new request is accepted.
void DesktopController::failedToExitFullScreen()
{
    m_leavingFullScreen = false;
    m_restoreFullScreen = false;
}

void DesktopController::toggleControls()
{
    if (m_popover && m_popover->isVisible()) {
        m_popover->close();
        return;
    }
    if (!m_status)
        return;
    // A popover that was closed is only hidden, so the old one is discarded and a new one built
    // each time the controls open.
    retire(m_popover);
    auto *popover = new QQuickWindow;
    popover->QObject::setParent(this);
    popover->setObjectName(QStringLiteral("desktopPopover"));
    popover->setFlags(Qt::Popup | Qt::FramelessWindowHint);
    pm::SoftwareFrameLock::attach(popover);
    QQmlComponent component(m_engine);
    component.setData("import QtQuick\nimport Pedalmoor.Desktop\nDesktopControls {\n"
                      "    required property var game\n"
                      "    running: true\n"
                      "    paused: game.controls.paused\n"
                      "    finished: game.hasResultShown\n"
                      "    preview: game.preview\n"
                      "    usesControl: game.usesControl\n"
                      "    onTogglePause: game.controls.togglePause()\n"
                      "    onFinishRide: game.finishRide()\n"
                      "}",
                      QUrl(QStringLiteral("qrc:/desktop/Popover.qml")));
    auto *controls = qobject_cast<QQuickItem *>(component.createWithInitialProperties(
        {{"settings", QVariant::fromValue(m_game.desktopSettings())}, {"game", QVariant::fromValue(&m_game)}}));
    if (!controls) {
        delete popover;
        return;
    }
    controls->setParent(popover);
    controls->setParentItem(popover->contentItem());
    // These signals are declared in QML and have no C++ member to point to, so the connections go
    // by name and are resolved at run time.
    connect(controls, SIGNAL(close()), popover, SLOT(close()));
    connect(controls, SIGNAL(switchMode()), this, SLOT(returnToApp()));
    auto resize = [popover, controls] {
        popover->resize(int(controls->implicitWidth()), int(controls->implicitHeight()));
    };
    // The content sets the size: it is applied once now, so the placing below knows the
    // measurements, and again when the implicit height changes.
    connect(controls, &QQuickItem::implicitHeightChanged, popover, resize);
    resize();
    m_popover = popover;
    // A panel item under a StatusNotifierItem host often has no geometry: anchor at the cursor.
    QRect anchor = m_status->geometry();
    QPoint at = anchor.isValid() ? anchor.bottomLeft() : QCursor::pos();
    if (QScreen *screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        // Keeps the whole popover on the screen. In an area from 0 to 1919 with a width of 300, an
        // anchor at 1800 is moved back to 1919 - 300 = 1619.
        at.setX(std::clamp(at.x(), area.left(), area.right() - popover->width()));
        at.setY(std::clamp(at.y(), area.top(), area.bottom() - popover->height()));
    }
    popover->setPosition(at);
    m_game.loop().awaitFirstFrame(popover);
    popover->show();
}

// Works from any state, including when desktop mode never started, as each step copes with nothing
// being there. It does not bring the main window back; returnToApp() does that, and
// m_restoreFullScreen is left standing for it.
void DesktopController::leave()
{
    m_leavingFullScreen = false;
    m_fullScreenTimeout.stop();
    m_shortcuts.unregister();
    m_activity = false;
    retire(m_popover);
    m_status.reset();
    retire(m_panel);
    // A plain pointer to an item owned by the panel, so it would dangle once the panel is deleted.
    m_hud = nullptr;
    m_game.setDesktopActive(false);
}

void DesktopController::retire(QPointer<QQuickWindow> &window)
{
    // Leaving runs inside the controls' own click handlers ("Back to pedalmoor", "Show ride
    // results"): the window goes out of sight now and is deleted once that handler has returned.
    if (QQuickWindow *gone = window) {
        // The member is emptied before hide(), so anything that runs because of the hiding already
        // finds no window there.
        window = nullptr;
        gone->hide();
        gone->deleteLater();
    }
}

void DesktopController::returnToApp()
{
    if (!m_game.desktopActive())
        return;
    leave();
    if (m_window) {
        m_game.loop().awaitFirstFrame(m_window);
        // showNormal() is used only for a minimized or hidden window, so one that is already
        // visible keeps its present state.
        if (m_window->visibility() == QWindow::Minimized || !m_window->isVisible())
            m_window->showNormal();
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
    }
    m_game.syncScene(m_game.controls().live());
    if (m_restoreFullScreen) {
        // Cleared before use, so full screen is restored once, for the entry that gave it up.
        m_restoreFullScreen = false;
        if (m_window)
            m_window->showFullScreen();
    }
}

} // namespace pm::app
