#pragma once

#include <QString>
#include <QStringList>

// Services the ride session owns whose subsystems are not built yet. Each is the least the
// session needs of that subsystem; the real service replaces the stand-in when it lands.
// The default implementations do nothing and remember what they were asked, which is also
// what tests inspect.
namespace pm::app {

// The horn of passing cars (stand-in: silent).
class HornStandIn
{
public:
    virtual ~HornStandIn() = default;
    virtual void honk() { ++honks; }
    virtual void stop() { ++stops; }
    int honks = 0;
    int stops = 0;
};

// Reveals files and opens web pages (a fake records the calls). `openUrl` tells whether the
// desktop accepted the page.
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
