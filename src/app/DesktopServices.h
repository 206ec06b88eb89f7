#pragma once

#include <QString>
#include <QStringList>

// How the ride session reaches the desktop: reveals files and opens web pages. SystemDesktop
// does it for real; this base class only records the calls (a preview renderer's session and
// tests). `openUrl` tells whether the desktop accepted the page.
namespace pm::app {

class DesktopServices
{
public:
    virtual ~DesktopServices() = default;
    virtual void revealFile(const QString &path) { revealed.append(path); }
    virtual bool openUrl(const QString &url) { opened.append(url); return opens; }
    QStringList revealed;
    QStringList opened;
    bool opens = true;
};

} // namespace pm::app
