#pragma once

// The whole application in the test's own process, launched on a manual clock with its window
// shown, as the programs that ride it against the stand-in game server start it.

#include "app/Clock.h"
#include "app/RideApp.h"
#include "support/Waits.h"

#include <QObject>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <memory>

namespace pm::app::test {

// The app with its library in `libraryFolder`, every QML warning it reports appended to
// `warnings` (while `receiver` lives); null when its window could not be created or shown.
inline std::unique_ptr<RideApp> launchApp(std::shared_ptr<ManualClock> clock, const QString &libraryFolder,
                                          QStringList &warnings, QObject *receiver)
{
    GameServices services;
    services.clock = std::move(clock);
    services.runDeviceTimer = false;
    services.libraryFolder = libraryFolder;
    auto app = std::make_unique<RideApp>(std::move(services));
    QObject::connect(app.get(), &RideApp::qmlWarning, receiver, [&warnings](const QString &w) { warnings << w; });
    if (!app->launch(false) || !pm::test::waitForExposed(app->window()))
        return nullptr;
    return app;
}

} // namespace pm::app::test
