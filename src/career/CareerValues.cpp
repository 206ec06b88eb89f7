/*
 * Copies the plain results of the career functions into the value types QML reads, narrowing
 * 64-bit levels and XP to int and turning colours into QColor on the way. Members that an
 * initialiser list leaves out, such as the hint and rule texts, keep the defaults given in the
 * header.
 */
#include "career/CareerValues.h"

#include "ui/Palette.h"

namespace pm::career {

// A default QColor is invalid, so a medal without a badge starts with the muted colour instead.
BadgeValue::BadgeValue() : family(ui::Palette::muted()) {}

BadgeValue::BadgeValue(const Progression::Badge &badge)
{
    // Worked out once, so that the earned state, colour, arc and spoken name all come from the
    // same look.
    const MedalLook look = medalLook(badge);
    id = badge.id;
    name = badge.name;
    icon = badge.icon;
    detail = badge.detail;
    xp = int(badge.xp);
    earned = look.earned;
    family = ui::Palette::colour(look.family);
    arc = look.arc;
    progressText = badge.progressText();
    accessibleName = look.accessibleName;
}

// The level is passed separately; CareerSession::derive() takes it from the progression.
HeaderValue::HeaderValue(const Header &h, std::int64_t level)
    : level(int(level)), name(h.name), levelLine(h.levelLine), xpText(h.xpText), toNextText(h.toNextText),
      fraction(h.fraction), hasFeatured(h.hasFeatured), featuredIcon(h.featuredIcon), featuredName(h.featuredName)
{
}

// QColor::fromRgb() ignores the alpha bits, so a jersey of 0x1E90FF becomes opaque red 30, green
// 144, blue 255.
OverviewValue::OverviewValue(const Overview &o)
    : minutesText(o.minutesText), goalText(o.goalText), goalDone(o.goalDone), goalFraction(o.goalFraction),
      streakText(o.streakText), distanceText(o.distanceText), ascentText(o.ascentText),
      addRiderHint(o.addRiderHint), badge(o.badge), badgeHeading(o.badgeHeading), badgeCount(o.badgeCount),
      badgeLine(o.badgeLine), jersey(QColor::fromRgb(QRgb(o.jersey))), frame(QColor::fromRgb(QRgb(o.frame))),
      jerseyText(o.jerseyText), frameTitle(o.frameTitle), fullCollection(o.fullCollection), unlockText(o.unlockText)
{
}

GalleryValue::GalleryValue(const Gallery &g)
    : countText(g.countText), xpText(g.xpText), shown(g.shown), earned(g.earned), pinned(g.pinned),
      heading(g.heading), rewardText(g.rewardText), progressText(g.progressText), fraction(g.fraction),
      pinLabel(g.pinLabel), pinSymbol(g.pinSymbol), pinAccent(g.pinAccent)
{
}

MissionsValue::MissionsValue(const Missions &m)
    : goalText(m.goalText), canDecrease(m.canDecrease), canIncrease(m.canIncrease), xpText(m.xpText)
{
}

RiderCardValue::RiderCardValue(const RiderCard &c)
    : level(int(c.level)), name(c.name), badgeIcon(c.badgeIcon), xpText(c.xpText), fraction(c.fraction),
      controlLine(c.controlLine)
{
}

MissionCardValue::MissionCardValue(const MissionHUDCard &c)
    : symbol(c.symbol), name(c.name), progressText(c.progressText), fraction(c.fraction), tooltip(c.tooltip)
{
}

MilestoneToastValue::MilestoneToastValue(const Progression::Badge &b)
    : caption(milestoneCaption(b)), name(b.name), badge(b)
{
}

// The next badge is dereferenced only when there is one; otherwise the panel holds an empty, muted
// badge.
RewardPanelValue::RewardPanelValue(const RewardPanelView &v)
    : level(int(v.level)), heading(v.heading), totalText(v.totalText), fraction(v.fraction), levelTitle(v.levelTitle),
      toNextText(v.toNextText), rideText(v.rideText), badgeText(v.badgeText), missionText(v.missionText),
      showsNextBadge(v.showsNextBadge()), showsAllCollected(v.showsAllCollected()),
      nextBadge(v.nextBadge ? BadgeValue(*v.nextBadge) : BadgeValue()), garageAccent(v.garageAccent)
{
}

} // namespace pm::career
