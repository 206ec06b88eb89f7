#include "career/RideCareerCards.h"

#include "career/CareerSession.h"
#include "ride/RideSummary.h"

#include <QSettings>
#include <QVariantList>

namespace pm::career {

RideCareerCards::RideCareerCards(QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_reduceMotion(settings && settings->value(QStringLiteral("reduceMotion"), false).toBool())
{
}

void RideCareerCards::setProgress(const Progression &progress, const std::optional<Progression::Badge> &featured)
{
    m_progress = progress;
    m_featured = featured;
    emit changed();
}

void RideCareerCards::setRide(const RideState &ride)
{
    m_ride = ride;
    emit changed();
}

void RideCareerCards::setMission(const std::optional<Progression::Badge> &goal)
{
    m_goal = goal;
    emit changed();
}

void RideCareerCards::setMilestone(const std::optional<Progression::Badge> &badge)
{
    m_milestone = badge;
    emit changed();
}

void RideCareerCards::setRewards(const std::optional<RideRewards> &rewards, const std::optional<RideSummary> &result)
{
    m_rewards = rewards;
    m_result = result;
    emit changed();
}

void RideCareerCards::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    if (m_settings)
        m_settings->setValue(QStringLiteral("reduceMotion"), on);
    emit reduceMotionChanged();
}

QVariantMap RideCareerCards::riderCard() const
{
    const RiderCard c = career::riderCard(m_progress, m_ride.riderName, m_ride.ftp, m_ride.demo, m_ride.estimate,
                                          m_featured, m_ride.controlLabel);
    return {{"level", qint64(c.level)}, {"name", c.name}, {"badgeIcon", c.badgeIcon}, {"xpText", c.xpText},
            {"fraction", c.fraction}, {"controlLine", c.controlLine}};
}

QVariantMap RideCareerCards::missionCard() const
{
    if (!m_goal)
        return {};
    const MissionHUDCard c = career::missionCard(*m_goal);
    return {{"symbol", c.symbol}, {"name", c.name}, {"progressText", c.progressText}, {"fraction", c.fraction},
            {"tooltip", c.tooltip}};
}

QVariantMap RideCareerCards::milestoneToast() const
{
    if (!m_milestone)
        return {};
    return {{"caption", milestoneCaption(*m_milestone)}, {"name", m_milestone->name},
            {"badge", CareerSession::badgeMap(*m_milestone)}};
}

QVariantMap RideCareerCards::rewardPanel() const
{
    if (!m_rewards)
        return {};
    const RewardPanelView v = career::rewardPanel(m_progress, *m_rewards, m_result);
    QVariantList rows;
    for (const RewardRow &r : v.rows) {
        rows << QVariantMap{{"badgeRow", r.kind == RewardRow::Kind::badge}, {"symbol", r.symbol},
                            {"tint", CareerSession::color(r.tint)}, {"caption", r.caption}, {"title", r.title},
                            {"badge", r.kind == RewardRow::Kind::badge ? CareerSession::badgeMap(r.badge) : QVariantMap()}};
    }
    QVariantMap out{{"level", qint64(v.level)}, {"heading", v.heading}, {"totalText", v.totalText},
                    {"fraction", v.fraction}, {"levelTitle", v.levelTitle}, {"toNextText", v.toNextText},
                    {"rideText", v.rideText}, {"badgeText", v.badgeText}, {"missionText", v.missionText},
                    {"rows", rows}, {"showsNextBadge", v.showsNextBadge()}, {"showsAllCollected", v.showsAllCollected()},
                    {"garageAccent", v.garageAccent}};
    if (v.nextBadge)
        out.insert(QStringLiteral("nextBadge"), CareerSession::badgeMap(*v.nextBadge));
    return out;
}

void RideCareerCards::openCareer(const QString &tab)
{
    emit openCareerRequested(tab);
}

} // namespace pm::career
