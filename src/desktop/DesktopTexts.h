#pragma once

#include <QString>

// The floating HUD's fixed texts.
namespace pm::desktop::texts {

// The hot keys as the Linux desktops name them: Control, Alt and Super (the X modifiers Control,
// Mod1 and Mod4 that DesktopShortcuts grabs) with O or E.
inline const QString hotKeys = QStringLiteral("Ctrl+Alt+Super+");
inline const QString endKeySign = QStringLiteral("   ") + hotKeys + QLatin1Char('E');
inline const QString returnKeySign = hotKeys + QLatin1Char('O');
inline const QString endWithKey = QStringLiteral("End  ") + hotKeys + QLatin1Char('E');
inline const QString endViaPanel = QStringLiteral("End via panel");
inline const QString resultsPointer = QStringLiteral("Results in the pedalmoor panel item");
inline const QString panelControlsFailed = QStringLiteral("Couldn\u2019t open the panel controls");
inline const QString noDisplay = QStringLiteral("No display available");
inline const QString clicksPassThrough =
    QStringLiteral("Clicks pass through to your desktop. Use the bike in the panel to adjust the HUD or return.");
inline const QString tracesNote =
    QStringLiteral("Traces show the last three minutes. The workout graph includes the current interval and countdown.");
inline const QString hintsNote =
    QStringLiteral("Hints and missions appear when available. Change them in AI Trainer and Career.");
inline const QString layoutNote = QStringLiteral(
    "Extra stats, the workout graph and the route appear on the opposite edge. Size adapts to fit the display.");
inline const QString launcherLabel = QStringLiteral("Desktop HUD  \u00b7  O");
inline const QString trayTip = QStringLiteral("pedalmoor \u00b7 Desktop HUD and ride controls");
inline const QString trayName = QStringLiteral("pedalmoor desktop HUD");
inline const QString activityReason = QStringLiteral("Display live indoor ride data");
inline const QString easyStart = QStringLiteral("Easy start \u00b7 Steady 45+ rpm");

} // namespace pm::desktop::texts
