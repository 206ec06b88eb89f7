#pragma once

// What the in-ride career cards (rider card, tracked-mission card) and the reward panel after a
// saved ride show, as plain values computed from the ride, the progression and the rewards.

#include "career/CareerScreens.h"
#include "career/CareerTexts.h"
#include "career/Progression.h"
#include "career/RideRewards.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace pm {

struct Ride;
struct RideSummary;

namespace career {

// The running ride's XP estimate: 0 unless the ride comes from Bluetooth; otherwise the XP of
// the whole seconds, distance and climb so far plus 5 for every reported car (not capped).
std::int64_t liveXP(bool bluetooth, double elapsed, double distance, double ascent, std::int64_t reports);
std::int64_t liveXP(const Ride &ride);

// The rider card.
struct RiderCard {
    std::int64_t level = 1;
    QString name;
    QString badgeIcon;      // the featured badge's symbol; empty without one
    QString xpText;         // "Career" on a demo ride, else "+12 XP"
    double fraction = 0;    // (levelXP + estimate) / nextXP, clamped to 0…1
    QString controlLine;    // "ERG control  ·  250 W FTP"
};
RiderCard riderCard(const Progression &progress, const QString &riderName, std::int64_t ftp, bool demo,
                    std::int64_t estimate, const std::optional<Progression::Badge> &featured,
                    const QString &controlLabel);

// The tracked-mission card.
struct MissionHUDCard {
    QString symbol;       // "checkmark.circle.fill" once complete, else the goal's icon
    QString name;
    QString progressText;
    double fraction = 0;
    QString tooltip;      // the detail and the finish note
};
MissionHUDCard missionCard(const Progression::Badge &goal);

// The badge toast of a running ride: a lifetime badge is a badge, a weekly or monthly one a
// mission (badgeReached, missionReached).
QString milestoneCaption(const Progression::Badge &badge);

// One line of the reward list.
struct RewardRow {
    enum class Kind { icon, badge };
    Kind kind = Kind::icon;
    QString symbol;  // icon rows
    ui::Tone tint = ui::Tone::mint;
    QString caption; // upper case
    QString title;
    Progression::Badge badge; // badge rows
};

// The reward panel.
struct RewardPanelView {
    std::int64_t level = 1;
    QString heading;  // "LEVEL UP!" / "RIDE REWARDS"
    QString totalText; // "+120 XP"
    double fraction = 0; // levelXP / nextXP when shown
    QString levelTitle;
    QString toNextText; // "80 XP to Lv 3"
    QString rideText, badgeText, missionText; // "+40"
    QList<RewardRow> rows;
    // Only when the ride brought no badge, mission, unlock or record: the closest lifetime badge,
    // or, with every badge earned, the "All badges collected!" label.
    bool showNext = false;
    std::optional<Progression::Badge> nextBadge;
    bool garageAccent = false;

    bool showsNextBadge() const { return showNext && nextBadge; }
    bool showsAllCollected() const { return showNext && !nextBadge; }
};

// The traffic line of a saved ride: "7 reports  ·  +25 XP"; absent when the ride earned no bonus
// or did not come from Bluetooth.
std::optional<QString> trafficLine(const RideSummary &result);
// The unearned lifetime badge closest to being earned (earliest on equal ratios), or absent.
std::optional<Progression::Badge> nextBadge(const QList<Progression::Badge> &badges);
RewardPanelView rewardPanel(const Progression &progress, const RideRewards &rewards,
                            const std::optional<RideSummary> &result);

} // namespace career
} // namespace pm
