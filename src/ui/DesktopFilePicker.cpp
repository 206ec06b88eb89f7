#include "ui/DesktopFilePicker.h"

#include "ui/Palette.h"
#include "ui/X11Atom.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeView>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>

namespace pm::ui {

namespace {

// Qt's dialog names its accept button "Open" while the name field or the selection names a
// folder (the button then opens that folder); the import's words are put back before the
// button is drawn.
class AcceptLabel : public QObject
{
public:
    AcceptLabel(QAbstractButton *button, QString text) : QObject(button), m_text(std::move(text))
    {
        button->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *button = static_cast<QAbstractButton *>(watched);
            if (button->text() != m_text)
                button->setText(m_text);
        }
        return false;
    }

private:
    QString m_text;
};

// Qt drops a close request (the window manager's close button, Alt+F4 on the window, a
// taskbar's Close) for a window that a modal dialog blocks, and forgets it. While the dialog is
// open, a close request for the window it is over closes the dialog first, as a cancel, so that
// the request goes on to the window, no longer blocked: the main window then quits as on any
// close. On X11 only (Qt's xcb platform), where the request is the WM_DELETE_WINDOW message.
class CloseRequests : public QObject, public QAbstractNativeEventFilter
{
public:
    CloseRequests(QDialog *dialog, QWindow *window) : QObject(dialog), m_dialog(dialog)
    {
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11 ? x11->connection() : nullptr;
        if (!c)
            return;
        m_window = xcb_window_t(window->winId());
        m_protocols = x11Atom(c, "WM_PROTOCOLS");
        m_delete = x11Atom(c, "WM_DELETE_WINDOW");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *request = static_cast<const xcb_client_message_event_t *>(message);
        if (request->format == 32 && request->window == m_window && request->type == m_protocols
            && request->data.data32[0] == m_delete && m_dialog && m_dialog->isVisible())
            m_dialog->reject();
        // Qt goes on to hand the window its close event.
        return false;
    }

private:
    QPointer<QDialog> m_dialog;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_delete = XCB_ATOM_NONE;
};

// Qt's widget dialog opens at its size hint, about 630 × 430, with the places as wide as the
// first of them and the detail columns as wide as short sample values: "Pictur", "GPX…ata",
// "24 Dec…". It opens at three fifths of the screen's free area instead (960 × 600 on a
// 1600 × 1000 screen), never smaller than its hint; the places are as wide as the widest of them,
// the size, type and date as wide as what they show, and the names take the rest.
void fitToScreen(QFileDialog *dialog, const QWindow *over)
{
    const QScreen *screen = over && over->screen() ? over->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    const QSize hint = dialog->sizeHint();
    dialog->resize(std::clamp(free.width() * 3 / 5, hint.width(), std::max(hint.width(), free.width())),
                   std::clamp(free.height() * 3 / 5, hint.height(), std::max(hint.height(), free.height())));
    if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    auto *split = dialog->findChild<QSplitter *>(QStringLiteral("splitter"));
    if (places && split && split->count() == 2) {
        const int width = places->sizeHintForColumn(0) + 2 * places->frameWidth();
        split->setSizes({width, std::max(1, split->width() - width)});
    }
}

} // namespace

QPalette DesktopFilePicker::dialogPalette()
{
    QPalette p;
    const QColor muted = Palette::muted();
    const QColor faint = Palette::tint(Palette::ink(), 0.45);
    p.setColor(QPalette::Window, Palette::windowFill());
    p.setColor(QPalette::WindowText, Palette::ink());
    p.setColor(QPalette::Base, Palette::fieldFill());
    p.setColor(QPalette::AlternateBase, Palette::windowFill());
    p.setColor(QPalette::Text, Palette::ink());
    p.setColor(QPalette::Button, Palette::buttonFill());
    p.setColor(QPalette::ButtonText, Palette::ink());
    p.setColor(QPalette::BrightText, Palette::light());
    p.setColor(QPalette::Light, Palette::bevelLight());
    p.setColor(QPalette::Midlight, Palette::bevelLight());
    p.setColor(QPalette::Mid, Palette::bevelMid());
    p.setColor(QPalette::Dark, Palette::bevelDark());
    p.setColor(QPalette::Shadow, Palette::bevelShadow());
    p.setColor(QPalette::Highlight, Palette::accent());
    p.setColor(QPalette::HighlightedText, Palette::light());
    p.setColor(QPalette::Link, Palette::mint());
    p.setColor(QPalette::LinkVisited, Palette::mint());
    p.setColor(QPalette::ToolTipBase, Palette::fieldFill());
    p.setColor(QPalette::ToolTipText, Palette::ink());
    p.setColor(QPalette::PlaceholderText, muted);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, faint);
    p.setColor(QPalette::Disabled, QPalette::Highlight, Palette::bevelLight());
    return p;
}

