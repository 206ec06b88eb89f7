#include "Walker.h"

#include "support/FileDialogs.h"
#include "support/TextFit.h"
#include "support/Waits.h"

#include <QMetaEnum>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMutex>
#include <QNetworkProxy>
#include <QProcess>
#include <QPushButton>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <memory>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

namespace pm::walk {

namespace {

// Presses of one place at most: a bound, so that a screen that keeps making new buttons ends.
constexpr int maxPresses = 260;
// Menus and popovers are opened and their items pressed, down to this depth.
constexpr int maxDepth = 3;
const QString pathSeparator = QStringLiteral(" › ");

// The log is shared with the message handler, which any thread may call.
QMutex logLock;
QFile *logFile = nullptr;
QtMessageHandler previousHandler = nullptr;

void writeLine(const char *kind, const QString &text)
{
    const QMutexLocker lock(&logLock);
    if (!logFile)
        return;
    QString line = text;
    line.replace(QLatin1Char('\n'), QStringLiteral(" ⏎ "));
    logFile->write(QByteArray(kind) + ' ' + line.toUtf8() + '\n');
    logFile->flush();
}

// A warning of the QML engine: it names a QML or JavaScript file of the app or of Qt.
bool isQmlWarning(const QMessageLogContext &context, const QString &message)
{
    const QByteArray file(context.file ? context.file : "");
    const QByteArray category(context.category ? context.category : "");
    static const QRegularExpression qmlLocation(QStringLiteral(R"((qrc|file):/\S*\.(qml|js):\d+)"));
    return file.endsWith(".qml") || file.endsWith(".js") || category == "qml" || category == "js"
        || category.startsWith("qt.qml") || qmlLocation.match(message).hasMatch();
}

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && isQmlWarning(context, message))
        writeLine("fail", QStringLiteral("QML warning: ") + message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// A crash or an abort is logged with its backtrace before the process dies of it.
int crashFd = -1;
void onCrash(int signal)
{
    const char *name = signal == SIGSEGV ? "SIGSEGV (a crash)" : signal == SIGABRT ? "SIGABRT (an abort)"
                     : signal == SIGBUS  ? "SIGBUS (a crash)"  : signal == SIGFPE  ? "SIGFPE (a crash)"
                                                                                   : "SIGILL (a crash)";
    if (crashFd >= 0) {
        [[maybe_unused]] ssize_t n = ::write(crashFd, "crash ", 6);
        n = ::write(crashFd, name, std::strlen(name));
        n = ::write(crashFd, "\n", 1);
        void *frames[48];
        backtrace_symbols_fd(frames, backtrace(frames, 48), crashFd);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

QString slug(const QString &text)
{
    QString out;
    for (const QChar c : text.toLower())
        out += c.isLetterOrNumber() ? c : QChar(u'-');
    static const QRegularExpression dashes(QStringLiteral("-+"));
    return out.replace(dashes, QStringLiteral("-")).remove(QRegularExpression(QStringLiteral("^-|-$")));
}

QString shortClass(const QObject *object)
{
    QString name = QString::fromLatin1(object->metaObject()->className());
    name.remove(QRegularExpression(QStringLiteral("_QMLTYPE_\\d+|_QML_\\d+")));
    if (name.startsWith(QLatin1String("QQuick")))
        name = name.mid(6);
    return name;
}

// The first text shown under `item`, a few levels down.
QString shownText(QQuickItem *item, int depth = 3)
{
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            return text;
    }
    if (depth == 0)
        return {};
    for (QQuickItem *child : item->childItems())
        if (child->isVisible())
            if (const QString text = shownText(child, depth - 1); !text.isEmpty())
                return text;
    return {};
}

// How a pressable item is named in the log and told apart from its neighbours: its class, the
// first object name up its parents, and what it says (text, label or the text it shows).
QString describe(QQuickItem *item)
{
    QString name;
    QString words;
    QQuickItem *at = item;
    for (int up = 0; at && up < 3; ++up, at = at->parentItem()) {
        if (name.isEmpty())
            name = at->objectName();
        for (const char *property : {"text", "label", "title"}) {
            if (!words.isEmpty())
                break;
            const QVariant value = at->property(property);
            if (value.typeId() == QMetaType::QString)
                words = value.toString();
        }
        if (words.isEmpty())
            words = shownText(at);
        if (!name.isEmpty() && !words.isEmpty())
            break;
    }
    QString out = shortClass(item);
    if (!name.isEmpty())
        out += QLatin1Char('[') + name + QLatin1Char(']');
    if (!words.isEmpty())
        out += QStringLiteral(" \"") + words.left(40) + QLatin1Char('"');
    return out;
}

bool hasTapHandler(QQuickItem *item)
{
    for (QObject *child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    return false;
}

// Where a click on the item lands, and whether the rider can see that point: inside the window
// and inside every clipping parent.
bool reachable(QQuickItem *item, QPointF *centre)
{
    if (item->width() < 1 || item->height() < 1 || !item->window())
        return false;
    const QPointF local(item->width() / 2, item->height() / 2);
    const QPointF scene = item->mapToScene(local);
    const QRectF window(QPointF(0, 0), QSizeF(item->window()->size()));
    if (!window.contains(scene))
        return false;
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem())
        if (up->clip() && !up->mapRectToScene(QRectF(0, 0, up->width(), up->height())).contains(scene))
            return false;
    *centre = scene;
    return true;
}

bool pressable(QQuickItem *item)
{
    if (item->inherits("QQuickAbstractButton"))
        return true;
    if (hasTapHandler(item))
        return true;
    if (!item->inherits("QQuickMouseArea"))
        return false;
    if (!(item->property("acceptedButtons").toInt() & Qt::LeftButton))
        return false;
    // An area over most of the window only keeps clicks from what lies below.
    const QSizeF window(item->window()->size());
    return item->width() * item->height() < 0.6 * window.width() * window.height();
}

bool isDialog(QObject *popup) { return popup->inherits("QQuickDialog"); }

// A pop-up choice: a combo box of Qt's styles or one of the app's own choice boxes.
bool isChoiceBox(QQuickItem *item) { return item->inherits("QQuickComboBox"); }

// A choice box as the log names it: what it says changes with the choice, so its class, the
// first object name up its parents and the name it gives assistive tools.
QString describeChoiceBox(QQuickItem *box)
{
    QString out = shortClass(box);
    QQuickItem *at = box;
    for (int up = 0; at && up < 3; ++up, at = at->parentItem())
        if (!at->objectName().isEmpty()) {
            out += QLatin1Char('[') + at->objectName() + QLatin1Char(']');
            break;
        }
    for (QObject *child : box->children())
        if (child->inherits("QQuickAccessibleAttached"))
            if (const QString name = child->property("name").toString(); !name.isEmpty())
                out += QStringLiteral(" \"%1\"").arg(name.left(40));
    return out;
}

// The item's tool tip (the attached ToolTip) when it has something to say.
QObject *toolTipOf(QQuickItem *item)
{
    for (QObject *child : item->children())
        if (child->inherits("QQuickToolTipAttached") && !child->property("text").toString().isEmpty())
            return child;
    return nullptr;
}

// What tells an item with a tool tip apart from others, whatever its tip says: the buttons of a
// bar each have their own, the rows of a list one between them (a row's name is the list's name
// and then its own part: "badgeCell_km.500", "friend ana_1", "unit2").
QString toolTipKey(QQuickItem *item)
{
    QString key = shortClass(item);
    static const QRegularExpression rowPart(QStringLiteral("[_ 0-9].*$"));
    if (const QString name = item->objectName().remove(rowPart); !name.isEmpty())
        key += QLatin1Char('[') + name + QLatin1Char(']');
    if (const QQmlContext *context = qmlContext(item)) {
        if (const QString id = context->nameForObject(item); !id.isEmpty())
            key += QLatin1Char(' ') + id;
        key += QStringLiteral(" in ") + context->baseUrl().fileName();
    }
    return key;
}

// The button that turns a dialog down: the one its button box gives the reject role, else one
// whose text says so, Cancel before anything that would do something.
QQuickItem *rejectButton(QQuickItem *root)
{
    if (!root)
        return nullptr;
    QList<QQuickItem *> buttons;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *i) {
        if (!i->isVisible())
            return;
        if (i->inherits("QQuickAbstractButton") && i->isEnabled())
            buttons << i;
        for (QQuickItem *child : i->childItems())
            collect(child);
    };
    collect(root);
    for (QQuickItem *b : buttons)
        for (QObject *child : b->children())
            if (child->inherits("QQuickDialogButtonBoxAttached") && child->property("buttonRole").toInt() == 1)
                return b;
    for (const char *word : {"Cancel", "Close", "Not now", "Keep", "No", "OK", "Done", "Dismiss"})
        for (QQuickItem *b : buttons)
            if (b->property("text").toString().startsWith(QLatin1String(word), Qt::CaseInsensitive))
                return b;
    return nullptr;
}

// A popup as the log names it: its class, object name and title.
QString describePopup(QObject *popup)
{
    const QString title = popup->property("title").toString();
    QString out = shortClass(popup);
    if (!popup->objectName().isEmpty())
        out += QLatin1Char('[') + popup->objectName() + QLatin1Char(']');
    if (!title.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(title);
    return out;
}

// The app's QML windows: the main window, the desktop HUD's windows.
QList<QQuickWindow *> quickWindows()
{
    QList<QQuickWindow *> out;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (auto *q = qobject_cast<QQuickWindow *>(w); q && q->isVisible())
            out << q;
    return out;
}

QQuickItem *rootItem(QQuickWindow *window)
{
    QQuickItem *root = window->contentItem();
    while (root && root->parentItem())
        root = root->parentItem();
    return root;
}

QQuickItem *findVisible(QQuickItem *item, const std::function<bool(QQuickItem *)> &match)
{
    if (!item->isVisible())
        return nullptr;
    if (match(item))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findVisible(child, match))
            return found;
    return nullptr;
}

// The window's visible items matching, popups included.
QQuickItem *findInWindows(const std::function<bool(QQuickItem *)> &match)
{
    for (QQuickWindow *w : quickWindows())
        if (QQuickItem *found = findVisible(rootItem(w), match))
            return found;
    return nullptr;
}

} // namespace

QString quitName(Quit quit)
{
    switch (quit) {
    case Quit::ctrlQ: return QStringLiteral("Ctrl+Q");
    case Quit::quitMenu: return QStringLiteral("pedalmoor › Quit pedalmoor");
    case Quit::closeMenu: return QStringLiteral("View › Close");
    case Quit::closeButton: return QStringLiteral("the window's close button");
    case Quit::terminate: return QStringLiteral("SIGTERM");
    }
    return {};
}

Walker::Walker(int run, const QStringList &places, const QString &logPath, QObject *parent)
    : QObject(parent), m_runIndex(run), m_placeNames(places), m_log(logPath),
      m_fit(qEnvironmentVariableIsSet("PM_WALK_TEXTFIT"))
{
    if (m_log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QMutexLocker lock(&logLock);
        logFile = &m_log;
    }
    previousHandler = qInstallMessageHandler(onMessage);
    // A descriptor of its own, left open: a crash or a hang as the app exits, after the walker
    // is gone, is still logged.
    if (crashFd < 0 && m_log.isOpen())
        crashFd = ::dup(m_log.handle());
    // Only the stand-ins on this computer are reached: anything else goes to a proxy that is
    // not there (Qt never sends loopback connections to a proxy).
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 9));
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, onCrash);
}

