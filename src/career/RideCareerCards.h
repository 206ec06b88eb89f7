#pragma once

#include "base/RowListModel.h"
#include "career/CareerCards.h"
#include "career/CareerTab.h"
#include "career/CareerValues.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QSettings;

namespace pm::career {

// What the in-ride career cards and the reward panel read, for QML. The host passes in the
// progression, the running ride's figures, the tracked mission and the saved ride's rewards; each
// card's values come out as one value, derived again when any of them changes, and the reward
// lines as a row model. The panels' buttons are requests the host carries out
// (showBikes off, the career tab, the career sheet).
class RideCareerCards : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::career::RiderCardValue riderCard READ riderCard NOTIFY changed)
    Q_PROPERTY(bool showMission READ showMission NOTIFY changed)
    Q_PROPERTY(pm::career::MissionCardValue missionCard READ missionCard NOTIFY changed)
    // The badge toast: shown on a Bluetooth ride while the ride's milestones hold a badge.
    Q_PROPERTY(bool showMilestone READ showMilestone NOTIFY changed)
    Q_PROPERTY(pm::career::MilestoneToastValue milestoneToast READ milestoneToast NOTIFY changed)
    Q_PROPERTY(bool hasRewards READ hasRewards NOTIFY changed)
    Q_PROPERTY(pm::career::RewardPanelValue rewardPanel READ rewardPanel NOTIFY changed)
    // The reward panel's lines, in order: badgeRow, symbol, tint, caption, title, badge (a
    // careerBadge on badge lines).
    Q_PROPERTY(QAbstractItemModel *rewardRows READ rewardRows CONSTANT)
    // The reduce-motion setting ("reduceMotion"): the reward panel starts in its final state.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    // `settings` keeps the reduce-motion setting; none: it is held here only.
    explicit RideCareerCards(QSettings *settings = nullptr, QObject *parent = nullptr);

    // The running ride as the rider card reads it.
    struct RideState {
        QString riderName;
        std::int64_t ftp = 0;
        bool demo = true;
        std::int64_t estimate = 0; // liveXP
        QString controlLabel;
    };
    void setProgress(const Progression &progress, const std::optional<Progression::Badge> &featured);
    void setRide(const RideState &ride);
    // The tracked mission with the running ride added (liveTrackedMission), shown only on a
    // Bluetooth ride.
    void setMission(const std::optional<Progression::Badge> &goal);
    void setRewards(const std::optional<RideRewards> &rewards, const std::optional<RideSummary> &result);
    // The badge on screen of the running ride's milestones (`RideMilestones.current`).
    void setMilestone(const std::optional<Progression::Badge> &badge);

    const RiderCardValue &riderCard() const { return m_riderCard; }
    bool showMission() const { return m_goal.has_value() && !m_ride.demo; }
    const MissionCardValue &missionCard() const { return m_missionCard; }
    bool showMilestone() const { return m_milestone.has_value() && !m_ride.demo; }
    const MilestoneToastValue &milestoneToast() const { return m_toast; }
    bool hasRewards() const { return m_rewards.has_value(); }
    const RewardPanelValue &rewardPanel() const { return m_panel; }
    RowListModel *rewardRows() { return &m_rewardRows; }
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    // The career sheet on the tab (`CareerSession.Garage`).
    Q_INVOKABLE void openCareer(pm::careerpanel::CareerTab tab);

signals:
    void changed();
    void reduceMotionChanged();
    void openCareerRequested(pm::careerpanel::CareerTab tab);

private:
    // Derives the cards' values and the reward lines again, then announces the change.
    void derive();

    Progression m_progress;
    std::optional<Progression::Badge> m_featured;
    RideState m_ride;
    std::optional<Progression::Badge> m_goal;
    std::optional<Progression::Badge> m_milestone;
    std::optional<RideRewards> m_rewards;
    std::optional<RideSummary> m_result;
    QSettings *m_settings;
    bool m_reduceMotion = false;
    RiderCardValue m_riderCard;
    MissionCardValue m_missionCard;
    MilestoneToastValue m_toast;
    RewardPanelValue m_panel;
    RowListModel m_rewardRows{{"badgeRow", "symbol", "tint", "caption", "title", "badge"}};
};

} // namespace pm::career
