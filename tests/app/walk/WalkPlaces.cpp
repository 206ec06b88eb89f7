#include "Walker.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// The places of the app and how a rider gets to each from the preview, in the runs of the app
// that visit them. A place's buttons are those under the item `go` returns: the header and
// section row of the setup panel belong to "Ride setup" only, every other sheet is its screen
// area; the control strip belongs to the ride places, pressed in the preview, in a demo ride and
// in a ride with the trainer in control, and at every other ride only what that ride adds. A run
// needs a fresh start for the library it starts on, for the stand-ins it needs, and for the way
// it quits: the garage, whose quit crashed, is where four runs end, each quit another way.

namespace pm::walk {

namespace {

QQuickItem *screenArea(Walker &w, const QString &panel)
{
    if (!w.openPanel(panel))
        return nullptr;
    return w.item(QStringLiteral("screenArea"));
}

bool signedIn(Walker &w) { return w.get("online.account.signedIn").toBool(); }
bool guest(Walker &w) { return w.get("online.account.guest").toBool(); }

// No account signed in, as after a start.
bool signOut(Walker &w)
{
    if (!signedIn(w))
        return true;
    w.step("sign out");
    w.call("online.signOut");
    if (!w.waitFor([&] { return !signedIn(w); })) {
        w.fail("the account stays signed in");
        return false;
    }
    return true;
}

// The account the stand-in game server knows, signed in on the Friends sheet as a rider does:
// the server's address, the name and the password typed, then Sign in.
bool signIn(Walker &w)
{
    if (signedIn(w) && !guest(w))
        return true;
    if (!signOut(w) || !w.openPanel("Friends"))
        return false;
    w.type("friendsServerField", w.server());
    w.type("usernameField", w.account());
    w.type("passwordField", "password1");
    w.click("signInButton");
    if (!w.waitFor([&] { return signedIn(w); })) {
        w.fail("the account could not sign in: " + w.get("online.account.error").toString());
        return false;
    }
    return true;
}

// A guest on the stand-in game server, from the Online sheet.
bool joinAsGuest(Walker &w)
{
    if (signedIn(w) && guest(w))
        return true;
    if (!signOut(w) || !w.openPanel("Online"))
        return false;
    w.type("serverField", w.server());
    w.click("tab Guest");
    w.click("signInButton");
    if (!w.waitFor([&] { return signedIn(w); })) {
        w.fail("the guest could not join: " + w.get("online.account.error").toString());
        return false;
    }
    return true;
}

// The Friends sheet's pages and what it shows for the account (FriendsPane's Page and Content).
enum FriendsPage { overview, plan, friendDetail, event, missing };
enum FriendsContent { signInForm, guestCard, loading, unavailable, pages };

QQuickItem *friends(Walker &w)
{
    if (!signIn(w) || !w.openPanel("Friends"))
        return nullptr;
    // The sheet asks for the account's friends once it follows the account (on its next turn
    // after a sign-in from the sheet itself, when it shows "unavailable" until the question
    // goes out): its pages, or the error that answered.
    const auto content = [&] { return w.get("onlineScreens.friends.content").toInt(); };
    const auto error = [&] { return w.get("online.socialError").toString(); };
    if (!w.waitFor([&] { return content() == pages || !error().isEmpty(); }) || content() != pages) {
        w.fail(QStringLiteral("the Friends sheet shows no pages (content %1): %2")
                   .arg(content()).arg(error()));
        return nullptr;
    }
    // The sheet comes back on the page it was left on: back to the overview, with the page's
    // own back button.
    const auto page = [&] { return w.get("onlineScreens.friends.page").toInt(); };
    if (page() == plan)
        w.click("plannerBack");
    else if (page() == friendDetail || page() == event)
        w.click("detailBack");
    else if (page() == missing)
        w.call("onlineScreens.friends.openOverview");
    if (!w.waitFor([&] { return page() == overview; })) {
        w.fail(QStringLiteral("the Friends sheet stays on page %1").arg(page()));
        return nullptr;
    }
    return w.item("screenArea");
}

// A page of the signed-in Friends sheet, opened by clicking `opener`; the page is `page`.
QQuickItem *friendsPage(Walker &w, const QString &opener, const QString &page)
{
    if (!friends(w) || !w.click(opener))
        return nullptr;
    return w.item(page) ? w.item("screenArea") : nullptr;
}

// The career sheet at a tab, or the garage: the sheet opens where the rider left it, so the
// garage is left for the career first.
QQuickItem *career(Walker &w, const QString &tab)
{
    if (!w.openPanel("Career"))
        return nullptr;
    const QString garageTab = QStringLiteral("Garage");
    const auto shown = [&] { return w.get("sheets.careerTabTitle").toString(); };
    if (shown() == garageTab && tab != garageTab) {
        if (!w.item("garageScreen") || !w.click("backToCareer"))
            return nullptr;
        if (!w.waitFor([&] { return shown() != garageTab; })) {
            w.fail("the garage's back button leaves the garage open");
            return nullptr;
        }
    }
    if (shown() != tab) {
        if (!w.item("careerPanel") || !w.click("tab_" + tab))
            return nullptr;
        if (!w.waitFor([&] { return shown() == tab; })) {
            w.fail("the career sheet shows " + shown() + ", not " + tab);
            return nullptr;
        }
    }
    return w.item(tab == garageTab ? "garageScreen" : "careerPanel");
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
    if (!w.waitFor([&] { return !w.get("preview").toBool(); })) {
        w.fail("Start started no ride: " + w.get("messages.feedback").toString());
        return false;
    }
    return true;
}

QQuickItem *demoRide(Walker &w, const QString &mode = "Free ride")
{
    return startRide(w, "Demo", mode) ? w.item("overlay") : nullptr;
}

// The stand-in trainer and heart-rate strap connected from the Devices sheet, one at a time, as
// a rider connects them.
bool pairDevices(Walker &w)
{
    if (!w.get("devices.trainerName").isNull() && !w.get("devices.heartName").isNull())
        return true;
    if (!w.openPanel("Devices"))
        return false;
    if (!w.get("devicesPane.scanning").toBool())
        w.click("scanButton");
    struct Device
    {
        QString name;      // how its name begins
        QString connected; // its name once connected
        QString reading;   // its first reading
    };
    const QList<Device> devices = {{"SIM TRAINER", "devices.trainerName", "devices.watts"},
                                   {"SIM HR", "devices.heartName", "devices.heartRate"}};
    for (const Device &device : devices) {
        if (!w.get(device.connected).isNull())
            continue;
        QString id;
        const bool seen = w.waitFor([&] {
            // The pane's rows as the list on the screen reads them.
            const auto *rows = w.get("devicesPane.rows").value<QAbstractItemModel *>();
            const int nameRole = rows->roleNames().key("name"), idRole = rows->roleNames().key("deviceId");
            for (int r = 0; r < rows->rowCount(); ++r)
                if (rows->data(rows->index(r, 0), nameRole).toString().startsWith(device.name))
                    id = rows->data(rows->index(r, 0), idRole).toString();
            return !id.isEmpty();
        });
        if (!seen) {
            w.fail(device.name + " does not show in Devices");
            return false;
        }
        // Connect is pressed once: the button toggles, so a second press would end a connection
        // still being made. The device is connected when its first reading shows; the attempt
        // failed when it is no longer connecting and has no name (the status line says why).
        w.step("connect " + device.name);
        w.call("devicesPane.pressRow", {id});
        w.waitFor([&] {
            return !w.get(device.reading).isNull()
                || (w.get(device.connected).isNull() && w.get("devices.connecting").toStringList().isEmpty());
        });
        if (w.get(device.reading).isNull()) {
            w.fail(QStringLiteral("%1 did not connect (%2): %3")
                       .arg(device.name, w.get(device.connected).isNull() ? QStringLiteral("no connection")
                                                                          : QStringLiteral("connected, no reading"),
                            w.get("devices.status").toString()));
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

// The ride finished with the mouse once its clock has moved, so that it has a recorded second.
QQuickItem *finished(Walker &w, QQuickItem *ride)
{
    if (!ride)
        return nullptr;
    const QString start = w.get("hud.time").toString();
    if (!w.waitFor([&] { return w.get("hud.time").toString() != start; })) {
        w.fail("the ride's clock stands at " + start);
        return nullptr;
    }
    w.click("finishButton");
    return w.item("finishView");
}

// The banner a Bluetooth ride finished on a library that could not be loaded leaves, which
// stays until it is closed: the ride ridden and finished once, the next ride prepared.
bool rideNotAdded(Walker &w)
{
    const auto problem = [&] { return w.get("messages.problem").toString(); };
    const auto said = [&] { return problem().startsWith("Ride not added to history"); };
    if (!said()) {
        if (!finished(w, bluetoothRide(w)))
            return false;
        if (!w.waitFor(said)) {
            w.fail("the banner does not say that the ride was not added: " + problem());
            return false;
        }
        w.step("prepare the next ride");
        w.call("newRide");
    }
    return w.item("problemBanner") != nullptr;
}

// A file chosen in the desktop's file dialog as a rider types a path: the dialog opens with the
// cursor in its name field, the file's path is typed there and Enter takes it.
bool chooseFile(Walker &w, const QString &opener, const QString &file)
{
    if (!w.click(opener))
        return false;
    const QPointer<QFileDialog> dialog = w.fileDialogWithKeys(opener);
    if (!dialog)
        return false;
    w.step("type " + file + " into the file dialog");
    if (!w.typeIntoFileDialog(dialog, file))
        return false;
    if (!w.waitFor([&] { return !dialog || !dialog->isVisible(); })) {
        const auto *field = dialog->findChild<QLineEdit *>("fileNameEdit");
        w.fail(QString("the file dialog did not take the typed path: it shows \"%1\" with \"%2\" in its name field")
                   .arg(dialog->directory().absolutePath(), field ? field->text() : QString()));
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
    if (!w.waitFor([&] { return w.get("desktopActive").toBool(); })) {
        w.fail("desktop mode did not start: " + w.get("messages.feedback").toString());
        return nullptr;
    }
    if (rideEnded) {
        w.xdotool({"key", "ctrl+alt+super+e"});
        if (!w.waitFor([&] { return w.get("hasResultShown").toBool(); })) {
            w.fail("the hot key did not end the ride");
            return nullptr;
        }
    }
    w.shot(rideEnded ? "desktop after the ride" : "desktop", true);
    return w.clickPanelItem() ? w.windowContent("desktopPopover") : nullptr;
}

} // namespace

const QList<WalkRun> &walkRuns()
{
    using W = Walker;
    const auto gpx = [](W &w) { return QDir(w.files()).filePath("Harbour loop.gpx"); };
    // The longest runs first, so that the runs side by side end together.
    static const QList<WalkRun> runs = {
        // The window and the setup panel's sheets, for a returning rider.
        {noNeed, Quit::closeMenu, {
            {"Preview", [](W &w) { return w.item("overlay"); }},
            {"Menu bar", [](W &w) { return w.window()->property("menuBar").value<QQuickItem *>(); }},
            {"Minimal HUD",
             [](W &w) {
                 w.key(Qt::Key_H);
                 return w.get("controls.minimal").toBool() ? w.item("overlay") : nullptr;
             }},
            {"Ride setup", [](W &w) { return w.openPanel("Setup") ? w.item("setupPanel") : nullptr; }},
            {"Devices, no Bluetooth", [](W &w) { return screenArea(w, "Devices"); }},
            {"Builder", [](W &w) { return screenArea(w, "Workouts"); }},
            {"Riders", [](W &w) { return screenArea(w, "Riders"); }},
            {"History", [](W &w) { return screenArea(w, "History"); }},
            {"AI Trainer", [](W &w) { return screenArea(w, "Coach"); }},
            {"Speed model", [](W &w) { return screenArea(w, "Speed"); }},
            {"Worlds", [](W &w) { return screenArea(w, "Worlds"); }},
            {"Real Life", [](W &w) { return screenArea(w, "RealLife"); }},
            {"Real Life, a GPX chosen in the file dialog",
             [gpx](W &w) -> QQuickItem * {
                 QQuickItem *area = screenArea(w, "RealLife");
                 if (!area || !chooseFile(w, "importButton", gpx(w)))
                     return nullptr;
                 if (!w.withText("Harbour loop", area))
                     w.fail("the chosen GPX was not imported");
                 return area;
             },
             {}, true},
        }},

        // With the stand-in trainer and heart-rate strap: their sheet, rides with the trainer in
        // control and after one.
        {bluetooth, Quit::quitMenu, {
            {"Devices", [](W &w) { return pairDevices(w) ? screenArea(w, "Devices") : nullptr; }},
            {"Bluetooth ride", [](W &w) { return bluetoothRide(w); }},
            {"Bluetooth ERG workout", [](W &w) { return bluetoothRide(w, "ERG workout"); }, "Bluetooth ride"},
            {"Finished Bluetooth ride", [](W &w) { return finished(w, bluetoothRide(w)); }},
            {"Garage, quit from the menu", [](W &w) { return garage(w); }, {}, true},
        }},

        // Riding on the demo source, and after the ride.
        {noNeed, Quit::closeButton, {
            {"Demo ride", [](W &w) { return demoRide(w); }},
            {"Demo ride, paused",
             [](W &w) -> QQuickItem * {
                 QQuickItem *ride = demoRide(w);
                 if (ride)
                     w.key(Qt::Key_Space);
                 return ride && w.get("controls.paused").toBool() ? ride : nullptr;
             },
             "Demo ride"},
            {"Demo ERG workout", [](W &w) { return demoRide(w, "ERG workout"); }, "Demo ride"},
            {"Online ride as a guest", [](W &w) { return joinAsGuest(w) ? demoRide(w) : nullptr; }, "Demo ride"},
            {"Ride on a Real Life route",
             [](W &w) -> QQuickItem * {
                 if (!screenArea(w, "RealLife") || !w.click("trySampleButton") || !w.item("useRouteButton"))
                     return nullptr;
                 w.click("useRouteButton");
                 return demoRide(w);
             },
             "Demo ride"},
            {"Finished demo ride", [](W &w) { return finished(w, demoRide(w)); }},
            {"Garage, closed by the window's button", [](W &w) { return garage(w); }, {}, true},
        }},

        // The career and the garage.
        {noNeed, Quit::terminate, {
            {"Career › Overview", [](W &w) { return career(w, "Overview"); }},
            {"Career › Badges", [](W &w) { return career(w, "Badges"); }},
            {"Career › Missions", [](W &w) { return career(w, "Missions"); }},
            {"Career › Stats", [](W &w) { return career(w, "Stats"); }},
            {"Garage", [](W &w) { return garage(w); }},
            // The rider's body: the section's own editors (its header belongs to "Garage").
            {"Garage › Rider", [](W &w) { return garage(w, "Rider") ? w.item("editorList") : nullptr; }},
            // The fields of an estimated body fat (the section's own walk chooses another source
            // first, which hides them).
            {"Garage › Rider, body fat estimated",
             [](W &w) -> QQuickItem * {
                 if (!garage(w, "Rider") || !w.click("source_Estimate"))
                     return nullptr;
                 QQuickItem *picker = w.item("sexPicker");
                 return picker ? picker->parentItem()->parentItem() : nullptr;
             }},
            // The bike section, which opens on the frame picker: its groups and editors (its
            // header belongs to "Garage").
            {"Garage › Bike",
             [](W &w) -> QQuickItem * {
                 QQuickItem *grid = garage(w, "Bike") ? w.item("frameGrid") : nullptr;
                 return grid ? grid->parentItem()->parentItem() : nullptr;
             }},
            {"Garage, SIGTERM", [](W &w) { return garage(w); }, {}, true},
        }},

        // A new rider's first start: no library yet.
        {firstStart, Quit::closeButton, {
            {"Preview, first start", [](W &w) { return w.item("overlay"); }},
        }},

        // Online and with friends, on the stand-in game server: signed out, as a guest, signed in.
        {noNeed, Quit::ctrlQ, {
            {"Online, signed out",
             [](W &w) -> QQuickItem * {
                 QQuickItem *area = signOut(w) ? screenArea(w, "Online") : nullptr;
                 if (area)
                     w.type("serverField", w.server());
                 return area;
             }},
            {"Friends, signed out",
             [](W &w) -> QQuickItem * {
                 QQuickItem *area = signOut(w) ? screenArea(w, "Friends") : nullptr;
                 if (area)
                     w.type("friendsServerField", w.server());
                 return area;
             }},
            {"Online, as a guest", [](W &w) { return joinAsGuest(w) ? screenArea(w, "Online") : nullptr; }},
            {"Friends", [](W &w) { return friends(w); }},
            {"Friends › a friend", [](W &w) { return friendsPage(w, "join ana_1", "detailBack"); }},
            {"Friends › Schedule", [](W &w) { return friendsPage(w, "scheduleButton", "plannerSend"); }},
            {"Friends › Schedule, a GPX chosen in the file dialog",
             [gpx](W &w) -> QQuickItem * {
                 QQuickItem *page = friendsPage(w, "scheduleButton", "plannerSend");
                 if (!page || !chooseFile(w, "plannerImport", gpx(w)))
                     return nullptr;
                 if (!w.withText("Harbour loop", page))
                     w.fail("the chosen GPX was not imported");
                 return page;
             },
             {}, true},
        }},

        // The desktop HUD, with a tray host for its panel item.
        {panelHost, Quit::closeMenu, {
            {"Desktop HUD › controls", [](W &w) { return desktopControls(w, false); }},
            {"Desktop HUD › controls after the ride ended", [](W &w) { return desktopControls(w, true); },
             "Desktop HUD › controls"},
            {"Garage, View › Close", [](W &w) { return garage(w); }, {}, true},
        }},

        // A start on a library file cut short: the session runs on the default library, saving
        // off, the ride showing with the problem banner over it.
        {damagedLibrary, Quit::ctrlQ, {
            {"Preview, damaged library",
             [](W &w) -> QQuickItem * {
                 if (!w.item("overlay") || !w.item("problemBanner"))
                     return nullptr;
                 if (w.get("messages.problem").toString().isEmpty())
                     w.fail("the problem banner gives no reason");
                 return w.item("problemText");
             },
             {}, true},
        }},

        // With the stand-in trainer, on a library file cut short: a ride finished is not added to
        // the history, and the banner that says so stays over the sheets opened next.
        {bluetooth | damagedLibrary, Quit::ctrlQ, {
            {"History, a ride not added to it", [](W &w) { return rideNotAdded(w) ? screenArea(w, "History") : nullptr; }},
            {"Ride setup, a ride not added to the history",
             [](W &w) { return rideNotAdded(w) && w.openPanel("Setup") ? w.item("setupPanel") : nullptr; },
             {}, true},
        }},

        // A start on a home where the library folder can't be made: the session runs on the
        // default library, saving off, the ride showing with the problem banner that names the
        // folder and why it failed (the test sees that nothing was written).
        {noDataFolder, Quit::ctrlQ, {
            {"Preview, library folder can't be made",
             [](W &w) -> QQuickItem * {
                 const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Rolvanter");
                 const QString expected = QStringLiteral("Library unavailable. Saves disabled to protect your files. "
                                                         "The folder \u201c%1\u201d couldn\u2019t be created: Not a directory")
                                              .arg(folder);
                 // Set as the session is made, before the window shows: read at once.
                 const QString problem = w.get("messages.problem").toString();
                 if (problem != expected) {
                     w.fail(QStringLiteral("the problem banner says \"%1\", not \"%2\"").arg(problem, expected));
                     return nullptr;
                 }
                 return w.item("overlay") && w.item("problemBanner") ? w.item("problemText") : nullptr;
             },
             {}, true},
        }},
    };
    return runs;
}

} // namespace pm::walk
