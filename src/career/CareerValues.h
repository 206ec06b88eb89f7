#pragma once

#include "career/CareerCards.h"
#include "career/CareerScreens.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The career screens' values as QML reads them, by name (`session.overview.minutesText`): one
// value type per card or page, built from the plain values of CareerScreens.h and CareerCards.h
// with the colour roles turned into colours (ui::Palette::colour). The lists inside them (standings, gallery cells, mission
// cards, reward rows, the action buttons) are row models of their owners, not members here.
// Levels and a badge's XP are ints here: QML's linter has no type for a 64-bit integer, and they
// are small (the level of the most XP an int64 holds is below 10⁹; a badge gives a few hundred).
namespace pm::career {

// One medal: what Medal.qml draws and names.
struct BadgeValue {
    Q_GADGET
    QML_VALUE_TYPE(careerBadge)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString detail MEMBER detail)
    Q_PROPERTY(int xp MEMBER xp)
    Q_PROPERTY(bool earned MEMBER earned)
    Q_PROPERTY(QColor family MEMBER family)
    Q_PROPERTY(double arc MEMBER arc)
    Q_PROPERTY(QString progressText MEMBER progressText)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)

public:
    BadgeValue();
    explicit BadgeValue(const Progression::Badge &badge);

    QString id, name, icon, detail;
    int xp = 0;
    bool earned = false;
    QColor family; // muted for no badge
    double arc = 0;
    QString progressText, accessibleName;
    friend bool operator==(const BadgeValue &, const BadgeValue &) = default;
};

// The panel header.
struct HeaderValue {
    Q_GADGET
    QML_VALUE_TYPE(careerHeader)
    Q_PROPERTY(int level MEMBER level)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString levelLine MEMBER levelLine)
    Q_PROPERTY(QString xpText MEMBER xpText)
    Q_PROPERTY(QString toNextText MEMBER toNextText)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(bool hasFeatured MEMBER hasFeatured)
    Q_PROPERTY(QString featuredIcon MEMBER featuredIcon)
    Q_PROPERTY(QString featuredName MEMBER featuredName)

public:
    HeaderValue() = default;
    HeaderValue(const Header &header, std::int64_t level);

    int level = 1;
    QString name, levelLine, xpText, toNextText;
    double fraction = 0;
    bool hasFeatured = false;
    QString featuredIcon, featuredName;
    friend bool operator==(const HeaderValue &, const HeaderValue &) = default;
};

// The action row's note; its buttons are CareerSession's leadingActions and trailingActions.
struct ActionRowValue {
    Q_GADGET
    QML_VALUE_TYPE(careerActionRow)
    Q_PROPERTY(bool savedNote MEMBER savedNote)
    Q_PROPERTY(QString note MEMBER note)

public:
    bool savedNote = false;
    QString note = career::savedNote;
    friend bool operator==(const ActionRowValue &, const ActionRowValue &) = default;
};

// The Overview tab; the standings are CareerSession's standings.
struct OverviewValue {
    Q_GADGET
    QML_VALUE_TYPE(careerOverview)
    Q_PROPERTY(QString minutesText MEMBER minutesText)
    Q_PROPERTY(QString goalText MEMBER goalText)
    Q_PROPERTY(bool goalDone MEMBER goalDone)
    Q_PROPERTY(double goalFraction MEMBER goalFraction)
    Q_PROPERTY(QString streakText MEMBER streakText)
    Q_PROPERTY(QString distanceText MEMBER distanceText)
    Q_PROPERTY(QString ascentText MEMBER ascentText)
    Q_PROPERTY(bool addRiderHint MEMBER addRiderHint)
    Q_PROPERTY(QString hintText MEMBER hintText)
    Q_PROPERTY(QString xpRule MEMBER xpRule)
    Q_PROPERTY(pm::career::BadgeValue badge MEMBER badge)
    Q_PROPERTY(QString badgeHeading MEMBER badgeHeading)
    Q_PROPERTY(QString badgeCount MEMBER badgeCount)
    Q_PROPERTY(QString badgeLine MEMBER badgeLine)
    Q_PROPERTY(QColor jersey MEMBER jersey)
    Q_PROPERTY(QColor frame MEMBER frame)
    Q_PROPERTY(QString jerseyText MEMBER jerseyText)
    Q_PROPERTY(QString frameTitle MEMBER frameTitle)
    Q_PROPERTY(bool fullCollection MEMBER fullCollection)
    Q_PROPERTY(QString unlockText MEMBER unlockText)

public:
    OverviewValue() = default;
    explicit OverviewValue(const Overview &overview);

    QString minutesText, goalText;
    bool goalDone = false;
    double goalFraction = 0;
    QString streakText, distanceText, ascentText;
    bool addRiderHint = false;
    QString hintText = career::addRiderHint;
    QString xpRule = career::xpRule;
    BadgeValue badge;
    QString badgeHeading, badgeCount, badgeLine;
    QColor jersey, frame;
    QString jerseyText, frameTitle;
    bool fullCollection = false;
    QString unlockText;
    friend bool operator==(const OverviewValue &, const OverviewValue &) = default;
};