Walker::~Walker()
{
    const QMutexLocker lock(&logLock);
    logFile = nullptr;
}

void Walker::log(const char *kind, const QString &text) { writeLine(kind, text); }
void Walker::step(const QString &what) { log("step", what); }
void Walker::fail(const QString &why) { log("fail", why); }
void Walker::note(const QString &what) { log("note", what); }

QQuickWindow *Walker::window() const { return m_window; }

QString Walker::server() const { return qEnvironmentVariable("PM_WALK_SERVER"); }
QString Walker::files() const { return qEnvironmentVariable("PM_WALK_FILES"); }
QString Walker::account() const
{
    const QString given = qEnvironmentVariable("PM_WALK_ACCOUNT");
    return given.isEmpty() ? QStringLiteral("crew_7") : given;
}

namespace {
// The object a dotted path of properties leads to from `from`, and the path's last name.
QObject *follow(QObject *from, const QString &path, QString *last)
{
    QStringList parts = path.split(QLatin1Char('.'));
    *last = parts.takeLast();
    QObject *at = from;
    for (const QString &part : parts) {
        if (!at)
            return nullptr;
        at = at->property(part.toLatin1()).value<QObject *>();
    }
    return at;
}
} // namespace

QVariant Walker::get(const QString &path) const
{
    QString last;
    QObject *at = follow(m_game, path, &last);
    return at ? at->property(last.toLatin1()) : QVariant();
}

