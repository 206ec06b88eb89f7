/*
 * Turns a ride and the session's flags into the strings, numbers and switches that the in-ride
 * cards bind to. A caller hands both to update(), which stores copies, works out the readouts and
 * emits changed(); the getters then only read those readouts or combine a few stored flags. The
 * changing properties share that one signal, so a single update refreshes them together. The rider
 * tags live in a child object with its own update, reached through a pointer that stays the same.
 */
#pragma once

#include "hud/CardRules.h"
#include "hud/RiderTags.h"
#include "library/LapGhost.h"
#include "ride/Ride.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm::hud {

// What the ride session tells the HUD beside the ride itself.
struct HudSession
{
    // Goes into the canShift decision together with the ride, and through it also decides whether
    // the intensity line has text.
    bool spinningUp = false;
    // Passed on to the sprint readout only; no getter exposes it.
    bool drafting = false;
    // Used twice: it shows the name tags and is one of the flags behind the sprint readout.
    bool onlineRiding = false;
    bool canRideOnline = false; // Multiplayer.canRideOnline
    QList<RiderTag> tags;       // the online riders' name tags on the canvas
    // The third of the flags handed to the sprint readout. They are passed by position, so their
    // order there matters.
    bool sprintBeatsRecord = false;
    // Hides the sprint card and the group card.
    bool preview = false;
    bool paused = false;
    // Besides being exposed to the cards, it shifts the bottom edge of the traffic prompt together
    // with usesControl.
    bool minimal = false;
    bool usesControl = false; // the trainer is held (the start gate's button shows)
    // Needs to stay valid only while update() runs. A null pointer, or a ghost without marks,
    // drops the ghost held from earlier updates.
    const LapGhost *ghost = nullptr; // the lap ghost raced, if any (copied)
};

// The values every in-ride card shows, derived from a copy of the ride and the session flags.
// The session calls update() when it announces a change; the cards bind to the properties.
class HudModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The sprint card's states: `HudModel.Racing`, ...
    QML_EXTENDED_NAMESPACE(pm::hud::sprintcard)
    // Layout
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(bool minimal READ minimal NOTIFY changed)
    Q_PROPERTY(bool preview READ preview NOTIFY changed)
    Q_PROPERTY(bool onRoute READ onRoute NOTIFY changed)
    Q_PROPERTY(bool showSprint READ showSprint NOTIFY changed)
    Q_PROPERTY(QString pauseSymbol READ pauseSymbol NOTIFY changed)
    Q_PROPERTY(double trafficBottom READ trafficBottom NOTIFY changed)
    // Online riding: the group card and the name tags of the riders nearby
    Q_PROPERTY(bool showOnlineCard READ showOnlineCard NOTIFY changed)
    Q_PROPERTY(bool showRiderTags READ showRiderTags NOTIFY changed)
    Q_PROPERTY(pm::hud::RiderTags *riderTags READ riderTags CONSTANT)
    // Power card
    Q_PROPERTY(QString watts READ watts NOTIFY changed)
    Q_PROPERTY(QString perKg READ perKg NOTIFY changed)
    Q_PROPERTY(int zone READ zone NOTIFY changed)
    Q_PROPERTY(QString zoneText READ zoneText NOTIFY changed)
    Q_PROPERTY(QColor zoneColor READ zoneColor NOTIFY changed)
    Q_PROPERTY(QString heart READ heart NOTIFY changed)
    Q_PROPERTY(QString cadence READ cadence NOTIFY changed)
    // Ride-stats card
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY changed)
    Q_PROPERTY(QString speed READ speed NOTIFY changed)
    Q_PROPERTY(QString distance READ distance NOTIFY changed)
    Q_PROPERTY(QString climb READ climb NOTIFY changed)
    Q_PROPERTY(QString time READ time NOTIFY changed)
    // Elevation card
    Q_PROPERTY(QString courseTitle READ courseTitle NOTIFY changed)
    Q_PROPERTY(QString progress READ progress NOTIFY changed)
    Q_PROPERTY(QString gradeText READ gradeText NOTIFY changed)
    Q_PROPERTY(QString gradeSymbol READ gradeSymbol NOTIFY changed)
    Q_PROPERTY(bool gradeDown READ gradeDown NOTIFY changed)
    Q_PROPERTY(bool hasGhost READ hasGhost NOTIFY changed)
    Q_PROPERTY(QString ghostLapTime READ ghostLapTime NOTIFY changed)
    Q_PROPERTY(QString ghostGap READ ghostGap NOTIFY changed)
    Q_PROPERTY(bool ghostGapMint READ ghostGapMint NOTIFY changed)
    // Gear card
    Q_PROPERTY(bool canShift READ canShift NOTIFY changed)
    Q_PROPERTY(bool hasTarget READ hasTarget NOTIFY changed)
    Q_PROPERTY(int gear READ gear NOTIFY changed)
    Q_PROPERTY(QString ergText READ ergText NOTIFY changed)
    Q_PROPERTY(QString intensity READ intensity NOTIFY changed)
    // Workout card
    Q_PROPERTY(bool hasBlock READ hasBlock NOTIFY changed)
    Q_PROPERTY(QString blockPosition READ blockPosition NOTIFY changed)
    Q_PROPERTY(QString blockName READ blockName NOTIFY changed)
    Q_PROPERTY(bool selfPaced READ selfPaced NOTIFY changed)
    Q_PROPERTY(QString blockTarget READ blockTarget NOTIFY changed)
    Q_PROPERTY(QString blockRemaining READ blockRemaining NOTIFY changed)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY changed)
    Q_PROPERTY(QString nextName READ nextName NOTIFY changed)
    Q_PROPERTY(QString nextTarget READ nextTarget NOTIFY changed)
    Q_PROPERTY(QString nextClock READ nextClock NOTIFY changed)
    Q_PROPERTY(QString totalLeft READ totalLeft NOTIFY changed)
    Q_PROPERTY(bool canSkip READ canSkip NOTIFY changed)
    Q_PROPERTY(QString wattsLabel READ wattsLabel NOTIFY changed)
    // Sprint card
    Q_PROPERTY(pm::hud::sprintcard::SprintState sprintState READ sprintState NOTIFY changed)
    Q_PROPERTY(QString sprintTitle READ sprintTitle NOTIFY changed)
    Q_PROPERTY(QString sprintSymbol READ sprintSymbol NOTIFY changed)
    Q_PROPERTY(QString sprintValue READ sprintValue NOTIFY changed)
    Q_PROPERTY(QString sprintMetres READ sprintMetres NOTIFY changed)
    Q_PROPERTY(double sprintProgress READ sprintProgress NOTIFY changed)
    Q_PROPERTY(QString sprintRunning READ sprintRunning NOTIFY changed)
    Q_PROPERTY(QString sprintHint READ sprintHint NOTIFY changed)
    // Lap toast
    Q_PROPERTY(bool hasLapToast READ hasLapToast NOTIFY changed)
    Q_PROPERTY(QString lapTitle READ lapTitle NOTIFY changed)
    Q_PROPERTY(QString lapTime READ lapTime NOTIFY changed)

