#pragma once

// What the career screens show, as plain values: every text, tint and state of the panel, the
// overview, the badge gallery and the missions page, computed from a rider, the history and the
// rider's progression. The QML layer only lays these out.

#include "career/CareerTab.h"
#include "career/CareerTexts.h"
#include "career/Progression.h"
#include "library/Sheet.h"
#include "ride/HistoryCalendar.h"
#include "ride/Rider.h"
#include "ui/Tone.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <cstdint>

namespace pm {

struct RideSummary;

namespace career {

// The colour role of a badge's family: the first non-empty piece of the id ("km", "hours",
// "climb", "weeks", "rides"; exact case), lilac for anything else. The view layer maps the roles
// to the palette (ui::Palette::colour).
ui::Tone medalFamily(QStringView id);

// `value / target` clamped to 0…1; 0 for a target ≤ 0 or a value that is not a number.
double progressFraction(double value, double target);
// A bar's fraction clamped to 0…1; NaN draws as 0.
double clampFraction(double fraction);

struct MedalLook {
    bool earned = false;
    ui::Tone family = ui::Tone::lilac; // the arc's colour, and the tint when earned
    bool greyTint = false;             // in progress: muted at 50 % instead of the family colour
    double arc = 0;                    // the progress arc's share of the circle (0 when earned)
    QString accessibleName;            // "Century, earned" / "Century, 12.5 / 100 km"
};
MedalLook medalLook(const Progression::Badge &badge);

// Lengths of a rank shield of height `size`.
struct ShieldGeometry {
    double width = 0, inset = 0, starSize = 0, numberSize = 0, lift = 0, spacing = 0, numberBox = 0;
};
ShieldGeometry rankShield(double size);
QString shieldLabel(std::int64_t level); // "Level 7"

// The active rider: the first rider whose id is `active`, else the first rider; a default rider
// for an empty list.
Rider activeRider(const QList<Rider> &riders, const QUuid &active);

// The panel header.
struct Header {
    QString name;
    QString levelLine;  // "LEVEL 7  /  CLIMBER"
    QString xpText;     // "1234 XP"
    QString toNextText; // "110 XP TO LEVEL 8"
    double fraction = 0;
    bool hasFeatured = false;
    QString featuredIcon, featuredName;
};
Header header(const Progression &progress, const Rider &rider);

// The action row of the panel (its actions: career::Action, CareerTab.h).
enum class ActionState { idle, riding, results };
struct ActionButton {
    Action action;
    QString label;
    QString symbol;
    bool accent = false;
    friend bool operator==(const ActionButton &, const ActionButton &) = default;
};
struct ActionRow {
    ActionState state = ActionState::idle;
    QList<ActionButton> leading;  // before the flexible space
    bool savedNote = false;       // "Saved on this computer" after the space
    QList<ActionButton> trailing; // after the note
};
ActionRow actionRow(bool hasResult, bool preview, bool usesControl);

// The overview tab.
struct StandingRow {
    QUuid id;
    QString place; // "1"
    bool gold = false;
    QString name;
    QString levelText; // "LV 3"
    QString xpText;    // "120 XP"
    bool active = false;
    std::uint32_t jersey = 0;
};
struct Overview {
    QString minutesText; // whole minutes this week
    QString goalText;    // "/ 90 min"
    bool goalDone = false;
    double goalFraction = 0;
    QString streakText;   // "3-week streak" / "Start a streak"
    QString distanceText; // "12.4 km"
    QString ascentText;   // "999 m"
    QList<StandingRow> standings;
    bool addRiderHint = false;
    Progression::Badge badge;
    bool badgeEarned = false;
    QString badgeHeading; // "FEATURED BADGE" / "FIRST BADGE"
    QString badgeCount;   // "3 / 24"
    QString badgeLine;    // "120 XP earned from badges" or the detail
    std::uint32_t jersey = 0, frame = 0;
    QString jerseyText;   // "Ember jersey"
    QString frameTitle;
    bool fullCollection = false;
    QString unlockText;   // "Level 2  ·  Lime color" / "Full collection unlocked"
};
Overview overview(const QList<Rider> &riders, const QUuid &active, const QList<RideSummary> &history,
                  const Progression &progress, double now,
                  const QTimeZone &timeZone = historycalendar::systemZone(), const QLocale &locale = QLocale());

// The badge gallery.
struct GalleryCell {
    Progression::Badge badge;
    bool selected = false;
    QString tooltip; // "Name  ·  detail  12 / 100 km"
};
struct Gallery {
    QString countText; // "3 / 24"
    QString xpText;    // "120 XP"
    QList<GalleryCell> cells; // at most 24, list order, 6 a row
    Progression::Badge shown;
    bool earned = false;
    bool pinned = false;
    QString heading; // "EARNED" / "IN PROGRESS"
    QString rewardText; // "+50 XP"
    QString progressText;
    double fraction = 0;
    // Earned: the pin button; otherwise the lock label.
    QString pinLabel, pinSymbol;
    bool pinAccent = false;
};
Gallery gallery(const Progression &progress, const Rider &rider, const QString &selectedID);
// The rider with the shown badge pinned, or unpinned when it is the pinned one.
Rider togglePin(Rider rider, const QString &shownID);

// The missions tab.
std::int64_t goalMinutes(const Rider &rider); // weeklyMinutes as stored, or 90
std::int64_t clampGoal(std::int64_t minutes); // at most 10080, then at least 5
struct MissionCard {
    Progression::Badge mission;
    bool complete = false, tracked = false;
    ui::Tone tint = ui::Tone::lilac;
    QString symbol;  // "checkmark.seal.fill" or the mission's icon
    QString heading; // "COMPLETE" or the period in upper case
    bool personal = false;
    QString reward;  // "+40 XP" or "Personal"
    QString tooltip; // "Remove from HUD" / "Show on HUD"
    QString progressText;
    double fraction = 0;
    QString trackLabel, trackSymbol; // "Tracking"/"pin.fill" or "Track"/"pin"
};
struct Missions {
    std::int64_t goal = 90;
    QString goalText; // "90 min"
    bool canDecrease = true, canIncrease = true;
    QList<MissionCard> cards; // at most 6, 3 a row
    QString xpText; // "120 XP earned"
};
Missions missions(const Progression &progress, const Rider &rider);
Rider setGoal(Rider rider, std::int64_t minutes);
Rider toggleTracking(Rider rider, const QString &missionID);

} // namespace career
} // namespace pm