void Walker::set(const QString &path, const QVariant &value)
{
    QString last;
    if (QObject *at = follow(m_game, path, &last))
        at->setProperty(last.toLatin1(), value);
}

bool Walker::call(const QString &path, const QVariantList &args)
{
    QString last;
    QObject *at = path.startsWith(QLatin1String("app.")) ? follow(m_app, path.mid(4), &last) : follow(m_game, path, &last);
    if (!at)
        return false;
    const QMetaObject *meta = at->metaObject();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != last.toLatin1() || method.parameterCount() != args.size())
            continue;
        QList<QVariant> converted = args;
        for (int a = 0; a < args.size(); ++a)
            converted[a].convert(method.parameterMetaType(a));
        auto arg = [&](int a) {
            return a < converted.size() ? QGenericArgument(converted[a].typeName(), converted[a].constData()) : QGenericArgument();
        };
        return method.invoke(at, Qt::DirectConnection, arg(0), arg(1), arg(2));
    }
    fail(QStringLiteral("no method %1").arg(path));
    return false;
}

bool Walker::waitFor(const std::function<bool()> &condition) { return pm::test::waitFor(condition); }

bool Walker::activate()
{
    if (!m_window)
        return false;
    if (m_window->isActive())
        return true;
    m_window->requestActivate();
    if (!pm::test::waitForActive(m_window)) {
        fail(QStringLiteral("the main window does not become active"));
        return false;
    }
    return true;
}

QQuickItem *Walker::item(const QString &name)
{
    QQuickItem *found = nullptr;
    auto look = [&] { return (found = findInWindows([&](QQuickItem *i) { return i->objectName() == name; })) != nullptr; };
    if (!look())
        (void)waitFor(look);
    if (!found) {
        QStringList shown;
        for (QQuickWindow *w : quickWindows())
            findVisible(rootItem(w), [&](QQuickItem *i) {
                if (!i->objectName().isEmpty() && shown.size() < 60)
                    shown << i->objectName();
                return false;
            });
        fail(QStringLiteral("no item \"%1\" shows").arg(name));
        note(QStringLiteral("named items shown: %1").arg(shown.join(QStringLiteral(", "))));
    }
    return found;
}

QQuickItem *Walker::windowContent(const QString &name)
{
    for (QQuickWindow *w : quickWindows())
        if (w->objectName() == name && !w->contentItem()->childItems().isEmpty())
            return w->contentItem()->childItems().first();
    fail(QStringLiteral("no window \"%1\" shows").arg(name));
    return nullptr;
}

QQuickItem *Walker::withText(const QString &text, QQuickItem *root)
{
    QQuickItem *found = nullptr;
    auto matches = [&](QQuickItem *i) {
        return i->isEnabled() && (i->property("text").toString() == text || i->property("label").toString() == text)
            && (i->inherits("QQuickAbstractButton") || i->inherits("QQuickText") || i->property("label").isValid());
    };
    auto look = [&] { return (found = root ? findVisible(root, matches) : findInWindows(matches)) != nullptr; };
    if (!look())
        (void)waitFor(look);
    if (!found)
        fail(QStringLiteral("nothing says \"%1\"").arg(text));
    return found;
}

bool Walker::aim(QQuickItem *target, QPointF *centre)
{
    // Where the item stands once laid out (rows and layouts place their items when the next
    // frame is prepared) and no longer moving: the same in two frames in turn, within a bound for
    // an item that keeps moving.
    QPointer<QQuickItem> guard(target);
    QPointF last(-1e9, -1e9);
    for (int frame = 0; frame < 25; ++frame) {
        if (!guard || !guard->window() || !reachable(target, centre))
            return false;
        if (*centre == last)
            break;
        last = *centre;
        if (!nextFrame(target->window()))
            return false;
    }
    return guard != nullptr;
}

bool Walker::click(QQuickItem *target)
{
    QPointF centre;
    if (!aim(target, &centre))
        return false;
    QQuickWindow *w = target->window();
    QTest::mouseMove(w, centre.toPoint());
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    settle();
    return true;
}

bool Walker::nextFrame(QQuickWindow *window)
{
    // A window that is not shown draws nothing.
    if (!window || !window->isExposed())
        return true;
    // A frame whose items were polished (laid out) after this call, and then shown: a frame
    // already on its way when the call came was polished before it. The render thread's
    // signal comes as a posted event, which can still arrive once this has returned: what it
    // sets lives as long as the connection's copy of it, not on this stack.
    struct Frame
    {
        bool polished = false;
        bool drawn = false;
    };
    const auto frame = std::make_shared<Frame>();
    const QPointer<QQuickWindow> guard(window);
    const QMetaObject::Connection afterPolish = connect(window, &QQuickWindow::afterAnimating, this, [frame] { frame->polished = true; });
    const QMetaObject::Connection shown = connect(window, &QQuickWindow::frameSwapped, this, [frame] { frame->drawn = frame->polished; });
    window->update();
    const bool ok = waitFor([&] { return frame->drawn || !guard || !guard->isExposed(); });
    disconnect(afterPolish);
    disconnect(shown);
    if (!ok)
        fail(QStringLiteral("the window \"%1\" draws no frame").arg(guard ? guard->objectName() : QString()));
    return ok;
}

bool Walker::click(const QString &name)
{
    step(QStringLiteral("click %1").arg(name));
    QQuickItem *target = item(name);
    return target && click(target);
}

void Walker::type(const QString &name, const QString &text)
{
    step(QStringLiteral("type into %1").arg(name));
    QQuickItem *field = item(name);
    if (!field || !click(field))
        return;
    field->forceActiveFocus();
    QTest::keyClick(field->window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field->window(), Qt::Key_Backspace);
    typeText(text);
}

void Walker::typeText(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(m_window, c.toLatin1());
    settle();
}

QQuickItem *Walker::findVisible(QQuickItem *root, const std::function<bool(QQuickItem *)> &match)
{
    return pm::walk::findVisible(root, match);
}

void Walker::key(int key, Qt::KeyboardModifiers modifiers, QWindow *to)
{
    QWindow *target = to ? to : m_window.data();
    if (!target)
        return;
    QTest::keyClick(target, Qt::Key(key), modifiers);
    settle();
}

