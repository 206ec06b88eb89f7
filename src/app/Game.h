#pragma once

#include "app/GameServices.h"
#include "app/GameSheets.h"
#include "app/RideControls.h"
#include "app/RideLoop.h"
#include "app/RideState.h"
#include "career/CareerTab.h"
#include "career/Progression.h"
#include "career/RideMilestones.h"
#include "career/RideRewards.h"
#include "library/Library.h"
#include "library/Sheet.h"
#include "ride/Ride.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

class QTimer;

// The services' types are declared by GameServices.h.
namespace pm {
class RealTrack;
struct GhostPose;
struct RideJoin;
struct SpeedSettings;
enum class RideExportKind;
struct RiderKit;
} // namespace pm

namespace pm::devices {
class BikeDevices;
}

namespace pm::hud {
class HudModel;
class RideLayers;
struct RiderTag;
}

namespace pm::desktop {
class DesktopSettings;
class DesktopHudModel;
} // namespace pm::desktop

namespace pm::career {
class CareerSession;
class RideCareerCards;
}

namespace pm::screens {
class SetupModel;
}

namespace pm::earth {
class EarthSession;
}

namespace pm::app {

class DevicesPane;
class RideScene;
class GameSetup;
class GameStrava;
class GameGarage;
class GameScreens;
class OnlineScreens;
class RideMessages;
class SettingsCheck;

// The rider library the session uses.
using SessionLibrary = pm::Library;

// Seconds since 2001-01-01T00:00:00Z, the library's clock for dates.
double libraryNow();

// The ride-session controller: owns the services, the library and the current ride, runs the
// ride loop (RideLoop), the in-ride controls (RideControls) and the ride's messages (RideMessages),
// and carries the state the screens show. Main thread only.
class Game : public QObject, private RideLoop::Session, private RideControls::Session, private GameSheets::Session
{
    Q_OBJECT
    QML_ELEMENT
    // The sheets' values: `Game.Online`, `Game.Setup`, ...
    QML_EXTENDED_NAMESPACE(pm::sheets)
    Q_MOC_INCLUDE("hud/HudModel.h")
    Q_MOC_INCLUDE("career/CareerSession.h")
    Q_MOC_INCLUDE("career/RideCareerCards.h")
    Q_MOC_INCLUDE("hud/RideLayers.h")
    Q_MOC_INCLUDE("screens/SetupModel.h")
    Q_MOC_INCLUDE("app/GameStrava.h")
    Q_MOC_INCLUDE("app/GameOnline.h")
    Q_MOC_INCLUDE("desktop/DesktopSettings.h")
    Q_MOC_INCLUDE("desktop/DesktopHudModel.h")
    Q_MOC_INCLUDE("earth/EarthSession.h")
    Q_MOC_INCLUDE("app/GameGarage.h")
    Q_MOC_INCLUDE("app/GameScreens.h")
    Q_MOC_INCLUDE("app/DevicesPane.h")
    Q_MOC_INCLUDE("app/RideMessages.h")
    Q_MOC_INCLUDE("devices/BikeDevices.h")
    Q_MOC_INCLUDE("coach/Trainer.h")
    Q_MOC_INCLUDE("reallife/LocalWeather.h")
    Q_MOC_INCLUDE("social/Multiplayer.h")
    Q_MOC_INCLUDE("sound/BikeAudio.h")
    QML_UNCREATABLE("Game is created by the application")

