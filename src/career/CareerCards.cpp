/*
 * Turns a ride, the rider's progression and the ride's rewards into plain values for display,
 * without changing its inputs or keeping state between calls. While a ride runs, liveXP() gives an
 * estimate of the kind riderCard() adds to the XP already held in the level, and missionCard()
 * shows one goal. After a ride, rewardPanel() collects the reward rows, asks trafficLine() for the
 * traffic bonus, and turns to nextBadge() only when there is no other reward to show. Bar
 * fractions all pass through clampFraction().
 */
#include "career/CareerCards.h"

#include "ride/Mode.h"
#include "ride/Ride.h"
#include "ride/RideSummary.h"
#include "ride/Saturating.h"
#include "screens/SetupTexts.h"

#include <algorithm>
#include <cmath>

namespace pm::career {

// The report bonus has no cap here, unlike in trafficLine(). Seven reports in 600 s add 35 XP to
// this estimate, while the saved ride's traffic line shows 25.
std::int64_t liveXP(bool bluetooth, double elapsed, double distance, double ascent, std::int64_t reports)
{
    if (!bluetooth)
        return 0;
    // Only whole seconds count, so 59.9 becomes 59, and an infinite or NaN time counts as 0.
    const double whole = std::isfinite(elapsed) ? std::trunc(elapsed) : 0.0;
    // The clamp must come before the cast, because converting a double outside the 64-bit range is
    // undefined behaviour.
    const auto seconds = static_cast<std::int64_t>(std::clamp(whole, -9.0e15, 9.0e15));
    const std::int64_t base = Progression::xpForRide(seconds, distance, ascent);
    // A negative report count is raised to 0 first, so it can't take XP away.
    return saturating::add(base, saturating::mul(std::int64_t(5), std::max<std::int64_t>(reports, 0)));
}

std::int64_t liveXP(const Ride &ride)
{
    return liveXP(ride.source == RideInput::bluetooth, ride.elapsed, ride.distance, ride.ascent,
                  std::int64_t(ride.traffic.reports));
}

// The level stays at progress.level even when the estimate would pass the next one. With levelXP
// 90, an estimate of 20 and nextXP 100, the bar just stops at full.
RiderCard riderCard(const Progression &progress, const QString &riderName, std::int64_t ftp, bool demo,
                    std::int64_t estimate, const std::optional<Progression::Badge> &featured,
                    const QString &controlLabel)
{
    RiderCard card;
    card.level = progress.level;
    card.name = riderName;
    card.badgeIcon = featured ? featured->icon : QString();
    // A demo ride replaces only this text; the estimate still counts in the bar below.
    card.xpText = demo ? careerButton : xpPrefix + QString::number(estimate) + xpSuffix;
    // Without the zero check, a positive amount divided by 0 would be infinite and draw a full bar
    // instead of an empty one.
    card.fraction = clampFraction(progress.nextXP == 0 ? 0.0
                                                       : double(saturating::add(progress.levelXP, estimate)) / double(progress.nextXP));
    card.controlLine = controlLabel + dotSeparator + QString::number(ftp) + screens::setuptext::ftpSuffix;
    return card;
}

MissionHUDCard missionCard(const Progression::Badge &goal)
{
    MissionHUDCard card;
    card.symbol = goal.value >= double(goal.target) ? QStringLiteral("checkmark.circle.fill") : goal.icon;
    card.name = goal.name;
    card.progressText = goal.progressText();
    card.fraction = clampFraction(goal.target == 0 ? 0.0 : goal.value / double(goal.target));
    card.tooltip = goal.detail + missionCardNote;
    return card;
}

// Relies on the exact period text that lifetimeBadges() sets; a badge with another period counts
// as a mission.
QString milestoneCaption(const Progression::Badge &badge)
{
    return badge.period == QLatin1String("Lifetime") ? badgeReached : missionReached;
}

std::optional<QString> trafficLine(const RideSummary &result)
{
    if (rideInputFromRawValue(result.input) != RideInput::bluetooth)
        return std::nullopt;
    const std::int64_t reports = result.trafficReports.value_or(0);
    // One report is paid per full 120 s, rounded down: 600 s allow 5, and 119 s allow none, so
    // such a short ride gets no line.
    const std::int64_t allowed = std::max<std::int64_t>(result.duration, 0) / 120;
    const std::int64_t n = std::min(std::max<std::int64_t>(reports, 0), allowed);
    if (n <= 0)
        return std::nullopt;
    // Shows the count as reported but the XP after the cap, so 7 reports in 600 s read as 7
    // reports and +25 XP.
    return QString::number(reports) + (reports == 1 ? reportSuffix : reportsSuffix) + dotSeparator + xpPrefix
         + QString::number(5 * n) + xpSuffix;
}

std::optional<Progression::Badge> nextBadge(const QList<Progression::Badge> &badges)
{
    std::optional<Progression::Badge> pick;
    double best = -1;
    for (const Progression::Badge &b : badges) {
        // Written as a negated "less than" so that a NaN value is skipped together with the earned
        // badges.
        if (!(b.value < double(b.target)))
            continue;
        const double ratio = b.value / double(b.target);
        // The first candidate is taken whatever its ratio. After that only a strictly larger one
        // replaces it, so of 5 / 10 and 50 / 100 the earlier stays.
        if (!pick || ratio > best) {
            pick = b;
            best = ratio;
        }
    }
    return pick;
}

namespace {

RewardRow iconRow(const QString &symbol, ui::Tone tint, const QString &caption, const QString &title)
{
    RewardRow row;
    row.symbol = symbol;
    row.tint = tint;
    row.caption = caption.toUpper();
    row.title = title;
    return row;
}

// Serves badges and missions alike and tells them apart by period. The row carries the whole
// badge, so symbol stays empty.
RewardRow badgeRow(const Progression::Badge &badge)
{
    RewardRow row;
    row.kind = RewardRow::Kind::badge;
    row.tint = ui::Tone::gold;
    row.caption = badge.period == QLatin1String("Lifetime") ? newBadgeCaption : missionCompleteCaption;
    row.title = badge.name;
    row.badge = badge;
    return row;
}

QString plus(std::int64_t v) { return xpPrefix + QString::number(v); }

} // namespace

// Expects the progression as it stands after the ride, since the heading compares its level with
// rewards.oldLevel. Rows are added in display order: traffic, unlocks, badges, missions, records.
RewardPanelView rewardPanel(const Progression &progress, const RideRewards &rewards,
                            const std::optional<RideSummary> &result)
{
    RewardPanelView v;
    v.level = progress.level;
    v.heading = rewards.oldLevel < progress.level ? levelUpHeading : rideRewardsHeading;
    const std::int64_t total = saturating::add(saturating::add(rewards.rideXP, rewards.badgeXP), rewards.missionXP);
    v.totalText = plus(total) + xpSuffix;
    v.fraction = clampFraction(progress.nextXP == 0 ? 0.0 : double(progress.levelXP) / double(progress.nextXP));
    v.levelTitle = progress.title;
    v.toNextText = QString::number(progress.nextXP - progress.levelXP) + xpToLv
                 + QString::number(progress.level + 1);
    v.rideText = plus(rewards.rideXP);
    v.badgeText = plus(rewards.badgeXP);
    v.missionText = plus(rewards.missionXP);

    if (result) {
        if (const auto line = trafficLine(*result))
            v.rows << iconRow(QStringLiteral("car.fill"), ui::Tone::mint, trafficCaption, *line);
    }
    for (const QString &unlock : rewards.unlocks)
        v.rows << iconRow(QStringLiteral("tshirt.fill"), ui::Tone::mint, newInGarageCaption, unlock);
    for (const Progression::Badge &b : rewards.badges)
        v.rows << badgeRow(b);
    for (const Progression::Badge &m : rewards.missions)
        v.rows << badgeRow(m);
    for (const QString &record : rewards.records)
        v.rows << iconRow(QStringLiteral("trophy.fill"), ui::Tone::gold, personalBestCaption, record);
    // The traffic row doesn't count here, so a ride that brought only a traffic bonus still points
    // to the next badge.
    v.showNext = rewards.badges.isEmpty() && rewards.missions.isEmpty() && rewards.unlocks.isEmpty()
              && rewards.records.isEmpty();
    // If nextBadge() finds none, the empty optional is what makes showsAllCollected() true.
    if (v.showNext)
        v.nextBadge = nextBadge(progress.badges);
    v.garageAccent = !rewards.unlocks.isEmpty();
    return v;
}

} // namespace pm::career