bool Walker::openPanel(const QString &panel)
{
    step(QStringLiteral("open the sheet %1").arg(panel));
    // The sheet's value: its key in the enumeration openPanel takes.
    int value = -1;
    const QMetaObject *meta = m_game->property("sheets").value<QObject *>()->metaObject();
    for (int i = 0; i < meta->methodCount() && value < 0; ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() != "openPanel" || method.parameterCount() != 1)
            continue;
        if (const QMetaObject *scope = method.parameterMetaType(0).metaObject()) {
            const QMetaEnum sheets = scope->enumerator(scope->indexOfEnumerator("Sheet"));
            bool ok = false;
            value = sheets.isValid() ? sheets.keyToValue(panel.toLatin1().constData(), &ok) : -1;
            if (!ok)
                value = -1;
        }
    }
    if (value < 0) {
        fail(QStringLiteral("no sheet %1").arg(panel));
        return false;
    }
    call(QStringLiteral("sheets.openPanel"), {value});
    if (!waitFor([&] { return get(QStringLiteral("sheets.panel")).toInt() == value; })) {
        fail(QStringLiteral("the sheet %1 does not open").arg(panel));
        return false;
    }
    return true;
}

QList<QObject *> Walker::popups(QQuickWindow *window)
{
    QList<QObject *> out;
    std::function<void(QQuickItem *)> scan = [&](QQuickItem *item) {
        if (item->inherits("QQuickOverlay")) {
            for (QQuickItem *shown : item->childItems()) {
                QObject *popup = shown->parent();
                if (shown->isVisible() && popup && popup->inherits("QQuickPopup") && !popup->inherits("QQuickToolTip"))
                    out << popup;
            }
            return;
        }
        for (QQuickItem *child : item->childItems())
            scan(child);
    };
    if (window)
        scan(rootItem(window));
    return out;
}

QQuickItem *Walker::popupItem(QObject *popup)
{
    // The popup's own item is the overlay's child whose QObject parent the popup is.
    for (QObject *child : popup->children())
        if (auto *item = qobject_cast<QQuickItem *>(child); item && item->parentItem() && item->parentItem()->inherits("QQuickOverlay"))
            return item;
    return popup->property("contentItem").value<QQuickItem *>();
}

QList<QObject *> Walker::allPopups() const
{
    QList<QObject *> out;
    for (QQuickWindow *w : quickWindows())
        out += popups(w);
    return out;
}

void Walker::settle()
{
    // What a press or key started has come through: events posted meanwhile are handled, each
    // window has drawn a frame since (so it is laid out), and popups have finished opening or
    // closing.
    for (QQuickWindow *w : quickWindows())
        nextFrame(w);
    QString moving;
    const bool still = waitFor([&] {
        for (QObject *popup : allPopups())
            if (!popup->property("opened").toBool()) {
                moving = describePopup(popup);
                return false;
            }
        return true;
    });
    if (!still)
        fail(QStringLiteral("%1 does not finish opening or closing").arg(moving));
    if (m_fit)
        checkFit();
}

void Walker::dismiss(QObject *dialog)
{
    const QPointer<QObject> popup(dialog);
    QQuickItem *root = popupItem(popup);
    const QString what = describePopup(popup);
    shotOnce(what);
    QQuickItem *button = rejectButton(root);
    if (button) {
        step(QStringLiteral("cancel %1 with \"%2\"").arg(what, button->property("text").toString()));
        click(button);
    } else if (root && root->window()) {
        step(QStringLiteral("close %1 with Escape").arg(what));
        QTest::keyClick(root->window(), Qt::Key_Escape);
        settle();
    }
    if (!waitFor([&] { return !popup || !popup->property("visible").toBool(); })) {
        fail(QStringLiteral("%1 stays open after it was cancelled").arg(what));
        QMetaObject::invokeMethod(popup, "close");
        settle();
    }
}

QFileDialog *Walker::fileDialogWithKeys(const QString &opener)
{
    QPointer<QFileDialog> dialog;
    if (!waitFor([&] { return (dialog = pm::test::shownFileDialog()) != nullptr; })) {
        fail(QStringLiteral("no file dialog opened from %1").arg(opener));
        return nullptr;
    }
    if (!pm::test::waitForExposed(dialog->windowHandle()) || !dialog) {
        fail(QStringLiteral("the file dialog from %1 does not show on screen").arg(opener));
        return nullptr;
    }
    if (!waitFor([&] { return !dialog || pm::test::hasKeys(dialog); }) || !dialog) {
        QWidget *focus = QApplication::focusWidget();
        fail(QStringLiteral("the file dialog from %1 does not take the keys (the active window is \"%2\", the focus in %3)")
                 .arg(opener, QGuiApplication::focusWindow() ? QGuiApplication::focusWindow()->title() : QString(),
                      focus ? shortClass(focus) + QLatin1Char(' ') + focus->objectName() : QStringLiteral("nothing")));
        return nullptr;
    }
    return dialog;
}

bool Walker::typeIntoFileDialog(QFileDialog *shown, const QString &text)
{
    const QPointer<QFileDialog> dialog(shown);
    for (const QChar c : text) {
        if (!dialog) {
            fail(QStringLiteral("the file dialog closed while a path was typed into it"));
            return false;
        }
        pm::test::sendKey(dialog, c.unicode() < 0x80 ? QTest::asciiToKey(c.toLatin1()) : Qt::Key(c.toUpper().unicode()), QString(c));
    }
    const QLineEdit *field = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!field || !field->hasFocus() || field->text() != text) {
        fail(QStringLiteral("the file dialog's name field shows \"%1\" after \"%2\" was typed").arg(field ? field->text() : QString(), text));
        return false;
    }
    shot(QStringLiteral("file dialog with a path"), true);
    pm::test::sendKey(dialog, Qt::Key_Return);
    return true;
}

