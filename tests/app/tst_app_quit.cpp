// Quitting the real executable from every screen the keys reach, in the ways a rider quits:
// Ctrl+Q, the window manager's close (Alt+F4 under openbox, as its close button does) and SIGTERM
// (the system's shutdown). The app ends with status 0 and, the ride on screen being a demo or the
// idle preview, saves no ride.
//
// The three ways meet in one place (RideApp::requestQuit), and from there the quit is the same
// whatever brought it; what a screen changes is the way in and what is torn down. Ctrl+Q is a
// shortcut of the window, which a screen can keep from the quit (its focus, a modal popup), so
// every screen is quit by it, which also tears down every screen. The close request and the
// signal reach the app the same way from every screen (the main window's closing handler, the
// signal's notifier), so they are taken from the idle ride and from the garage, whose quit
// crashed once; the desktop HUD hides the main window, so it is quit by the signal.
#include "AppProcess.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

using namespace pm::app::test;

class TestAppQuit : public QObject
{
    Q_OBJECT

    DesktopHost m_desktop;

    // The ways of quitting a screen is quit by, as the rows of its test function.
    static void ways(const QStringList &names = {"Ctrl+Q"})
    {
        QTest::addColumn<QString>("way");
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << name;
    }

    // Starts the app, shows the screen the keys open (`windowStays` false: the screen hides the
    // main window), quits in the row's way: status 0 and no ride saved.
    void quitFrom(const QStringList &keys, bool windowStays = true)
    {
        QFETCH(QString, way);
        AppHome home;
        AppProcess app(home);
        QVERIFY2(!app.waitForWindow().isEmpty(), "the main window did not show");
        QVERIFY(app.activate());
        const QStringList before = home.dataFiles();
        QVERIFY(AppProcess::keys(keys));
        if (!windowStays)
            QTRY_VERIFY(!app.windowShowing());

        // Full screen on and off again shows that the app has handled the keys, so the quit comes
        // from the screen they opened (a loaded machine may still be opening it).
        if (windowStays) {
            const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
            QVERIFY(AppProcess::keys({"F11"}));
            QTRY_VERIFY(app.geometry().size() == screen);
            QVERIFY(AppProcess::keys({"F11"}));
            QTRY_VERIFY(app.geometry().size() != screen);
        }
        if (way == "Ctrl+Q")
            QVERIFY(AppProcess::keys({"ctrl+q"}));
        else if (way == "close")
            QVERIFY(AppProcess::keys({"alt+F4"}));
        else
            app.process().terminate();
        const int status = app.waitForExit();
        QVERIFY2(status == 0, qPrintable(QStringLiteral("exit status %1, %2")
                                             .arg(app.process().exitCode())
                                             .arg(app.process().exitStatus() == QProcess::CrashExit ? "crashed" : "ended")));
        QCOMPARE(home.dataFiles(), before);
    }

private slots:
    void initTestCase()
    {
        PM_START_DESKTOP(m_desktop);
    }

    void ride_data() { ways({"Ctrl+Q", "close", "SIGTERM"}); }
    void ride() { quitFrom({}); }
    void rideSetup_data() { ways(); }
    void rideSetup() { quitFrom({"m"}); }
    void devices_data() { ways(); }
    void devices() { quitFrom({"d"}); }
    void career_data() { ways(); }
    void career() { quitFrom({"p"}); }
    void garage_data() { ways({"Ctrl+Q", "close", "SIGTERM"}); }
    void garage() { quitFrom({"g"}); }
    void bikes_data() { ways(); }
    void bikes() { quitFrom({"b"}); }
    void online_data() { ways(); }
    void online() { quitFrom({"l"}); }
    void friends_data() { ways(); }
    void friends() { quitFrom({"j"}); }
    void worlds_data() { ways(); }
    void worlds() { quitFrom({"r"}); }
    void realLife_data() { ways(); }
    void realLife() { quitFrom({"i"}); }
    void rideResults_data() { ways(); }
    void rideResults() { quitFrom({"f"}); }
    void careerOverResults_data() { ways(); }
    void careerOverResults() { quitFrom({"f", "p"}); }
    void desktopHud_data() { ways({"SIGTERM"}); }
    void desktopHud() { quitFrom({"o"}, false); }
};

QTEST_MAIN(TestAppQuit)
#include "tst_app_quit.moc"