void DesktopFilePicker::open(const FileRequest &request, QWindow *window, QObject *owner,
                             std::function<void(const QUrl &)> done)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        qWarning("The file dialog needs a QApplication.");
        done({});
        return;
    }
    auto *dialog = new QFileDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The filters' patterns are case-insensitive classes ("*.[gG][pP][xX]"): the list shows
    // the filters' names only.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    // Patterns match as written, as in the desktop's dialogs; their classes match any case.
    dialog->setFilter(dialog->filter() | QDir::CaseSensitive);
    QStringList filters;
    for (const QString &filter : request.nameFilters)
        filters.append(caselessFilter(filter));
    dialog->setNameFilters(filters);
    if (!request.title.isEmpty())
        dialog->setWindowTitle(request.title);
    if (!request.acceptLabel.isEmpty()) {
        dialog->setLabelText(QFileDialog::Accept, request.acceptLabel);
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
            if (QAbstractButton *accept = buttons->button(QDialogButtonBox::Open))
                new AcceptLabel(accept, request.acceptLabel);
    }
    dialog->setDirectoryUrl(request.folder);
    // The widget dialog's places: the folders a rider keeps files in, where they exist, and the
    // computer's drives.
    QList<QUrl> places;
    for (const auto location : {QStandardPaths::HomeLocation, QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::DownloadLocation, QStandardPaths::PicturesLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty() && QFileInfo(path).isDir() && !places.contains(QUrl::fromLocalFile(path)))
            places.append(QUrl::fromLocalFile(path));
    }
    places.append(QUrl(QStringLiteral("file:")));
    dialog->setSidebarUrls(places);
    dialog->setPalette(dialogPalette());
    dialog->setWindowModality(Qt::WindowModal);
    fitToScreen(dialog, window);
    if (window) {
        // A dialog without a parent widget stays over the window it was opened from, and a
        // native dialog is handed that window as its parent.
        dialog->winId();
        dialog->windowHandle()->setTransientParent(window);
        new CloseRequests(dialog, window);
        // A click on the window under the dialog makes Qt hand that window the keyboard focus,
        // straight through the display server, and the window manager does not take it back:
        // the keys went to a window that takes none while the dialog is open, and Escape and
        // typing did nothing until the rider clicked into the dialog. Whatever gives the window
        // the focus while the dialog shows (a later start brings it to the front too), the
        // dialog asks for it back.
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, dialog,
                         [dialog, over = QPointer<QWindow>(window)](QWindow *focus) {
            if (focus && focus == over && dialog->isVisible())
                dialog->activateWindow();
        });
        // The quit key in the dialog quits as over the window: the dialog closes as a cancel and
        // the window is asked to close, as its close button asks (the main window quits then).
        auto *quit = new QShortcut(QKeySequence::Quit, dialog);
        QObject::connect(quit, &QShortcut::activated, dialog, [dialog, over = QPointer<QWindow>(window)] {
            dialog->reject();
            if (over)
                over->close();
        });
    }
    QObject::connect(dialog, &QDialog::finished, owner,
                     [dialog, done = std::move(done), over = QPointer<QWindow>(window)](int result) {
        // The keys go back to the window, also where no window manager hands them back.
        if (over && !over->isActive())
            over->requestActivate();
        const QList<QUrl> files = dialog->selectedUrls();
        done(result == QDialog::Accepted && !files.isEmpty() ? files.first() : QUrl());
    });
    // The dialog goes with its owner, without a word to it: an owner that is being destroyed
    // takes no call.
    QObject::connect(owner, &QObject::destroyed, dialog, [dialog] {
        QObject::disconnect(dialog, nullptr, nullptr, nullptr);
        delete dialog;
    });
    dialog->open();
}

} // namespace pm::ui
