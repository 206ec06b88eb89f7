/*
 * Turns the riders, history and flags passed in by the host into the values and row models that
 * QML binds to. The setters only store their input and then call the narrowest step that covers
 * it: rebuild() computes the active rider's progression and goes on to derive(), while flags and
 * the gallery selection need derive() alone. Rider edits from QML take the same path through
 * save(), which announces the changed rider before rebuilding. The statistics object is fed
 * separately, by setData() and setWorld().
 */
#include "career/CareerSession.h"

#include "base/RowListModel.h"
#include "career/CareerTab.h"

#include "ride/HistoryCalendar.h"
#include "ui/Palette.h"
#include "ui/QmlArguments.h"

#include <QMetaEnum>

namespace pm::career {

namespace {
// These names must match the keys that buttons() writes, because the rows and the models that hold
// them are tied together only by these strings.
QList<QByteArray> actionRoles() { return {"actionValue", "key", "label", "symbol", "accent"}; }

// The key is the enumerator's own name, looked up through the meta-object: Action::NewRide has the
// value 7 and gives "NewRide". QML gets both, the number for trigger() and the name as text.
QList<QVariantMap> buttons(const QList<ActionButton> &list)
{
    const QMetaEnum actions = QMetaEnum::fromType<Action>();
    QList<QVariantMap> out;
    for (const ActionButton &b : list)
        out.append(QVariantMap{{"actionValue", int(b.action)}, {"key", QString::fromLatin1(actions.valueToKey(int(b.action)))},
                               {"label", b.label}, {"symbol", b.symbol}, {"accent", b.accent}});
    return out;
}
} // namespace

// The statistics object is a QObject child and is deleted with the session, whereas the row models
// belong to their unique_ptr members. The last argument of each model names the role that
// identifies a row.
CareerSession::CareerSession(QObject *parent)
    : QObject(parent), m_stats(new pm::screens::TrainingStats(this)),
      m_tabs(std::make_unique<RowListModel>(QList<QByteArray>{"tabValue", "title", "symbol"}, "tabValue")),
      m_leading(std::make_unique<RowListModel>(actionRoles(), "actionValue")),
      m_trailing(std::make_unique<RowListModel>(actionRoles(), "actionValue")),
      m_standings(std::make_unique<RowListModel>(
          QList<QByteArray>{"riderId", "place", "gold", "name", "levelText", "xpText", "active", "jersey"}, "riderId")),
      m_cells(std::make_unique<RowListModel>(QList<QByteArray>{"badgeId", "badge", "selected", "tooltip"}, "badgeId")),
      m_cards(std::make_unique<RowListModel>(
          QList<QByteArray>{"missionId", "name", "detail", "complete", "tracked", "tint", "symbol", "heading", "personal",
                            "reward", "tooltip", "progressText", "fraction", "trackLabel", "trackSymbol"},
          "missionId"))
{
    // The tabs do not depend on riders or flags, so their rows are set once here and derive()
    // leaves them alone.
    QList<QVariantMap> tabs;
    for (CareerTab t : allCareerTabs())
        tabs.append(QVariantMap{{"tabValue", int(t)}, {"title", rawValue(t)}, {"symbol", careerTabSymbol(t)}});
    m_tabs->setRows(tabs);
    // Gives every property a value before the host's first setData(), from an empty rider list and
    // the flags' defaults.
    derive();
}

// Defaulted here and not in the header, where RowListModel is only declared: unique_ptr needs the
// complete type to delete it.
CareerSession::~CareerSession() = default;

void CareerSession::setData(const QList<Rider> &riders, const QUuid &active, const QList<RideSummary> &history, double now)
{
    // Everything is stored before anything is computed, since the steps below read only the
    // members. The time is kept too, so a later rebuild after a rider edit still uses the `now` of
    // the last setData().
    m_riders = riders;
    m_active = active;
    m_history = history;
    m_now = now;
    feedStats();
    rebuild();
}

void CareerSession::setWorld(const RideWorld &world)
{
    m_world = world;
    feedStats();
}

// Uses the id of the rider that active() resolves, not m_active itself, so the statistics cover
// the same rider as the progression.
void CareerSession::feedStats() { m_stats->setData(m_history, active().id, m_now, m_world); }

void CareerSession::setFlags(bool hasResult, bool preview, bool usesControl)
{
    m_hasResult = hasResult;
    m_preview = preview;
    m_usesControl = usesControl;
    derive();
}

void CareerSession::rebuild()
{
    const Rider rider = active();
    QList<RideSummary> own;
    // The progression gets only this rider's rides, but m_history stays whole because the overview
    // is derived from all riders.
    for (const RideSummary &r : m_history)
        if (r.riderID == rider.id)
            own.append(r);
    m_progress = Progression::build(rider, own, m_now, historycalendar::systemZone());
    derive();
}

void CareerSession::selectBadge(const QString &id)
{
    // Selecting the shown badge again would otherwise reset every row model and emit changed() for
    // nothing.
    if (id == m_selectedBadge)
        return;
    m_selectedBadge = id;
    derive();
}

// Expects m_progress to be up to date already. The row models keep their addresses and only their
// rows are replaced, which is why QML can hold them as constant properties.
void CareerSession::derive()
{
    const Rider rider = active();
    m_header = HeaderValue(career::header(m_progress, rider), m_progress.level);

    const ActionRow row = career::actionRow(m_hasResult, m_preview, m_usesControl);
    // Only the flag is copied; the note's text keeps the default it has in ActionRowValue.
    m_actionRow.savedNote = row.savedNote;
    m_leading->setRows(buttons(row.leading));
    m_trailing->setRows(buttons(row.trailing));

    const Overview o = career::overview(m_riders, m_active, m_history, m_progress, m_now);
    m_overview = OverviewValue(o);
    QList<QVariantMap> standings;
    for (const StandingRow &r : o.standings)
        standings.append(QVariantMap{{"riderId", r.id.toString()}, {"place", r.place}, {"gold", r.gold}, {"name", r.name},
                                     {"levelText", r.levelText}, {"xpText", r.xpText}, {"active", r.active},
                                     {"jersey", QColor::fromRgb(QRgb(r.jersey))}});
    m_standings->setRows(standings);

    const Gallery g = career::gallery(m_progress, rider, m_selectedBadge);
    m_gallery = GalleryValue(g);
    QList<QVariantMap> cells;
    for (const GalleryCell &c : g.cells)
        cells.append(QVariantMap{{"badgeId", c.badge.id}, {"badge", QVariant::fromValue(BadgeValue(c.badge))},
                                 {"selected", c.selected}, {"tooltip", c.tooltip}});
    m_cells->setRows(cells);

    const Missions m = career::missions(m_progress, rider);
    m_missions = MissionsValue(m);
    QList<QVariantMap> cards;
    for (const MissionCard &c : m.cards)
        cards.append(QVariantMap{{"missionId", c.mission.id}, {"name", c.mission.name}, {"detail", c.mission.detail},
                                 {"complete", c.complete}, {"tracked", c.tracked}, {"tint", ui::Palette::colour(c.tint)},
                                 {"symbol", c.symbol}, {"heading", c.heading}, {"personal", c.personal},
                                 {"reward", c.reward}, {"tooltip", c.tooltip}, {"progressText", c.progressText},
                                 {"fraction", c.fraction}, {"trackLabel", c.trackLabel}, {"trackSymbol", c.trackSymbol}});
    m_cards->setRows(cards);
    // Comes last, so that whoever reacts to it finds values and rows from the same derivation.
    emit changed();
}

Rider CareerSession::active() const { return activeRider(m_riders, m_active); }

void CareerSession::save(const Rider &rider)
{
    for (Rider &r : m_riders)
        if (r.id == rider.id)
            r = rider;
    // Emitted after the stored copy is replaced but before the rebuild: a directly connected slot
    // sees the new rider in riders() and still the old progress().
    emit riderSaved(rider);
    rebuild();
}

void CareerSession::togglePin(const QString &shownID)
{
    const Rider rider = active();
    const auto shown = std::find_if(m_progress.badges.cbegin(), m_progress.badges.cend(),
                                    [&](const Progression::Badge &b) { return b.id == shownID; });
    // An unknown id or an unearned badge changes nothing and announces nothing. The end check must
    // come first, as it guards the dereference after it.
    if (shown == m_progress.badges.cend() || !shown->isEarned())
        return;
    save(career::togglePin(rider, shownID));
}

// The delta is in minutes and may be negative: with a goal of 150, a step of -5 asks setGoal() for
// 145.
void CareerSession::stepGoal(int delta)
{
    const Rider rider = active();
    save(setGoal(rider, goalMinutes(rider) + delta));
}

void CareerSession::toggleTracking(const QString &missionID) { save(career::toggleTracking(active(), missionID)); }

void CareerSession::trigger(Action action)
{
    // Every handled action returns, so only None and numbers outside the enumeration reach the
    // refusal below. Both ways back end in the same close request.
    switch (action) {
    case Action::Riders: emit openPanelRequested(Sheet::Riders); return;
    case Action::History: emit openPanelRequested(Sheet::History); return;
    case Action::Setup: emit openPanelRequested(Sheet::Setup); return;
    case Action::Finish: emit finishRequested(); return;
    case Action::BackToRide:
    case Action::BackToResults: emit closeRequested(); return;
    case Action::NewRide: emit newRideRequested(); return;
    case Action::None: break;
    }
    ui::refuse(action, Q_FUNC_INFO, this);
}

} // namespace pm::career
