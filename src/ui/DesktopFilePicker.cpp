#include "ui/DesktopFilePicker.h"

#include "ui/Palette.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QWindow>

namespace pm::ui {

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
    QStringList filters;
    for (const QString &filter : request.nameFilters)
        filters.append(caselessFilter(filter));
    dialog->setNameFilters(filters);
    if (!request.acceptLabel.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.acceptLabel);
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
    if (window) {
        // A dialog without a parent widget stays over the window it was opened from, and a
        // native dialog is handed that window as its parent.
        dialog->winId();
        dialog->windowHandle()->setTransientParent(window);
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