public:
    // Computes all values from a default ride at once, so a card created before the first session
    // update still reads defined values.
    explicit HudModel(QObject *parent = nullptr);

    // Takes a copy of the ride and recomputes every card value, then announces the change.
    void update(const Ride &ride, const HudSession &session);

    // Refers to the model's own copy, which update() overwrites in place: the reference lasts as
    // long as the model, but its contents change with the next update. Painted views read it
    // afresh on each paint.
    const Ride &ride() const { return m_ride; }

    // The HUD's magnification of its 1170 × 715 design canvas for a window size.
    Q_INVOKABLE static double canvasScale(double width, double height);

    bool paused() const { return m_session.paused; }
    bool minimal() const { return m_session.minimal; }
    bool preview() const { return m_session.preview; }
    bool onRoute() const { return m_ride.world.isRoute(); }
    // On a route the sprint card stays hidden whatever the sprint readout holds; off a route only
    // the preview hides it.
    bool showSprint() const { return !m_ride.world.isRoute() && !m_session.preview; }
    QString pauseSymbol() const;
    double trafficBottom() const { return trafficPromptBottom(m_session.usesControl, m_session.minimal); }
    // The group card is made outside the preview whenever the next or current ride can be online;
    // the card itself shows only while riding online. The name tags show while riding online.
    bool showOnlineCard() const { return !m_session.preview && m_session.canRideOnline; }
    bool showRiderTags() const { return m_session.onlineRiding; }
    // The pointer is set once in the constructor, which is what allows the property to be
    // CONSTANT; only the object's contents change.
    RiderTags *riderTags() const { return m_tags; }

    QString watts() const { return m_power.watts; }
    QString perKg() const { return m_power.perKg; }
    // Also the index into the palette's zone colours in zoneColor(), so it must stay within that
    // list.
    int zone() const { return m_power.zone; }
    QString zoneText() const { return m_power.zoneText; }
    QColor zoneColor() const;
    QString heart() const { return m_power.heart; }
    QString cadence() const { return m_power.cadence; }

    QString speedLabel() const { return m_stats.speedLabel; }
    QString speed() const { return m_stats.speed; }
    QString distance() const { return m_stats.distance; }
    QString climb() const { return m_stats.climb; }
    QString time() const { return m_stats.time; }

    QString courseTitle() const { return m_title; }
    QString progress() const { return m_progress; }
    QString gradeText() const { return m_grade.text; }
    QString gradeSymbol() const { return m_grade.symbol; }
    bool gradeDown() const { return m_grade.down; }
    // Tells whether ghostLapTime and ghostGap apply. Those two keep their last values when a ghost
    // goes away, so a card has to check this first.
    bool hasGhost() const { return m_ghost.has_value(); }
    QString ghostLapTime() const { return m_ghostLapTime; }
    QString ghostGap() const { return m_gap.text; }
    bool ghostGapMint() const { return m_gap.mint; }

    bool canShift() const { return m_canShift; }
    // Tests for the presence of a target, not its size: a target of 0 W still counts as one.
    bool hasTarget() const { return m_target.has_value(); }
    int gear() const { return static_cast<int>(m_ride.gear); }
    // For a target of 200 this gives "200 W", and an empty string without a target.
    QString ergText() const;
    // Needs both a target and permission to shift; the text itself comes from the ride's bias.
    QString intensity() const; // empty when the line does not show

    // Without a block the workout getters below return empty strings or false, so bindings can
    // read them without checking this first.
    bool hasBlock() const { return m_workout.has_value(); }
    QString blockPosition() const { return m_workout ? m_workout->position : QString(); }
    QString blockName() const { return m_workout ? m_workout->name : QString(); }
    bool selfPaced() const { return m_workout && m_workout->selfPaced; }
    QString blockTarget() const { return m_workout ? m_workout->target : QString(); }
    QString blockRemaining() const { return m_workout ? m_workout->remaining : QString(); }
    bool hasNext() const { return m_workout && m_workout->hasNext; }
    QString nextName() const { return m_workout ? m_workout->nextName : QString(); }
    QString nextTarget() const { return m_workout ? m_workout->nextTarget : QString(); }
    QString nextClock() const { return m_workout ? m_workout->nextClock : QString(); }
    QString totalLeft() const { return m_workout ? m_workout->totalLeft : QString(); }
    // Follows the ride's mode rather than the presence of a block, so it can be true while
    // hasBlock is false.
    bool canSkip() const { return m_ride.mode == Mode::workout; }
    QString wattsLabel() const;

    SprintState sprintState() const { return m_sprint.state; }
    QString sprintTitle() const { return m_sprint.title; }
    QString sprintSymbol() const { return m_sprint.symbol; }
    QString sprintValue() const { return m_sprint.value; }
    QString sprintMetres() const { return m_sprint.metresLeft; }
    double sprintProgress() const { return m_sprint.progress; }
    QString sprintRunning() const { return m_sprint.running; }
    QString sprintHint() const { return m_sprint.hint; }

    // The toast has no timer here: it lasts until an update in which lapToast() yields nothing.
    bool hasLapToast() const { return m_lap.has_value(); }
    QString lapTitle() const { return m_lap ? m_lap->title : QString(); }
    QString lapTime() const { return m_lap ? m_lap->time : QString(); }

