#include "career/CareerSession.h"

#include "career/CareerTab.h"
#include "ui/Palette.h"

#include "ride/HistoryCalendar.h"

namespace pm::career {

namespace {
QString rgbName(std::uint32_t rgb) { return QColor::fromRgb(QRgb(rgb)).name(); }

QString actionName(Action a)
{
    switch (a) {
    case Action::riders: return QStringLiteral("riders");
    case Action::history: return QStringLiteral("history");
    case Action::setup: return QStringLiteral("setup");
    case Action::finish: return QStringLiteral("finish");
    case Action::backToRide: return QStringLiteral("backToRide");
    case Action::backToResults: return QStringLiteral("backToResults");
    case Action::newRide: return QStringLiteral("newRide");
    }
    return {};
}

QVariantList buttons(const QList<ActionButton> &list)
{
    QVariantList out;
    for (const ActionButton &b : list)
        out.append(QVariantMap{{"action", actionName(b.action)}, {"label", b.label}, {"symbol", b.symbol}, {"accent", b.accent}});
    return out;
}
} // namespace

CareerSession::CareerSession(QObject *parent) : QObject(parent), m_stats(new pm::screens::TrainingStats(this)) {}

void CareerSession::setData(const QList<Rider> &riders, const QUuid &active, const QList<RideSummary> &history, double now)
{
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

void CareerSession::feedStats() { m_stats->setData(m_history, active().id, m_now, m_world); }

void CareerSession::setFlags(bool hasResult, bool preview, bool usesControl)
{
    m_hasResult = hasResult;
    m_preview = preview;
    m_usesControl = usesControl;
    ++m_revision;
    emit changed();
}

void CareerSession::rebuild()
{
    const Rider rider = active();
    QList<RideSummary> own;
    for (const RideSummary &r : m_history)
        if (r.riderID == rider.id)
            own.append(r);
    m_progress = Progression::build(rider, own, m_now, historycalendar::systemZone());
    ++m_revision;
    emit changed();
}

void CareerSession::setCareerTab(CareerTab tab)
{
    if (tab == m_tab)
        return;
    m_tab = tab;
    emit careerTabChanged();
}

void CareerSession::setCareerTabValue(int value)
{
    const QList<CareerTab> tabs = allCareerTabs();
    if (value >= 0 && value < tabs.size())
        setCareerTab(tabs[value]);
}

QColor CareerSession::cyan() { return QColor(100, 210, 255); }

QColor CareerSession::color(Tint tint)
{
    switch (tint) {
    case Tint::mint: return ui::Palette::mint();
    case Tint::gold: return ui::Palette::gold();
    case Tint::cyan: return cyan();
    case Tint::rose: return ui::Palette::rose();
    case Tint::accent: return ui::Palette::accent();
    case Tint::lilac: return ui::Palette::lilac();
    case Tint::muted: return ui::Palette::muted();
    }
    return ui::Palette::lilac();
}

QStringList CareerSession::tabs()
{
    QStringList out;
    for (CareerTab t : allCareerTabs())
        out << rawValue(t);
    return out;
}

QString CareerSession::tabSymbol(const QString &tab) const
{
    static const QHash<QString, QString> symbols{{"Overview", "person.crop.circle.fill"}, {"Badges", "medal.fill"},
                                                 {"Missions", "scope"}, {"Stats", "chart.bar.fill"},
                                                 {"Garage", "tshirt.fill"}};
    return symbols.value(tab);
}

Rider CareerSession::active() const { return activeRider(m_riders, m_active); }

QVariantMap CareerSession::badgeMap(const Progression::Badge &b)
{
    const MedalLook look = medalLook(b);
    return {{"id", b.id}, {"name", b.name}, {"icon", b.icon}, {"detail", b.detail}, {"xp", qint64(b.xp)},
            {"earned", look.earned}, {"family", color(look.family)}, {"arc", look.arc},
            {"progressText", b.progressText()}, {"accessibleName", look.accessibleName}};
}

QVariantMap CareerSession::badge(const QString &id) const
{
    for (const auto &b : m_progress.badges)
        if (b.id == id)
            return badgeMap(b);
    return {};
}

QVariantMap CareerSession::header() const
{
    const Header h = career::header(m_progress, active());
    return {{"level", qint64(m_progress.level)}, {"name", h.name}, {"levelLine", h.levelLine}, {"xpText", h.xpText},
            {"toNextText", h.toNextText}, {"fraction", h.fraction}, {"hasFeatured", h.hasFeatured},
            {"featuredIcon", h.featuredIcon}, {"featuredName", h.featuredName}};
}

QVariantMap CareerSession::actionRow() const
{
    const ActionRow row = career::actionRow(m_hasResult, m_preview, m_usesControl);
    return {{"leading", buttons(row.leading)}, {"trailing", buttons(row.trailing)}, {"savedNote", row.savedNote},
            {"note", savedNote}};
}

QVariantMap CareerSession::overview() const
{
    const Overview o = career::overview(m_riders, m_active, m_history, m_progress, m_now);
    QVariantList rows;
    for (const StandingRow &r : o.standings)
        rows.append(QVariantMap{{"place", r.place}, {"gold", r.gold}, {"name", r.name}, {"levelText", r.levelText},
                                {"xpText", r.xpText}, {"active", r.active}, {"jersey", rgbName(r.jersey)}});
    return {{"minutesText", o.minutesText}, {"goalText", o.goalText}, {"goalDone", o.goalDone},
            {"goalFraction", o.goalFraction}, {"streakText", o.streakText}, {"distanceText", o.distanceText},
            {"ascentText", o.ascentText}, {"standings", rows}, {"addRiderHint", o.addRiderHint},
            {"hintText", addRiderHint}, {"xpRule", xpRule}, {"badge", badgeMap(o.badge)},
            {"badgeHeading", o.badgeHeading}, {"badgeCount", o.badgeCount}, {"badgeLine", o.badgeLine},
            {"jersey", rgbName(o.jersey)}, {"frame", rgbName(o.frame)}, {"jerseyText", o.jerseyText},
            {"frameTitle", o.frameTitle}, {"fullCollection", o.fullCollection}, {"unlockText", o.unlockText}};
}

QVariantMap CareerSession::gallery(const QString &selectedID) const
{
    const Gallery g = career::gallery(m_progress, active(), selectedID);
    QVariantList cells;
    for (const GalleryCell &c : g.cells) {
        QVariantMap m = badgeMap(c.badge);
        m.insert("selected", c.selected);
        m.insert("tooltip", c.tooltip);
        cells.append(m);
    }
    return {{"countText", g.countText}, {"xpText", g.xpText}, {"cells", cells}, {"shown", badgeMap(g.shown)},
            {"earned", g.earned}, {"pinned", g.pinned}, {"heading", g.heading}, {"rewardText", g.rewardText},
            {"progressText", g.progressText}, {"fraction", g.fraction}, {"pinLabel", g.pinLabel},
            {"pinSymbol", g.pinSymbol}, {"pinAccent", g.pinAccent}, {"lockLabel", lockLabel}};
}

QVariantMap CareerSession::missions() const
{
    const Missions m = career::missions(m_progress, active());
    QVariantList cards;
    for (const MissionCard &c : m.cards)
        cards.append(QVariantMap{{"id", c.mission.id}, {"name", c.mission.name}, {"detail", c.mission.detail},
                                 {"complete", c.complete}, {"tracked", c.tracked}, {"tint", color(c.tint)},
                                 {"symbol", c.symbol}, {"heading", c.heading}, {"personal", c.personal},
                                 {"reward", c.reward}, {"tooltip", c.tooltip}, {"progressText", c.progressText},
                                 {"fraction", c.fraction}, {"trackLabel", c.trackLabel}, {"trackSymbol", c.trackSymbol}});
    return {{"goalText", m.goalText}, {"canDecrease", m.canDecrease}, {"canIncrease", m.canIncrease},
            {"cards", cards}, {"xpText", m.xpText}, {"hint", missionsHint}, {"resetRule", resetRule}};
}

void CareerSession::save(const Rider &rider)
{
    for (Rider &r : m_riders)
        if (r.id == rider.id)
            r = rider;
    emit riderSaved(rider);
    rebuild();
}

void CareerSession::togglePin(const QString &shownID)
{
    const Rider rider = active();
    const auto shown = std::find_if(m_progress.badges.cbegin(), m_progress.badges.cend(),
                                    [&](const Progression::Badge &b) { return b.id == shownID; });
    if (shown == m_progress.badges.cend() || !shown->isEarned())
        return;
    save(career::togglePin(rider, shownID));
}

void CareerSession::stepGoal(int delta)
{
    const Rider rider = active();
    save(setGoal(rider, goalMinutes(rider) + delta));
}

void CareerSession::toggleTracking(const QString &missionID) { save(career::toggleTracking(active(), missionID)); }

void CareerSession::trigger(const QString &action)
{
    if (action == u"riders")
        emit openPanelRequested(Sheet::Riders);
    else if (action == u"history")
        emit openPanelRequested(Sheet::History);
    else if (action == u"setup")
        emit openPanelRequested(Sheet::Setup);
    else if (action == u"finish")
        emit finishRequested();
    else if (action == u"backToRide" || action == u"backToResults")
        emit closeRequested();
    else if (action == u"newRide")
        runNewRide({[this] { emit resetToPreviewRequested(); }, [this](bool on) { emit spinningUpRequested(on); },
                    [this](Sheet panel) { emit openPanelRequested(panel); },
                    [this](bool on) { emit wasPausedRequested(on); }});
}

} // namespace pm::career
