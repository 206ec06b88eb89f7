#pragma once

#include "app/DesktopServices.h"

namespace pm::app {

// The desktop's file manager and web browser: a file is shown selected in the file manager
// (org.freedesktop.FileManager1.ShowItems on the session bus, else its folder is opened; when
// nothing opens it either, `unseen` is called), a web page opens in the default browser.
class SystemDesktop final : public DesktopServices
{
public:
    void revealFile(const QString &path, std::function<void()> unseen = {}) override;
    bool openUrl(const QString &url) override;
};

} // namespace pm::app
