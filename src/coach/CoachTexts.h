#pragma once

#include <QString>

// The coach's fixed texts: statuses, authors and the voice sample.
namespace pm::coach::coachText {

inline const QString waitingForRide = QStringLiteral("Waiting for a ride");
inline const QString paused = QStringLiteral("Paused");
inline const QString waitingForCue = QStringLiteral("Waiting for a cue");
inline const QString reading = QStringLiteral("Codex is reading the ride");
inline const QString connected = QStringLiteral("Codex connected");
inline const QString unavailable = QStringLiteral("Codex unavailable \u00B7 local cues");
inline const QString mcpUnavailable = QStringLiteral("MCP unavailable on this computer");

inline const QString authorCodex = QStringLiteral("Codex");
inline const QString authorChat = QStringLiteral("Codex chat");
inline const QString authorLocal = QStringLiteral("Local coach");

inline const QString sample = QStringLiteral("Next up, two minutes at 180 watts. Keep your shoulders relaxed.");

} // namespace pm::coach::coachText
