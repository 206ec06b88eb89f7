#pragma once

#include "desktop/DesktopRules.h"
#include "ride/Ride.h"
#include "ride/RideSummary.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class QAbstractItemModel;
namespace pm {
class RowListModel;
}

namespace pm::desktop {

class DesktopSettings;

// What the ride session tells the floating HUD beside the ride itself.
struct DesktopSession
{
    bool paused = false;
    bool spinningUp = false;
    bool usesControl = false;
    bool rideIsLive = false;
    std::optional<QString> problem;
    std::optional<QString> feedback;
    std::optional<RideSummary> result;
    QString releaseText; // the trainer release line of a finished Bluetooth ride
    bool coachEnabled = false;
    QString hint;
    QString author;
};

// The rider's tracked mission with the running ride added, as the HUD's mission block shows it.
struct DesktopMission
{
    Q_GADGET
    QML_VALUE_TYPE(desktopMission)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString progressText MEMBER progressText)
    Q_PROPERTY(double fraction MEMBER fraction)

public:
    QString name;
    QString icon;
    QString progressText;
    double fraction = 0; // value / target, 0 to 1
    bool operator==(const DesktopMission &) const = default;
};

// One label of the status row; not shown when empty.
struct DesktopStatusValue
{
    Q_GADGET
    QML_VALUE_TYPE(desktopStatus)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor color MEMBER color)

public:
    DesktopStatusValue() = default;
    explicit DesktopStatusValue(const std::optional<StatusLabel> &label);

    bool shown = false;
    QString text, icon;
    QColor color;
    bool operator==(const DesktopStatusValue &) const = default;
};

// The workout block: the current interval, its target and time, the next one and the time left;
// empty without a current interval.
struct DesktopWorkoutValue
{
    Q_GADGET
    QML_VALUE_TYPE(desktopWorkout)
    Q_PROPERTY(QString count MEMBER count)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString target MEMBER target)
    Q_PROPERTY(bool open MEMBER open)
    Q_PROPERTY(QString blockLeft MEMBER blockLeft)
    Q_PROPERTY(bool hasNext MEMBER hasNext)
    Q_PROPERTY(QString nextName MEMBER nextName)
    Q_PROPERTY(QString nextTarget MEMBER nextTarget)
    Q_PROPERTY(bool nextOpen MEMBER nextOpen)
    Q_PROPERTY(QString workoutLeft MEMBER workoutLeft)
    Q_PROPERTY(bool padGraph MEMBER padGraph)

public:
    DesktopWorkoutValue() = default;
    explicit DesktopWorkoutValue(const WorkoutPanel &panel);

    QString count, name, target;
    bool open = false;
    QString blockLeft;
    bool hasNext = false;
    QString nextName, nextTarget;
    bool nextOpen = false;
    QString workoutLeft;
    bool padGraph = false;
    bool operator==(const DesktopWorkoutValue &) const = default;
};