signals:
    // Emitted at the end of each update, even when no value differs. HudCanvas also listens to it
    // to schedule repaints, so dropping it for unchanged cards would have to take the painted
    // views into account.
    void changed();

private:
    // The source of the getters that skip the readouts, such as gear, canSkip and wattsLabel.
    Ride m_ride;
    // Holds the flags only. Its ghost is reset to null and its tags are cleared on each update,
    // since m_ghost and m_tags carry those; read them there instead.
    HudSession m_session;
    // Created with this model as its parent, so Qt deletes it along with the model.
    RiderTags *m_tags = nullptr;
    // An own copy, so the caller's ghost may go away after update(). It is replaced only when the
    // new ghost compares unequal, which spares copying the same lap again on each update.
    std::optional<LapGhost> m_ghost;
    PowerReadout m_power;
    StatsReadout m_stats;
    QString m_title;
    QString m_progress;
    GradeBadge m_grade;
    // Written only while a ghost is present, as is m_gap.
    QString m_ghostLapTime;
    GhostGap m_gap;
    // The initial value does not last: the constructor's update replaces it.
    bool m_canShift = true;
    // Empty means that no target applies. hasTarget, ergText and intensity all depend on it, so
    // they agree within one update.
    std::optional<std::int64_t> m_target;
    // Holds the texts for the current block and the next one together, so the two change in the
    // same update.
    std::optional<WorkoutReadout> m_workout;
    SprintReadout m_sprint;
    std::optional<LapToast> m_lap;
};

} // namespace pm::hud
