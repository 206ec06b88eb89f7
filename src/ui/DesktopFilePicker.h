#pragma once

#include "ui/FilePicker.h"

#include <QPalette>

namespace pm::ui {

// The desktop's file dialog through Qt: the platform theme's own where the desktop has one (GTK
// on GNOME-like desktops, the XDG desktop portal, KDE's), else Qt's widget dialog, which has
// places, details, sorting, keyboard navigation, hidden files on request and plain file names.
// The widget dialog is drawn in the panels' colours. Needs a QApplication; under a plain
// QGuiApplication it shows nothing and reports a cancel.
class DesktopFilePicker : public FilePicker
{
public:
    void open(const FileRequest &request, QWindow *window, QObject *owner,
              std::function<void(const QUrl &)> done) override;

    // The widget dialog's colours: the panels' window, fields, buttons, text and accent.
    static QPalette dialogPalette();
};

} // namespace pm::ui
