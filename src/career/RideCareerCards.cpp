/*
 * Turns career data pushed in by the host into values that QML reads. Apart from setReduceMotion,
 * each setter stores its input and calls derive, which rebuilds every card and the reward rows
 * from the stored members, so the setters may be called in any order. An absent optional resets
 * its card to a default value.
 */
#include "career/RideCareerCards.h"

#include "ride/RideSummary.h"
#include "ui/Palette.h"
#include "ui/QmlArguments.h"

#include <QSettings>

namespace pm::career {

RideCareerCards::RideCareerCards(QSettings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_reduceMotion(settings && settings->value(QStringLiteral("reduceMotion"), false).toBool())
{
    // Gives the cards values from the default state, before the host has set anything.
    derive();
}

void RideCareerCards::setProgress(const Progression &progress, const std::optional<Progression::Badge> &featured)
{
    m_progress = progress;
    m_featured = featured;
    derive();
}

void RideCareerCards::setRide(const RideState &ride)
{
    m_ride = ride;
    derive();
}

void RideCareerCards::setMission(const std::optional<Progression::Badge> &goal)
{
    m_goal = goal;
    derive();
}

void RideCareerCards::setMilestone(const std::optional<Progression::Badge> &badge)
{
    m_milestone = badge;
    derive();
}

void RideCareerCards::setRewards(const std::optional<RideRewards> &rewards, const std::optional<RideSummary> &result)
{
    // Both are stored before derive runs, so the panel never pairs new rewards with an old result.
    m_rewards = rewards;
    m_result = result;
    derive();
}

void RideCareerCards::setReduceMotion(bool on)
{
    // Stops an unchanged value from being written and announced again. No card depends on this
    // setting, so derive isn't needed.
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    if (m_settings)
        m_settings->setValue(QStringLiteral("reduceMotion"), on);
    emit reduceMotionChanged();
}

void RideCareerCards::derive()
{
    m_riderCard = RiderCardValue(career::riderCard(m_progress, m_ride.riderName, m_ride.ftp, m_ride.demo,
                                                   m_ride.estimate, m_featured, m_ride.controlLabel));
    m_missionCard = m_goal ? MissionCardValue(career::missionCard(*m_goal)) : MissionCardValue();
    m_toast = m_milestone ? MilestoneToastValue(*m_milestone) : MilestoneToastValue();
    QList<QVariantMap> rows;
    if (m_rewards) {
        const RewardPanelView v = career::rewardPanel(m_progress, *m_rewards, m_result);
        m_panel = RewardPanelValue(v);
        for (const RewardRow &r : v.rows) {
            const bool badgeRow = r.kind == RewardRow::Kind::badge;
            // Lines of other kinds carry an empty BadgeValue, so the badge role has the same type
            // in every row.
            rows << QVariantMap{{"badgeRow", badgeRow}, {"symbol", r.symbol}, {"tint", ui::Palette::colour(r.tint)},
                                {"caption", r.caption}, {"title", r.title},
                                {"badge", QVariant::fromValue(badgeRow ? BadgeValue(r.badge) : BadgeValue())}};
        }
    } else {
        m_panel = RewardPanelValue();
    }
    // The rows are replaced before changed is emitted, so a handler of that signal finds them in
    // step with the panel.
    m_rewardRows.setRows(rows);
    emit changed();
}

void RideCareerCards::openCareer(CareerTab tab)
{
    if (ui::refused(tab, Q_FUNC_INFO, this))
        return;
    emit openCareerRequested(tab);
}

} // namespace pm::career
