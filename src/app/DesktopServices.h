#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// How the ride session reaches the desktop: reveals files and opens web pages. SystemDesktop
// does it for real; this base class only records the calls (a preview renderer's session and
// tests). `openUrl` tells whether the desktop accepted the page; `revealFile` calls `unseen`,
// now or later on the calling thread, when nothing on the desktop showed the file (here: when
// `reveals` is false).
namespace pm::app {

class DesktopServices
{
public:
    virtual ~DesktopServices() = default;
    virtual void revealFile(const QString &path, std::function<void()> unseen = {})
    {
        revealed.append(path);
        if (!reveals && unseen)
            unseen();
    }
    virtual bool openUrl(const QString &url) { opened.append(url); return opens; }
    QStringList revealed;
    QStringList opened;
    bool reveals = true;
    bool opens = true;
};

} // namespace pm::app
