/*
 * Feeds the setup screens from plain public fields: a test sets a field, and the overriding
 * getters hand it to the screen. Requests coming back from a screen change a field or a log and
 * emit changed(), except the two panel calls, which are only logged as text. Writing a field
 * directly emits nothing, so a test that does this after a screen has read it follows up with
 * announce().
 */
#pragma once

#include "screens/SheetSession.h"

#include <QStringList>

namespace pm::test {

// A ride session for the setup screens: a library, a ride and the switches they read. It
// records what the screens ask for; saving speed settings stores them in the active rider.
class FakeSheetSession : public pm::screens::SheetSession
{
public:
    Library lib = Library::makeDefault();
    RideInput input = RideInput::demo;
    bool inPreview = true;
    RideWorld chosen;
    // Members are initialised in the order they are declared, so lib must stay above this line. It
    // must also hold a rider by then, as first() needs a list that is not empty.
    Ride live = Ride::make(lib.riders.first(), RideWorld(), 0, RideInput::demo, Mode::free, Workout{}, 7);
    bool showing = true;
    bool traffic = true;
    bool muted = false;
    bool onDesktop = false;
    bool acceptSave = true;

    QStringList panels;  // "set:<label>" or "open:<label>"
    QList<SpeedSettings> saved;
    QList<int> reports;

    const Library &library() const override { return lib; }
    RideInput source() const override { return input; }
    bool preview() const override { return inPreview; }
    RideWorld world() const override { return chosen; }
    const Ride &ride() const override { return live; }
    bool rideShowing() const override { return showing; }
    bool trafficEnabled() const override { return traffic; }
    bool hornMuted() const override { return muted; }
    bool startOnDesktop() const override { return onDesktop; }

    // With acceptSave off, this plays a refused save: it returns false and leaves the log, the
    // rider and the listeners alone.
    bool saveSpeedSettings(const SpeedSettings &settings) override
    {
        if (!acceptSave)
            return false;
        saved.append(settings);
        // Stored before changed() goes out, so a slot that reads library() during the signal finds
        // the new settings.
        lib.riders.first().speedSettings = settings;
        emit changed();
        return true;
    }
    void selectWorld(const RideWorld &world) override
    {
        chosen = world;
        emit changed();
    }
    void setPanel(Sheet panel) override { panels.append(QStringLiteral("set:") + sheetTitle(panel)); }
    void openPanel(Sheet panel) override { panels.append(QStringLiteral("open:") + sheetTitle(panel)); }
    void setTraffic(bool on) override
    {
        traffic = on;
        emit changed();
    }
    void toggleHornMuted() override
    {
        muted = !muted;
        emit changed();
    }
    // Each id is logged, even one that matches no pass. Only the current pass with that id is
    // stamped with its own age and counted, and reporting it again counts again.
    void reportTraffic(int passId) override
    {
        reports.append(passId);
        if (live.traffic.pass && live.traffic.pass->id == passId) {
            live.traffic.pass->reportedAt = live.traffic.pass->age;
            ++live.traffic.reports;
        }
        emit changed();
    }

    void announce() { emit changed(); }
};

} // namespace pm::test