    Q_PROPERTY(pm::devices::BikeDevices *devices READ devicesObject CONSTANT)
    Q_PROPERTY(pm::app::DevicesPane *devicesPane READ devicesPane CONSTANT)
    Q_PROPERTY(pm::coach::Trainer *coach READ coachObject CONSTANT)
    // The sheet shown over the ride, the career sheet's tab and the garage's bikes.
    Q_PROPERTY(pm::app::GameSheets *sheets READ sheetsObject CONSTANT)
    // The rider's controls in a ride (paused, the minimal HUD) and the ride's messages (the
    // feedback text, the problem banner and the click status).
    Q_PROPERTY(pm::app::RideControls *controls READ controlsObject CONSTANT)
    Q_PROPERTY(pm::app::RideMessages *messages READ messagesObject CONSTANT)
    Q_PROPERTY(bool desktopActive READ desktopActive WRITE setDesktopActive NOTIFY desktopActiveChanged)
    Q_PROPERTY(pm::earth::EarthSession *earth READ earth CONSTANT)
    // The desktop HUD's controls read these (GameDesktop.cpp).
    Q_PROPERTY(bool preview READ preview NOTIFY changed)
    Q_PROPERTY(bool hasResultShown READ hasResult NOTIFY changed)
    Q_PROPERTY(bool usesControl READ usesControl NOTIFY changed)
    Q_PROPERTY(pm::hud::HudModel *hud READ hud CONSTANT)
    Q_PROPERTY(pm::career::CareerSession *career READ career CONSTANT)
    Q_PROPERTY(pm::career::RideCareerCards *careerCards READ careerCards CONSTANT)
    // The screens around the ride, given by the application before the window loads.
    Q_PROPERTY(pm::app::GameScreens *screens READ screens CONSTANT)
    Q_PROPERTY(pm::app::GameStrava *strava READ strava CONSTANT)
    // The overlay's layers and the bike sound the controls reach (GameHud.cpp, GameSound.cpp).
    Q_PROPERTY(pm::hud::RideLayers *layers READ layers CONSTANT)
    Q_PROPERTY(pm::sound::BikeAudio *bikeAudio READ bikeAudioObject CONSTANT)
    Q_PROPERTY(pm::screens::SetupModel *setup READ setupModel CONSTANT)
    // The floating HUD's preferences and values (GameDesktop.cpp).
    Q_PROPERTY(pm::desktop::DesktopSettings *desktopSettings READ desktopSettings CONSTANT)
    // The online session the online and friends screens observe and call (GameOnline.cpp).
    Q_PROPERTY(pm::Multiplayer *online READ onlineObject CONSTANT)
    // The garage screen while the career sheet shows it (GameGarage.cpp), made on first use.
    Q_PROPERTY(pm::app::GameGarage *garage READ garage CONSTANT)
    // The friends pane and the group card over it (GameOnline.cpp).
    Q_PROPERTY(pm::app::OnlineScreens *onlineScreens READ onlineScreens CONSTANT)

public:
    explicit Game(GameServices services, QObject *parent = nullptr);
    ~Game() override;

    // --- the library and the rider
    const SessionLibrary &library() const { return m_library; }
    bool canWrite() const { return m_canWrite; }
    // While the library file could not be read: that saving is off and where the file lies, for
    // the history and the finish card; empty otherwise.
    const QString &savingOff() const { return m_savingOff; }
    // Where the finished ride's files went when the library could not take the ride; empty
    // otherwise, and once the next ride is prepared.
    const QString &keptFiles() const { return m_keptFiles; }
    bool previewOnly() const { return m_previewOnly; }
    // The folder of the library file, the sample logs and the activity files.
    const QString &dataFolder() const { return m_folder; }
    // The saved Real Life routes, and the activity files of the data folder that find their
    // routes there.
    const std::shared_ptr<const pm::RealTrackStore> &routeStore() const { return m_services.routes; }
    pm::ActivityFiles activityFiles() const;
    // The rider whose id is the library's active id, else the first rider.
    const pm::Rider &activeRider() const override { return m_library.riders.at(m_library.activeIndex()); }
    const pm::Ride &ride() const { return m_ride; }
    // The values of the in-ride cards, refreshed whenever the session announces a change.
    pm::hud::HudModel *hud() const { return m_hud; }
    // Which layers of the overlay show, refreshed with the cards.
    pm::hud::RideLayers *layers() const { return m_layers; }
    pm::sound::BikeAudio *bikeAudioObject() const;
    // The setup panel's view state (GameSetup.cpp), made on first use.
    pm::screens::SetupModel *setupModel() const;
    pm::Ride &mutableRide() { return m_ride; }
    const pm::RideWorld &world() const { return m_world; }
    const std::optional<pm::RideSummary> &result() const { return m_result; }
    double sprintRecord() const { return m_sprintRecord; }
    // The ride loop: its start gate, drafting, trainer commands and timer.
    const RideLoop &loop() const { return *m_loop; }
    RideLoop &loop() { return *m_loop; }
    const pm::Workout &selected() const { return m_selected; }
    void setSelected(const pm::Workout &workout) { m_selected = workout; }

