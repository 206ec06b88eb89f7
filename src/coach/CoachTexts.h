/*
 * Keeps the coach's fixed texts in one macro list, so that C++ and QML share the same wording. The
 * list takes another macro, X, and applies it to each pair of identifier and text. It is expanded
 * below into constants, and in the QML singleton into properties, so a new entry reaches both at
 * once. Entries are joined by line continuations: each line but the last needs its backslash, and
 * a note between entries has to be a block comment, because a line comment would swallow the
 * entries after it.
 */
#pragma once

#include "base/TextList.h"

// The coach's fixed texts: statuses, authors, the voice sample, the coach pane and the cue card.
#define PM_COACH_TEXTS(X) \
    X(waitingForRide, "Waiting for a ride") \
    X(paused, "Paused") \
    X(waitingForCue, "Waiting for a cue") \
    X(reading, "Codex is reading the ride") \
    X(connected, "Codex connected") \
    X(unavailable, "Codex unavailable \u00B7 local cues") \
    X(mcpUnavailable, "MCP unavailable on this computer") \
    X(authorCodex, "Codex") \
    X(authorChat, "Codex chat") \
    X(authorLocal, "Local coach") \
    X(sample, "Next up, two minutes at 180 watts. Keep your shoulders relaxed.") \
    /* The coach pane and the cue card. */ \
    X(subtitleOn, "Coaching turns off when this ride ends.") \
    X(subtitleOff, "Turn on coaching for this ride only.") \
    X(coachingOff, "Coaching off") \
    X(enableLabel, "Enable AI Trainer") \
    X(automatic, "Automatic Codex cues") \
    X(checkEvery, "Check every") \
    X(requestNote, "After 30 seconds, the signed-in Codex CLI sends a ride summary to OpenAI on this schedule. Uses your Codex allowance. If unavailable, you get a local tip.") \
    X(liveTitle, "Live coaching in Codex") \
    X(liveNote, "When enabled, local MCP shares power, cadence, heart rate, grade, gear, FTP, targets and five minutes of averages. Ask Codex to send a short cue.") \
    X(liveLimit, "No trainer control or access to saved rides.") \
    X(spokenCues, "Spoken cues") \
    X(voiceNote, "Hear coaching tips, workout targets and upcoming interval changes. Speech stays on this computer.") \
    X(voiceCaption, "VOICE ON THIS COMPUTER") \
    X(voicePicker, "Installed voice") \
    X(automaticVoice, "Automatic \u00B7 English") \
    X(volumeLabel, "Voice volume") \
    X(playSample, "Play sample") \
    X(stopSample, "Stop sample") \
    X(checkVoices, "Check installed voices in the system settings.") \
    X(enableToPreview, "Enable AI Trainer to preview.") \
    X(screenOnly, "On-screen cues only.") \
    X(muted, "Voice muted.") \
    X(saved, "Voice settings are saved.") \
    X(playing, "Playing on this computer")

namespace pm::coach::coachText {
// Here X becomes PM_TEXT_CONSTANT, so the first part of each pair has to be a valid C++ identifier
// that is unique in this namespace.
PM_COACH_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::coach::coachText