// The values of the floating HUD, derived from a copy of the ride, the session values and the
// HUD preferences. The session calls update() when it announces a change; the preferences
// announce their own changes.
class DesktopHudModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("DesktopHudModel belongs to the ride session")
    Q_MOC_INCLUDE("desktop/DesktopSettings.h")
    Q_MOC_INCLUDE("base/RowListModel.h")
    Q_PROPERTY(pm::desktop::DesktopSettings *settings READ settings CONSTANT)
    Q_PROPERTY(double designWidth READ designWidth NOTIFY changed)
    // The rider's Size, 0.7 to 1.6: the most the HUD is scaled by.
    Q_PROPERTY(double preferredScale READ preferredScale NOTIFY changed)
    Q_PROPERTY(bool isTop READ isTop NOTIFY changed)
    Q_PROPERTY(bool isLeft READ isLeft NOTIFY changed)
    Q_PROPERTY(double cardOpacity READ cardOpacity NOTIFY changed)
    // The number tiles, by item: item, name, icon, value, unit, tint.
    Q_PROPERTY(QAbstractItemModel *primaryTiles READ primaryTiles CONSTANT)
    Q_PROPERTY(QAbstractItemModel *extraTiles READ extraTiles CONSTANT)
    Q_PROPERTY(bool showInterval READ showInterval NOTIFY changed)
    Q_PROPERTY(QString intervalName READ intervalName NOTIFY changed)
    Q_PROPERTY(QString intervalLeft READ intervalLeftText NOTIFY changed)
    Q_PROPERTY(bool showTraces READ showTraces NOTIFY changed)
    Q_PROPERTY(bool tracePower READ tracePower NOTIFY changed)
    Q_PROPERTY(bool traceHeart READ traceHeart NOTIFY changed)
    Q_PROPERTY(bool traceCadence READ traceCadence NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool noticeIsProblem READ noticeIsProblem NOTIFY changed)
    Q_PROPERTY(pm::desktop::DesktopStatusValue stateLabel READ stateLabelValue NOTIFY changed)
    Q_PROPERTY(pm::desktop::DesktopStatusValue endLabel READ endLabelValue NOTIFY changed)
    Q_PROPERTY(bool statusShown READ statusShown NOTIFY changed)
    Q_PROPERTY(bool showCue READ showCue NOTIFY changed)
    Q_PROPERTY(QString cueAuthor READ cueAuthor NOTIFY changed)
    Q_PROPERTY(QString cueHint READ cueHint NOTIFY changed)
    Q_PROPERTY(bool showWorkout READ showWorkout NOTIFY changed)
    Q_PROPERTY(pm::desktop::DesktopWorkoutValue workout READ workout NOTIFY changed)
    Q_PROPERTY(bool showRoute READ showRoute NOTIFY changed)
    Q_PROPERTY(QString routeTitle READ routeTitle NOTIFY changed)
    Q_PROPERTY(QString routeProgress READ routeProgress NOTIFY changed)
    Q_PROPERTY(bool showMission READ showMission NOTIFY missionChanged)
    // The tracked mission while the block shows; empty otherwise.
    Q_PROPERTY(pm::desktop::DesktopMission mission READ mission NOTIFY missionChanged)
    Q_PROPERTY(bool finished READ finished NOTIFY changed)
    Q_PROPERTY(QString finishTitle READ finishTitleText NOTIFY changed)
    Q_PROPERTY(QString finishLine READ finishLineText NOTIFY changed)
    Q_PROPERTY(QString finishRelease READ finishRelease NOTIFY changed)
    Q_PROPERTY(QString finishProblem READ finishProblem NOTIFY changed)

public:
    explicit DesktopHudModel(DesktopSettings *settings, QObject *parent = nullptr);
    ~DesktopHudModel() override;

    void update(const Ride &ride, const DesktopSession &session);
    // The tracked mission, none when the rider tracks none; it arrives apart from the session
    // and redraws only the mission block when it changes.
    void setMission(const std::optional<DesktopMission> &mission);
    const Ride &ride() const { return m_ride; }
    DesktopSettings *settings() const { return m_settings; }

    // The drawn scale of the HUD in an offered area of width × height, for the model's
    // preferredScale and designWidth. They are arguments so that a binding on the call follows
    // them: a call is evaluated again only when a property it reads changes.
    Q_INVOKABLE double scaleFor(double preferredScale, double designWidth, double width, double height) const;

    double designWidth() const;
    double preferredScale() const;
    bool isTop() const;
    bool isLeft() const;
    double cardOpacity() const;
    RowListModel *primaryTiles() const { return m_primaryTiles.get(); }
    RowListModel *extraTiles() const { return m_extraTiles.get(); }
    bool showInterval() const;
    QString intervalName() const;
    QString intervalLeftText() const { return intervalLeft(m_ride); }
    bool showTraces() const;
    bool tracePower() const { return has(DesktopItem::powerGraph); }
    bool traceHeart() const { return has(DesktopItem::heartGraph); }
    bool traceCadence() const { return has(DesktopItem::cadenceGraph); }
    QString notice() const { return m_session.problem.value_or(m_session.feedback.value_or(QString())); }
    bool noticeIsProblem() const { return m_session.problem.has_value(); }
    DesktopStatusValue stateLabelValue() const;
    DesktopStatusValue endLabelValue() const;
    bool statusShown() const;
    bool showCue() const;
    QString cueAuthor() const { return m_session.author.toUpper(); }
    QString cueHint() const { return m_session.hint; }
    bool showWorkout() const;
    DesktopWorkoutValue workout() const;
    bool showRoute() const { return has(DesktopItem::terrain); }
    QString routeTitle() const { return m_ride.world.name().toUpper(); }
    QString routeProgress() const;
    bool showMission() const;
    DesktopMission mission() const;
    bool finished() const { return m_session.result.has_value(); }
    QString finishTitleText() const;
    QString finishLineText() const;
    QString finishRelease() const;
    QString finishProblem() const { return m_session.problem.value_or(QString()); }

signals:
    void changed();
    void missionChanged();

private:
    bool has(DesktopItem item) const;
    StatusSession statusSession() const;
    void updateTiles();

    QPointer<DesktopSettings> m_settings;
    Ride m_ride;
    DesktopSession m_session;
    std::optional<DesktopMission> m_mission;
    std::unique_ptr<RowListModel> m_primaryTiles, m_extraTiles;
};

} // namespace pm::desktop