    // --- sheets (screen selector)
    GameSheets &sheets() const { return *m_sheets; }
    GameSheets *sheetsObject() const { return m_sheets.get(); }

    // --- ride start, reset and finish
    void startRide();
    void resetToPreview() override;
    // "New ride" after results, from the finish, the career sheet, the friends screens and the
    // keys: back to the preview, spin-up off, the setup sheet, not paused, in that order.
    Q_INVOKABLE void newRide();
    // In the preview: the world or route becomes the active rider's, and the preview rides a
    // fresh, unpaused ride in it with no sheet open.
    void selectWorld(const pm::RideWorld &world);
    void stepDemo(double dt);
    // The lap ghost to race on the current course: none in the preview, on a route, outside a
    // free ride, before the first full lap of a ride that began mid-lap, or with the ghost off.
    std::optional<pm::LapGhost> lapGhost() const;
    // Where that ghost is at the ride's current lap and time; none without a ghost or pose.
    std::optional<pm::GhostPose> ghostPose() const;
    // The shift strength of the virtual gears (Light 0.65, Standard 1.0, Strong 1.25), copied
    // into the devices at ride start.
    double strength() const { return m_strength; }
    void setStrength(double strength);
    Q_INVOKABLE void finishRide() override;
    void applyEstimatedFTP();
    bool sprintBeatsRecord() const;
    // Finds or writes the ride's FIT file, shows it in the file manager and opens the Garmin
    // Connect import page; a failure goes to `problem`, and so does a file manager or browser
    // that did not open (with the file's place and the page's address). Kind none: the ride's
    // own kind.
    void exportToGarmin(const pm::RideSummary &summary, std::optional<pm::RideExportKind> kind = std::nullopt);
    // Shows a saved file selected in the file manager; when nothing on the desktop shows it, the
    // problem text says where it is.
    void revealFile(const QString &path);

    // --- career
    // The active rider's career progression, built on first use and kept until refreshProgress.
    const pm::Progression &progress() const;
    // Rebuilds the cached progression as of `date` (seconds since 2001-01-01 UTC).
    void refreshProgress(double date);
    // What the last saved ride earned; absent after a demo ride and in the preview.
    const std::optional<pm::RideRewards> &rewards() const { return m_rewards; }
    bool hasRewards() const { return m_rewards.has_value(); }
    // All XP the last saved ride earned (ride, badges, missions); 0 without rewards.
    int rewardXP() const;
    // The badge toasts of the running ride.
    const pm::RideMilestones &milestones() const { return m_milestones; }

    // The career screens' view of this session (GameCareer.cpp), made on first use and kept
    // up to date while the career sheet is open.
    pm::career::CareerSession *career();
    // The rider and mission cards of the ride and the reward panel of the finish (GameCareer.cpp),
    // made on first use and fed on every change of the session.
    pm::career::RideCareerCards *careerCards();
    GameGarage *garage();
    GameScreens *screens() const { return m_screens; }
    // The Strava link and the share pane of the ride offered for sharing.
    GameStrava *strava() const { return m_strava; }
    void setScreens(GameScreens *screens) { m_screens = screens; }

    // --- the rider's controls in a ride and the ride's messages
    RideControls &controls() const { return *m_controls; }
    RideControls *controlsObject() const { return m_controls.get(); }
    // The feedback text, the problem banner and the click status.
    RideMessages &messages() const { return *m_messages; }
    RideMessages *messagesObject() const { return m_messages.get(); }