void Walker::dismissFileDialog()
{
    // A file dialog a press opened is cancelled, as a rider cancels it, before the walk goes on:
    // it is window-modal, so the window under it takes no mouse until it closes.
    const QPointer<QFileDialog> dialog = pm::test::shownFileDialog();
    if (!dialog)
        return;
    if (!m_shotNames.contains(QStringLiteral("file dialog")) && pm::test::waitForExposed(dialog->windowHandle())) {
        m_shotNames.insert(QStringLiteral("file dialog"));
        shot(QStringLiteral("file dialog"), true);
    }
    const auto *box = dialog ? dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")) : nullptr;
    QPushButton *cancel = box ? box->button(QDialogButtonBox::Cancel) : nullptr;
    if (cancel) {
        step(QStringLiteral("cancel the file dialog with \"%1\"").arg(cancel->text()));
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else if (dialog) {
        fail(QStringLiteral("the file dialog has no Cancel button"));
        dialog->reject();
    }
    if (!waitFor([&] { return !dialog || !dialog->isVisible(); })) {
        fail(QStringLiteral("the file dialog stays open after it was cancelled"));
        if (dialog)
            dialog->reject();
    }
    settle();
}

void Walker::closePopup(QObject *open)
{
    const QPointer<QObject> popup(open);
    if (isDialog(popup)) {
        dismiss(popup);
        return;
    }
    // A menu or popover the rider closes with Escape: one that has the keys and closes on
    // Escape. Any other is closed as its own code closes it.
    QQuickItem *item = popupItem(popup);
    const QMetaObject *meta = popup->metaObject();
    const QMetaEnum policy = meta->enumerator(meta->indexOfEnumerator("ClosePolicyFlag"));
    const bool onEscape = policy.isValid()
        && (popup->property("closePolicy").toInt() & policy.keyToValue("CloseOnEscape"));
    if (onEscape && item && item->window() && popup->property("activeFocus").toBool()) {
        QTest::keyClick(item->window(), Qt::Key_Escape);
    } else {
        note(QStringLiteral("close %1").arg(describePopup(popup)));
        QMetaObject::invokeMethod(popup, "close");
    }
    settle();
    if (!waitFor([&] { return !popup || !popup->property("visible").toBool(); }))
        fail(QStringLiteral("%1 stays open after it was closed").arg(describePopup(popup)));
}

QList<Walker::Target> Walker::targets(QQuickItem *root) const
{
    QList<Target> out;
    if (!root)
        return out;
    QHash<QString, int> seen;
    QSet<QString> tips;
    std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (!item->isVisible() || !item->isEnabled() || item->opacity() < 0.02)
            return;
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            return;
        const bool button = item->inherits("QQuickAbstractButton");
        const bool box = isChoiceBox(item);
        QPointF centre;
        if (reachable(item, &centre)) {
            if (button || box || pressable(item)) {
                const QString base = box ? describeChoiceBox(item) : describe(item);
                const int n = seen[base]++;
                out.append({item, n ? QStringLiteral("%1 #%2").arg(base).arg(n + 1) : base, box ? Act::choose : Act::press});
            }
            // One item of each kind with a tool tip (one row of a list).
            if (!m_fit && toolTipOf(item)) {
                const QString key = QStringLiteral("tip of ") + toolTipKey(item);
                if (!tips.contains(key)) {
                    tips.insert(key);
                    out.append({item, key, Act::hover});
                }
            }
        }
        if (button || box)
            return;
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(root);
    return out;
}

QString Walker::fingerprint() const
{
    QStringList parts;
    for (const char *p : {"sheets.panel", "sheets.careerTab", "sheets.showBikes", "preview", "hasResultShown", "controls.paused", "controls.minimal", "desktopActive"})
        parts << get(QLatin1String(p)).toString();
    parts << QString::number(m_window ? int(m_window->visibility()) : -1);
    parts << (get(QStringLiteral("strava.pane")).value<QObject *>() ? QStringLiteral("sharing") : QString());
    return parts.join(QLatin1Char('|'));
}

void Walker::reset()
{
    closeNew({});
    for (QQuickWindow *w : quickWindows())
        if (w->objectName() == QLatin1String("desktopPopover"))
            w->close();
    if (get(QStringLiteral("desktopActive")).toBool()) {
        call(QStringLiteral("app.toggleDesktop"));
        if (!waitFor([&] { return !get(QStringLiteral("desktopActive")).toBool(); }))
            fail(QStringLiteral("desktop mode does not end"));
    }
    if (m_window) {
        if (m_window->visibility() == QWindow::FullScreen || m_window->visibility() == QWindow::Minimized || !m_window->isVisible())
            m_window->showNormal();
        if (m_fit && contentSize() != m_small)
            resizeContent(m_small);
        activate();
    }
    if (get(QStringLiteral("strava.pane")).value<QObject *>())
        call(QStringLiteral("strava.dismiss"));
    if (!get(QStringLiteral("preview")).toBool() && !get(QStringLiteral("hasResultShown")).toBool())
        call(QStringLiteral("finishRide"));
    if (get(QStringLiteral("hasResultShown")).toBool())
        call(QStringLiteral("newRide"));
    call(QStringLiteral("sheets.closePanel"));
    set(QStringLiteral("controls.minimal"), false);
    settle();
}

bool Walker::arrive()
{
    reset();
    m_scope = m_place->go(*this);
    settle();
    m_state = fingerprint();
    return m_scope != nullptr;
}

bool Walker::pressPath(const QStringList &path, QList<QStringList> &found)
{
    // Popups come and go while buttons are pressed (a sheet is made for each offer and deleted
    // when closed): they are held weakly.
    using Popups = QList<QPointer<QObject>>;
    auto popupsNow = [this] {
        Popups out;
        for (QObject *p : allPopups())
            out << p;
        return out;
    };
    const Popups start = popupsNow();
    Popups chain;
    QPointer<QQuickItem> container = m_scope.data();
    for (int i = 0; i < path.size(); ++i) {
        const QList<Target> here = container ? targets(container) : QList<Target>();
        auto it = std::find_if(here.begin(), here.end(), [&](const Target &t) { return t.sig == path.at(i); });
        if (it == here.end()) {
            note(QStringLiteral("no longer there: %1").arg(path.mid(0, i + 1).join(pathSeparator)));
            return false;
        }
        const QString where = path.mid(0, i + 1).join(pathSeparator);
        if (i + 1 == path.size() && it->act != Act::press) {
            // A choice box is left closed on its new entry, a tool tip shown: nothing to look into.
            if (it->act == Act::choose)
                choose(it->item, where);
            else
                hover(it->item, where);
            closeNew(start);
            return true;
        }
        step(QStringLiteral("press %1").arg(where));
        const Popups before = popupsNow();
        click(it->item);
        dismissFileDialog();
        if (i + 1 == path.size())
            break;
        QPointer<QObject> opened;
        for (const QPointer<QObject> &p : popupsNow())
            if (!before.contains(p))
                opened = p;
        if (!opened) {
            note(QStringLiteral("nothing opened from %1").arg(path.mid(0, i + 1).join(pathSeparator)));
            return false;
        }
        chain << opened;
        container = popupItem(opened);
    }
    // What the last press opened: dialogs are cancelled, menus and popovers are looked into.
    const Popups now = popupsNow();
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        const QPointer<QObject> popup = *it;
        if (!popup || start.contains(popup) || !popup->property("visible").toBool())
            continue;
        if (isDialog(popup)) {
            dismiss(popup);
            continue;
        }
        shotOnce(describePopup(popup));
        if (!chain.contains(popup) && path.size() < maxDepth)
            for (const Target &t : targets(popupItem(popup)))
                found.append(path + QStringList{t.sig});
    }
    closeNew(start);
    return true;
}

