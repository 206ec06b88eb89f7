/*
 * Computes what the career panel and its pages show, building each result anew from a rider, the
 * progression and, for the standings, the ride history. Goals, pins and tracking come from the
 * Rider, while XP, badges and mission progress come from the Progression, so the two passed in
 * should belong together. togglePin(), setGoal() and toggleTracking() work on a copy of the rider
 * and return it, so a change takes effect only once the caller stores the result and builds the
 * page again. Bars and medal arcs share clampFraction(), directly or through progressFraction().
 */
#include "career/CareerScreens.h"

#include "career/CareerTexts.h"
#include "career/LocalStanding.h"
#include "kit/ClubBike.h"
#include "kit/RiderKit.h"
#include "library/LibraryTexts.h"
#include "library/Sheet.h"
#include "ride/FixedText.h"
#include "ride/Numeric.h"
#include "ride/RideSummary.h"
#include "screens/SetupTexts.h"

#include <algorithm>
#include <cmath>

namespace pm::career {

namespace {
QString whole(std::int64_t v) { return QString::number(qint64(v)); }

// A rider holds one pinned badge and one tracked mission: choosing the held one clears it,
// choosing another replaces it.
void toggle(std::optional<QString> &held, const QString &id)
{
    if (held && *held == id)
        held.reset();
    else
        held = id;
}
} // namespace

ui::Tone medalFamily(QStringView id)
{
    // Each pass returns, so only the first non-empty piece is looked at: "km.100" gives mint, and
    // "workout.10" falls through to lilac. The return after the loop serves an id that is empty or
    // made only of dots.
    for (QStringView piece : id.split(u'.', Qt::SkipEmptyParts)) {
        if (piece == u"km")
            return ui::Tone::mint;
        if (piece == u"hours")
            return ui::Tone::gold;
        if (piece == u"climb")
            return ui::Tone::zone2; // the cyan of power zone 2
        if (piece == u"weeks")
            return ui::Tone::rose;
        if (piece == u"rides")
            return ui::Tone::accent;
        return ui::Tone::lilac;
    }
    return ui::Tone::lilac;
}

double clampFraction(double fraction)
{
    // Needed because std::clamp hands a NaN back unchanged. Infinite values need no such check and
    // end at 0 or 1.
    if (std::isnan(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

double progressFraction(double value, double target)
{
    // The negated test also catches a NaN target, which a plain "target <= 0" would let through to
    // the division.
    if (!(target > 0))
        return 0;
    return clampFraction(value / target);
}

// An earned medal takes its family colour and has no arc. One at 12.5 of 100 is grey, has an arc
// of 0.125, and carries its progress text in the accessible name.
MedalLook medalLook(const Progression::Badge &badge)
{
    MedalLook look;
    look.earned = badge.isEarned();
    look.family = medalFamily(badge.id);
    look.greyTint = !look.earned;
    look.arc = look.earned ? 0 : progressFraction(badge.value, double(badge.target));
    look.accessibleName = badge.name + nameSeparator + (look.earned ? earnedName : badge.progressText());
    return look;
}

ShieldGeometry rankShield(double size)
{
    // The values are matched to the ShieldGeometry fields by position, so both must keep the same
    // order. A size of 100 gives width 93, inset 5.5, star 16, number 41, lift 2.5, spacing -5.5
    // and number box 68.
    return {0.93 * size, 0.055 * size, 0.16 * size, 0.41 * size, 0.025 * size, -0.055 * size, 0.68 * size};
}

QString shieldLabel(std::int64_t level) { return levelPrefix + whole(level); }

Rider activeRider(const QList<Rider> &riders, const QUuid &active)
{
    for (const Rider &r : riders)
        if (r.id == active)
            return r;
    // The empty check protects first(), which must not be called on an empty list.
    return riders.isEmpty() ? Rider::makeDefault() : riders.first();
}

Header header(const Progression &p, const Rider &rider)
{
    Header h;
    h.name = rider.name;
    h.levelLine = levelCaps + whole(p.level) + titleSeparator + p.title.toUpper();
    h.xpText = whole(p.xp) + xpSuffix;
    // The XP still missing in this level: with nextXP 400 and levelXP 290 at level 7, it reads 110
    // XP to level 8.
    h.toNextText = whole(p.nextXP - p.levelXP) + xpToLevel + whole(p.level + 1);
    h.fraction = clampFraction(double(p.levelXP) / double(p.nextXP));
    if (const auto featured = p.featuredBadge(rider)) {
        h.hasFeatured = true;
        h.featuredIcon = featured->icon;
        h.featuredName = featured->name;
    }
    return h;
}

// A finished result comes before preview, and preview before a running ride, so preview is ignored
// while a result is present. The results row has neither the history button nor the saved note.
ActionRow actionRow(bool hasResult, bool preview, bool usesControl)
{
    const ActionButton history{Action::History, sheetTitle(Sheet::History), QStringLiteral("clock.arrow.circlepath"), false};
    ActionRow row;
    if (hasResult) {
        row.state = ActionState::results;
        row.leading = {{Action::BackToResults, backToResultsLabel, QStringLiteral("chevron.left"), false}};
        row.trailing = {{Action::NewRide, library::texts::newRide, QString(), true}};
    } else if (preview) {
        row.state = ActionState::idle;
        row.leading = {{Action::Riders, sheetTitle(Sheet::Riders), QStringLiteral("person.2.fill"), false}, history};
        row.savedNote = true;
        row.trailing = {{Action::Setup, sheetTitle(Sheet::Setup), QString(), true}};
    } else {
        row.state = ActionState::riding;
        // Only a ride that uses control gets the accented button with the release wording; both
        // variants trigger the same Finish action.
        const ActionButton finish = usesControl
            ? ActionButton{Action::Finish, screens::setuptext::endAndRelease, QString(), true}
            : ActionButton{Action::Finish, screens::setuptext::finishRide, QString(), false};
        row.leading = {finish, history};
        row.savedNote = true;
        row.trailing = {{Action::BackToRide, screens::setuptext::backToRide, QString(), true}};
    }
    return row;
}

Overview overview(const QList<Rider> &riders, const QUuid &active, const QList<RideSummary> &history,
                  const Progression &p, double now, const QTimeZone &timeZone, const QLocale &locale)
{
    // May be the fallback rider when active matches nobody. The standings below therefore compare
    // with rider.id and not with active, so the rider shown here is also the one marked.
    const Rider rider = activeRider(riders, active);
    Overview o;
    // Integer division counts full minutes only, so 3,599 s show as 59.
    o.minutesText = whole(p.weeklySeconds / 60);
    o.goalText = goalPrefix + whole(goalMinutes(rider)) + minutesSuffix;
    // The first challenge is taken to be the weekly time goal. Without challenges, the goal stays
    // not done with an empty bar.
    if (!p.challenges.isEmpty()) {
        const Progression::Badge &week = p.challenges.first();
        o.goalDone = week.isEarned();
        o.goalFraction = progressFraction(week.value, double(week.target));
    }
    o.streakText = p.streak > 0 ? weekStreak.arg(qint64(p.streak)) : startStreak;
    o.distanceText = fixedText(p.weeklyDistance / 1000.0, 1) + kilometresSuffix;
    // Whole metres, down; a climb beyond 64 bits, infinite included, stops at the limit.
    const double ascent = p.weeklyAscent;
    // The second argument is the limit that matches the sign of the climb; a NaN fails both
    // comparisons and gets 0.
    o.ascentText = ascentMetres.arg(
        qint64(numeric::floored(ascent, ascent > 0 ? numeric::int64Max : ascent < 0 ? numeric::int64Min : 0)));

    // Place and gold follow from the position in this list, so its order is the ranking.
    const QList<LocalStanding> rows = LocalStanding::standings(riders, history, now, timeZone, locale);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const LocalStanding &s = rows[i];
        StandingRow row;
        row.id = s.rider.id;
        row.place = whole(i + 1);
        row.gold = i == 0;
        row.name = s.rider.name;
        row.levelText = levelShort + whole(s.level);
        row.xpText = whole(s.xp) + xpSuffix;
        row.active = s.rider.id == rider.id;
        // A rider without a stored kit is drawn with the default one.
        row.jersey = s.rider.kit.value_or(RiderKit()).jerseyColorRGB();
        o.standings.append(row);
    }
    o.addRiderHint = riders.size() == 1;

    const QList<Progression::Badge> earned = p.earnedBadges();
    if (const auto featured = p.featuredBadge(rider))
        o.badge = *featured;
    else if (!p.badges.isEmpty())
        o.badge = p.badges.first();
    // With no badges at all, o.badge is still default-constructed. The id check keeps that
    // placeholder from showing as earned, whatever isEarned() says about it.
    o.badgeEarned = o.badge.isEarned() && !o.badge.id.isEmpty();
    o.badgeHeading = o.badgeEarned ? featuredBadgeHeading : firstBadgeHeading;
    o.badgeCount = whole(earned.size()) + countSeparator + whole(p.badges.size());
    o.badgeLine = o.badgeEarned ? whole(p.badgeXP) + xpFromBadges : o.badge.detail;

    const RiderKit kit = rider.kit.value_or(RiderKit());
    o.jersey = kit.jerseyColorRGB();
    o.frame = kit.frameColorRGB();
    QString finish = kitOptionKey(kit.jersey);
    // Writes to the first character, so the option key must not be empty.
    finish[0] = finish[0].toUpper();
    o.jerseyText = finish + jerseySuffix;
    o.frameTitle = kit.clubBikeOrDefault().title();
    const std::int64_t next = p.level + 1;
    // The range check also keeps the cast to int lossless. At level 20 the next level is 21, so
    // the list stays empty and the full collection text is shown; first() is reached only when
    // there is an unlock.
    const QStringList unlocks = next > 20 || next < 1 ? QStringList() : RiderKit::unlocks(int(next));
    o.fullCollection = unlocks.isEmpty();
    o.unlockText = o.fullCollection ? fullCollection
                                    : levelPrefix + whole(next) + dotSeparator + unlocks.first();
    return o;
}

// Shows the selected badge if its id is found, else the featured one, else the first. Heading,
// reward, progress and pin state all describe that one badge.
Gallery gallery(const Progression &p, const Rider &rider, const QString &selectedID)
{
    Gallery g;
    g.countText = whole(p.earnedBadges().size()) + countSeparator + whole(p.badges.size());
    g.xpText = whole(p.badgeXP) + xpSuffix;

    // Qt treats a null QString as equal to an empty one, so without the isNull() check "nothing
    // selected" would match a badge with an empty id.
    const auto selected = std::find_if(p.badges.cbegin(), p.badges.cend(),
                                       [&](const Progression::Badge &b) { return !selectedID.isNull() && b.id == selectedID; });
    if (selected != p.badges.cend())
        g.shown = *selected;
    else if (const auto featured = p.featuredBadge(rider))
        g.shown = *featured;
    else if (!p.badges.isEmpty())
        g.shown = p.badges.first();

    for (qsizetype i = 0; i < std::min<qsizetype>(p.badges.size(), 24); ++i) {
        const Progression::Badge &b = p.badges[i];
        // The highlight follows the badge actually shown, so a cell is marked even when the choice
        // came from a fallback.
        g.cells.append({b, b.id == g.shown.id,
                        b.name + dotSeparator + b.detail + progressGap + b.progressText()});
    }
    g.earned = g.shown.isEarned();
    g.pinned = rider.featuredBadgeID && *rider.featuredBadgeID == g.shown.id;
    g.heading = g.earned ? earnedHeading : inProgressHeading;
    g.rewardText = xpPrefix + whole(g.shown.xp) + xpSuffix;
    g.progressText = g.shown.progressText();
    g.fraction = progressFraction(g.shown.value, double(g.shown.target));
    // The pin texts stay empty for an unearned badge, which leaves the view with the lock label.
    if (g.earned) {
        g.pinLabel = g.pinned ? unpinBadge : pinToProfile;
        g.pinSymbol = g.pinned ? QStringLiteral("pin.slash") : QStringLiteral("pin.fill");
        g.pinAccent = !g.pinned;
    }
    return g;
}

// Doesn't check that the badge is earned; gallery() only fills in the pin button for earned ones.
Rider togglePin(Rider rider, const QString &shownID)
{
    toggle(rider.featuredBadgeID, shownID);
    return rider;
}

// Returns the stored goal unclamped, because the limits are applied in setGoal() when a new value
// is written.
std::int64_t goalMinutes(const Rider &rider) { return rider.weeklyMinutes.value_or(90); }

// Turns 3 into 5 and 20000 into 10080.
std::int64_t clampGoal(std::int64_t minutes) { return std::max<std::int64_t>(std::min<std::int64_t>(minutes, 10080), 5); }

Missions missions(const Progression &p, const Rider &rider)
{
    Missions m;
    m.goal = goalMinutes(rider);
    m.goalText = whole(m.goal) + minutesSuffix;
    // These limits mirror clampGoal(): from 6 one step down still reaches 5, and from 10079 one
    // step up reaches 10080. Change them together.
    m.canDecrease = m.goal >= 6;
    m.canIncrease = m.goal <= 10079;
    for (qsizetype i = 0; i < std::min<qsizetype>(p.challenges.size(), 6); ++i) {
        const Progression::Badge &b = p.challenges[i];
        MissionCard c;
        c.mission = b;
        c.complete = b.isEarned();
        c.tracked = rider.trackedChallengeID && *rider.trackedChallengeID == b.id;
        // Completion outranks the period, so a finished mission is mint whether it is weekly or
        // monthly.
        c.tint = c.complete ? ui::Tone::mint : b.period == u"Weekly" ? ui::Tone::zone2 : ui::Tone::lilac;
        c.symbol = c.complete ? QStringLiteral("checkmark.seal.fill") : b.icon;
        c.heading = c.complete ? completeHeading : b.period.toUpper();
        // True for the weekly time goal, which weeklyMissions() creates with 0 XP.
        c.personal = b.xp <= 0;
        c.reward = c.personal ? personalReward : xpPrefix + whole(b.xp) + xpSuffix;
        c.tooltip = c.tracked ? removeFromHud : showOnHud;
        c.progressText = b.progressText();
        c.fraction = progressFraction(b.value, double(b.target));
        c.trackLabel = c.tracked ? trackingLabel : trackLabel;
        c.trackSymbol = c.tracked ? QStringLiteral("pin.fill") : QStringLiteral("pin");
        m.cards.append(c);
    }
    // Taken from the progression and not summed from the cards, so the limit on cards doesn't
    // affect it.
    m.xpText = whole(p.challengeXP) + xpEarned;
    return m;
}

Rider setGoal(Rider rider, std::int64_t minutes)
{
    // Clamping before storing means callers may pass the current goal plus or minus a step without
    // checking the range.
    rider.weeklyMinutes = clampGoal(minutes);
    return rider;
}

Rider toggleTracking(Rider rider, const QString &missionID)
{
    toggle(rider.trackedChallengeID, missionID);
    return rider;
}

} // namespace pm::career