    // --- edits
    void persist();
    void saveRider(const pm::Rider &rider) override;
    void saveWorkout(const pm::Workout &workout);
    bool saveSpeedSettings(const pm::SpeedSettings &settings);
    // Design saves: the edit is applied to a copy of the active rider, written, then adopted.
    bool saveKit(const std::function<void(pm::Rider &)> &edit);
    bool setShareDesign(bool share);
    bool deleteLook(const QString &name);
    // Wears the kit (and, from a given active rider, its body) when the career level allows it.
    bool equipKit(const pm::RiderKit &kit, const std::optional<pm::Rider> &bodySource = std::nullopt);
    // After a stored route was deleted: riders preferring it return to Vuraz Coast, and a
    // preview on it returns to the preview. Only while idle.
    void routeRemoved(const pm::RealTrack &route);
    void routeRemoved(const QString &routeID);
    // Dresses the scene's rider figure from the active rider.
    void equipScene();

    // --- switches
    bool desktopActive() const { return m_state.desktopActive; }
    void setDesktopActive(bool on);
    bool startOnDesktop() const { return m_startOnDesktop; }
    void setStartOnDesktop(bool on);
    bool liveEarth() const { return m_liveEarth; }
    void setLiveEarth(bool on);
    bool expandedMap() const { return m_expandedMap; }
    void setExpandedMap(bool on);
    void leaveLiveEarth();
    void updateLiveEarth();
    // Live weather (GameEarth.cpp).
    void resetWeather();
    void updateWeather(double position);

    // --- session state
    bool preview() const { return m_state.preview; }
    bool hasResult() const override { return m_result.has_value(); }
    bool usesControl() const { return m_state.usesControl; }
    bool canStart() const;
    QString controlLabel() const;
    pm::RideInput source() const { return m_source; }
    QString sourceRaw() const;
    void setSource(pm::RideInput input);
    pm::Mode mode() const { return m_mode; }
    QString modeRaw() const;
    void setMode(pm::Mode mode);

    // --- what the overlay shows of the ride
    // The window's scene view; held weakly, each tick hands it the ride (null: no view).
    void setSceneView(pm::RideSceneView *view);
    pm::RideSceneView *sceneView() const;

    // --- preview images (GamePreview.cpp)
    // In a preview-only session: makes the given ride the live ride (pedal clock and milestones
    // reset, no preview, result, sheet, rewards or pause). Does nothing otherwise.
    void loadPreviewRide(const pm::Ride &ride);

    // --- the loop
    void startTimer();
    // One beat of the loop: the clock, the feedback's expiry, the online session and the live
    // scenery; a live ride then steps (RideLoop::step), anything else only redraws.
    void tick();
    void syncScene(bool live) override;
    void shutdown();

    Clock &clock() const { return *m_services.clock; }
    // The rider's settings, for the parts of the window that keep some there.
    QSettings &settings() const { return *m_services.settings; }
    double now() const;
    pm::devices::BikeDevices &devices() const { return *m_devices; }
    pm::devices::BikeDevices *devicesObject() const { return m_devices.get(); }
    DevicesPane *devicesPane() const { return m_devicesPane.get(); }
    pm::sound::BikeAudio &bikeAudio() const { return *m_services.bikeAudio; }
    pm::coach::Trainer &coach() const { return *m_services.coach; }
    pm::coach::Trainer *coachObject() const { return m_services.coach.get(); }
    pm::Multiplayer &online() const { return *m_services.online; }
    pm::Multiplayer *onlineObject() const { return m_services.online.get(); }
    OnlineScreens *onlineScreens() const { return m_onlineScreens; }
    // Starts a friend's or group ride from the friends sheet (GameOnline.cpp): only while that
    // sheet is shown, with a signed-in account that is not a guest and not riding, and when the
    // online session takes the join over; the ride starts in the join's world at its distance.
    void startJoinedRide(const pm::RideJoin &join);
    Horn &horn() const { return *m_services.horn; }
    DesktopServices &desktopServices() const { return *m_services.desktop; }
    pm::LocalWeather *conditions() const { return m_services.conditions.get(); }
    // What the Real Life screens use of the session (GameEarth.cpp).
    pm::earth::EarthSession *earth() const;
    // The real-world scenery of route rides (GameScenery.cpp).
    pm::RealScenery &scenery() const { return *m_services.scenery; }

