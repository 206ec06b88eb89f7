#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "app/PreviewRun.h"
#include "app/RideApp.h"
#include "app/SingleInstance.h"
#include "app/StartupTrace.h"
#include "coach/TrainerBridge.h"
#include "scene/gl/OffscreenScene.h"
#include "ui/BrandLogo.h"
#include "ui/Fonts.h"
#include "ui/ShaderCache.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QProcessEnvironment>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QtQml/qqmlextensionplugin.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_AppPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_CoachPlugin)

namespace {

// The channel from the signal handlers to the main thread: the handlers write to [1], the main
// thread reads [0]. Both ends never block and are closed in any program the app starts. It lives
// as long as the process, so that a handler never writes to a descriptor closed under it.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const int saved = errno;
    // At once, for the listening thread and the hand-over in course; the quit itself is begun
    // on the main thread.
    pm::app::SingleInstance::quitRequested();
    pm::app::noteSignal();
    // A byte that does not fit is dropped: a full channel already wakes the main thread, and
    // one wake-up quits as well as many.
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
    errno = saved;
}

// Reads every byte waiting on the signal channel.
void drainSignals()
{
    char bytes[256];
    for (ssize_t n; (n = ::read(signalPipe[0], bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR);) {
    }
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(22, 30, 44), base(16, 24, 38), text(236, 240, 245), mid(120, 132, 150);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(34, 44, 62));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(255, 96, 36));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, mid);
    p.setColor(QPalette::Disabled, QPalette::Text, mid);
    p.setColor(QPalette::Disabled, QPalette::WindowText, mid);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, mid);
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    pm::app::traceStartup("main");
    // The tool server is decided on the raw arguments, before any application object exists:
    // it opens no display connection.
    if (pm::app::wantsToolServer(argc, argv))
        return pm::coach::runToolServer(argc, argv);

    // The command line is read before any GUI object exists, so that a usage error and a missing
    // display are reported as such: Qt aborts the process when it finds no display.
    const QStringList arguments = pm::app::rawArguments(argc, argv);
    const pm::app::Launch launch = pm::app::classify(arguments);
    if (launch.kind == pm::app::Launch::Usage) {
        std::fprintf(stderr, "pedalmoor: %s\n%s", launch.error.toLocal8Bit().constData(),
                     pm::app::usage().toLocal8Bit().constData());
        return 64;
    }
    if (const QString missing = pm::app::missingDisplay(arguments, QProcessEnvironment::systemEnvironment());
        !missing.isEmpty()) {
        std::fprintf(stderr, "pedalmoor: %s\n", missing.toLocal8Bit().constData());
        return 1;
    }

    pm::keepFrameMemory();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QQuickStyle::setStyle(QStringLiteral("Fusion"));

    // A widgets application: the desktop HUD's panel item is a QSystemTrayIcon.
    QApplication app(argc, argv);
    pm::app::useSettingsFolder();
    pm::ui::dropUnfinishedShaders(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("pedalmoor"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The launcher entry and the icon the desktop shows for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.rolvanter.pedalmoor"));
    QGuiApplication::setWindowIcon(pm::ui::appIcon());
    pm::app::traceStartup("application");

    pm::ui::Fonts::load();
    QGuiApplication::setFont(QFont(pm::ui::Fonts::system(), 10));
    QGuiApplication::setPalette(darkPalette());
    pm::app::traceStartup("fonts");

    // Preview runs render their images and end; they never show a window.
    if (launch.kind == pm::app::Launch::Preview) {
        const QSettings settings; // the application's file, as useSettingsFolder set it up
        return pm::app::runPreview(launch.preview, launch.folder, settings);
    }

    // One window on the library: a later start hands its command line to the running app and
    // ends before it reads the library.
    pm::app::SingleInstance instance;
    pm::app::GameServices services;
    switch (instance.claim(arguments.mid(1))) {
    case pm::app::SingleInstance::Role::handedOver:
        return 0;
    case pm::app::SingleInstance::Role::noAnswer:
        std::fputs("pedalmoor: pedalmoor is already running but does not answer.\n", stderr);
        return 1;
    case pm::app::SingleInstance::Role::notEnded:
        std::fputs("pedalmoor: pedalmoor is quitting but has not ended.\n", stderr);
        return 1;
    case pm::app::SingleInstance::Role::unreachable:
        std::fprintf(stderr, "pedalmoor: %s; a later start may not reach this window.\n",
                     instance.failure().toLocal8Bit().constData());
        break;
    case pm::app::SingleInstance::Role::unguarded:
        // Another start may run on the same library: this one never writes it, and says so.
        std::fprintf(stderr, "pedalmoor: the library can't be locked: %s; saves are off.\n",
                     instance.failure().toLocal8Bit().constData());
        services.libraryNotLocked = instance.failure();
        break;
    case pm::app::SingleInstance::Role::noFolder:
        std::fprintf(stderr, "pedalmoor: %s; saves are off.\n", instance.failure().toLocal8Bit().constData());
        services.libraryFolderFailed = instance.failure();
        break;
    case pm::app::SingleInstance::Role::first:
        break;
    }

    pm::app::RideApp rideApp(std::move(services));
    pm::app::traceStartup("session");
    QObject::connect(&instance, &pm::app::SingleInstance::started, &rideApp, &pm::app::RideApp::reopen);
    // A start once the quit has begun would be taken by a process that is ending: it waits for
    // this one to end instead, and runs the app itself.
    QObject::connect(&rideApp, &pm::app::RideApp::quitBegan, &instance, &pm::app::SingleInstance::stopListening);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance, &pm::app::SingleInstance::stopListening);

    // SIGTERM and SIGINT take the same path as Quit, from the start: one that arrives while the
    // window is being built is taken once the event loop runs. However many come, each wake-up
    // takes all that are waiting and asks for the quit once.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &rideApp, [&rideApp] {
            drainSignals();
            rideApp.requestQuit();
        });
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        pm::app::traceStartup("signals");
    }
    pm::app::installTestHold(&app);

    if (!rideApp.launch(launch.background)) {
        std::fputs("pedalmoor: the main window could not be created.\n", stderr);
        return 1;
    }
    return app.exec();
}