// The Badges tab's counts and the shown badge's detail; the cells are CareerSession's
// galleryCells.
struct GalleryValue {
    Q_GADGET
    QML_VALUE_TYPE(careerGallery)
    Q_PROPERTY(QString countText MEMBER countText)
    Q_PROPERTY(QString xpText MEMBER xpText)
    Q_PROPERTY(pm::career::BadgeValue shown MEMBER shown)
    Q_PROPERTY(bool earned MEMBER earned)
    Q_PROPERTY(bool pinned MEMBER pinned)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(QString rewardText MEMBER rewardText)
    Q_PROPERTY(QString progressText MEMBER progressText)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(QString pinLabel MEMBER pinLabel)
    Q_PROPERTY(QString pinSymbol MEMBER pinSymbol)
    Q_PROPERTY(bool pinAccent MEMBER pinAccent)
    Q_PROPERTY(QString lockLabel MEMBER lockLabel)

public:
    GalleryValue() = default;
    explicit GalleryValue(const Gallery &gallery);

    QString countText, xpText;
    BadgeValue shown;
    bool earned = false, pinned = false;
    QString heading, rewardText, progressText;
    double fraction = 0;
    QString pinLabel, pinSymbol;
    bool pinAccent = false;
    QString lockLabel = career::lockLabel;
    friend bool operator==(const GalleryValue &, const GalleryValue &) = default;
};

// The Missions tab's goal, counts and notes; the cards are CareerSession's missionCards.
struct MissionsValue {
    Q_GADGET
    QML_VALUE_TYPE(careerMissions)
    Q_PROPERTY(QString goalText MEMBER goalText)
    Q_PROPERTY(bool canDecrease MEMBER canDecrease)
    Q_PROPERTY(bool canIncrease MEMBER canIncrease)
    Q_PROPERTY(QString xpText MEMBER xpText)
    Q_PROPERTY(QString hint MEMBER hint)
    Q_PROPERTY(QString resetRule MEMBER resetRule)

public:
    MissionsValue() = default;
    explicit MissionsValue(const Missions &missions);

    QString goalText;
    bool canDecrease = true, canIncrease = true;
    QString xpText;
    QString hint = career::missionsHint;
    QString resetRule = career::resetRule;
    friend bool operator==(const MissionsValue &, const MissionsValue &) = default;
};

// The rider card of the ride overlay.
struct RiderCardValue {
    Q_GADGET
    QML_VALUE_TYPE(riderCard)
    Q_PROPERTY(int level MEMBER level)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString badgeIcon MEMBER badgeIcon)
    Q_PROPERTY(QString xpText MEMBER xpText)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(QString controlLine MEMBER controlLine)

public:
    RiderCardValue() = default;
    explicit RiderCardValue(const RiderCard &card);

    int level = 1;
    QString name, badgeIcon, xpText;
    double fraction = 0;
    QString controlLine;
    friend bool operator==(const RiderCardValue &, const RiderCardValue &) = default;
};

// The tracked-mission card of the ride overlay; empty without a tracked mission.
struct MissionCardValue {
    Q_GADGET
    QML_VALUE_TYPE(missionCard)
    Q_PROPERTY(QString symbol MEMBER symbol)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString progressText MEMBER progressText)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(QString tooltip MEMBER tooltip)

public:
    MissionCardValue() = default;
    explicit MissionCardValue(const MissionHUDCard &card);

    QString symbol, name, progressText;
    double fraction = 0;
    QString tooltip;
    friend bool operator==(const MissionCardValue &, const MissionCardValue &) = default;
};

// The badge toast of a running ride; empty without a badge.
struct MilestoneToastValue {
    Q_GADGET
    QML_VALUE_TYPE(milestoneToast)
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(pm::career::BadgeValue badge MEMBER badge)

public:
    MilestoneToastValue() = default;
    explicit MilestoneToastValue(const Progression::Badge &badge);

    QString caption, name;
    BadgeValue badge;
    friend bool operator==(const MilestoneToastValue &, const MilestoneToastValue &) = default;
};

// The reward panel after a saved ride; its lines are RideCareerCards' rewardRows. Empty without
// rewards.
struct RewardPanelValue {
    Q_GADGET
    QML_VALUE_TYPE(rewardPanel)
    Q_PROPERTY(int level MEMBER level)
    Q_PROPERTY(QString heading MEMBER heading)
    Q_PROPERTY(QString totalText MEMBER totalText)
    Q_PROPERTY(double fraction MEMBER fraction)
    Q_PROPERTY(QString levelTitle MEMBER levelTitle)
    Q_PROPERTY(QString toNextText MEMBER toNextText)
    Q_PROPERTY(QString rideText MEMBER rideText)
    Q_PROPERTY(QString badgeText MEMBER badgeText)
    Q_PROPERTY(QString missionText MEMBER missionText)
    Q_PROPERTY(bool showsNextBadge MEMBER showsNextBadge)
    Q_PROPERTY(bool showsAllCollected MEMBER showsAllCollected)
    Q_PROPERTY(pm::career::BadgeValue nextBadge MEMBER nextBadge)
    Q_PROPERTY(bool garageAccent MEMBER garageAccent)

public:
    RewardPanelValue() = default;
    explicit RewardPanelValue(const RewardPanelView &view);

    int level = 1;
    QString heading, totalText;
    double fraction = 0;
    QString levelTitle, toNextText, rideText, badgeText, missionText;
    bool showsNextBadge = false, showsAllCollected = false;
    BadgeValue nextBadge; // empty without a next badge
    bool garageAccent = false;
    friend bool operator==(const RewardPanelValue &, const RewardPanelValue &) = default;
};

} // namespace pm::career