void Walker::closeNew(const QList<QPointer<QObject>> &start)
{
    // Menus and popovers left open are closed, the newest first, down to what was open before
    // (each is closed once: one left open is a failure, not closed again). A file dialog over
    // them is cancelled first.
    dismissFileDialog();
    QSet<QObject *> closed;
    for (;;) {
        QPointer<QObject> open;
        for (QObject *p : allPopups())
            if (!start.contains(p) && !closed.contains(p))
                open = p;
        if (!open)
            break;
        closed.insert(open);
        closePopup(open);
    }
}

void Walker::choose(QQuickItem *target, const QString &what)
{
    step(QStringLiteral("open %1").arg(what));
    const QPointer<QQuickItem> box(target);
    const int current = box->property("currentIndex").toInt();
    const QPointer<QObject> popup = box->property("popup").value<QObject *>();
    if (!popup) {
        fail(QStringLiteral("%1 has no list").arg(what));
        return;
    }
    // A click fails only when the box has left the screen (a list's rows made anew).
    if (!click(box)) {
        note(QStringLiteral("%1 went away").arg(what));
        return;
    }
    if (!waitFor([&] { return !box || !popup || popup->property("opened").toBool(); }) || !box || !popup) {
        if (box && popup)
            fail(QStringLiteral("%1 did not open its list").arg(what));
        else
            note(QStringLiteral("%1 went away").arg(what));
        return;
    }
    shotOnce(QStringLiteral("open ") + what, box);
    // The entries shown in the open list, each with its index; the list may scroll.
    QList<QPair<int, QQuickItem *>> entries;
    if (auto *list = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr)
        findVisible(list, [&](QQuickItem *i) {
            const QQmlContext *context = qmlContext(i);
            QVariant index = i->property("index");
            if (!index.isValid() && context)
                index = context->contextProperty(QStringLiteral("index"));
            QPointF centre;
            if (index.isValid() && (i->inherits("QQuickAbstractButton") || pressable(i)) && i->isEnabled()
                && reachable(i, &centre))
                entries.append({index.toInt(), i});
            return false;
        });
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // The first entry after the current one, else the first before it.
    const auto after = std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first > current; });
    const auto before = std::find_if(entries.begin(), entries.end(), [&](const auto &e) { return e.first != current; });
    const auto pick = after != entries.end() ? after : before;
    if (pick == entries.end()) {
        // Closed as it was opened; the caller closes what stays open.
        note(QStringLiteral("%1 offers no other entry").arg(what));
        click(box);
        return;
    }
    const int chosen = pick->first;
    QString entry;
    QMetaObject::invokeMethod(box, "textAt", Q_RETURN_ARG(QString, entry), Q_ARG(int, chosen));
    step(QStringLiteral("choose \"%1\" in %2").arg(entry, what));
    click(pick->second);
    if (!waitFor([&] { return !popup || !popup->property("visible").toBool(); })) {
        fail(QStringLiteral("%1 stays open after \"%2\" was chosen").arg(what, entry));
        return;
    }
    // The choice takes: the box shows the chosen entry (a list made anew may take the box away).
    if (!waitFor([&] { return !box || box->property("currentIndex").toInt() == chosen; }))
        fail(QStringLiteral("%1 shows entry %2, not the chosen \"%3\"").arg(what).arg(box->property("currentIndex").toInt()).arg(entry));
}

void Walker::hover(QQuickItem *target, const QString &what)
{
    step(QStringLiteral("hover %1").arg(what));
    const QPointer<QQuickItem> item(target);
    const QPointer<QObject> tip = toolTipOf(target);
    QPointF centre;
    if (!tip || !aim(item, &centre)) {
        note(QStringLiteral("%1 went away").arg(what));
        return;
    }
    // The mouse comes from outside the item, so that its hover starts here.
    QQuickWindow *w = item->window();
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QPointF outside = area.left() >= 3 ? area.topLeft() - QPointF(2, 0) : area.topRight() + QPointF(2, 0);
    QTest::mouseMove(w, outside.toPoint());
    QTest::mouseMove(w, centre.toPoint());
    // The tip shows after its delay, for this item, unless the item leaves the mouse first: the
    // answer to an earlier press may hide, disable or move it meanwhile.
    const auto underMouse = [&] {
        QPointF now;
        return item && item->isVisible() && item->isEnabled() && reachable(item, &now) && now == centre;
    };
    if (!waitFor([&] { return !tip || tip->property("visible").toBool() || !underMouse(); })) {
        fail(QStringLiteral("the tool tip of %1 does not show").arg(what));
        return;
    }
    const QPointer<QObject> shared = tip ? tip->property("toolTip").value<QObject *>() : nullptr;
    if (!waitFor([&] { return !shared || shared->property("opened").toBool() || !underMouse(); })) {
        fail(QStringLiteral("the tool tip of %1 does not finish opening").arg(what));
        return;
    }
    if (!tip || !shared || !underMouse()) {
        note(QStringLiteral("%1 left the mouse before its tool tip showed").arg(what));
        return;
    }
    shotOnce(QStringLiteral("tip ") + what, item);
}

