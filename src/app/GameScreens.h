/*
 * Declares the layer between the ride session and the QML screens for the library and the setup
 * panel. Two adapter classes implement the session interfaces that the screens are written
 * against, so the screens need not know the game itself. An owning object holds both adapters
 * together with the screens built on them and exposes the screens as constant properties. Changes
 * therefore reach QML through the screens and not through new property values.
 */
#pragma once

#include "library/FinishScreen.h"
#include "library/HistoryScreen.h"
#include "library/LibrarySession.h"
#include "library/ProfilesScreen.h"
#include "screens/PowerBreakdown.h"
#include "screens/SheetSession.h"
#include "screens/SetupShortcuts.h"
#include "screens/SpeedSetup.h"
#include "screens/TrafficScreen.h"
#include "screens/WorldPicker.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::app {

class Game;

// The ride session as the library screens see it.
class GameLibrarySession : public pm::library::LibrarySession
{
    Q_OBJECT

public:
    explicit GameLibrarySession(Game &game, QObject *parent = nullptr);

    // Returned by reference, as ride() is, so a caller that needs a value to survive a later
    // change must copy it.
    const pm::Library &library() const override;
    QString dataFolder() const override;
    bool preview() const override;
    bool previewOnly() const override;
    const pm::Ride &ride() const override;
    bool hasRewards() const override;
    pm::library::ReleaseState release() const override;
    QString savingOff() const override;
    QString keptFiles() const override;
    void saveRider(const pm::Rider &rider) override;
    void setPanel(Sheet panel) override;
    void openPanel(Sheet panel) override;
    void exportToGarmin(const pm::RideSummary &ride, std::optional<pm::RideExportKind> kind) override;
    void shareToStrava(const pm::RideSummary &ride) override;
    void revealFile(const QString &path) override;
    void applyEstimatedFTP() override;
    void openCareer() override;
    void startNewRide() override;

private:
    // A plain reference: the game must outlive this session.
    Game &m_game;
};

// The ride session as the setup screens see it.
class GameSheetSession : public pm::screens::SheetSession
{
    Q_OBJECT

public:
    explicit GameSheetSession(Game &game, QObject *parent = nullptr);

    const pm::Library &library() const override;
    pm::RideInput source() const override;
    bool preview() const override;
    // The world chosen in the game, returned by value; the one belonging to the ride is found in
    // ride().
    pm::RideWorld world() const override;
    const pm::Ride &ride() const override;
    // Narrower than !preview(): it is also false while the ride is spinning up or the controls are
    // not live.
    bool rideShowing() const override;
    bool trafficEnabled() const override;
    bool hornMuted() const override;
    bool startOnDesktop() const override;
    // Hands back the game's own answer, so the caller should look at it before treating the
    // settings as stored.
    bool saveSpeedSettings(const pm::SpeedSettings &settings) override;
    void selectWorld(const pm::RideWorld &world) override;
    void setPanel(Sheet panel) override;
    void openPanel(Sheet panel) override;
    void setTraffic(bool on) override;
    void toggleHornMuted() override;
    void reportTraffic(int passId) override;

private:
    Game &m_game;
};

// The screens of the history, riders, finish, speed model, worlds and traffic, made once for
// a session and handed to QML. The speed sheet is made fresh each time it is shown.
class GameScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(pm::library::HistoryScreen *history READ history CONSTANT)
    Q_PROPERTY(pm::library::ProfilesScreen *profiles READ profiles CONSTANT)
    Q_PROPERTY(pm::library::FinishScreen *finish READ finish CONSTANT)
    Q_PROPERTY(pm::screens::PowerBreakdown *breakdown READ breakdown CONSTANT)
    Q_PROPERTY(pm::screens::WorldPicker *worlds READ worlds CONSTANT)
    Q_PROPERTY(pm::screens::SetupShortcuts *shortcuts READ shortcuts CONSTANT)
    Q_PROPERTY(pm::screens::TrafficScreen *traffic READ traffic CONSTANT)

public:
    explicit GameScreens(Game &game, QObject *parent = nullptr);

    GameLibrarySession *librarySession() { return &m_library; }
    GameSheetSession *sheetSession() { return &m_setup; }
    // The pointers from here down to traffic() lead to members, so they stay valid as long as this
    // object and must not be deleted. QML reads them as properties, and the engine does not take
    // ownership of property values, unlike parentless objects returned by an invokable method.
    pm::library::HistoryScreen *history() { return &m_history; }
    pm::library::ProfilesScreen *profiles() { return &m_profiles; }
    pm::library::FinishScreen *finish() { return &m_finish; }
    pm::screens::PowerBreakdown *breakdown() { return &m_breakdown; }
    pm::screens::WorldPicker *worlds() { return &m_worlds; }
    pm::screens::SetupShortcuts *shortcuts() { return &m_shortcuts; }
    pm::screens::TrafficScreen *traffic() { return &m_traffic; }
    // A fresh speed-model sheet for the active rider, owned by the caller (QML: by the engine).
    Q_INVOKABLE pm::screens::SpeedSetup *newSpeedSetup();

private:
    Game &m_game;
    // Both sessions must stay declared before the screens. Members are built in this order and
    // destroyed in reverse, so the screens get the address of a finished session and are gone
    // before it is.
    GameLibrarySession m_library;
    GameSheetSession m_setup;
    pm::library::HistoryScreen m_history;
    pm::library::ProfilesScreen m_profiles;
    pm::library::FinishScreen m_finish;
    pm::screens::PowerBreakdown m_breakdown;
    pm::screens::WorldPicker m_worlds;
    pm::screens::SetupShortcuts m_shortcuts;
    pm::screens::TrafficScreen m_traffic;
};

} // namespace pm::app
