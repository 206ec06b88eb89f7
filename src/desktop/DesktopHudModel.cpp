/*
 * Derives what the floating HUD shows from three inputs: the ride and session copied in by
 * update(), the mission from setMission(), and the live settings. Most getters compute their value
 * on each call, while the two tile lists are kept as row models and refilled on changed. Mission
 * values have a signal of their own, so whatever affects them must emit missionChanged as well.
 * The settings pointer can become null, and the getters then fall back to fixed defaults or empty
 * values.
 */
#include "desktop/DesktopHudModel.h"

#include "base/RowListModel.h"
#include "desktop/DesktopSettings.h"
#include "hud/CardRules.h"
#include "ride/Mode.h"
#include "ui/Palette.h"

namespace pm::desktop {

namespace {

QList<QByteArray> tileRoles() { return {"item", "name", "icon", "value", "unit", "tint"}; }

// The map keys must match tileRoles(), and "item" is also the key role given to both row models.
// Rows keep the order of the items passed in.
QList<QVariantMap> tiles(const QList<DesktopItem> &items, const Ride &ride)
{
    QList<QVariantMap> out;
    for (DesktopItem item : items) {
        const DesktopMetric m = makeMetric(item, ride);
        out << QVariantMap{{"item", rawValue(item)}, {"name", m.name.toUpper()}, {"icon", m.icon},
                           {"value", m.value},       {"unit", m.unit},           {"tint", ui::Palette::colour(m.tint)}};
    }
    return out;
}

} // namespace

DesktopStatusValue::DesktopStatusValue(const std::optional<StatusLabel> &label)
{
    // No label leaves the member defaults, with shown false.
    if (!label)
        return;
    shown = true;
    text = label->text;
    icon = label->icon;
    color = ui::Palette::colour(label->tone);
}

DesktopWorkoutValue::DesktopWorkoutValue(const WorkoutPanel &w)
    : count(w.count), name(w.name), target(w.target), open(w.open), blockLeft(w.blockLeft), hasNext(w.hasNext),
      nextName(w.nextName), nextTarget(w.nextTarget), nextOpen(w.nextOpen),
      workoutLeft(w.workoutLeft), padGraph(w.padGraph)
{
}

DesktopHudModel::DesktopHudModel(DesktopSettings *settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_primaryTiles(std::make_unique<RowListModel>(tileRoles(), "item")),
      m_extraTiles(std::make_unique<RowListModel>(tileRoles(), "item"))
{
    // The tiles follow first, so what reads them on a change reads the new rows.
    connect(this, &DesktopHudModel::changed, this, &DesktopHudModel::updateTiles);
    // Fills the rows once now, since changed has not been emitted yet and the lists would
    // otherwise start empty.
    updateTiles();
    connect(settings, &DesktopSettings::preferencesChanged, this, &DesktopHudModel::changed);
    connect(settings, &DesktopSettings::shortcutsChanged, this, &DesktopHudModel::changed);
    // showMission() depends on the active items but its property notifies through missionChanged,
    // so changed alone would leave the block stale. Shortcuts do not affect it and need no such
    // connection.
    connect(settings, &DesktopSettings::preferencesChanged, this, &DesktopHudModel::missionChanged);
}

void DesktopHudModel::update(const Ride &ride, const DesktopSession &session)
{
    // Both copies are stored before either signal, so a slot never sees a new ride beside an old
    // session.
    m_ride = ride;
    m_session = session;
    emit changed();
    // The ride's source decides whether the mission shows, so a new ride can change it even when
    // the mission itself is the same.
    emit missionChanged();
}

void DesktopHudModel::setMission(const std::optional<DesktopMission> &mission)
{
    // Compares every field through the defaulted operator==, so setting an equal mission again
    // causes no redraw.
    if (mission == m_mission)
        return;
    m_mission = mission;
    emit missionChanged();
}

// Only a Bluetooth ride counts toward a mission, so a demo ride never shows one.
bool DesktopHudModel::showMission() const
{
    return has(DesktopItem::mission) && m_ride.source == RideInput::bluetooth && m_mission.has_value();
}

// The dereference relies on showMission() having checked that m_mission holds a value.
DesktopMission DesktopHudModel::mission() const { return showMission() ? *m_mission : DesktopMission(); }

bool DesktopHudModel::has(DesktopItem item) const { return m_settings && m_settings->activeItems().contains(item); }

double DesktopHudModel::scaleFor(double preferredScale, double designWidth, double width, double height) const
{
    return hudScale(preferredScale, designWidth, QSizeF(width, height));
}

double DesktopHudModel::preferredScale() const { return m_settings ? m_settings->scale() : 1.0; }

double DesktopHudModel::designWidth() const
{
    return desktop::designWidth(m_settings ? m_settings->activeItems() : ItemSet{}, m_ride);
}

// Without settings the HUD counts as top left.
bool DesktopHudModel::isTop() const { return !m_settings || desktop::isTop(m_settings->preferences().corner); }
bool DesktopHudModel::isLeft() const { return !m_settings || desktop::isLeft(m_settings->preferences().corner); }
double DesktopHudModel::cardOpacity() const { return m_settings ? m_settings->opacity() : 0.83; }

// Defined here, where RowListModel is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
DesktopHudModel::~DesktopHudModel() = default;

// Runs as the first slot on changed, connected in the constructor before QML can bind. Keep that
// connection first, or listeners read the rows of the previous ride.
void DesktopHudModel::updateTiles()
{
    m_primaryTiles->setRows(m_settings ? tiles(m_settings->primaryNumbers(), m_ride) : QList<QVariantMap>{});
    m_extraTiles->setRows(m_settings ? tiles(extraNumbers(m_settings->activeItems(), m_ride), m_ride) : QList<QVariantMap>{});
}

bool DesktopHudModel::showInterval() const { return has(DesktopItem::interval) && hasCurrentBlock(m_ride); }

QString DesktopHudModel::intervalName() const
{
    // The test comes first because at() needs an index inside the list.
    return hasCurrentBlock(m_ride) ? m_ride.blocks.at(int(m_ride.index)).name : QString();
}

bool DesktopHudModel::showTraces() const { return tracePower() || traceHeart() || traceCadence(); }

StatusSession DesktopHudModel::statusSession() const
{
    StatusSession s;
    s.paused = m_session.paused;
    s.spinningUp = m_session.spinningUp;
    s.usesControl = m_session.usesControl;
    s.endShortcut = m_settings && m_settings->endShortcut();
    // Comes from the ride, whereas the other session flags are copied from m_session, so the two
    // must arrive together through update().
    s.demo = m_ride.source == RideInput::demo;
    return s;
}

DesktopStatusValue DesktopHudModel::stateLabelValue() const { return DesktopStatusValue(stateLabel(statusSession())); }
DesktopStatusValue DesktopHudModel::endLabelValue() const { return DesktopStatusValue(endLabel(statusSession())); }

bool DesktopHudModel::statusShown() const
{
    const StatusSession s = statusSession();
    return stateLabel(s) || endLabel(s);
}

bool DesktopHudModel::showCue() const
{
    // All four must hold: the item is switched on, the ride is live, the coach is enabled and
    // there is a hint to show.
    return has(DesktopItem::coach) && m_session.rideIsLive && m_session.coachEnabled && !m_session.hint.isEmpty();
}

bool DesktopHudModel::showWorkout() const { return has(DesktopItem::workout) && hasCurrentBlock(m_ride); }

DesktopWorkoutValue DesktopHudModel::workout() const
{
    const auto w = workoutPanel(m_ride);
    return w ? DesktopWorkoutValue(*w) : DesktopWorkoutValue();
}

QString DesktopHudModel::routeProgress() const { return pm::hud::progressText(m_ride); }

QString DesktopHudModel::finishTitleText() const
{
    return m_session.result ? finishTitle(*m_session.result) : QString();
}

QString DesktopHudModel::finishLineText() const
{
    return m_session.result ? finishLine(*m_session.result) : QString();
}

QString DesktopHudModel::finishRelease() const
{
    // Asks the finished result for its input rather than m_ride, so the line follows the ride that
    // was summed up. The result holds the input as a raw value, hence the conversion.
    return m_session.result && rideInputFromRawValue(m_session.result->input) == RideInput::bluetooth
               ? m_session.releaseText
               : QString();
}

} // namespace pm::desktop
