#pragma once

// The rider's hands inside a running pedalmoor: loaded into the real program as a Qt plugin
// (see WalkPlugin.cpp), it finds the main window and visits the places of one run of the table in
// turn: at each it presses every enabled button and menu item found there once (dialogs are
// opened and cancelled), opens every choice box and chooses another entry in it, and rests the
// mouse on everything that has a tool tip until the tip shows; after the last place it quits the
// app the way the run says. Everything it does and every failure goes to a log file, line by
// line, so that a crash still names the place and the last step.
//
// With PM_WALK_TEXTFIT set it walks for the text-fit check instead: the window at the smallest
// size it allows, no tool tips rested on (they size to their text and wrap), and after every
// step every shown text of every window held to the rule of support/TextFit.h. A text the run
// shows for the first time (by where it stands in the tree) is held to it at 1600 × 1000 too,
// the window made that large for the look and small again. Each text that leaves its frame is a
// failure of the place, naming the text, the item, the edge and the window's size; so is the
// problem banner lying on a text or control of the dimmed screen under it (a sheet, the career,
// the garage or a finished ride), at either size.

#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QFileDialog;
class QPointF;
class QQuickItem;
class QQuickWindow;
class QWindow;

namespace pm::walk {

class Walker;

// How the app is quit at the end of a run.
enum class Quit {
    ctrlQ,       // the Ctrl+Q shortcut
    quitMenu,    // pedalmoor › Quit pedalmoor, with the mouse
    closeMenu,   // View › Close, with the mouse
    closeButton, // the window manager's close button (a close request to the window)
    terminate,   // SIGTERM
};
QString quitName(Quit quit);

// How a run starts, and what it needs beside the app.
enum Need : unsigned {
    noNeed = 0,
    bluetooth = 1,      // the BlueZ stand-in with a trainer and a heart-rate strap
    panelHost = 2,      // a tray host for the desktop HUD's panel item
    firstStart = 4,     // no library yet (otherwise a returning rider's library is given)
    damagedLibrary = 8, // a library file cut short, which the app must start on
    noDataFolder = 16,  // a file where the data folder's parent goes: no library folder can be made
};

// One place of the app: how to get there from the preview with no sheet, and the item whose
// buttons are pressed (null: the place could not be reached, `go` said why).
struct WalkPlace
{
    QString name;
    std::function<QQuickItem *(Walker &)> go;
    // A place before this one in its run that shows the same buttons in another state: they
    // are pressed there, here only the others.
    QString sharesButtonsWith = {};
    // The place is only reached and quit from, its buttons being pressed at another place (or
    // it has none of its own); it is the last of its run.
    bool onlyQuit = false;
};

// One start of the app: its places, visited in turn (each from the preview with no sheet, where
// the walk brings the app back between two places), and how the app is quit after the last.
struct WalkRun
{
    unsigned needs;
    Quit quit;
    QList<WalkPlace> places;
};

// Every run of the walk, in the order they start.
const QList<WalkRun> &walkRuns();

class Walker : public QObject
{
    Q_OBJECT

public:
    // Visits the places named (of the run with that index in walkRuns(), in its order).
    Walker(int run, const QStringList &places, const QString &logPath, QObject *parent = nullptr);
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

    // The first visible item named `name` in any window of the app (popups included), waited for;
    // null and a failure when none shows.
    QQuickItem *item(const QString &name);
    // The first item of the visible window named `name` (the desktop HUD's windows).
    QQuickItem *windowContent(const QString &name);
    // The first visible button or item showing `text` under `root` (all windows when null),
    // waited for; null and a failure when none shows.
    QQuickItem *withText(const QString &text, QQuickItem *root = nullptr);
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
    // Waits until the window has drawn its next frame (at once when it is not shown); false, and
    // a failure, when it draws none.
    bool nextFrame(QQuickWindow *window);
    // Waits for `condition`, up to the one limit of the tests' waits.
    bool waitFor(const std::function<bool()> &condition);
    // The main window active, waited for; false and a failure when it does not become active.
    bool activate();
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
    // The username of the stand-in game server's account the walk signs in with.
    QString account() const;

    void step(const QString &what);
    void fail(const QString &why);
    void note(const QString &what);

    // Runs xdotool against the app's X server (keys and clicks outside the app's windows).
    bool xdotool(const QStringList &arguments);
    // Clicks the app's panel item in the tray host (the desktop HUD's controls).
    bool clickPanelItem();
    // The file dialog once it shows and has the keys: its window active, the focus in it (in its
    // file name field, where it opens). Null and a failure, naming the opener, when none shows
    // or it never takes the keys.
    QFileDialog *fileDialogWithKeys(const QString &opener);
    // Types the text into the dialog as a rider's keyboard does (to its window, which hands the
    // keys to its focus widget), then Enter once the name field shows the text; false and a
    // failure when the field does not.
    bool typeIntoFileDialog(QFileDialog *dialog, const QString &text);

    // The visible popups of a window, oldest first; and the item a popup shows.
    static QList<QObject *> popups(QQuickWindow *window);
    static QQuickItem *popupItem(QObject *popup);

    // Runs the visits; the app then quits.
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
    void visit(const WalkPlace &place, bool last);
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
    void dismissFileDialog();
    void closePopup(QObject *popup);
    void quit();
    void captureWarnings();

    void save(const QString &suffix, const std::function<QImage()> &grab);

    // --- the text-fit check
    struct Misfit
    {
        QString key;  // where the text stands, whatever it says
        QString what; // the rule it breaks
        QString why;
        bool operator==(const Misfit &) const = default;
    };
    QSize contentSize() const;
    bool resizeContent(QSize content);
    // The misfits of every window; with `shown`, the keys of the main window's shown texts too.
    QList<Misfit> misfits(QSet<QString> *shown = nullptr) const;
    QList<Misfit> stableMisfits(QSet<QString> *shown = nullptr);
    void reportMisfits(const QList<Misfit> &found);
    void checkFit();

    int m_runIndex;
    QStringList m_placeNames;
    const WalkRun *m_run = nullptr;
    const WalkPlace *m_place = nullptr;
    // What was pressed at each place of the run, by the paths the log names.
    QHash<QString, QSet<QString>> m_pressed;
    QFile m_log;
    QPointer<QQuickWindow> m_window;
    QPointer<QObject> m_game;
    QPointer<QObject> m_app;
    QPointer<QQuickItem> m_scope;
    QString m_state;
    QSet<QString> m_shotNames;
    bool m_fit = false;
    bool m_fitting = false;
    QSize m_small;
    QSize m_large;
    // The texts the run has shown, and those the place reported at a size, by where they stand.
    QSet<QString> m_fitShown;
    QSet<QString> m_fitReported;
    // The time the place's checks took, and how often it was looked at in the large window.
    qint64 m_fitTime = 0;
    int m_fitLooks = 0;
};

} // namespace pm::walk
