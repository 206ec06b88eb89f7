#include "Walker.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The places of the app and how a rider gets to each from the preview. A place's buttons are
// those under the item `go` returns: the header and section row of the setup panel belong to
// "Ride setup" only, every other sheet is its screen area; the control strip belongs to the ride
// places. Each place quits the app in one of the ways a rider quits; the garage, whose quit
// crashed, by every way.

namespace pm::walk {

namespace {

QQuickItem *screenArea(Walker &w, const QString &panel)
{
    if (!w.openPanel(panel))
        return nullptr;
    return w.item(QStringLiteral("screenArea"));
}

// The account the stand-in game server knows, signed in on the Friends sheet as a rider does:
// the server's address, the name and the password typed, then Sign in.
bool signIn(Walker &w)
{
    if (w.get("online.account.signedIn").toBool() && !w.get("online.account.guest").toBool())
        return true;
    if (w.get("online.account.signedIn").toBool())
        w.call("online.signOut");
    if (!w.openPanel("Friends"))
        return false;
    w.type("friendsServerField", w.server());
    w.type("usernameField", "crew_7");
    w.type("passwordField", "password1");
    w.click("signInButton");
    if (!w.waitFor([&] { return w.get("online.account.signedIn").toBool(); }, 15000)) {
        w.fail("the account could not sign in: " + w.get("online.account.error").toString());
        return false;
    }
    return true;
}

// A guest on the stand-in game server, from the Online sheet.
bool joinAsGuest(Walker &w)
{
    if (w.get("online.account.signedIn").toBool() && w.get("online.account.guest").toBool())
        return true;
    if (w.get("online.account.signedIn").toBool())
        w.call("online.signOut");
    if (!w.openPanel("Online"))
        return false;
    w.type("serverField", w.server());
    w.click("tab Guest");
    w.click("signInButton");
    if (!w.waitFor([&] { return w.get("online.account.signedIn").toBool(); }, 15000)) {
        w.fail("the guest could not join: " + w.get("online.account.error").toString());
        return false;
    }
    return true;
}

QQuickItem *friends(Walker &w)
{
    if (!signIn(w))
        return nullptr;
    if (!w.openPanel("Friends"))
        return nullptr;
    // The sheet comes back on the page it was left on: back to the overview.
    for (const char *back : {"detailBack", "plannerBack"})
        if (w.optionalItem(back, 500))
            w.click(back);
    return w.item("screenArea");
}

// A page of the signed-in Friends sheet, opened by clicking `opener`; the page is `page`.
QQuickItem *friendsPage(Walker &w, const QString &opener, const QString &page)
{
    if (!friends(w) || !w.click(opener))
        return nullptr;
    return w.item(page, 10000) ? w.item("screenArea") : nullptr;
}

// The career sheet at a tab, or the garage: the sheet opens where the rider left it, so the
// garage is left for the career first.
QQuickItem *career(Walker &w, const QString &tab)
{
    if (!w.openPanel("Career"))
        return nullptr;
    const QString garageTab = QStringLiteral("Garage");
    if (w.get("sheets.careerTabTitle").toString() == garageTab && tab != garageTab) {
        if (!w.item("garageScreen", 10000) || !w.click("backToCareer"))
            return nullptr;
        w.waitFor([&] { return w.get("sheets.careerTabTitle").toString() != garageTab; }, 3000);
    }
    if (w.get("sheets.careerTabTitle").toString() != tab) {
        if (!w.item("careerPanel", 10000) || !w.click("tab_" + tab))
            return nullptr;
        if (!w.waitFor([&] { return w.get("sheets.careerTabTitle").toString() == tab; }, 3000)) {
            w.fail("the career sheet shows " + w.get("sheets.careerTabTitle").toString() + ", not " + tab);
            return nullptr;
        }
    }
    return w.item(tab == garageTab ? "garageScreen" : "careerPanel", 10000);
}

QQuickItem *garage(Walker &w, const QString &section = {})
{
    QQuickItem *screen = career(w, "Garage");
    if (screen && !section.isEmpty() && !w.click("section_" + section))
        return nullptr;
    return screen;
}

// A ride started from the setup panel with the mouse: the source and mode chosen, then Start.
bool startRide(Walker &w, const QString &source, const QString &mode)
{
    if (!w.openPanel("Setup"))
        return false;
    w.click("source " + source);
    w.click("mode " + mode);
    w.click("startButton");
    return w.waitFor([&] { return !w.get("preview").toBool(); }, 10000);
}

QQuickItem *demoRide(Walker &w, const QString &mode = "Free ride")
{
    return startRide(w, "Demo", mode) ? w.item("overlay") : nullptr;
}

// The stand-in trainer and heart-rate strap connected from the Devices sheet.
bool pairDevices(Walker &w)
{
    if (!w.get("devices.trainerName").isNull() && !w.get("devices.heartName").isNull())
        return true;
    if (!w.openPanel("Devices"))
        return false;
    if (!w.get("devicesPane.scanning").toBool())
        w.click("scanButton");
    // One at a time, as a rider connects them.
    const QList<QPair<QString, QString>> devices = {{"SIM TRAINER", "devices.trainerName"}, {"SIM HR", "devices.heartName"}};
    for (const auto &device : devices) {
        const QString name = device.first, connected = device.second;
        QString id;
        const bool seen = w.waitFor([&] {
            // The pane's rows as the list on the screen reads them.
            const auto *rows = w.get("devicesPane.rows").value<QAbstractItemModel *>();
            const int nameRole = rows->roleNames().key("name"), idRole = rows->roleNames().key("deviceId");
            for (int r = 0; r < rows->rowCount(); ++r)
                if (rows->data(rows->index(r, 0), nameRole).toString().startsWith(name))
                    id = rows->data(rows->index(r, 0), idRole).toString();
            return !id.isEmpty();
        }, 20000);
        if (!seen) {
            w.fail(name + " does not show in Devices");
            return false;
        }
        // A first connection to the stand-in sometimes drops while services are discovered; a
        // rider presses Connect again.
        for (int attempt = 0; attempt < 3 && w.get(connected).isNull(); ++attempt) {
            w.step("connect " + name);
            w.call("devicesPane.pressRow", {id});
            w.waitFor([&] { return !w.get(connected).isNull(); }, 15000);
        }
        if (w.get(connected).isNull()) {
            w.fail(name + " did not connect: " + w.get("devices.status").toString());
            return false;
        }
    }
    return true;
}

QQuickItem *bluetoothRide(Walker &w, const QString &mode = "Free ride")
{
    if (!pairDevices(w) || !startRide(w, "Bluetooth", mode))
        return nullptr;
    return w.item("overlay");
}

QQuickItem *finished(Walker &w, QQuickItem *ride)
{
    if (!ride)
        return nullptr;
    w.wait(3000);
    w.click("finishButton");
    return w.item("finishView", 10000);
}

// A file chosen through the real file chooser as a rider types a path: Ctrl+L puts the cursor in
// its path field, the file's path is typed and Enter takes it.
bool chooseFile(Walker &w, const QString &opener, const QString &file)
{
    if (!w.click(opener))
        return false;
    const auto pathField = [](QObject *popup) -> QQuickItem * {
        QQuickItem *root = Walker::popupItem(popup);
        return root ? Walker::findVisible(root, [](QQuickItem *i) { return i->objectName() == QLatin1String("fileChooserPath"); }) : nullptr;
    };
    QPointer<QObject> dialog;
    w.waitFor([&] {
        for (QObject *p : Walker::popups(w.window()))
            if (p->property("opened").toBool() && pathField(p))
                dialog = p;
        return dialog != nullptr;
    }, 5000);
    if (!dialog) {
        w.fail("no file chooser opened from " + opener);
        return false;
    }
    w.step("type " + file + " into the file chooser");
    w.key(Qt::Key_L, Qt::ControlModifier);
    if (!w.waitFor([&] { QQuickItem *field = pathField(dialog); return field && field->hasActiveFocus(); }, 3000)) {
        w.fail("Ctrl+L put no cursor in the file chooser's path field");
        return false;
    }
    w.key(Qt::Key_A, Qt::ControlModifier);
    w.typeText(file);
    w.shot("file chooser with a path");
    w.key(Qt::Key_Return);
    if (!w.waitFor([&] { return !dialog || !dialog->property("visible").toBool(); }, 5000)) {
        w.fail("the file chooser did not take the typed path");
        return false;
    }
    return true;
}

// Desktop mode entered from the View menu during a demo ride (optionally ended there by its hot
// key), and its controls opened from the panel item in the tray host.
QQuickItem *desktopControls(Walker &w, bool rideEnded)
{
    if (!demoRide(w) || !w.chooseMenu("View", "Toggle Desktop HUD"))
        return nullptr;
    if (!w.waitFor([&] { return w.get("desktopActive").toBool(); }, 5000)) {
        w.fail("desktop mode did not start: " + w.get("messages.feedback").toString());
        return nullptr;
    }
    if (rideEnded) {
        w.xdotool({"key", "ctrl+alt+super+e"});
        if (!w.waitFor([&] { return w.get("hasResultShown").toBool(); }, 5000)) {
            w.fail("the hot key did not end the ride");
            return nullptr;
        }
    }
    w.shot(rideEnded ? "desktop after the ride" : "desktop", true);
    return w.clickPanelItem() ? w.windowContent("desktopPopover") : nullptr;
}

} // namespace

const QList<WalkPlace> &walkPlaces()
{
    using W = Walker;
    static const QList<WalkPlace> places = {
        // The window itself.
        {"Preview", Quit::ctrlQ, noNeed, [](W &w) { return w.item("overlay"); }},
        {"Preview, first start", Quit::closeButton, firstStart, [](W &w) { return w.item("overlay"); }},
        {"Menu bar", Quit::quitMenu, noNeed, [](W &w) { return w.window()->property("menuBar").value<QQuickItem *>(); }},
        {"Minimal HUD", Quit::closeMenu, noNeed,
         [](W &w) {
             w.key(Qt::Key_H);
             return w.get("controls.minimal").toBool() ? w.item("overlay") : nullptr;
         }},

        // The setup panel and its sheets.
        {"Ride setup", Quit::closeButton, noNeed, [](W &w) { return w.openPanel("Setup") ? w.item("setupPanel") : nullptr; }},
        {"Devices, no Bluetooth", Quit::ctrlQ, noNeed, [](W &w) { return screenArea(w, "Devices"); }},
        {"Devices", Quit::terminate, bluetooth,
         [](W &w) { return pairDevices(w) ? screenArea(w, "Devices") : nullptr; }},
        {"Builder", Quit::quitMenu, noNeed, [](W &w) { return screenArea(w, "Workouts"); }},
        {"Riders", Quit::closeMenu, noNeed, [](W &w) { return screenArea(w, "Riders"); }},
        {"History", Quit::ctrlQ, noNeed, [](W &w) { return screenArea(w, "History"); }},
        {"AI Trainer", Quit::closeButton, noNeed, [](W &w) { return screenArea(w, "Coach"); }},
        {"Speed model", Quit::terminate, noNeed, [](W &w) { return screenArea(w, "Speed"); }},
        {"Worlds", Quit::quitMenu, noNeed, [](W &w) { return screenArea(w, "Worlds"); }},
        {"Real Life", Quit::ctrlQ, noNeed, [](W &w) { return screenArea(w, "RealLife"); }},
        {"Real Life, a GPX chosen in the file dialog", Quit::closeMenu, onlyQuit,
         [](W &w) -> QQuickItem * {
             QQuickItem *area = screenArea(w, "RealLife");
             if (!area || !chooseFile(w, "importButton", QDir(w.files()).filePath("Harbour loop.gpx")))
                 return nullptr;
             if (!w.withText("Harbour loop", area, 10000))
                 w.fail("the chosen GPX was not imported");
             return area;
         }},
        {"Online, signed out", Quit::ctrlQ, gameServer,
         [](W &w) -> QQuickItem * {
             QQuickItem *area = screenArea(w, "Online");
             if (area)
                 w.type("serverField", w.server());
             return area;
         }},
        {"Online, as a guest", Quit::closeButton, gameServer,
         [](W &w) { return joinAsGuest(w) ? screenArea(w, "Online") : nullptr; }},
        {"Friends, signed out", Quit::quitMenu, gameServer,
         [](W &w) -> QQuickItem * {
             QQuickItem *area = screenArea(w, "Friends");
             if (area)
                 w.type("friendsServerField", w.server());
             return area;
         }},
        {"Friends", Quit::terminate, gameServer, [](W &w) { return friends(w); }},
        {"Friends › Schedule", Quit::ctrlQ, gameServer,
         [](W &w) { return friendsPage(w, "scheduleButton", "plannerSend"); }},
        {"Friends › Schedule, a GPX chosen in the file dialog", Quit::closeMenu, gameServer | onlyQuit,
         [](W &w) -> QQuickItem * {
             QQuickItem *page = friendsPage(w, "scheduleButton", "plannerSend");
             if (!page || !chooseFile(w, "plannerImport", QDir(w.files()).filePath("Harbour loop.gpx")))
                 return nullptr;
             if (!w.withText("Harbour loop", page, 10000))
                 w.fail("the chosen GPX was not imported");
             return page;
         }},
        {"Friends › a friend", Quit::closeButton, gameServer,
         [](W &w) { return friendsPage(w, "join ana_1", "detailBack"); }},

        // The career and the garage.
        {"Career › Overview", Quit::ctrlQ, noNeed, [](W &w) { return career(w, "Overview"); }},
        {"Career › Badges", Quit::closeMenu, noNeed, [](W &w) { return career(w, "Badges"); }},
        {"Career › Missions", Quit::quitMenu, noNeed, [](W &w) { return career(w, "Missions"); }},
        {"Career › Stats", Quit::terminate, noNeed, [](W &w) { return career(w, "Stats"); }},
        {"Garage", Quit::ctrlQ, noNeed, [](W &w) { return garage(w); }},
        // The rider's body: the section's own editors (its header belongs to "Garage").
        {"Garage › Rider", Quit::closeButton, noNeed,
         [](W &w) { return garage(w, "Rider") ? w.item("editorList") : nullptr; }},
        // The fields of an estimated body fat (the section's own walk chooses another source
        // first, which hides them).
        {"Garage › Rider, body fat estimated", Quit::quitMenu, noNeed,
         [](W &w) -> QQuickItem * {
             if (!garage(w, "Rider") || !w.click("source_Estimate"))
                 return nullptr;
             QQuickItem *picker = w.item("sexPicker");
             return picker ? picker->parentItem()->parentItem() : nullptr;
         }},
        {"Garage, closed by the window's button", Quit::closeButton, onlyQuit, [](W &w) { return garage(w); }},
        {"Garage, quit from the menu", Quit::quitMenu, onlyQuit, [](W &w) { return garage(w); }},
        {"Garage, View › Close", Quit::closeMenu, onlyQuit, [](W &w) { return garage(w); }},
        {"Garage, SIGTERM", Quit::terminate, onlyQuit, [](W &w) { return garage(w); }},

        // Riding.
        {"Demo ride", Quit::ctrlQ, noNeed, [](W &w) { return demoRide(w); }},
        {"Demo ride, paused", Quit::closeButton, noNeed,
         [](W &w) -> QQuickItem * {
             QQuickItem *ride = demoRide(w);
             if (ride)
                 w.key(Qt::Key_Space);
             return ride && w.get("controls.paused").toBool() ? ride : nullptr;
         }},
        {"Demo ERG workout", Quit::terminate, noNeed, [](W &w) { return demoRide(w, "ERG workout"); }},
        {"Bluetooth ride", Quit::ctrlQ, bluetooth, [](W &w) { return bluetoothRide(w); }},
        {"Bluetooth ERG workout", Quit::closeMenu, bluetooth, [](W &w) { return bluetoothRide(w, "ERG workout"); }},
        {"Online ride as a guest", Quit::terminate, gameServer,
         [](W &w) { return joinAsGuest(w) ? demoRide(w) : nullptr; }},
        {"Ride on a Real Life route", Quit::quitMenu, noNeed,
         [](W &w) -> QQuickItem * {
             if (!screenArea(w, "RealLife") || !w.click("trySampleButton") || !w.item("useRouteButton", 10000))
                 return nullptr;
             w.click("useRouteButton");
             return demoRide(w);
         }},

        // After the ride.
        {"Finished demo ride", Quit::closeButton, noNeed, [](W &w) { return finished(w, demoRide(w)); }},
        {"Finished Bluetooth ride", Quit::ctrlQ, bluetooth, [](W &w) { return finished(w, bluetoothRide(w)); }},

        // The desktop HUD.
        {"Desktop HUD › controls", Quit::terminate, panelHost, [](W &w) { return desktopControls(w, false); }},
        {"Desktop HUD › controls after the ride ended", Quit::terminate, panelHost,
         [](W &w) { return desktopControls(w, true); }},
    };
    return places;
}

} // namespace pm::walk
