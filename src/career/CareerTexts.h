/*
 * Keeps the career wording in one list that is expanded more than once, each time with a different
 * macro for X taking a name and a text. Below it yields the constants C++ uses, and CareerText.h
 * expands it again into the properties QML reads, so one new entry serves both. Each line except
 * the last needs its trailing backslash, and notes inside the list must be block comments, because
 * a line comment would swallow all entries after it. Many texts are fragments that carry their own
 * spaces, while %1 marks a place to fill: 3 in weekStreak gives "3-week streak".
 */
#pragma once

#include "base/TextList.h"

// The career screens' and in-ride career cards' fixed texts (see base/TextList.h).
#define PM_CAREER_TEXTS(X) \
    X(savedNote, "Saved on this computer") \
    X(addRiderHint, "Add another local rider in Riders to compare careers.") \
    X(xpRule, "Earn 1 XP per 30 s, 500 m and 20 m climbed on a trainer ride.") \
    X(lockLabel, "Earn to feature on profile") \
    X(missionsHint, "Track one mission on your ride HUD.") \
    X(resetRule, "Weekly missions reset on Monday. Monthly missions reset on the 1st.") \
    X(riderCardTooltip, "Career  \u00b7  P     Garage  \u00b7  G\nRide XP is an estimate until saved. Bonuses are added at the finish.") \
    X(missionCardNote, "  \u00b7  Riding days and completed workouts update at the finish.") \
    X(badgeReached, "BADGE REACHED") \
    X(missionReached, "MISSION REACHED") \
    X(allBadgesCollected, "All badges collected!") \
    /* Headings, labels and names for assistive technology of the career screens. */ \
    X(thisWeekHeading, "THIS WEEK") \
    X(weeklyHelp, "Weekly goal and missions") \
    X(onThisComputer, "ON THIS COMPUTER") \
    X(allTimeXP, "ALL-TIME XP") \
    X(garageHeading, "GARAGE") \
    X(collection, "COLLECTION") \
    X(weeklyGoalTitle, "Weekly goal") \
    X(decreaseGoal, "Decrease by 5 min") \
    X(increaseGoal, "Increase by 5 min") \
    X(rideColumn, "RIDE") \
    X(badgesColumn, "BADGES") \
    X(missionsColumn, "MISSIONS") \
    X(nextBadgeCaption, "NEXT BADGE") \
    X(garageButton, "Garage") \
    X(closeCareer, "Close career") \
    X(levelPrefix, "Level ") \
    X(missionsLink, "Missions") \
    X(careerButton, "Career") \
    /* The career screens' figures, buttons and states. */ \
    X(nameSeparator, ", ") \
    X(earnedName, "earned") \
    X(levelCaps, "LEVEL ") \
    X(titleSeparator, "  /  ") \
    X(xpSuffix, " XP") \
    X(xpToLevel, " XP TO LEVEL ") \
    X(backToResultsLabel, "Back to results") \
    X(goalPrefix, "/ ") \
    X(minutesSuffix, " min") \
    X(weekStreak, "%1-week streak") \
    X(startStreak, "Start a streak") \
    X(ascentMetres, "%1 m") \
    X(kilometresSuffix, " km") \
    X(levelShort, "LV ") \
    X(featuredBadgeHeading, "FEATURED BADGE") \
    X(firstBadgeHeading, "FIRST BADGE") \
    X(countSeparator, " / ") \
    X(xpFromBadges, " XP earned from badges") \
    X(jerseySuffix, " jersey") \
    X(fullCollection, "Full collection unlocked") \
    X(dotSeparator, "  \u00b7  ") \
    X(progressGap, "  ") \
    X(earnedHeading, "EARNED") \
    X(inProgressHeading, "IN PROGRESS") \
    X(xpPrefix, "+") \
    X(unpinBadge, "Unpin badge") \
    X(pinToProfile, "Pin to profile") \
    X(completeHeading, "COMPLETE") \
    X(personalReward, "Personal") \
    X(removeFromHud, "Remove from HUD") \
    X(showOnHud, "Show on HUD") \
    X(trackingLabel, "Tracking") \
    X(trackLabel, "Track") \
    X(xpEarned, " XP earned") \
    /* The rank titles from level 2 on (level 1 has the library's newRider). */ \
    X(coastExplorerTitle, "Coast explorer") \
    X(clubRiderTitle, "Club rider") \
    X(rouleurTitle, "Rouleur") \
    X(hillClimberTitle, "Hill climber") \
    X(roadCaptainTitle, "Road captain") \
    X(stageRacerTitle, "Stage racer") \
    X(tourVeteranTitle, "Tour veteran") \
    X(coastalLegendTitle, "Coastal legend") \
    /* The reward panel after a saved ride. */ \
    X(levelUpHeading, "LEVEL UP!") \
    X(rideRewardsHeading, "RIDE REWARDS") \
    X(xpToLv, " XP to Lv ") \
    X(newBadgeCaption, "NEW BADGE") \
    X(missionCompleteCaption, "MISSION COMPLETE") \
    X(trafficCaption, "Traffic \u00b7 Ride XP") \
    X(newInGarageCaption, "New in Garage") \
    X(personalBestCaption, "Personal best") \
    X(reportSuffix, " report") \
    X(reportsSuffix, " reports")

namespace pm::career {
// Each entry name becomes an identifier in pm::career, so it must be unique there and must not
// collide with a function or type of that namespace. Some value types have a member of the same
// name, such as xpRule or lockLabel; their initialisers write career::xpRule, since the bare name
// would mean the member itself. Numbers inside the texts are only words: changing the 30 s in
// xpRule or the 5 min in decreaseGoal alters the sentence and no calculation.
PM_CAREER_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::career