    std::function<void()> requestDesktop;
    // Calls requestDesktop when a desktop-mode controller has set it.
    Q_INVOKABLE void askForDesktop();
    pm::desktop::DesktopSettings *desktopSettings() const { return m_desktopSettings; }
    pm::desktop::DesktopHudModel *desktopHud() const { return m_desktopHud; }

signals:
    void changed();
    void desktopActiveChanged();
    void startOnDesktopChanged();
    void liveEarthChanged();
    void expandedMapChanged();
    void sourceChanged();
    void modeChanged();
    void strengthChanged();

private:
    // The lap ghost, in place in the library (see lapGhost).
    const pm::LapGhost *shownGhost() const;
    void announce() override;
    bool sheetShown() const override { return m_sheets->panel().has_value(); }
    // What a sheet does to the ride (GameSheets::Session).
    void sheetOpening(Sheet sheet, bool first) override;
    void sheetChanged() override;
    void sheetClosing() override;
    void sheetClosed() override;
    // The loop's change announcement (RideLoop::Session).
    void announceTick() override;
    void setWorld(const pm::RideWorld &world);
    pm::Ride previewRide(const pm::Rider &rider, const pm::RideWorld &world) const;
    pm::RideWorld preferredWorld(const pm::Rider &rider) const;
    void equipScene(const pm::Rider &rider);
    // The scenery follows the rider at a route position; leaving clears it from the scene too.
    void followScenery(double position);
    void leaveScenery();
    // Starts the joined rides the online session announces.
    void wireOnline();
    // Where the next started ride begins (m along the course); set by a joined ride.
    double m_startOffset = 0;
    // Places the online room's riders in the scene view each frame of an online ride.
    OnlineScreens *m_onlineScreens = nullptr;

    GameServices m_services;
    std::unique_ptr<pm::devices::BikeDevices> m_devices;
    std::unique_ptr<DevicesPane> m_devicesPane;
    bool m_previewOnly = false;
    QString m_folder;

    SessionLibrary m_library;
    bool m_canWrite = false;
    QString m_savingOff;
    QString m_keptFiles;
    pm::RideWorld m_world;
    pm::Ride m_ride;
    std::optional<pm::RideSummary> m_result;
    mutable std::optional<pm::Progression> m_progress;
    std::optional<pm::RideRewards> m_rewards;
    pm::RideMilestones m_milestones;
    pm::Workout m_selected;
    pm::RideInput m_source = pm::RideInput::demo;
    pm::Mode m_mode = pm::Mode::free;
    double m_sprintRecord = std::numeric_limits<double>::infinity();
    double m_strength = 1.0;

    std::unique_ptr<GameSheets> m_sheets;
    bool m_startOnDesktop = false;
    bool m_liveEarth = false;
    bool m_expandedMap = false;
    // What the loop and the controls read of the session: the preview, a controlled ride, the
    // desktop HUD.
    RideState m_state;
    pm::hud::HudModel *m_hud = nullptr;
    pm::hud::RideLayers *m_layers = nullptr;
    // Creates the cards' model and the overlay's layers and refreshes both on every change.
    void wireHud();
    void refreshHud();
    QList<pm::hud::RiderTag> riderTags() const;
    pm::desktop::DesktopSettings *m_desktopSettings = nullptr;
    pm::desktop::DesktopHudModel *m_desktopHud = nullptr;
    // Creates the floating HUD's preferences and model and refreshes the model on every change.
    void wireDesktop();
    void refreshDesktop();
    void refreshDesktopMission();
    pm::career::CareerSession *m_career = nullptr;
    pm::career::RideCareerCards *m_careerCards = nullptr;
    GameGarage *m_garage = nullptr;
    GameScreens *m_screens = nullptr;
    GameStrava *m_strava = nullptr;
    void syncCareer();

    std::unique_ptr<RideMessages> m_messages;
    // Whether the rider's settings reach their file; none in a preview renderer's session.
    std::unique_ptr<SettingsCheck> m_settingsCheck;
    std::unique_ptr<RideLoop> m_loop;
    // What the rider sees and hears each frame.
    std::unique_ptr<RideScene> m_rideScene;
    std::unique_ptr<RideControls> m_controls;
    // Last, so it goes first: it reads the session while it lives.
    mutable std::unique_ptr<GameSetup> m_setup;
    mutable std::unique_ptr<pm::earth::EarthSession> m_earth;
};

} // namespace pm::app
