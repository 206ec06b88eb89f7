#pragma once

// The test side of a walk: pedalmoor itself runs once for each run of the table in
// WalkPlaces.cpp, on an X server of its own, driven from inside by the walk plugin (the rider's
// hands, Walker.cpp). Each place is a row: it fails on a crash or abort there, on a QML warning,
// on a failure the walker logged there, on a step that could not be taken, and, at the last
// place of a run, when the app does not end with status 0 after the quit. A run the app left
// early (a crash) goes on with its remaining places in a new start. Remote services are
// stand-ins (the project's game server; web pages and the file manager are recorded, not opened)
// and Bluetooth is the BlueZ stand-in or none. Runs go side by side (PM_WALK_JOBS, default 2);
// PM_WALK_ONLY=<text> keeps the places whose name contains the text. With PM_SCREENSHOT_DIR set,
// every place, dialog and menu is saved there.
//
// A program of walks subclasses WalkTest; what its walk gives the app beyond that (a library, the
// routes saved before the start, what the walker is told) are the hooks below.

#include "social/FakeGameServer.h"
#include "walk/Walker.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace pm::walk {

struct AppRun;

class WalkTest : public QObject
{
    Q_OBJECT

public:
    WalkTest();
    ~WalkTest() override;

protected:
    // Where the runs write: their home folders, logs, the files they may choose.
    QString path(const QString &relative) const;
    // The stand-in game server's address.
    QString serverBase() const { return server.base(); }

    // Called once before the first run: an error text when the walk cannot be set up.
    virtual QString prepare() { return {}; }
    // The X screen of each run, as Xvfb's -screen takes it.
    virtual QString screen() const { return QStringLiteral("1280x800x24"); }
    // The library file of a returning rider (every run that is neither a first start nor on a
    // damaged library); empty when it cannot be read.
    virtual QByteArray returningLibrary();
    // Fills a run's data folder (XDG_DATA_HOME) before the app starts: an error text when it
    // could not.
    virtual QString prepareData(const QString &) { return {}; }
    // What the app and its walker are told beyond the run's own variables.
    virtual void addEnvironment(QProcessEnvironment &) const {}

private slots:
    void initTestCase();
    void walk_data();
    // Each place: the app reached it, did there what the walker does and, at the last place of a
    // run, quit cleanly.
    void walk();
    void cleanupTestCase();

private:
    void prepareFiles();
    void start(AppRun &run, const QString &display);
    void finish(AppRun &run);
    // Judges the places a run visited; the places it never came to are returned, for a new start.
    QList<const WalkPlace *> judge(const std::shared_ptr<AppRun> &run);

    QTemporaryDir work;
    pm::test::FakeGameServer server;
    QList<std::shared_ptr<AppRun>> runs;
    // Each place walked: why it failed (empty when it passed), and the run that walked it.
    QHash<const WalkPlace *, QPair<QString, std::shared_ptr<AppRun>>> results;
    QList<const WalkPlace *> walked;
};

} // namespace pm::walk