void Walker::pressAll()
{
    // What another place of this run pressed among the same buttons is not pressed again.
    QSet<QString> done = m_pressed.value(m_place->sharesButtonsWith);
    QList<QStringList> queue;
    QElapsedTimer clock;
    clock.start();
    int presses = 0;
    for (; presses < maxPresses; ++presses) {
        const bool here = m_scope && m_scope->isVisible() && fingerprint() == m_state && allPopups().isEmpty() && !pm::test::shownFileDialog();
        if (!here && !arrive()) {
            fail(QStringLiteral("could not come back to the place"));
            return;
        }
        QStringList next;
        for (const Target &t : targets(m_scope))
            if (!done.contains(t.sig)) {
                next = QStringList{t.sig};
                break;
            }
        while (next.isEmpty() && !queue.isEmpty()) {
            const QStringList candidate = queue.takeFirst();
            if (!done.contains(candidate.join(pathSeparator)))
                next = candidate;
        }
        if (next.isEmpty())
            break;
        done.insert(next.join(pathSeparator));
        QList<QStringList> found;
        pressPath(next, found);
        for (const QStringList &f : found)
            if (!done.contains(f.join(pathSeparator)))
                queue.append(f);
    }
    m_pressed.insert(m_place->name, done);
    note(QStringLiteral("%1 presses in %2 s").arg(presses).arg(clock.elapsed() / 1000));
    if (presses == maxPresses)
        note(QStringLiteral("stopped after %1 presses").arg(maxPresses));
}

void Walker::shotOnce(const QString &what, const QQuickItem *in)
{
    if (m_shotNames.contains(what))
        return;
    m_shotNames.insert(what);
    // Another window (the desktop HUD's) is taken from the X server as it shows.
    const QPointer<QQuickWindow> other = in && in->window() != m_window ? in->window() : nullptr;
    if (!other)
        shot(what);
    else
        save(what, [&] {
            nextFrame(other);
            return other ? other->screen()->grabWindow(other->winId()).toImage() : QImage();
        });
}

void Walker::shot(const QString &suffix, bool screen)
{
    if (!m_window)
        return;
    save(suffix, [&] { return screen ? m_window->screen()->grabWindow(0).toImage() : m_window->grabWindow(); });
}

void Walker::save(const QString &suffix, const std::function<QImage()> &grab)
{
    const QString dir = qEnvironmentVariable("PM_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QString name = QStringLiteral("walk-") + slug(m_place ? m_place->name : QStringLiteral("start"));
    if (!suffix.isEmpty())
        name += QLatin1Char('-') + slug(suffix);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    if (!grab().save(path))
        note(QStringLiteral("could not save %1").arg(path));
}

bool Walker::xdotool(const QStringList &arguments)
{
    // Not waited for in a blocking call: the app must keep answering the X server meanwhile.
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!waitFor([&] { return tool.state() == QProcess::NotRunning; }) || tool.exitCode() != 0) {
        fail(QStringLiteral("xdotool %1 failed").arg(arguments.join(QLatin1Char(' '))));
        return false;
    }
    return true;
}

bool Walker::clickPanelItem()
{
    step(QStringLiteral("click the panel item"));
    QWidget *icon = nullptr;
    auto find = [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QSystemTrayIconSys") && w->isVisible())
                icon = w;
        return icon != nullptr;
    };
    if (!waitFor(find)) {
        fail(QStringLiteral("the panel item does not show in the tray host"));
        return false;
    }
    const QPoint at = icon->mapToGlobal(icon->rect().center());
    if (!xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                  QStringLiteral("1")}))
        return false;
    const bool shown = waitFor([] {
        for (QQuickWindow *w : quickWindows())
            if (w->objectName() == QLatin1String("desktopPopover"))
                return w->isExposed();
        return false;
    });
    if (!shown)
        fail(QStringLiteral("the panel item's click opens no controls"));
    return shown;
}

bool Walker::chooseMenu(const QString &menu, const QString &entry)
{
    step(QStringLiteral("choose %1 › %2").arg(menu, entry));
    QQuickItem *bar = m_window ? m_window->property("menuBar").value<QQuickItem *>() : nullptr;
    QQuickItem *title = bar ? withText(menu, bar) : nullptr;
    if (!title || !click(title))
        return false;
    const QList<QObject *> open = popups(m_window);
    QQuickItem *entryItem = open.isEmpty() ? nullptr : withText(entry, popupItem(open.last()));
    return entryItem && click(entryItem);
}

void Walker::quit()
{
    const Quit how = m_run ? m_run->quit : Quit::ctrlQ;
    step(QStringLiteral("quit by %1").arg(quitName(how)));
    // The app must end within the limit of the tests' waits; a hang is a failure with the place
    // named.
    QTimer::singleShot(pm::test::waitLimitMs, qApp, [] {
        writeLine("fail", QStringLiteral("the app still runs %1 s after the quit").arg(pm::test::waitLimitMs / 1000));
        ::_exit(3);
    });
    switch (how) {
    case Quit::ctrlQ:
        activate();
        key(Qt::Key_Q, Qt::ControlModifier);
        break;
    case Quit::quitMenu: chooseMenu(QStringLiteral("pedalmoor"), QStringLiteral("Quit pedalmoor")); break;
    case Quit::closeMenu: chooseMenu(QStringLiteral("View"), QStringLiteral("Close")); break;
    case Quit::closeButton:
        if (m_window)
            m_window->close();
        break;
    case Quit::terminate: ::kill(::getpid(), SIGTERM); break;
    }
    log("quit", quitName(how));
}

void Walker::run()
{
    step(QStringLiteral("wait for the main window"));
    auto found = [&] {
        for (QQuickWindow *w : quickWindows())
            if (w->property("game").value<QObject *>() && w->isExposed())
                m_window = w;
        return m_window != nullptr;
    };
    if (!waitFor(found)) {
        fail(QStringLiteral("the main window did not show"));
        return;
    }
    m_game = m_window->property("game").value<QObject *>();
    m_app = m_window->property("app").value<QObject *>();
    if (m_fit) {
        // The smallest window the app allows, and the large one, by the size under the menu bar.
        const int bar = qRound(m_window->property("menuBarHeight").toReal());
        m_small = QSize(m_window->minimumWidth(), m_window->minimumHeight() - bar);
        m_large = QSize(1600, 1000);
        step(QStringLiteral("make the window %1 × %2").arg(m_small.width()).arg(m_small.height()));
        if (!resizeContent(m_small))
            fail(QStringLiteral("the window does not take its smallest size"));
    }
    const QList<WalkRun> &runs = walkRuns();
    m_run = m_runIndex >= 0 && m_runIndex < runs.size() ? &runs.at(m_runIndex) : nullptr;
    QList<const WalkPlace *> places;
    for (const QString &name : std::as_const(m_placeNames)) {
        const WalkPlace *place = nullptr;
        for (const WalkPlace &p : m_run ? m_run->places : QList<WalkPlace>())
            if (p.name == name)
                place = &p;
        if (!place) {
            fail(QStringLiteral("no place \"%1\" in run %2").arg(name).arg(m_runIndex));
            quit();
            return;
        }
        places << place;
    }
    for (const WalkPlace *place : std::as_const(places))
        visit(*place, place == places.last());
    quit();
}

