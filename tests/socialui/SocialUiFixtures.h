#pragma once

#include "reallife/RealTrack.h"
#include "social/OnlineSocial.h"
#include "socialui/DetailSession.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSize>
#include <QUrl>

#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

namespace pm::test {

// A straight GPX route of `length` metres heading east, named `name`.
inline std::shared_ptr<const RealTrack> straightRoute(const QString &id, const QString &reverseID, const QString &name,
                                                      double length = 2000)
{
    std::vector<Double3> samples;
    const int steps = int(std::ceil(length / 4));
    for (int k = 0; k <= steps; ++k)
        samples.push_back({length * k / steps, 10, 0});
    return RealTrack::make(id, reverseID, name, QString(), length, TrackMap(53.5, 10), std::move(samples));
}

// A GPX file of tests/socialui/data as the friend sent it, copied into the rider's `downloads`;
// an empty URL when it cannot be copied.
inline QUrl sentGpx(const QDir &downloads, const QString &file)
{
    const QString path = downloads.filePath(file);
    QFile::remove(path);
    if (!QFile::copy(sourcePath(QStringLiteral("tests/socialui/data/") + file), path))
        return {};
    return QUrl::fromLocalFile(path);
}

// A window around the Friends screen (`screen` big, 20 pt from the edges) whose "Import GPX"
// hands over the window's `nextFile` instead of asking, and counts the asks in `chosen`.
inline QByteArray friendsScreenWindow(QSize screen)
{
    return QStringLiteral(R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi
Window {
    id: window
    required property FriendsPane pane
    property url nextFile
    property int chosen: 0
    width: %1; height: %2; color: Ui.Palette.background
    FriendsScreen {
        x: 20; y: 20; width: %3; height: %4; pane: window.pane
        gpxChooser: Ui.FileChooser {
            onAsked: (importer) => { window.chosen += 1; importer.importFile(window.nextFile) }
        }
    }
}
)")
        .arg(screen.width() + 40)
        .arg(screen.height() + 40)
        .arg(screen.width())
        .arg(screen.height())
        .toUtf8();
}

inline OnlineFriend friendEntry(const QString &username, const QString &status, bool live = false,
                                std::optional<QString> liveWorld = std::nullopt)
{
    OnlineFriend f;
    f.username = username;
    f.name = username.left(1).toUpper() + username.mid(1);
    f.status = status;
    f.live = live;
    f.liveWorld = liveWorld;
    return f;
}

inline ScheduledRide rideEntry(const QString &id, double startsAt, const QString &rsvp, bool live = false,
                               const QString &world = QStringLiteral("fjord"), const QString &routeName = QString())
{
    ScheduledRide r;
    r.id = id;
    r.title = QStringLiteral("Ride ") + id;
    r.host = QStringLiteral("ana_1");
    r.world = world;
    r.routeName = routeName;
    r.startsAt = startsAt;
    r.rsvp = rsvp;
    r.live = live;
    return r;
}

// A ride session that the detail page drives: its state is set by the test, and every operation
// the page calls is written to `calls` ("source Bluetooth", "liveEarth on", "setup", "friends",
// "devices", "finish", "newRide", "problem <text>").
class RecordingSession : public DetailSession
{
public:
    bool ridePreview = true;
    RideInput input = RideInput::demo;
    Mode rideMode = Mode::free;
    bool canStartRide = true;
    bool earth = false;
    bool friendsInFront = true;
    // What finishing the ride leaves as the problem.
    QString finishProblem;
    QString problem;
    QStringList calls;

    bool preview() const override { return ridePreview; }
    RideInput source() const override { return input; }
    void setSource(RideInput value) override { input = value; calls << QStringLiteral("source ") + rawValue(value); }
    Mode mode() const override { return rideMode; }
    bool canStart() const override { return canStartRide; }
    bool liveEarth() const override { return earth; }
    void setLiveEarth(bool on) override { earth = on; calls << (on ? QStringLiteral("liveEarth on") : QStringLiteral("liveEarth off")); }
    bool friendsShown() const override { return friendsInFront; }
    void showSetup() override { friendsInFront = false; calls << QStringLiteral("setup"); }
    void showFriends() override { friendsInFront = true; calls << QStringLiteral("friends"); }
    void openDevices() override { friendsInFront = false; calls << QStringLiteral("devices"); }
    void finishRide() override
    {
        calls << QStringLiteral("finish");
        problem = finishProblem;
    }
    bool hasProblem() const override { return !problem.isEmpty(); }
    void reportProblem(const QString &text) override { problem = text; calls << QStringLiteral("problem ") + text; }
    void newRide() override { ridePreview = true; calls << QStringLiteral("newRide"); }
};

} // namespace pm::test
