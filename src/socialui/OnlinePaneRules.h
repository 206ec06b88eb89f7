#pragma once

#include "online/OnlineAccess.h"
#include "ride/RideWorld.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The derived values of the "Ride online" pane and of the sign-in sheet.
namespace pm::onlinepane {

struct Note
{
    QString text;
    bool accent = false;
};

// The world a screen is given: a pm::RideWorld in a QVariant (any course, the running ride's
// Real Life route included), or a world's id as text; none for anything else.
std::optional<RideWorld> shownWorld(const QVariant &value);

// The footer note of the signed-in layout: the first matching line.
Note footerNote(bool roomValid, bool riding, bool participate, bool preview, bool realLife);
// The room settings can change while taking part and not riding.
bool roomEditable(bool participate, bool riding);
// The room field's text after an edit: upper case when every character is ASCII, else as typed.
QString roomText(const QString &typed);

struct FeatureRow
{
    QString symbol;
    QString title;
    QString text;
};
// The two feature rows of the signed-out layout for a built-in world or a Real Life route.
QList<FeatureRow> featureRows(bool realLife);

// "Guest" or "Signed in" under the name; "Leave" or "Sign out" on the button.
QString accountLine(bool guest);
QString leaveLabel(bool guest);

// The sign-in sheet's tabs, in order; "Guest" only when not members-only.
QList<OnlineAccess> signInTabs(bool membersOnly);
// The mode the sheet opens on.
OnlineAccess initialMode(bool membersOnly);
// The main button's label.
QString signInButton(bool connecting, OnlineAccess mode);
// The message area: the last error in accent, else the privacy note.
Note signInMessage(const QString &error);

} // namespace pm::onlinepane