void Walker::visit(const WalkPlace &place, bool last)
{
    m_place = &place;
    m_shotNames.clear();
    m_fitReported.clear();
    m_fitTime = 0;
    m_fitLooks = 0;
    QElapsedTimer clock;
    clock.start();
    log("place", place.name);
    step(QStringLiteral("go to %1").arg(place.name));
    if (!arrive()) {
        fail(QStringLiteral("could not reach the place"));
    } else {
        shot();
        if (!place.onlyQuit) {
            pressAll();
            // The quit comes from the place itself.
            if (last) {
                step(QStringLiteral("back to %1 to quit").arg(place.name));
                if (!arrive())
                    fail(QStringLiteral("could not come back to the place to quit"));
            }
        }
    }
    if (m_fit)
        note(QStringLiteral("the texts held to their frames in %1 s, %2 times in the %3 × %4 window")
                 .arg(m_fitTime / 1000).arg(m_fitLooks).arg(m_large.width()).arg(m_large.height()));
    note(QStringLiteral("%1 took %2 s").arg(place.name).arg(clock.elapsed() / 1000));
    log("done", place.name);
}

QSize Walker::contentSize() const
{
    if (!m_window)
        return {};
    return {m_window->width(), m_window->height() - qRound(m_window->property("menuBarHeight").toReal())};
}

bool Walker::resizeContent(QSize content)
{
    if (!m_window)
        return false;
    const QPointer<QQuickWindow> window = m_window;
    const int bar = qRound(window->property("menuBarHeight").toReal());
    window->resize(content.width(), content.height() + bar);
    // The window has its size once the window system has answered; then it is laid out anew.
    const bool sized = waitFor([&] { return !window || contentSize() == content; });
    return sized && window && nextFrame(window);
}

QList<Walker::Misfit> Walker::misfits(QSet<QString> *shown) const
{
    QList<Misfit> out;
    for (QQuickWindow *w : quickWindows()) {
        // A window that is not shown draws nothing, and its items wait for their layout until
        // it is.
        if (!w->isExposed())
            continue;
        const QString in = w == m_window ? QString() : QStringLiteral("in the window \"%1\": ").arg(w->objectName());
        pm::test::FrameCache frames;
        pm::test::forEachShownText(rootItem(w), [&](QQuickItem *text, const QString &key) {
            if (shown && w == m_window)
                shown->insert(key);
            if (const QString why = pm::test::textMisfit(text, &frames); !why.isEmpty())
                out.append({in + key, QStringLiteral("a text leaves its frame"), in + why});
        });
    }
    // The problem banner over a dimmed screen lies on none of its texts and controls (the
    // screen's backdrop, which only holds the clicks off the ride, aside).
    QQuickItem *root = m_window ? rootItem(m_window) : nullptr;
    QQuickItem *banner = root ? findVisible(root, [](QQuickItem *i) { return i->objectName() == QLatin1String("problemBanner"); }) : nullptr;
    QQuickItem *dim = root ? findVisible(root, [](QQuickItem *i) { return i->objectName() == QLatin1String("dim"); }) : nullptr;
    if (banner && dim) {
        const QRectF drawn = banner->mapRectToScene(QRectF(QPointF(0, 0), banner->size()));
        for (QQuickItem *screen : dim->childItems()) {
            if (screen->inherits("QQuickMouseArea"))
                continue;
            for (const auto &[key, why] : pm::test::coveredBy(drawn, screen))
                out.append({QStringLiteral("banner on ") + key,
                            QStringLiteral("the problem banner lies on the screen under it"),
                            QStringLiteral("the banner at %1 on %2").arg(QDebug::toString(drawn), why)});
        }
    }
    return out;
}

QList<Walker::Misfit> Walker::stableMisfits(QSet<QString> *shown)
{
    // What leaves its frame as it stands, not while it moves: the same in two frames in turn of
    // every window (the desktop HUD's window lays out in its own frames), within a bound for what
    // keeps moving.
    const auto nextFrames = [this] {
        for (QQuickWindow *w : quickWindows())
            if (!nextFrame(w))
                return false;
        return m_window != nullptr;
    };
    QList<Misfit> found = misfits(shown);
    for (int frame = 0; !found.isEmpty() && frame < 25; ++frame) {
        if (!m_window || !nextFrames())
            break;
        const QList<Misfit> again = misfits();
        if (again == found)
            break;
        found = again;
    }
    return found;
}

void Walker::reportMisfits(const QList<Misfit> &found)
{
    // Each text once at each size: the first of what it said there.
    const QSize size = contentSize();
    const QString window = QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
    for (const Misfit &misfit : found) {
        if (m_fitReported.contains(window + misfit.key))
            continue;
        m_fitReported.insert(window + misfit.key);
        fail(QStringLiteral("%1 in the %2 window: %3").arg(misfit.what, window, misfit.why));
    }
}

void Walker::checkFit()
{
    if (m_fitting || !m_window || !m_place)
        return;
    m_fitting = true;
    QElapsedTimer clock;
    clock.start();
    const auto done = qScopeGuard([&] {
        m_fitting = false;
        m_fitTime += clock.elapsed();
    });
    QSet<QString> shown;
    reportMisfits(stableMisfits(&shown));
    // Texts shown for the first time in this run are looked at in the large window as well,
    // while the main window stands on its own on the screen.
    if (!m_window || m_window->visibility() != QWindow::Windowed || !m_window->isExposed() || m_fitShown.contains(shown))
        return;
    m_fitShown.unite(shown);
    ++m_fitLooks;
    const QSize before = contentSize();
    if (resizeContent(m_large))
        reportMisfits(stableMisfits());
    else
        fail(QStringLiteral("the window does not take the size %1 × %2").arg(m_large.width()).arg(m_large.height()));
    if (!resizeContent(before))
        fail(QStringLiteral("the window does not take its size %1 × %2 again").arg(before.width()).arg(before.height()));
}

} // namespace pm::walk
