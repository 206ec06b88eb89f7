#pragma once

// The rider's hands inside a running pedalmoor: loaded into the real program as a Qt plugin
// (see WalkPlugin.cpp), it finds the main window, goes to one place of the app, presses every
// enabled button and menu item found there once (dialogs are opened and cancelled), opens every
// choice box and chooses another entry in it, rests the mouse on everything that has a tool tip
// until the tip shows, and quits the app the way the place says. Everything it does and every failure goes to a log file,
// line by line, so that a crash still names the last step.

#include <QFile>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QPointF;
class QQuickItem;
class QQuickWindow;
class QWindow;

namespace pm::walk {

class Walker;

// How the app is quit at the end of a place's visit.
enum class Quit {
    ctrlQ,       // the Ctrl+Q shortcut
    quitMenu,    // pedalmoor › Quit pedalmoor, with the mouse
    closeMenu,   // View › Close, with the mouse
    closeButton, // the window manager's close button (a close request to the window)
    terminate,   // SIGTERM
};
QString quitName(Quit quit);

// What a place needs beside the app.
enum Need : unsigned {
    noNeed = 0,
    gameServer = 1,   // the stand-in game server (PM_WALK_SERVER)
    bluetooth = 2,    // the BlueZ stand-in with a trainer and a heart-rate strap
    panelHost = 4,    // a tray host for the desktop HUD's panel item
    firstStart = 8,   // no library yet (otherwise a returning rider's library is given)
    onlyQuit = 16,    // its buttons are pressed at another place: here it is only quit from
};

// One place of the app: how to get there from wherever the app is, and the item whose buttons
// are pressed (null: the place could not be reached, `go` said why).
struct WalkPlace
{
    QString name;
    Quit quit;
    unsigned needs;
    std::function<QQuickItem *(Walker &)> go;
};

// Every place the walk visits, in order.
const QList<WalkPlace> &walkPlaces();

class Walker : public QObject
{
    Q_OBJECT

public:
    Walker(const QString &place, const QString &logPath, QObject *parent = nullptr);
    ~Walker() override;

    // --- what a place uses to get somewhere
    QQuickWindow *window() const;
    QObject *game() const { return m_game; }
    QObject *app() const { return m_app; }
    // A property of the session, or of an object a path of properties leads to ("online.account.signedIn").
    QVariant get(const QString &path) const;
    void set(const QString &path, const QVariant &value);
    // Calls an invokable method of the session (or of an object a path leads to).
    bool call(const QString &path, const QVariantList &args = {});

    // The first visible item named `name` in any window of the app (popups included), waiting up
    // to `timeoutMs` for it; null (and a failure when `required`) without one.
    QQuickItem *item(const QString &name, int timeoutMs = 5000, bool required = true);
    // The first item of the visible window named `name` (the desktop HUD's windows).
    QQuickItem *windowContent(const QString &name);
    QQuickItem *optionalItem(const QString &name, int timeoutMs = 0) { return item(name, timeoutMs, false); }
    // The first visible button or item showing `text` under `root` (all windows when null).
    QQuickItem *withText(const QString &text, QQuickItem *root = nullptr, int timeoutMs = 5000);
    bool click(QQuickItem *target);
    bool click(const QString &name);
    void type(const QString &name, const QString &text);
    // Types the text, key by key, into the window's focused item.
    void typeText(const QString &text);
    // The first visible item under `root` matching.
    static QQuickItem *findVisible(QQuickItem *root, const std::function<bool(QQuickItem *)> &match);
    // Chooses an entry of a menu of the menu bar with the mouse.
    bool chooseMenu(const QString &menu, const QString &entry);
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWindow *to = nullptr);
    void wait(int ms);
    // Waits until the window has drawn its next frame.
    void nextFrame(QQuickWindow *window);
    bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000);
    // Opens a sheet of the session by its key in Game's sheets ("RealLife": Game.RealLife).
    bool openPanel(const QString &panel);
    // Back to the preview with no sheet, no popup and the window shown.
    void reset();
    // Saves the main window (or, with `screen`, the whole X screen) as a picture.
    void shot(const QString &suffix = {}, bool screen = false);
    // The same, once for each thing shown (a dialog, a menu), of the window the item `in` shows
    // in (the main window without one).
    void shotOnce(const QString &what, const QQuickItem *in = nullptr);
    // The stand-in game server's address.
    QString server() const;
    // The folder of test files the walk may choose through the file dialogs.
    QString files() const;

    void step(const QString &what);
    void fail(const QString &why);
    void note(const QString &what);

    // Runs xdotool against the app's X server (keys and clicks outside the app's windows).
    bool xdotool(const QStringList &arguments);
    // Clicks the app's panel item in the tray host (the desktop HUD's controls).
    bool clickPanelItem();
    // The visible popups of a window, oldest first; and the item a popup shows.
    static QList<QObject *> popups(QQuickWindow *window);
    static QQuickItem *popupItem(QObject *popup);

    // Runs the visit; the app then quits.
    void run();

private:
    // What is done to an item the walk finds.
    enum class Act {
        press,  // clicked
        choose, // a choice box: opened, and another entry chosen
        hover,  // the mouse rests on it until its tool tip shows
    };
    struct Target
    {
        QPointer<QQuickItem> item;
        QString sig;
        Act act = Act::press;
    };
    void log(const char *kind, const QString &text);
    QString fingerprint() const;
    bool arrive();
    QList<Target> targets(QQuickItem *root) const;
    QList<QObject *> allPopups() const;
    void settle();
    bool pressPath(const QStringList &path, QList<QStringList> &found);
    void pressAll();
    bool aim(QQuickItem *target, QPointF *centre);
    void closeNew(const QList<QPointer<QObject>> &start);
    void choose(QQuickItem *box, const QString &what);
    void hover(QQuickItem *target, const QString &what);
    void dismiss(QObject *popup);
    void quit();
    void captureWarnings();

    void save(const QString &suffix, const std::function<QImage()> &grab);

    QString m_placeName;
    const WalkPlace *m_place = nullptr;
    QFile m_log;
    QPointer<QQuickWindow> m_window;
    QPointer<QObject> m_game;
    QPointer<QObject> m_app;
    QPointer<QQuickItem> m_scope;
    QString m_state;
    QSet<QString> m_shotNames;
};

} // namespace pm::walk
